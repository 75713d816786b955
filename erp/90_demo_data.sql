-- Demo data: one company with a line of each kind, products, today's production orders,
-- pre-labels, label layouts and the parameters of the demo station 'DEMO-STATION'.
-- Dates are relative to the day the database is created, so the orders are "today".
--
-- Keys:
--   company 1; login role operador (no password, local trust), member of xerma_user
--   lines: 1 Asuan, 2 Aplipack (client of 127.0.0.1:9101), 3 Torfresma (listens on 9102),
--          4 serial reader + scale (no controller)
--   products (code / sequence): 123/1, 456/2, 789/3 (separation lots), 321/4 (plastic packaging)
--   orders 5001..5004 (one per line), items 6001..6009
--   pre-labels: line 1 1001-1010, line 2 2001-2010 (id_alfa A002001..), line 3 3001-3010
--               (product 123) and 3011-3015 (product 789), line 4 4001-4010 (product 456)
--   layouts: 1 ZPL box label, 2 fixed-field box label, 3 ZPL error label
--   station 'DEMO-STATION': scale item 1 serial COM1 (default), item 2 network 127.0.0.1:9103

SET search_path = xerma, public, oracle;

-- Login role of the demo operator (cluster-wide: created once).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'operador') THEN
    CREATE ROLE operador LOGIN;
  END IF;
END
$$;
GRANT xerma_user TO operador;
SELECT format('GRANT CONNECT ON DATABASE %I TO xerma_user', current_database())
\gexec

INSERT INTO xerma.config_xerma (id, utiliza_rendimento) VALUES (1, 0);

INSERT INTO xerma_fis.empresa (codigo_empresa, razao_social, nome_fantasia, sif)
VALUES (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '1234');

INSERT INTO xerma.empresa_usuario (usuario, codigo_empresa) VALUES
  ('operador', 1), ('xerma_user', 1), ('postgres', 1);

INSERT INTO xerma_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)
VALUES (10, 1, 'Câmara de produtos acabados'), (20, 1, 'Câmara de congelados');
INSERT INTO xerma_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 30);
INSERT INTO xerma_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie) VALUES
  (100, 'Entrada de produção', 'PRD'),
  (101, 'Entrada de reprocessamento', 'REP'),
  (102, 'Entrada de reclassificação', 'RCL');

------------------------------------------------------------------------------
-- Label layouts
------------------------------------------------------------------------------

