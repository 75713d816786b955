-- Statements of the production station, in the forms sent to PostgreSQL (NEXTVAL,
-- SYSDATE, package calls and anonymous blocks adapted; outer joins in ANSI form), with
-- the bind values written in place. Run against the demo database:
--   erp_psql -d erp -f erp/tests/station_statements.sql
-- Everything runs in one transaction that is rolled back at the end.
\set ON_ERROR_STOP 1
\pset pager off
BEGIN;

-- Session hand-over and company context
INSERT INTO xerma.xerma_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1), ('*BDE*DEFAULT COMPANY', '1', 2);
select * from xerma.xerma_session where name like '*BDE*%' order by n_value;
delete from xerma.xerma_session where name like '*BDE*%';
CALL XERMA.SET_NLS_PARAMETERS();
CALL PKG_XERMA.SET_EMPRESA(1);

-- Helper routines
select RAZAO_SOCIAL NOME from XERMA_FIS.EMPRESA WHERE Codigo_Empresa=1;
SELECT LOGOTIPO FROM XERMA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = PKG_XERMA.GET_EMPRESA();
select user "USER" from dual;
SELECT CODIGO_EMPRESA FROM XERMA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = '1';
SELECT utiliza_rendimento FROM XERMA.CONFIG_XERMA;
select PKG_XERMA.Get_Empresa() EMPRESA from dual;
SELECT nextval('XERMA_PCP.SQ_NUMERO_CAIXA') SEQUENCIAL FROM DUAL;
SELECT sysdate() "Data" FROM DUAL;
DELETE FROM XERMA.CLAUSULA_IN WHERE CHAVE = 9;
INSERT INTO XERMA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 9 , '5001' );
INSERT INTO XERMA.CLAUSULA_IN ( CHAVE , DATA )VALUES ( 8 , '15/12/2026 10:30:00' );
INSERT INTO XERMA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 7 , 'abc' );
CALL pkg_layout_exp.setar_data_utilizacao(1);

