-- Effects of the ERP's stored routines. Runs against a fresh clone of the template:
--   erp_psql -d <db> -f erp/tests/check_routines.sql
-- Each check raises an exception on a wrong result; everything is rolled back.
\set ON_ERROR_STOP 1
SET search_path = xerma, public, oracle;
BEGIN;

-- Rows the checks work on (independent of the demo data).
INSERT INTO xerma_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Empresa de teste');
INSERT INTO xerma_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, peso_embalagem_peca)
VALUES (901, 'Caixa teste', 0.800, 0, 0, 0.010), (902, 'Caixa com plástico', 0.500, 1, 0.020, 0);
INSERT INTO xerma_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem)
VALUES (901, 'T901', 'Produto teste', 901), (902, 'T902', 'Produto plástico', 902), (903, 'T903', 'Sem embalagem', NULL);
INSERT INTO xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao) VALUES (901, 901, 'Linha teste');
INSERT INTO xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, id_linha_producao) VALUES
  (901, 901, 'A', 901), (902, 901, 'A', 901), (903, 901, 'C', 901), (904, 901, 'A', 901);
INSERT INTO xerma_ven.layout_exp (id_layout_exp, descricao) VALUES (901, 'Layout teste');
INSERT INTO xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) VALUES (901, 901, 'TESTE');
INSERT INTO xerma_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, porta)
VALUES (901, 901, 1, 'COM1');

-- sysdate() and the settable server clock
DO $$
DECLARE d numeric;
BEGIN
  IF pg_typeof(sysdate())::text <> 'timestamp without time zone' THEN
    RAISE EXCEPTION 'sysdate() resolves to %, not xerma.sysdate()', pg_typeof(sysdate());
  END IF;
  IF abs(extract(epoch FROM (sysdate() - localtimestamp))) > 2 THEN
    RAISE EXCEPTION 'sysdate() without offset is not the server time: %', sysdate();
  END IF;
  CALL xerma.ajustar_relogio_servidor(1.5);
  d := extract(epoch FROM (sysdate() - localtimestamp)) / 86400;
  IF abs(d - 1.5) > 0.0001 THEN
    RAISE EXCEPTION 'offset of 1.5 days moved the clock by % days', d;
  END IF;
  CALL xerma.ajustar_relogio_servidor(-0.125);
  d := extract(epoch FROM (sysdate() - localtimestamp)) / 86400;
  IF abs(d + 0.125) > 0.0001 THEN
    RAISE EXCEPTION 'offset of -3 hours moved the clock by % days', d;
  END IF;
  IF sysdate() <> date_trunc('second', sysdate()) THEN
    RAISE EXCEPTION 'sysdate() carries fractions of a second';
  END IF;
  CALL xerma.ajustar_relogio_servidor(0);
END $$;

-- set_nls_parameters: day-first dates
DO $$
BEGIN
  PERFORM set_config('DateStyle', 'ISO, MDY', true);
  CALL xerma.set_nls_parameters();
  IF '05/04/2024'::timestamp <> timestamp '2024-04-05' THEN
    RAISE EXCEPTION '05/04/2024 read as %', '05/04/2024'::timestamp;
  END IF;
END $$;

-- pkg_xerma: company of the connection
DO $$
BEGIN
  CALL pkg_xerma.set_empresa(901);
  IF pkg_xerma.get_empresa() IS DISTINCT FROM 901 THEN
    RAISE EXCEPTION 'get_empresa() = % after set_empresa(901)', pkg_xerma.get_empresa();
  END IF;
  CALL pkg_xerma.set_empresa(2.0::numeric);
  IF (SELECT pkg_xerma.get_empresa() FROM dual) IS DISTINCT FROM 2 THEN
    RAISE EXCEPTION 'get_empresa() = % after set_empresa(2.0)', pkg_xerma.get_empresa();
  END IF;
  IF current_setting('pkg_xerma.empresa') <> '2' THEN
    RAISE EXCEPTION 'session setting pkg_xerma.empresa = %', current_setting('pkg_xerma.empresa');
  END IF;
END $$;