INSERT INTO xerma_ven.layout_exp
  (id_layout_exp, descricao, tipo, id_idioma, ativo, novo_layout, sql,
   layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES
(1, 'Etiqueta de caixa ZPL', 'ZPL', 1, 1, 1,
$q$SELECT P.CODIGO_PRODUTO "CODIGO_PRODUTO", P.DESCRICAO "DESCRICAO",
       TO_CHAR(L.PESO, 'FM99990D000', 'NLS_NUMERIC_CHARACTERS='',.''') "PESO",
       TO_CHAR(L.DATA_PRODUCAO, 'DD/MM/YYYY') "DATA_PRODUCAO", TO_CHAR(L.DATA_VALIDADE, 'DD/MM/YYYY') "DATA_VALIDADE",
       L.NUMERO_CAIXA "NUMERO_CAIXA", L.QUANTIDADE "QUANTIDADE", E.SIF "SIF"
  FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P, XERMA_FIS.EMPRESA E
 WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND L.NUMERO_CAIXA = :NUMERO_CAIXA$q$,
$z$^XA
^CI28
^FO40,30^A0N,40,40^FD<<DESCRICAO>>^FS
^FO40,90^A0N,30,30^FDProduto: <<CODIGO_PRODUTO>>  Peças: <<QUANTIDADE>>^FS
^FO40,130^A0N,30,30^FDPeso líquido: <<PESO>> kg^FS
^FO40,170^A0N,30,30^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO40,210^A0N,30,30^FDSIF <<SIF>>^FS
^FO40,260^BY2^BCN,80,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$z$,
$z$^XA
^CI28
^FO60,45^A0N,60,60^FD<<DESCRICAO>>^FS
^FO60,135^A0N,45,45^FDProduto: <<CODIGO_PRODUTO>>  Peças: <<QUANTIDADE>>^FS
^FO60,195^A0N,45,45^FDPeso líquido: <<PESO>> kg^FS
^FO60,255^A0N,45,45^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO60,315^A0N,45,45^FDSIF <<SIF>>^FS
^FO60,390^BY3^BCN,120,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$z$,
$z$^XA
^CI28
^FO120,90^A0N,120,120^FD<<DESCRICAO>>^FS
^FO120,270^A0N,90,90^FDProduto: <<CODIGO_PRODUTO>>  Peças: <<QUANTIDADE>>^FS
^FO120,390^A0N,90,90^FDPeso líquido: <<PESO>> kg^FS
^FO120,510^A0N,90,90^FDProdução: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO120,630^A0N,90,90^FDSIF <<SIF>>^FS
^FO120,780^BY6^BCN,240,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$z$),
(2, 'Etiqueta de caixa texto', 'TXT', 1, 1, 0,
$q$SELECT P.CODIGO_PRODUTO "CODIGO_PRODUTO", P.DESCRICAO "DESCRICAO", L.PESO "PESO", L.QUANTIDADE "QUANTIDADE",
       L.DATA_PRODUCAO "DATA_PRODUCAO", L.DATA_VALIDADE "DATA_VALIDADE", L.NUMERO_CAIXA "NUMERO_CAIXA"
  FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P
 WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND L.NUMERO_CAIXA = :NUMERO_CAIXA$q$,
 NULL, NULL, NULL),
(3, 'Etiqueta de erro ZPL', 'ZPL', 1, 1, 1,
$q$SELECT PA.ID_PRODUCAO_AUTOMATICA "ID_PRODUCAO_AUTOMATICA", NVL(PA.MENSAGEM_ERRO, ' ') "MENSAGEM_ERRO",
       NVL(TO_CHAR(PA.ID_PRE_ETIQUETA), ' ') "ID_PRE_ETIQUETA",
       TO_CHAR(PA.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') "DATA_CRIACAO"
  FROM XERMA_PCP.PRODUCAO_AUTOMATICA PA
 WHERE PA.ID_PRODUCAO_AUTOMATICA = TO_NUMBER(:NUMERO_CAIXA)$q$,
$z$^XA
^CI28
^FO40,30^A0N,40,40^FDCAIXA COM ERRO^FS
^FO40,90^A0N,28,28^FB720,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO40,230^A0N,28,28^FDPre-etiqueta: <<ID_PRE_ETIQUETA>>  Registro: <<ID_PRODUCAO_AUTOMATICA>>^FS
^FO40,270^A0N,28,28^FD<<DATA_CRIACAO>>^FS
^XZ$z$,
$z$^XA
^CI28
^FO60,45^A0N,60,60^FDCAIXA COM ERRO^FS
^FO60,135^A0N,42,42^FB1080,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO60,345^A0N,42,42^FDPre-etiqueta: <<ID_PRE_ETIQUETA>>  Registro: <<ID_PRODUCAO_AUTOMATICA>>^FS
^FO60,405^A0N,42,42^FD<<DATA_CRIACAO>>^FS
^XZ$z$,
$z$^XA
^CI28
^FO120,90^A0N,120,120^FDCAIXA COM ERRO^FS
^FO120,270^A0N,84,84^FB2160,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO120,690^A0N,84,84^FDPre-etiqueta: <<ID_PRE_ETIQUETA>>  Registro: <<ID_PRODUCAO_AUTOMATICA>>^FS
^FO120,810^A0N,84,84^FD<<DATA_CRIACAO>>^FS
^XZ$z$);

-- Layout SQL names its columns as quoted upper-case identifiers: the templates' <<NAME>>
-- placeholders and the fields' CONTEUDO use the names the database reports.
-- Fixed-field layout 2: four records.
INSERT INTO xerma_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
  (21, 2, 1, 1), (22, 2, 2, 1), (23, 2, 3, 0), (24, 2, 4, 1);
INSERT INTO xerma_ven.layout_exp_campo
  (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome, elimina_espaco_vazio) VALUES
  (211, 21, 1, 'FIXO', NULL,        9,  'PRODUTO: ',      'Rótulo produto',  0),
  (212, 21, 2, 'V',    NULL,        10, 'CODIGO_PRODUTO', 'Código',          0),
  (213, 21, 3, 'V',    NULL,        60, 'DESCRICAO',      'Descrição',       1),
  (221, 22, 1, 'FIXO', NULL,        6,  'PESO: ',         'Rótulo peso',     0),
  (222, 22, 2, 'V',    '99990D000', 10, 'PESO',           'Peso líquido',    1),
  (223, 22, 3, 'FIXO', NULL,        9,  ' KG  PCS:',      'Rótulo peças',    0),
  (224, 22, 4, 'V',    '990',       4,  'QUANTIDADE',     'Peças',           1),
  (231, 23, 1, 'FIXO', NULL,        NULL, 'PROD: ',       'Rótulo produção', 0),
  (232, 23, 2, 'V',    'DD/MM/YYYY', NULL, 'DATA_PRODUCAO', 'Produção',      0),
  (233, 23, 3, 'FIXO', NULL,        NULL, ' VAL: ',       'Rótulo validade', 0),
  (234, 23, 4, 'V',    'DD/MM/YYYY', NULL, 'DATA_VALIDADE', 'Validade',      0),
  (241, 24, 1, 'FIXO', NULL,        7,  'CAIXA: ',        'Rótulo caixa',    0),
  (242, 24, 2, 'V',    NULL,        20, 'NUMERO_CAIXA',   'Número da caixa', 1);

------------------------------------------------------------------------------
-- Products
------------------------------------------------------------------------------

INSERT INTO xerma_mat.material (codigo_material, descricao, id_layout_exp, codigo_almoxarifado) VALUES
  (1000, 'Cortes bovinos resfriados', 1, 10),
  (1001, 'Cortes bovinos congelados', 1, 20);
INSERT INTO xerma_pcp.familia (id_familia, descricao) VALUES (1, 'Bovinos');
INSERT INTO xerma_pcp.grupo (id_grupo, id_familia, descricao) VALUES (1, 1, 'Cortes do traseiro'), (2, 1, 'Cortes do dianteiro');
INSERT INTO xerma_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material) VALUES (1, 1, 1000);
INSERT INTO xerma_ven.linha (id_linha, descricao, origem) VALUES (1, 'Bovinos', 'P');
INSERT INTO xerma_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, peso_embalagem_peca) VALUES
  (1, 'Caixa de papelão 20 kg', 0.800, 0, 0,     0.010),
  (2, 'Caixa de papelão com saco plástico', 0.500, 1, 0.020, 0);