-- Station window: Q_Parametros, Q_Processo, MainTable, Aplipack lines
select nvl(t.PRODUCAO, null) PRODUCAO, nvl(t.REPROCESSAMENTO, null) REPROCESSAMENTO, nvl(t.RECLASSIFICACAO, null) RECLASSIFICACAO,
       t.miudos, t.desossa, to_char(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia, to_char(sysdate(), 'HH24:MI') hora_transacao,
       t.atualiza_tara_embalagem, t.informar_layout_reprocesso, t.impressao_automatica_producao, t.impressao_automatica_miudos,
       t.impressao_automatica_tendal, t.sql_carne_com_osso, t.utiliza_estocagem_producao, t.utiliza_estocagem_miudos,
       t.tipo_mov_industrializado, t.tara_carretilha, t.tara_gancheira, t.desmontar_pallet_ler_etq_exp,
       nvl((select pp.habilitado_ue from xerma_pec.parametros pp where pp.codigo_empresa = t.codigo_empresa), 0) habilitado_ue,
       t.imprime_lote_abate_testeira, t.utiliza_controle_paradas, t.id_motivo_estorno, p.imprime_empresa, e.sif
  from xerma_pcp.parametros t, xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e
 where t.codigo_empresa = p.codigo_empresa and t.codigo_empresa = e.codigo_empresa and t.codigo_empresa = 1;
SELECT LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO, P.DESCRICAO DESCRICAO_PROCESSO, LP.SEQUENCIA,
       LP.PESAGEM_ENTRADA, DECODE(LP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,
       LP.PESAGEM_SAIDA, DECODE(LP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,
       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO,
       (SELECT COUNT(1) FROM XERMA_PCP.LINHA_PRODUCAO_PROCESSO L2 WHERE L2.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND L2.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO
  FROM XERMA_PCP.PROCESSO P, XERMA_PCP.LINHA_PRODUCAO_PROCESSO LP
 WHERE P.ID_PROCESSO = LP.ID_PROCESSO AND LP.ID_LINHA_PRODUCAO = 3 AND LP.PESAGEM_SAIDA = 'M'
 ORDER BY LP.SEQUENCIA;
select * from (
select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta, pa.id_linha_producao, pa.data_criacao,
       pa.mensagem_erro mensagem, le.data_etiqueta, nvl(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,
       le.peso + decode(pr.tara_producao, 0, le.tara_total, pr.tara_producao) peso,
       decode(pr.tara_producao, 0, le.tara_total, pr.tara_producao) tara,
       nvl(le.peso, pe.peso_liquido) peso_liquido, pr.codigo_produto, pr.descricao descproduto, le.quantidade qtd_pecas
  from xerma_pcp.producao_automatica pa
  left join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada
  left join xerma_pcp.pre_etiqueta pe on pe.id_pre_etiqueta = pa.id_pre_etiqueta
  left join xerma_ven.produto pr on pr.sequencial_produto = pe.sequencial_produto
 where pa.origem_automatica = 1 and pa.id_pre_etiqueta is not null
   and trunc(pa.data_criacao) = trunc(sysdate())
   and nvl(pa.id_linha_producao,0) = decode(0, 0, nvl(pa.id_linha_producao,0), 0)
union all
select pa.id_producao_automatica, null, pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro, null, pa.id_tabela_pcp, null,
       null, null, null, null, null, null
  from xerma_pcp.producao_automatica pa
 where pa.id_pre_etiqueta is null
   and trunc(pa.data_criacao) = trunc(sysdate())
   and nvl(pa.id_linha_producao,0) = decode(3, 0, nvl(pa.id_linha_producao,0), 3)
) x order by id_producao_automatica desc;

-- Reading and identification
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from xerma_pcp.pre_Etiqueta pe
 where  pe.id_pre_etiqueta    = 3001      ;
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from xerma_pcp.pre_Etiqueta pe
 where  pe.id_alfa    = 'A002001'      ;
select id_lote_entrada from xerma_pcp.producao_automatica
where id_pre_etiqueta = 3001
and id_lote_entrada is not null;
select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra, lp.codigo_empresa
  from xerma_pcp.pre_Etiqueta pe, xerma_pcp.linha_producao lp
 where pe.id_linha_producao = lp.id_linha_producao and pe.id_pre_etiqueta = 3001;
select lp.* from xerma_pcp.linha_producao lp
 where lp.id_linha_producao = 3 and lp.ativa = 1 and lp.utiliza_esteira_automatizada = 1
   and lp.codigo_empresa in (select codigo_empresa from xerma.empresas_permitidas)
   and exists (select 1 from xerma_pcp.usuario_linha_producao u where u.id_linha_producao = lp.id_linha_producao and u.usuario = trim(user));

-- Separation lots
select d.id_destino_abate, d.sigla, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote, d.formatacao_lote, d.tempo_parada_lote,
       d.coleta_primeira_caixa_lote, d.coleta_aleatoria_caixa_lote, d.qtde_caixa_coleta_lote, d.coleta_ultima_caixa_lote,
       d.utiliza_coleta_lote, d.controle_lote_por_op, d.programado_op, t.id_familia,
       decode(it.tipo_unidade_medida, 'P' , it.quantidade_produzir, it.quantidade_produzir * pr.peso_liquido  ) quantidade_produzir
  from xerma_pec.destino_abate d, xerma_ven.ordem_venda ov, xerma_pcp.item_tabela_pcp it, xerma_pcp.tabela_pcp t, xerma_ven.produto pr
 where it.id_ordem_venda = ov.id_ordem_venda and ov.id_destino_abate = d.id_destino_abate and it.id_tabela_pcp = t.id_tabela_pcp
   and it.sequencial_produto = pr.sequencial_produto and it.id_tabela_pcp = 5003 and it.sequencial_produto = 3;
INSERT INTO xerma_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,
       peso_limite_lote, peso_produzido, total_amostras, situacao)
VALUES (nextval('XERMA_PCP.SQ_LOTE_SEPARACAO'), 1, '15/12/2026', 3, 1, 200, 18.2, 0, 'A');
select * from (select l.* from xerma_pcp.lote_separacao l
 where 0 = 0 and l.id_lote_separacao = (select max(l2.id_lote_separacao) from xerma_pcp.lote_separacao l2
                                          where l2.data_lote = '15/12/2026' and l2.sequencial_produto = 3)
union all
select l.* from xerma_pcp.lote_separacao l where 0 <> 0 and l.id_lote_separacao = 0) x;
select count(p.amostra) qtd_amostras from xerma_pcp.pre_etiqueta p where p.amostra = 'S' and p.id_lote_separacao = currval('xerma_pcp.sq_lote_separacao');
update xerma_pcp.pre_etiqueta set peso_liquido = 18.2, tara = 0.8, pecas = 12, id_lote_separacao = currval('xerma_pcp.sq_lote_separacao'),
       data_criacao = sysdate(), sequencia_etiqueta = 1, amostra = 'N', amostra_automatica = null,
       user_separacao_amostra = null, data_separacao_amostra = null, ultima_etiqueta_lote = 0, id_tabela_pcp = 5003
 where id_pre_etiqueta = 3011;
SELECT T.*,
       SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_PESO_LIQUIDO,
       MAX(T.SEQUENCIA_ETIQUETA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) ULTIMA_SEQUENCIA,
       SUM(T.AMOSTRA_AUTOMATICA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_AMOSTRA_AUTOMATICA,
       ROUND(SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) / COUNT(1) OVER (PARTITION BY S.ID_LOTE_SEPARACAO), 2) MEDIA_PESO_LIQUIDO,
       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE,
       PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.ID_LOTE_SEPARACAO) ETIQUETA_LOTE,
       LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(T.ID_PRE_ETIQUETA, 10, '0') ETIQUETA
  FROM XERMA_PCP.PRE_ETIQUETA T
  JOIN XERMA_PCP.LOTE_SEPARACAO S ON S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO
  JOIN XERMA_PCP.ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = T.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO
  JOIN XERMA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA
  JOIN XERMA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
  JOIN XERMA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO
 WHERE T.SEQUENCIAL_PRODUTO = DECODE(3, 0, T.SEQUENCIAL_PRODUTO, 3)
   AND T.ID_PRE_ETIQUETA = DECODE(0, 0, T.ID_PRE_ETIQUETA, 0)
   AND T.ID_TABELA_PCP = DECODE(5003, 0, T.ID_TABELA_PCP, 5003)
   AND TRUNC(T.DATA_CRIACAO) = '15/12/2026'::timestamp
 ORDER BY S.SEQUENCIA_LOTE DESC , T.SEQUENCIA_ETIQUETA DESC;
select * from (
select t.id_tabela_pcp op, t.id_tabela_pcp, t.descricao, t.prioridade, t.situacao situacao_op, t.quantidade_produzir,
       t.programado_op, t.qtde_maxima_kg_lote, t.peso_liquido, t.qtde_maxima_kg_lote - t.peso_liquido restante
  from (select tp.id_tabela_pcp, tp.descricao, tp.prioridade, tp.situacao, d.programado_op, d.qtde_maxima_kg_lote,
               decode(it.tipo_unidade_medida, 'P', it.quantidade_produzir, it.quantidade_produzir * pr.peso_liquido) quantidade_produzir,
               nvl((select sum(pe.peso_liquido) from xerma_pcp.pre_etiqueta pe
                     where pe.id_tabela_pcp = tp.id_tabela_pcp and pe.id_lote_separacao is not null), 0) peso_liquido
          from xerma_pcp.tabela_pcp tp, xerma_pcp.item_tabela_pcp it, xerma_ven.ordem_venda ov, xerma_pec.destino_abate d, xerma_ven.produto pr
         where it.id_tabela_pcp = tp.id_tabela_pcp and ov.id_ordem_venda = it.id_ordem_venda and d.id_destino_abate = ov.id_destino_abate
           and pr.sequencial_produto = it.sequencial_produto and it.sequencial_produto = 3 and tp.id_linha_producao = 3
           and d.id_destino_abate = 2 and tp.data_programacao = '15/12/2026'
           and not exists (select 1 from xerma_pcp.pre_etiqueta u where u.id_tabela_pcp = tp.id_tabela_pcp and u.ultima_etiqueta_lote = 1)) t) x;
 UPDATE XERMA_PCP.LOTE_SEPARACAO 
    SET PESO_PRODUZIDO = 36.4
      , SITUACAO       = 'A'
  WHERE ID_LOTE_SEPARACAO = currval('xerma_pcp.sq_lote_separacao') ;
 UPDATE XERMA_PCP.LOTE_SEPARACAO SET SITUACAO = 'F'
  WHERE ID_LOTE_SEPARACAO = currval('xerma_pcp.sq_lote_separacao') ;
 select max(l.sequencia_lote) sequencia_lote from xerma_pcp.lote_separacao l where l.data_lote = '15/12/2026';

-- Production order resolution
DELETE FROM XERMA.CLAUSULA_IN WHERE CHAVE = 9;
--Ordem de produção padrão (xerma_pcp.parametros)
select to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp, i.id_item_tabela_pcp, decode(t.data_programacao,NULL,1,0) generica,
       t.id_linha_producao, i.data_etiqueta
  from xerma_pcp.parametros p, xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto pr
 where p.codigo_empresa = 1 and t.id_tabela_pcp = p.id_tabela_pcp and t.id_linha_producao = 3 and t.situacao = 'A'
   and i.id_tabela_pcp = t.id_tabela_pcp and i.situacao = 'A' and pr.sequencial_produto = i.sequencial_produto
   and pr.codigo_produto = decode('123', '0', pr.codigo_produto, '123')
   and nvl(i.id_processo,0) = decode(1,0,nvl( i.id_processo,0) , 1 )
   and (nvl(p.utiliza_controle_producao,0) = 0 or (PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
        and PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) = 'S'))
UNION ALL
--Ordem de Produção programada para a data
select * from (
select to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp, i.id_item_tabela_pcp, decode(t.data_programacao,NULL,1,0) generica,
       t.id_linha_producao, i.data_etiqueta
  from xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto pr
 where t.data_programacao = trunc(sysdate()) and t.id_linha_producao = 3 and t.situacao = 'A'
   and i.id_tabela_pcp = t.id_tabela_pcp and i.situacao = 'A' and pr.sequencial_produto = i.sequencial_produto
   and pr.codigo_produto = decode('123', '0', pr.codigo_produto, '123')
   and nvl(i.id_processo,0) = decode(1,0,nvl( i.id_processo,0) , 1 )
   and (nvl((select p.utiliza_controle_producao from xerma_pcp.parametros p where p.codigo_empresa = 1),0) = 0
        or (PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            and PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) in ('A', 'S')))
 order by t.prioridade, i.prioridade_producao) x;
select to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp, decode(t.data_programacao,NULL,1,0) generica, i.data_etiqueta,
       t.prioridade, i.id_item_tabela_pcp, t.descricao
  from xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto pr, xerma_pcp.linha_producao lp
 where t.id_linha_producao = lp.id_linha_producao and lp.id_linha_producao = 3 and t.situacao = 'A'
   and i.id_tabela_pcp = t.id_tabela_pcp and i.situacao = 'A' and pr.sequencial_produto = i.sequencial_produto
   and pr.codigo_produto = '123'
   and nvl(i.id_processo,0) = decode(1,0,nvl( i.id_processo,0) , 1 )
   and nvl(pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,lp.id_linha_producao,'I'),1) = 1
 ORDER BY t.prioridade, i.prioridade_producao ,nvl(trunc(i.Data_Etiqueta),trunc(SYSDATE()));