-- pkg_erro.mensagem_erro
DO $$
BEGIN
  IF pkg_erro.mensagem_erro('ORA-20001: Produto sem embalagem' || chr(10) || 'ORA-06512: at line 3') <> 'Produto sem embalagem' THEN
    RAISE EXCEPTION 'ERP rule message not extracted: %', pkg_erro.mensagem_erro('ORA-20001: Produto sem embalagem');
  END IF;
  IF pkg_erro.mensagem_erro('ERROR:  duplicate key value violates unique constraint "pk"') NOT LIKE 'Registro já cadastrado%' THEN
    RAISE EXCEPTION 'duplicate key not translated';
  END IF;
  IF pkg_erro.mensagem_erro('ERROR:  algo inesperado') <> 'algo inesperado' THEN
    RAISE EXCEPTION 'plain message not kept: %', pkg_erro.mensagem_erro('ERROR:  algo inesperado');
  END IF;
  IF pkg_erro.mensagem_erro(NULL) IS NOT NULL THEN
    RAISE EXCEPTION 'null message gives a text';
  END IF;
END $$;

-- pkg_inconsistencia_contabil: record, then clear
DO $$
DECLARE n integer;
BEGIN
  CALL pkg_inconsistencia_contabil.adiciona_inconsistencia(901, localtimestamp::timestamp, 'NF 1', 'NFE', '1', 'Conta contábil não encontrada');
  CALL pkg_inconsistencia_contabil.grava_inconsistencia();
  SELECT count(*) INTO n FROM xerma_fis.inconsistencia_contabilizacao WHERE codigo_empresa = 901 AND descricao_erro = 'Conta contábil não encontrada';
  IF n <> 1 THEN
    RAISE EXCEPTION 'grava_inconsistencia recorded % rows', n;
  END IF;
  CALL pkg_inconsistencia_contabil.zera_inconsistencia();
  CALL pkg_inconsistencia_contabil.grava_inconsistencia();
  SELECT count(*) INTO n FROM xerma_fis.inconsistencia_contabilizacao WHERE codigo_empresa = 901;
  IF n <> 1 THEN
    RAISE EXCEPTION 'zera_inconsistencia left pending rows (% recorded)', n;
  END IF;
END $$;

-- pkg_historico_horas_tabela_pcp
INSERT INTO xerma_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao) VALUES
  (901, 901, timestamp '2024-01-01 06:00', 'S'),
  (902, 902, timestamp '2024-01-01 06:00', 'S'),
  (903, 902, timestamp '2024-01-01 09:00', 'P');
DO $$
BEGIN
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(901) <> 'Iniciada'
     OR pkg_historico_horas_tabela_pcp.situacao_historico(901) <> 'S' THEN
    RAISE EXCEPTION 'started order: % / %', pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(901), pkg_historico_horas_tabela_pcp.situacao_historico(901);
  END IF;
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(902) <> 'Pausada'
     OR pkg_historico_horas_tabela_pcp.situacao_historico(902) <> 'P' THEN
    RAISE EXCEPTION 'paused order: %', pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(902);
  END IF;
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(903) <> 'Finalizada' THEN
    RAISE EXCEPTION 'concluded order: %', pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(903);
  END IF;
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(904) <> 'Não Iniciada'
     OR pkg_historico_horas_tabela_pcp.situacao_historico(904) IS NOT NULL THEN
    RAISE EXCEPTION 'order without history: %', pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(904);
  END IF;
END $$;

-- pkg_linha_producao.visualizaOpTurno: orders of no shift; orders of the line's current shift
INSERT INTO xerma_pcp.turno (id_turno, descricao, hora_inicio, hora_fim) VALUES
  (901, 'Sempre', '00:00', '23:59'), (902, 'Nunca', '00:00', '00:00');
INSERT INTO xerma_pcp.linha_producao_turno (id_linha_producao, id_turno) VALUES (901, 901), (901, 902);
DO $$
BEGIN
  -- server clock at noon today
  CALL xerma.ajustar_relogio_servidor(extract(epoch FROM (date_trunc('day', localtimestamp) + interval '12 hours' - localtimestamp))::double precision / 86400);
  IF pkg_linha_producao.visualizaOpTurno(901, 901, 'I') <> 1 THEN
    RAISE EXCEPTION 'order without shift not visible with I';
  END IF;
  UPDATE xerma_pcp.tabela_pcp SET id_turno = 901 WHERE id_tabela_pcp = 902;
  UPDATE xerma_pcp.tabela_pcp SET id_turno = 902 WHERE id_tabela_pcp = 904;
  IF pkg_linha_producao.visualizaOpTurno(902, 901, 'I') <> 1 THEN
    RAISE EXCEPTION 'order of the current shift not visible';
  END IF;
  IF pkg_linha_producao.visualizaOpTurno(904, 901, 'I') <> 0 THEN
    RAISE EXCEPTION 'order of another shift visible';
  END IF;
  CALL xerma.ajustar_relogio_servidor(0);