INSERT INTO xerma_ven.produto
  (sequencial_produto, codigo_produto, descricao, codigo_material, id_linha, id_grupo, id_embalagem,
   codigo_almoxarifado, codigo_unidade_medida, peso_bruto, peso_liquido, tara_producao,
   permite_peso_padrao, tipo_peso_padrao, dias_validade, calcula_validade_sobre) VALUES
  (1, '123', 'PICANHA BOVINA RESFRIADA',      1000, 1, 1, 1, 10, 'KG', 20, 19, 0.8, 0, NULL, 30,  'E'),
  (2, '456', 'CONTRA FILE BOVINO RESFRIADO',  1000, 1, 1, 1, 10, 'KG', 20, 19, 0.8, 0, NULL, 30,  'E'),
  (3, '789', 'FRALDINHA BOVINA CONGELADA',    1001, 1, 1, 1, 20, 'KG', 20, 19, 0.8, 0, NULL, 365, 'E'),
  (4, '321', 'MUSCULO BOVINO RESFRIADO',      1000, 1, 2, 2, 10, 'KG', 15, 14, 0.5, 0, NULL, 30,  'E');
INSERT INTO xerma_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES
  (1, 1, 'PICANHA BOVINA RESFRIADA'), (2, 1, 'CONTRA FILE BOVINO RESFRIADO'),
  (3, 1, 'FRALDINHA BOVINA CONGELADA'), (4, 1, 'MUSCULO BOVINO RESFRIADO');

-- Destinations: domestic market without lots; export with separation lots.
INSERT INTO xerma_pec.destino_abate
  (id_destino_abate, sigla, descricao, utiliza_separacao_lote, qtde_maxima_kg_lote, formatacao_lote,
   tempo_parada_lote, coleta_primeira_caixa_lote, coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote,
   coleta_ultima_caixa_lote, utiliza_coleta_lote, controle_lote_por_op, programado_op,
   utiliza_controle_peca, data_producao_data_abate, exige_etiqueta_interna, mercado_interno,
   tipo_destino, modelo_rastreabilidade) VALUES
  (1, 'MI',  'Mercado interno', 0, 0,   NULL,       0,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'D', 'N'),
  (2, 'EXP', 'Exportação',      1, 200, 'EXYYMMDDSSS', 0.125, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'E', 'S');