INSERT INTO XERMA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 9 , ' 000005003' );
select t.id_tabela_pcp, it.id_item_tabela_pcp, m.codigo_almoxarifado
  from xerma_pcp.tabela_pcp t
  join xerma_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao
  left join xerma_pcp.item_tabela_pcp it on it.id_tabela_pcp = t.id_tabela_pcp and it.situacao <> 'C'
       and it.sequencial_produto = (select p.sequencial_produto from xerma_ven.produto p where p.codigo_produto = '123')
  left join xerma_ven.produto pr on pr.sequencial_produto = it.sequencial_produto
  left join xerma_mat.material m on m.codigo_material = pr.codigo_material
 where t.id_tabela_pcp in (    select numero from xerma.clausula_in where chave = 9)
   and nvl(pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,lp.id_linha_producao,'I'),1) = 1
 ORDER BY t.prioridade;
select pr.*, i.id_item_tabela_pcp, i.id_tabela_pcp, i.id_processo, i.id_idioma, i.id_parametro_lote, pl.numero_lote, pl.operacao operacao_lote,
       nvl(i.tipo_unidade_medida, 'U') tipo_unidade_medida,
       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir,
       decode(nvl(pr.calcula_validade_sobre, 'E'), 'E', i.data_etiqueta + i.dias_validade, i.data_abate + i.dias_validade) data_validade,
       nvl(t.origem, l.origem) origem, t.operacao, i.id_ordem_venda, i.qtd_minima_pecas, i.qtd_maxima_pecas,
       i.limite_minimo_peso, i.limite_maximo_peso, i.dias_congelamento, i.sexo, i.data_abate, i.data_producao, i.data_etiqueta
  from xerma_ven.produto pr
  join xerma_pcp.item_tabela_pcp i on i.sequencial_produto = pr.sequencial_produto
  join xerma_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp
  left join xerma_ven.linha l on l.id_linha = pr.id_linha
  left join xerma_pcp.parametro_lote pl on pl.id_parametro_lote = i.id_parametro_lote
 where i.id_tabela_pcp = 5003 and i.id_item_tabela_pcp = 6005 and pr.codigo_produto = '123' and nvl(t.origem, l.origem) = 'P';