END $$;

-- pkg_lote_separacao.etiqueta_lote
INSERT INTO xerma_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote)
VALUES (901, 901, timestamp '2024-03-05', 901, 7);
DO $$
BEGIN
  IF pkg_lote_separacao.etiqueta_lote(901) <> '240305-007' THEN
    RAISE EXCEPTION 'etiqueta_lote(901) = %', pkg_lote_separacao.etiqueta_lote(901);
  END IF;
  IF pkg_lote_separacao.etiqueta_lote(-1) IS NOT NULL THEN
    RAISE EXCEPTION 'etiqueta_lote of a missing lot is not null';
  END IF;
END $$;

-- pkg_conta_corrente_lote.incluir (17 arguments, an outgoing movement)
INSERT INTO xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, producao)
VALUES (901, 'C901', 901, 18.5, 1), (902, 'C902', 901, 17.0, 1);
DO $$
DECLARE r record;
BEGIN
  CALL pkg_conta_corrente_lote.incluir(901, NULL, NULL, NULL, NULL, NULL, 901, 10, 'C901',
                                       timestamp '2024-03-05', 18.5, 901, 100, 'PRD', NULL, 'S', 0);
  SELECT * INTO r FROM xerma_pcp.conta_corrente_lote WHERE id_lote_entrada = 901;
  IF NOT FOUND OR r.entrada_saida <> 'S' OR r.peso <> 18.5 OR r.numero_caixa <> 'C901'
     OR r.sequencial_produto <> 901 OR r.data_criacao::date <> sysdate()::date THEN
    RAISE EXCEPTION 'incluir booked %', r;
  END IF;
END $$;

-- pkg_parametro_balanca_item.setar_porta_serial_balanca
DO $$
BEGIN
  CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(901, 'COM3');
  IF (SELECT porta FROM xerma_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 901) <> 'COM3' THEN
    RAISE EXCEPTION 'detected port not stored';
  END IF;
END $$;

-- pkg_layout_exp.setar_data_utilizacao stamps with the (moved) server clock
DO $$
DECLARE d timestamp;
BEGIN
  CALL xerma.ajustar_relogio_servidor(-10);
  CALL pkg_layout_exp.setar_data_utilizacao(901);
  SELECT data_utilizacao INTO d FROM xerma_ven.layout_exp WHERE id_layout_exp = 901;
  IF d IS NULL OR abs(extract(epoch FROM (d - (localtimestamp - interval '10 days')))) > 2 THEN
    RAISE EXCEPTION 'layout last use stamped %', d;
  END IF;
  CALL xerma.ajustar_relogio_servidor(0);
END $$;

-- xerma_ven.peso_bruto_produto(product, 0, pieces, 1, order tare)
DO $$
BEGIN
  -- box 0.8 + 12 pieces x 0.01
  IF xerma_ven.peso_bruto_produto(901, 0, 12, 1, 0) <> 0.920 THEN
    RAISE EXCEPTION 'gross packaging weight = %', xerma_ven.peso_bruto_produto(901, 0, 12, 1, 0);
  END IF;
  -- the order tare replaces the box weight
  IF xerma_ven.peso_bruto_produto(901, 0, 12, 1, 1.0) <> 1.120 THEN
    RAISE EXCEPTION 'with order tare = %', xerma_ven.peso_bruto_produto(901, 0, 12, 1, 1.0);
  END IF;
  -- two boxes, null order tare
  IF xerma_ven.peso_bruto_produto(901, 0, 10, 2, NULL) <> 1.700 THEN
    RAISE EXCEPTION 'two boxes = %', xerma_ven.peso_bruto_produto(901, 0, 10, 2, NULL);
  END IF;
  -- plastic packaging is part of the gross packaging
  IF xerma_ven.peso_bruto_produto(902, 0, 5, 1, 0) <> 0.520 THEN
    RAISE EXCEPTION 'plastic packaging = %', xerma_ven.peso_bruto_produto(902, 0, 5, 1, 0);
  END IF;
  -- another packaging given explicitly
  IF xerma_ven.peso_bruto_produto(901, 902, 5, 1, 0) <> 0.520 THEN
    RAISE EXCEPTION 'explicit packaging = %', xerma_ven.peso_bruto_produto(901, 902, 5, 1, 0);
  END IF;
  IF xerma_ven.peso_bruto_produto(903, 0, 5, 1, 0) <> 0 THEN
    RAISE EXCEPTION 'product without packaging = %', xerma_ven.peso_bruto_produto(903, 0, 5, 1, 0);
  END IF;