INSERT INTO xerma_ven.ordem_venda (id_ordem_venda, codigo_empresa, codigo_cliente, id_destino_abate, data_emissao)
VALUES (7001, 1, 900, 2, current_date);

------------------------------------------------------------------------------
-- Parameters of the company
------------------------------------------------------------------------------

INSERT INTO xerma_pcp.parametros
  (codigo_empresa, producao, reprocessamento, reclassificacao, hora_inicio_dia, tara_carretilha, tara_gancheira,
   informar_layout_reprocesso, utiliza_controle_producao, id_tabela_pcp)
VALUES (1, 100, 101, 102, NULL, 0.500, 0.300, 0, 0, NULL);
INSERT INTO xerma_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa) VALUES (1, NULL, 0);
INSERT INTO xerma_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0);
INSERT INTO xerma_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, operacao, descricao)
VALUES (1, 1, '1', 'P', 'Lote de produção');
INSERT INTO xerma_pcp.processo (id_processo, descricao) VALUES (1, 'Embalagem');

------------------------------------------------------------------------------
-- Production lines: one of each kind
------------------------------------------------------------------------------

INSERT INTO xerma_pcp.linha_producao
  (id_linha_producao, codigo_empresa, descricao, ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat,
   host_automatizacao, port_automatizacao, timeout_pesagem, imprime_etiqueta_erro, id_layout_pre_etq_erro,
   codigo_almoxarifado_producao, tipo_processo, codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op)
VALUES
  (1, 1, 'LINHA 1 - ASUAN',             1, 1, 'Asuan',     NULL,        NULL, 7000, 1, 3, 10, 'D', '1', 1, 0),
  (2, 1, 'LINHA 2 - APLIPACK',          1, 1, 'Aplipack',  '127.0.0.1', 9101, 7000, 1, 3, 10, 'D', '2', 1, 0),
  (3, 1, 'LINHA 3 - TORFRESMA',         1, 1, 'Torfresma', NULL,        9102, 7000, 1, 3, 10, 'D', '3', 1, 0),
  (4, 1, 'LINHA 4 - LEITOR E BALANCA',  1, 1, NULL,        NULL,        NULL, 3000, 1, 3, 10, 'D', '4', 1, 0);

INSERT INTO xerma_pcp.linha_producao_processo
  (id_linha_producao_processo, id_linha_producao, id_processo, sequencia, pesagem_entrada, pesagem_saida,
   agrupar, imprimir_etiqueta, codigo_almoxarifado)
SELECT 100 + l, l, 1, 1, 'A', 'M', 'EMBALAGEM', 1, 10 FROM generate_series(1, 4) l;

INSERT INTO xerma_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT l, u FROM generate_series(1, 4) l, unnest(ARRAY['operador', 'xerma_user', 'postgres']) u;

------------------------------------------------------------------------------
-- Today's production orders and items
------------------------------------------------------------------------------

INSERT INTO xerma_pcp.tabela_pcp
  (id_tabela_pcp, codigo_empresa, descricao, situacao, operacao, prioridade, data_programacao,
   id_linha_producao, origem, id_ordem_venda)
VALUES
  (5001, 1, 'OP do dia - linha Asuan',     'A', 'P', 1, current_date::timestamp(0), 1, 'P', NULL),
  (5002, 1, 'OP do dia - linha Aplipack',  'A', 'P', 1, current_date::timestamp(0), 2, 'P', NULL),
  (5003, 1, 'OP do dia - linha Torfresma', 'A', 'P', 1, current_date::timestamp(0), 3, 'P', NULL),
  (5004, 1, 'OP do dia - linha serial',    'A', 'P', 1, current_date::timestamp(0), 4, 'P', NULL);

INSERT INTO xerma_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao)
SELECT id_tabela_pcp, id_tabela_pcp, current_date::timestamp(0), 'S' FROM xerma_pcp.tabela_pcp;