select i.situacao, i.quantidade_produzida, i.id_processo from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p
 where i.sequencial_produto = p.sequencial_produto and i.id_item_tabela_pcp = 6005;
SELECT /*PRG# 4902*/        UTILIZA_CONTROLE_PECA       ,DATA_PRODUCAO_DATA_ABATE   FROM XERMA_PEC.DESTINO_ABATE DA  WHERE DA.MERCADO_INTERNO = 1    AND DA.TIPO_DESTINO = 'D' ;
SELECT UTILIZA_CONTROLE_PECA, DATA_PRODUCAO_DATA_ABATE FROM XERMA_PEC.DESTINO_ABATE DA, XERMA_VEN.ORDEM_VENDA OV
 WHERE DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND OV.ID_ORDEM_VENDA   = 7001;
select i.id_item_tabela_pcp, i.sequencial_produto, nvl(i.quantidade_produzir,0) quantidade_produzir,
       (SELECT count(1) FROM xerma_pcp.lote_entrada l where l.id_item_tabela_pcp = i.id_item_tabela_pcp and l.producao = 1) produzido
  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p
 where i.sequencial_produto = p.sequencial_produto and i.id_item_tabela_pcp = 6005 and p.codigo_produto = '123';
select i.id_item_tabela_pcp, i.sequencial_produto, nvl(i.quantidade_produzir,0) quantidade_produzir,
       (SELECT sum(peso) FROM xerma_pcp.lote_entrada l where l.id_item_tabela_pcp = i.id_item_tabela_pcp and l.producao = 1) produzido
  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p
 where i.sequencial_produto = p.sequencial_produto and i.id_item_tabela_pcp = 6005 and p.codigo_produto = '123';
 update /*PRG# 4902*/ xerma_pcp.item_tabela_pcp 
    set situacao = 'C' 
  where id_item_tabela_pcp = 6009 and sequencial_produto = 4;
select decode('N','S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp, l.ativo
  from xerma_pcp.item_tabela_pcp i
  join xerma_ven.produto p on p.sequencial_produto = i.sequencial_produto
  left join xerma_ven.layout_exp l on l.id_layout_exp = decode('N','S', i.id_layout_exp_reprocesso, i.id_layout_exp)
 where p.codigo_produto = '123' and i.id_tabela_pcp = 5003;
SELECT M.ID_LAYOUT_EXP, L.ATIVO FROM XERMA_VEN.PRODUTO P JOIN XERMA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN XERMA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP WHERE P.CODIGO_PRODUTO = '123';
select DIAS_VALIDADE from XERMA_VEN.PRODUTO where CODIGO_PRODUTO = '123';

-- Weights and tare
select nvl(emb.utiliza_embalagem_plastica,0) utiliza_embalagem_plastica, nvl(emb.peso_embalagem_plastica,0) peso_embalagem_plastica,
       nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0) peso_embalagem,
       nvl(i.tara_embalagem,0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,
       nvl(i.tara_embalagem, xerma_ven.peso_bruto_produto(P.Sequencial_Produto,0, 12, 1, i.tara_ordem_producao)
           - nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0)) tara_embalagem,
       xerma_ven.peso_bruto_produto(P.Sequencial_Produto,0, 12, 1,0 ) tara_total
  from xerma_ven.produto p
  left join xerma_ven.embalagem emb on emb.id_embalagem = p.id_embalagem
  left join xerma_pcp.item_tabela_pcp i on i.sequencial_produto = p.sequencial_produto and i.id_item_tabela_pcp = 6005
 where p.codigo_produto = '123';