END $$;

-- Lot entry delete while pkg_lote_entrada.v_cancelando_impressao is 1: a cancelled print
DO $$
DECLARE r record; n integer;
BEGIN
  PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true);
  PERFORM set_config('pkg_lote_entrada.v_motivo_nao_impressao', '04-Falha na impressão', true);
  DELETE FROM xerma_pcp.lote_entrada WHERE id_lote_entrada = 901;
  PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '0', true);
  SELECT * INTO r FROM xerma_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 901;
  IF NOT FOUND OR r.motivo <> '04-Falha na impressão' OR r.numero_caixa <> 'C901' OR r.peso <> 18.5 THEN
    RAISE EXCEPTION 'cancelled print recorded as %', r;
  END IF;
  IF EXISTS (SELECT 1 FROM xerma_pcp.conta_corrente_lote WHERE id_lote_entrada = 901) THEN
    RAISE EXCEPTION 'movements of the withdrawn lot entry stayed';
  END IF;
  -- an ordinary delete records nothing
  CALL pkg_lote_entrada.set_motivo_nao_impressao('x');
  DELETE FROM xerma_pcp.lote_entrada WHERE id_lote_entrada = 902;
  SELECT count(*) INTO n FROM xerma_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 902;
  IF n <> 0 THEN
    RAISE EXCEPTION 'ordinary delete recorded as a cancelled print';
  END IF;
END $$;

-- Session-private scratch sets
DO $$
BEGIN
  INSERT INTO xerma.clausula_in (chave, numero) VALUES (9, '901');
  INSERT INTO xerma.clausula_in (chave, data) VALUES (8, '05/04/2024 10:00:00');
  IF (SELECT count(*) FROM xerma_pcp.tabela_pcp WHERE id_tabela_pcp IN (SELECT numero FROM xerma.clausula_in WHERE chave = 9)) <> 1 THEN
    RAISE EXCEPTION 'scratch set key 9 does not select the order';
  END IF;
  IF (SELECT data FROM xerma.clausula_in WHERE chave = 8) <> timestamp '2024-04-05 10:00' THEN
    RAISE EXCEPTION 'scratch date read as %', (SELECT data FROM xerma.clausula_in WHERE chave = 8);
  END IF;
  DELETE FROM xerma.clausula_in WHERE chave = 9;
  IF EXISTS (SELECT 1 FROM xerma.clausula_in WHERE chave = 9) THEN
    RAISE EXCEPTION 'scratch set not cleared';
  END IF;
END $$;

-- Oracle forms the statements rely on
DO $$
BEGIN
  IF (SELECT decode(nvl(NULL::numeric, 0), 0, 0.8::numeric, 1.2::numeric)) <> 0.8 THEN
    RAISE EXCEPTION 'decode of a numeric against 0';
  END IF;
  IF (SELECT decode(0::double precision, 0, NULL, 0::double precision)) IS NOT NULL THEN
    RAISE EXCEPTION 'decode(:x, 0, null, :x) with 0';
  END IF;
  IF trim(to_char(1234.5::numeric, '99990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) <> '1234,50' THEN
    RAISE EXCEPTION 'to_char with NLS gives %', to_char(1234.5::numeric, '99990D00', 'NLS_NUMERIC_CHARACTERS='',.''');
  END IF;
  IF trim(to_char(1234.5::numeric, '9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) <> '1.234,50' THEN
    RAISE EXCEPTION 'to_char with D and G gives %', to_char(1234.5::numeric, '9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''');
  END IF;
  IF trim(to_char(1234.5::numeric, '9,990.00', 'NLS_NUMERIC_CHARACTERS='',.''')) <> '1,234.50' THEN
    RAISE EXCEPTION 'to_char with a written point and comma gives %', to_char(1234.5::numeric, '9,990.00', 'NLS_NUMERIC_CHARACTERS='',.''');
  END IF;
  IF (SELECT trunc(timestamp '2024-03-05 10:00') + 0.5 FROM dual) <> timestamp '2024-03-05 12:00' THEN
    RAISE EXCEPTION 'date + fraction of a day';
  END IF;
END $$;

ROLLBACK;
\echo check_routines: all checks passed