INSERT INTO xerma_pcp.item_tabela_pcp
  (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao, id_processo,
   id_ordem_venda, id_parametro_lote, tipo_unidade_medida, quantidade_produzir, tolerancia,
   qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, dias_validade,
   dias_congelamento, id_idioma, sexo, id_layout_exp, fator_rastreabilidade_desossa)
VALUES
  (6001, 5001, 1, 'A', 1, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6002, 5001, 2, 'A', 2, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6003, 5002, 1, 'A', 1, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6004, 5002, 4, 'A', 2, 1, NULL, 1, 'P', 2000, 5, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6005, 5003, 1, 'A', 1, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 2, 1),
  (6006, 5003, 3, 'A', 2, 1, 7001, 1, 'P', 5000, 0, 1, 30, 0, 0, 365, 0, 1, NULL, 2, 1),
  (6007, 5004, 2, 'A', 1, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6008, 5004, 1, 'A', 2, 1, NULL, 1, 'U', 500,  0, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1),
  (6009, 5004, 4, 'A', 3, 1, NULL, 1, 'P', 2000, 5, 1, 30, 0, 0, 30,  0, 1, NULL, 1, 1);

------------------------------------------------------------------------------
-- Pre-labels of today's boxes
------------------------------------------------------------------------------

INSERT INTO xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp, amostra, data_criacao)
SELECT n, 'A' || lpad(n::text, 6, '0'),
       CASE WHEN n < 2000 THEN 1 WHEN n < 3000 THEN 2 WHEN n < 4000 THEN 3 ELSE 4 END,
       CASE WHEN n BETWEEN 3011 AND 3015 THEN 3 WHEN n >= 4000 THEN 2 ELSE 1 END,
       CASE WHEN n < 2000 THEN 5001 WHEN n < 3000 THEN 5002 WHEN n < 4000 THEN 5003 ELSE 5004 END,
       'N', current_date::timestamp(0)
  FROM (SELECT generate_series(1001, 1010) n UNION ALL SELECT generate_series(2001, 2010)
        UNION ALL SELECT generate_series(3001, 3015) UNION ALL SELECT generate_series(4001, 4010)) s;

------------------------------------------------------------------------------
-- Station and scale parameters of the demo station DEMO-STATION
------------------------------------------------------------------------------

INSERT INTO xerma_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca, rotina, forma_envio_peso)
VALUES (1, 'Balança de plataforma', 'TOLEDO 9091', 'G', 0),
       (2, 'Balança de rede',       'PRIX 4',      'G', 0);

INSERT INTO xerma_pcp.parametro_balanca
  (id_parametro_balanca, codigo_empresa, estacao, balanca,
   porta, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, caracter_estab, caracter_zerada,
   inicio_string, fim_string, numero_decimais, posicoes_estab, posicoes_peso, quantidade_verificacao_peso,
   sleep, tamanho_string, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, intervalo_peso,
   porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor,
   bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial,
   ativa_leitor_2, utiliza_leitor_ph, equip_clas_utiliza, usa_spool_impressao_etiqueta, terminal_sem_porta_serial,
   utiliza_rfid, porta_impressora_1, porta_impressora_2, resolucao_impressora_zebra,
   plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1)
VALUES
  (1, 1, 'DEMO-STATION', 'TOLEDO 9091',
   'COM1', 9600, 8, 1, 'Nenhum', 'Nenhum', 'E', 'M',
   2, 13, 3, 1, 2, 2,
   0, 6, 1, 1, 1,
   'COM2', 'SERIAL', NULL, chr(13), 9600, 8,
   1, 'Nenhum', 'Nenhum', 0,
   0, 0, 0, 0, 0,
   0, 'tcp://127.0.0.1:9100', NULL, 1,
   'OPC', 'opc.tcp://127.0.0.1:4840', 'ns=1;s=Linha01.Identificador', 'ns=1;s=Linha01.Leitura', 'ns=1;s=Linha01.ERPDisponivel');

INSERT INTO xerma_pcp.parametro_balanca_item
  (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao, ip, ip_porta,
   detectar_porta_serial, porta, tamanho_buffer, protocolo_captura_peso)
VALUES
  (1, 1, 1, 1, 'S', NULL,        NULL, 0, 'COM1', 0, 0),
  (2, 1, 2, 0, 'I', '127.0.0.1', 9103, 0, NULL,   7, 0);