SELECT ROUND((QUANTIDADE_PC_ENTRADA_CONV - (QUANTIDADE_PC_SAIDA_PRODUTO+QUANTIDADE_PC_SAIDA_GRUPO+QUANTIDADE_PC_COMPOSICAO)),2) QUANTIDADE_PC_RESTANTE
  FROM (SELECT
   (SELECT COUNT(1) FROM XERMA_PEC.PESAGEM_DESOSSA PD, XERMA_PCP.ORDEM_PRODUCAO OP, XERMA_PCP.LINHA_PRODUCAO LP
     WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND OP.ID_TABELA_PCP = I.ID_TABELA_PCP
       AND OP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'
       AND PD.SEQUENCIAL_PRODUTO IN (SELECT G.SEQUENCIAL_PRODUTO FROM XERMA_PCP.GRUPO_MATERIA_PRIMA G WHERE G.ID_GRUPO = P.ID_GRUPO))
 + (SELECT COUNT(1) FROM XERMA_PEC.CARCACA_PESAGEM CP, XERMA_PEC.LOTE_ABATE LA, XERMA_PEC.ORDEM_COMPRA_GADO OC, XERMA_PEC.REGISTRO_ABATE R,
          XERMA_PCP.LINHA_PRODUCAO LP, XERMA_PCP.TABELA_PCP T, XERMA_VEN.ORDEM_VENDA OV, XERMA_PEC.DESTINO_ABATE DA
     WHERE CP.ID_LOTE_ABATE = LA.ID_LOTE_ABATE AND LA.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
       AND CP.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND T.ID_TABELA_PCP = I.ID_TABELA_PCP
       AND OC.DATA_ABATE = T.DATA_PROGRAMACAO AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA
       AND CP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'M' AND CP.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP
       AND OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA AND DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
       AND ((DA.MODELO_RASTREABILIDADE = 'N' AND R.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))
         OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND R.RESULTADO_CLASSIFICACAO = 'EX')))
   QUANTIDADE_CABECA_ENTRADA,
   (SELECT COUNT(1) FROM DUAL) * I.FATOR_RASTREABILIDADE_DESOSSA QUANTIDADE_PC_ENTRADA_CONV,
   NVL((SELECT SUM(L.QUANTIDADE) FROM XERMA_PCP.LOTE_ENTRADA L WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO),0) QUANTIDADE_PC_SAIDA_PRODUTO,
   ROUND(I.FATOR_RASTREABILIDADE_DESOSSA * NVL((SELECT SUM(DECODE(NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1),0,L.QUANTIDADE,L.QUANTIDADE/NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1)))
       FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P2, XERMA_PCP.ITEM_TABELA_PCP II
      WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = P2.SEQUENCIAL_PRODUTO AND P2.ID_GRUPO = P.ID_GRUPO
        AND P2.CODIGO_PRODUTO <> P.CODIGO_PRODUTO AND II.ID_TABELA_PCP = L.ID_TABELA_PCP AND II.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
        AND II.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP),0), 2) QUANTIDADE_PC_SAIDA_GRUPO,
   NVL((SELECT MAX(S) FROM (SELECT SUM(L.QUANTIDADE) S FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P3
         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = P3.SEQUENCIAL_PRODUTO
           AND P3.ID_GRUPO IN (SELECT F.ID_GRUPO FROM XERMA_PCP.FAMILIA_COMPOSICAO_PRODUTO F WHERE F.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
         GROUP BY P3.SEQUENCIAL_PRODUTO) X),0)
   + NVL((SELECT SUM(L.QUANTIDADE) FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_PCP.FAMILIA_COMPOSICAO_PRODUTO F
         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = F.SEQUENCIAL_PRODUTO AND F.ID_GRUPO = P.ID_GRUPO),0) QUANTIDADE_PC_COMPOSICAO
  FROM XERMA_PCP.ITEM_TABELA_PCP I, XERMA_VEN.PRODUTO P
 WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.ID_ITEM_TABELA_PCP = 6006 AND P.CODIGO_PRODUTO = '789') Q;

-- Production record
SELECT CODIGO_ESPECIE FROM XERMA_MAT.TIPO_MOVIMENTACAO WHERE CODIGO_TIPO_MOVIMENTACAO = '100';
 select nextval('xerma_pcp.sq_lote_entrada') id_lote_entrada from dual;
insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,
       especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno, segunda_via, liberado, reprocessamento,
       reimpressao, producao, codigo_almoxarifado, tara_embalagem, tara_caixa, data_etiqueta, usuario_criacao, id_idioma,
       data_impressa, sexo, origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao,
       codigo_sif, utiliza_processo_producao, peso_recipiente, qtde_vara, tara_total_vara, id_ordem_venda, data_abate,
       peso_padrao_real, id_processo)
values (1000, '00000001', '15/12/2026', 1, 18.2, 100, 'PRD', '14/01/2027', 12, '1', 0.92, 0, 0, 0, 0, 0, 1, 10, 0.12, 0.8,
        sysdate(), user, 1, '15/12/2026', null, 'P', 'DEMO-STATION', 5003, 6005, 1, 3, '1234', 0, 0, 0, 0, null, sysdate(),
        decode(0,0,null,0), decode(1,0,null,1));
 select nextval('xerma_pcp.sq_producao_automatica') id_producao_automatica from dual;
insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada,
       data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)
values (900001, 3, 3001, 1000, '15/12/2026', sysdate(), user, '0000001230000003001R1012%18200g', 'Gerado Lote Entrada', ' 000005003');
insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada,
       data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)
values (900002, null, null, null, null, sysdate(), user, '00000000000000000000000000000g', 'ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.: 123', null);

-- Asuan tags, peripheral parameters
select plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1
  from xerma_pcp.parametro_balanca where codigo_empresa = 1 and estacao = 'DEMO-STATION';
SELECT /*ROTINASBALANCA*/
       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER, NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,
       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA, NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,
       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB, NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,
       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,
       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO, NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,
       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING, NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,
       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO, NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,
       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE, NVL(PBI.PORTA, P.PORTA) PORTA, NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,
       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,
       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,
       NVL(PBI.SLEEP, P.SLEEP) SLEEP, NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,
       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,
       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,
       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA, NVL(B.ROTINA, 'G') ROTINA, NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,
       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,
       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,
       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,
       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, PBI.COMUNICACAO, PBI.id_parametro_balanca_item,
       PBI.detectar_porta_serial, PBI.IP, PBI.IP_PORTA,
       P.ID_PARAMETRO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCAO, P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR,
       P.STRING_FIM_LEITOR, P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,
       P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL, P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2,
       P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2, P.BITS_PARADA_LEITOR_2,
       P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH,
       P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH, P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH,
       P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,
       P.NUMERO_DECIMAIS_MEDICAO_PH, P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,
       P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_PORTA,
       P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE,
       P.EQUIP_CLAS_CONTROLE_FLUXO, P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO,
       P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM, P.TROCAR_PROD_BALANCA_ZERADA,
       P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF, P.EQUIP_CLAS_UTILIZA, P.TAMANHO_STRING_LEITOR_PH,
       P.TAMANHO_STRING_LEITOR_2
  FROM XERMA_PCP.PARAMETRO_BALANCA P
  LEFT JOIN XERMA_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA
  LEFT JOIN XERMA_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA
 WHERE P.ESTACAO = 'DEMO-STATION' AND P.CODIGO_EMPRESA = 1
   AND NVL(PBI.PADRAO,1) = 1 AND 0 = 0;
SELECT B.DESCRICAO_BALANCA, B.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA, PB.ID_PARAMETRO_BALANCA, TMP.INDICE, PB.PADRAO,
       P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA
  FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM PB, XERMA_PCP.BALANCA B, XERMA_PCP.PARAMETRO_BALANCA P,
       (SELECT ROW_NUMBER() OVER (ORDER BY I.PORTA, I.IP_PORTA, I.IP) - 1 INDICE,
               NVL(I.PORTA, DECODE(I.IP_PORTA, NULL, NULL, I.IP || ':' || I.IP_PORTA)) PORTA
          FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM I, XERMA_PCP.PARAMETRO_BALANCA P2
         WHERE I.ID_PARAMETRO_BALANCA = P2.ID_PARAMETRO_BALANCA AND P2.CODIGO_EMPRESA = 1 AND P2.ESTACAO = 'DEMO-STATION'
         GROUP BY I.PORTA, I.IP_PORTA, I.IP) TMP
 WHERE PB.ID_BALANCA = B.ID_BALANCA AND PB.PADRAO = 1 AND PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA
   AND P.CODIGO_EMPRESA = 1 AND P.ESTACAO = 'DEMO-STATION'
   AND NVL(PB.PORTA, DECODE(PB.IP_PORTA, NULL, NULL, PB.IP || ':' || PB.IP_PORTA)) = TMP.PORTA
 ORDER BY PB.PADRAO DESC;
SELECT ROW_NUMBER() OVER (ORDER BY I.PORTA) - 1 INDICE, I.PORTA, MIN(I.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM
  FROM XERMA_PCP.PARAMETRO_BALANCA_ITEM I, XERMA_PCP.PARAMETRO_BALANCA P
 WHERE I.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA AND P.CODIGO_EMPRESA = 1 AND P.ESTACAO = 'DEMO-STATION'
 GROUP BY I.PORTA ORDER BY I.PORTA;
CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(1, 'COM3');

-- Labels
 select B.RESOLUCAO_IMPRESSORA_ZEBRA 
   from xerma_pcp.parametro_balanca b 
  where b.codigo_empresa = 1 
    and b.estacao = 'DEMO-STATION' ;
SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi 
  FROM XERMA_VEN.LAYOUT_EXP L 
 WHERE L.ID_LAYOUT_EXP = 1 
   AND L.NOVO_LAYOUT = 1 ;
SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, L.SQL, L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT
  FROM XERMA_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = 2;
SELECT ID_PARAMETRO_BALANCA FROM XERMA_PCP.PARAMETRO_BALANCA WHERE upper(ESTACAO) = 'DEMO-STATION';
select r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO,
       l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO
  from XERMA_VEN.LAYOUT_EXP_CAMPO l, xerma_ven.layout_exp_registro r
 where l.id_layout_exp_registro = r.id_layout_exp_registro and r.id_layout_exp = 2
 order by r.ordem, l.ordem;
-- layout SQL of the demo layouts with the box just recorded
SELECT P.CODIGO_PRODUTO, P.DESCRICAO, TO_CHAR(L.PESO, 'FM99990D000', 'NLS_NUMERIC_CHARACTERS='',.''') PESO,
       TO_CHAR(L.DATA_PRODUCAO, 'DD/MM/YYYY') DATA_PRODUCAO, TO_CHAR(L.DATA_VALIDADE, 'DD/MM/YYYY') DATA_VALIDADE,
       L.NUMERO_CAIXA, L.QUANTIDADE, E.SIF
  FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P, XERMA_FIS.EMPRESA E
 WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND E.CODIGO_EMPRESA = 1
   AND L.NUMERO_CAIXA = '00000001';
SELECT RPAD('PRODUTO: ', 9) AS X1,
RPAD("CODIGO_PRODUTO", 10) AS X1,
TRIM("DESCRICAO") AS X1,
RPAD('PESO: ', 6) AS X2,
TRIM(TO_CHAR("PESO", '99990D000', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X2,
RPAD(' KG  PCS:', 9) AS X2,
TRIM(TO_CHAR("QUANTIDADE", '990', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X2,
'PROD: ' AS X3,
TO_CHAR("DATA_PRODUCAO" , 'DD/MM/YYYY') AS X3,
' VAL: ' AS X3,
TO_CHAR("DATA_VALIDADE" , 'DD/MM/YYYY') AS X3,
RPAD('CAIXA: ', 7) AS X4,
TRIM("NUMERO_CAIXA") AS X4   FROM (SELECT P.CODIGO_PRODUTO "CODIGO_PRODUTO", P.DESCRICAO "DESCRICAO", L.PESO "PESO", L.QUANTIDADE "QUANTIDADE",
       L.DATA_PRODUCAO "DATA_PRODUCAO", L.DATA_VALIDADE "DATA_VALIDADE", L.NUMERO_CAIXA "NUMERO_CAIXA"
  FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO P
 WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND L.NUMERO_CAIXA = '00000001') x;
SELECT PA.ID_PRODUCAO_AUTOMATICA, NVL(PA.MENSAGEM_ERRO, ' ') MENSAGEM_ERRO,
       NVL(TO_CHAR(PA.ID_PRE_ETIQUETA), ' ') ID_PRE_ETIQUETA,
       TO_CHAR(PA.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') DATA_CRIACAO
  FROM XERMA_PCP.PRODUCAO_AUTOMATICA PA
 WHERE TO_CHAR(PA.ID_PRODUCAO_AUTOMATICA) = '900002';
 update /*PRG #8214*/ xerma_pcp.lote_entrada 
    set segunda_via = 1 
  where numero_caixa = '00000001' ;
INSERT INTO XERMA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) VALUES (1000, 1, 'DEMO-STATION');
select lp.codigo_fabrica from xerma_pcp.linha_producao lp where lp.id_linha_producao = 3;
select p.*, e.sif, p.imprime_empresa from xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e
 where p.codigo_empresa = e.codigo_empresa and e.codigo_empresa = 1;

-- Label job validation
SELECT ID_TABELA_PCP FROM XERMA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = '5003';
SELECT Numero_Lote FROM XERMA_PCP.PARAMETRO_LOTE WHERE Numero_Lote = '1';
select i.situacao, i.quantidade_produzida from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p
 where i.sequencial_produto = p.sequencial_produto and i.id_item_tabela_pcp = 6005 and p.codigo_produto = '123';
select COUNT(1) quantidade, SUM(l.peso) peso, i.situacao,
       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir
  from xerma_pcp.lote_entrada l, xerma_pcp.item_tabela_pcp i, xerma_ven.produto p
 where l.id_item_tabela_pcp = i.id_item_tabela_pcp and i.sequencial_produto = p.sequencial_produto
   and l.id_tabela_pcp = 5003 and l.id_item_tabela_pcp = 6005 and i.id_item_tabela_pcp = 6005 and p.codigo_produto = '123'
 group by i.situacao, i.quantidade_produzir, i.tolerancia;
SELECT DESCRICAO FROM XERMA_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = 1 AND ID_IDIOMA = 1;
SELECT /*PRG #8214*/ NVL(dias_futuros_estoque,0) dias_futuros_estoque
  from xerma_ven.produto pr, xerma_mat.almoxarifado a, xerma_mat.parametro_materiais p
 where p.codigo_empresa = a.codigo_empresa and a.codigo_almoxarifado = pr.codigo_almoxarifado and pr.codigo_produto = '123';
SELECT /*PRG #8214*/ substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(5003),1,30) situacao FROM dual;
select 1 from xerma_ven.produto p, xerma_pcp.grupo g, xerma_pcp.familia f, xerma_pcp.familia_materia_prima mp,
       xerma_mat.material m, xerma_ven.produto pmp
 where p.id_grupo = g.id_grupo and g.id_familia = f.id_familia and f.id_familia = mp.id_familia
   and mp.codigo_material = m.codigo_material and m.codigo_material = pmp.codigo_material and p.sequencial_produto = 1;
select i.id_recepcao_item_rastreado, r.id_recepcao_produto id_ordemRecebimento, r.data_recepcao, pr.codigo_unidade_medida,
       pr.codigo_produto, substr(pr.descricao, 1, 40) descricao, r.codigo_sif, r.tipo_documento, r.numero_documento,
       i.data_producao, i.data_validade, i.lote,
       nvl(sum(decode(l.id_item_recepcao_produto, null, 0, l.peso)),0) Recepcionado,
       nvl(sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null and l.id_item_lote_devolucao is null then l.peso else 0 end),0) Produzido,
       nvl(sum(decode(l.id_item_recepcao_produto, null, 0, l.peso)),0)
         - nvl(sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null and l.id_item_lote_devolucao is null then l.peso else 0 end),0) Saldo
  from xerma_pcp.recepcao_item_rastreado i
  join xerma_ven.recepcao_produto r on r.id_recepcao_produto = i.id_recepcao_produto
  join xerma_ven.produto pr on pr.sequencial_produto = i.sequencial_produto
  left join xerma_pcp.lote_entrada l on l.id_rastreio_origem = i.id_recepcao_item_rastreado
 where i.id_recepcao_item_rastreado = 1 and nvl(i.ignorar_recepcao,0) = 0
 group by i.id_recepcao_item_rastreado, r.id_recepcao_produto, r.data_recepcao, pr.codigo_unidade_medida, pr.codigo_produto,
          pr.descricao, r.codigo_sif, r.tipo_documento, r.numero_documento, i.data_producao, i.data_validade, i.lote;

-- Lot entry recording of the label thread (41 columns)
 INSERT INTO /*PRG #8214*/ xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
   tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, reimpressao,
   producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa,
   data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda,
   id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA,
   ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)
 VALUES (1001, '00000002', trunc('15/12/2026 10:11:12'::timestamp), 1, 18.5, 100, 'PRD', 1, trunc('14/01/2027'::timestamp), 12,
   1, 0.92, 0, 1, 1, 0.12, 0.8, 5003, 1, 6005, trunc(sysdate()), null, 1000, null, null, '1234', null, 3, null, null,
   'DEMO-STATION', null, null, 'EMBALAGEM', 1, 0, null, 0, 0, null, null);
SELECT l.id_lote_entrada, l.sequencial_produto, nvl(l.codigo_almoxarifado,m.codigo_almoxarifado) codigo_almoxarifado,
       l.numero_caixa, l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento
  FROM xerma_mat.material m, xerma_ven.produto p, xerma_pcp.lote_entrada l
 WHERE l.sequencial_produto = p.sequencial_produto AND p.codigo_material = m.codigo_material AND l.id_lote_entrada = 1000;
UPDATE xerma_pcp.lote_entrada SET REPROCESSAMENTO = 1, CANCELADO = 1 WHERE id_lote_entrada = 1000;
CALL pkg_conta_corrente_lote.incluir(1000, NULL, NULL, NULL, NULL, NULL, 1, 10, '00000001', '15/12/2026', 18.2, 1000, 100, 'PRD', NULL, 'S', 0);
INSERT INTO XERMA_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRAS) VALUES (1, 'INT1');
UPDATE XERMA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = 1001 WHERE ID_ETIQUETA_INTERNA = 1;
 insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada,
   data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)
 values (nextval('xerma_pcp.sq_producao_automatica'), 3, 3002, 1001, '15/12/2026', sysdate(), user, 'ABC%12%18500g',
   'Gerado Lote Entrada (Saída de Produção)', 5003, 0);
UPDATE xerma_pcp.lote_entrada_lote_abate SET quantidade_peca = quantidade_peca + 3 WHERE id_lote_entrada = 1001 AND id_lote_abate = 1;
 UPDATE /*PRG #8214*/ xerma_pcp.item_prateleira 
    SET id_lote_entrada = null 
  WHERE id_lote_entrada = 1001 ;
SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '1', false), set_config('pkg_lote_entrada.v_motivo_nao_impressao', '04-Falha na impressão', false);
delete from xerma_pcp.lote_entrada where id_lote_entrada = 1001;
SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '0', false);
select id_lote_entrada, motivo from xerma_pcp.lote_entrada_nao_impresso;
UPDATE xerma_pcp.lote_entrada SET REPROCESSAMENTO = 0, CANCELADO = 0 WHERE id_lote_entrada = 1000;
DELETE FROM xerma_pcp.conta_corrente_lote cc
 WHERE cc.id_conta_corrente_lote = (SELECT max(cc2.id_conta_corrente_lote) FROM xerma_pcp.conta_corrente_lote cc2
                                     WHERE cc2.id_lote_entrada = 1000
                                       AND cc2.data_criacao BETWEEN trunc(SYSDATE()) AND (trunc(SYSDATE())+0.99999));
UPDATE XERMA_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)
 WHERE SUBSTR(CRACHA,1,4) = SUBSTR('1234XX',1,4) AND DATA_ABATE = '15/12/2026' AND CODIGO_EMPRESA = 1 AND NVL(IMPRIMIU,0) = 1; 
UPDATE XERMA_PEC.REGISTRO_ABATE  
   SET IMPRIMIU = 1  
 WHERE SUBSTR(CRACHA,1,4) = SUBSTR('1234XX',1,4) AND DATA_ABATE = '15/12/2026' AND CODIGO_EMPRESA = 1;

-- Error window
select pkg_erro.mensagem_erro('ERROR:  duplicate key value violates unique constraint "x"') mensagem from dual;
CALL PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia();
select i.*,
substr(i.descricao_erro, 1, 250) descricao
from xerma_fis.inconsistencia_contabilizacao i
order by i.data,
i.especie;
CALL PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia();
DELETE FROM XERMA_FIS.INCONSISTENCIA_CONTABILIZACAO;

ROLLBACK;
