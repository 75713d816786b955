-- Stored routines of the ERP used by the production station.
-- Packages are schemas of their own (pkg_name.routine). Numeric arguments are
-- double precision so that integer, numeric and floating binds all reach them;
-- results are numeric. Routines called as statements are procedures (CALL),
-- routines used inside queries are functions.

SET search_path = xerma, public, oracle;

------------------------------------------------------------------------------
-- Server clock
------------------------------------------------------------------------------

-- SYSDATE: local server time plus the offset of xerma.relogio_servidor, with the fraction of a
-- second cut off (a cast to timestamp(0) would round up to the next second, and the next day in
-- the last half second of a day). It is the time of the statement, not of its transaction.
-- PL/pgSQL keeps the plan of its query for the session; an SQL function with a subquery is
-- not inlined and would be planned again in every statement that calls it.
CREATE OR REPLACE FUNCTION xerma.sysdate() RETURNS timestamp(0)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_dias numeric;
BEGIN
  SELECT r.deslocamento_dias INTO v_dias FROM xerma.relogio_servidor r WHERE r.id = 1;
  RETURN date_trunc('second', statement_timestamp()::timestamp
                             + make_interval(secs => (coalesce(v_dias, 0) * 86400)::double precision));
END
$$;
COMMENT ON FUNCTION xerma.sysdate() IS 'Server date and time (Oracle SYSDATE) with the settable offset of xerma.relogio_servidor';

-- Moves the server clock: sets the offset (days, fractions allowed) from the real time.
CREATE OR REPLACE PROCEDURE xerma.ajustar_relogio_servidor(dias double precision)
LANGUAGE sql AS $$
  INSERT INTO xerma.relogio_servidor (id, deslocamento_dias) VALUES (1, coalesce(dias, 0)::numeric)
  ON CONFLICT (id) DO UPDATE SET deslocamento_dias = excluded.deslocamento_dias
$$;
COMMENT ON PROCEDURE xerma.ajustar_relogio_servidor(double precision) IS 'Sets the offset in days of the server clock (0 = real time)';

------------------------------------------------------------------------------
-- Oracle compatibility helpers
------------------------------------------------------------------------------

-- DECODE of a number against an integer literal when the polymorphic DECODE of orafce
-- cannot unify the types: decode(nvl(i.tara_ordem_producao,0), 0, emb.peso, ...) on numeric
-- columns, decode(:peso_padrao_real, 0, null, :peso_padrao_real) with numeric or floating binds.
CREATE OR REPLACE FUNCTION xerma.decode(expr numeric, search integer, result numeric, def numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result ELSE def END
$$;
CREATE OR REPLACE FUNCTION xerma.decode(expr numeric, search integer, result numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result END
$$;
CREATE OR REPLACE FUNCTION xerma.decode(expr double precision, search integer, result double precision, def double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result ELSE def END
$$;
CREATE OR REPLACE FUNCTION xerma.decode(expr double precision, search integer, result double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result END
$$;

-- DECODE of a text against text (binds sent untyped, such as decode(:codigo_produto, '0',
-- pr.codigo_produto, :codigo_produto)), which the polymorphic DECODE cannot type.
CREATE OR REPLACE FUNCTION xerma.decode(expr text, search text, result text, def text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result ELSE def END
$$;
CREATE OR REPLACE FUNCTION xerma.decode(expr text, search text, result numeric, def numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result ELSE def END
$$;
CREATE OR REPLACE FUNCTION xerma.decode(expr text, search text, result timestamp, def timestamp)
RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN expr = search OR (expr IS NULL AND search IS NULL) THEN result ELSE def END
$$;

-- NVL of texts of different string types (varchar column, text expression).
CREATE OR REPLACE FUNCTION xerma.nvl(expr text, def text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(expr, def)
$$;

-- TO_CHAR(number, format, 'NLS_NUMERIC_CHARACTERS=''dg''') of Oracle: D and G of the
-- format become the decimal and group characters given. A "." or "," written in the format
-- stays as written (Oracle does not let a format mix them with D and G).
CREATE OR REPLACE FUNCTION xerma.to_char(num numeric, fmt text, nls text)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  chars text := substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''');
  txt   text;
BEGIN
  IF num IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  -- D and G as '.' and ',' first, then mapped to the requested characters
  txt := pg_catalog.to_char(num, replace(replace(upper(fmt), 'D', '.'), 'G', ','));
  IF chars IS NULL OR upper(fmt) !~ '[DG]' THEN
    RETURN txt;
  END IF;
  RETURN translate(txt, '.,', chars);
END
$$;
CREATE OR REPLACE FUNCTION xerma.to_char(num double precision, fmt text, nls text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT xerma.to_char(num::numeric, fmt, nls)
$$;

------------------------------------------------------------------------------
-- XERMA.SET_NLS_PARAMETERS
------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE xerma.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  -- day-first dates ('dd/mm/yyyy' text is read as day, month, year)
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
  PERFORM set_config('search_path', 'xerma, public, oracle', false);
END
$$;
COMMENT ON PROCEDURE xerma.set_nls_parameters() IS 'Sets the ERP date formats of the connection';

------------------------------------------------------------------------------
-- XERMA.PKG_XERMA: company of the connection
------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE pkg_xerma.set_empresa(p_codigo_empresa double precision)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('pkg_xerma.empresa', coalesce(p_codigo_empresa::numeric::text, ''), false);
END
$$;
COMMENT ON PROCEDURE pkg_xerma.set_empresa(double precision) IS 'Sets the current company of the connection (session setting pkg_xerma.empresa)';

CREATE OR REPLACE FUNCTION pkg_xerma.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('pkg_xerma.empresa', true), '')::numeric
$$;
COMMENT ON FUNCTION pkg_xerma.get_empresa() IS 'Current company of the connection; null until set_empresa was called';

------------------------------------------------------------------------------
-- XERMA.PKG_ERRO: readable messages
------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  msg   text := btrim(coalesce(p_mensagem, ''), E' \r\n\t');
  m     text[];
BEGIN
  IF msg = '' THEN
    RETURN NULL;
  END IF;
  -- messages raised by the ERP's own rules: the text after the code
  m := regexp_match(msg, 'ORA-20[0-9]{3}:\s*([^\r\n]*)');
  IF m IS NOT NULL THEN
    RETURN btrim(m[1]);
  END IF;
  IF msg ~* '(ORA-00001|duplicate key|unique constraint)' THEN
    RETURN 'Registro já cadastrado. Não é permitido gravar registros duplicados.';
  ELSIF msg ~* '(ORA-02292|is still referenced|child record found)' THEN
    RETURN 'Registro não pode ser excluído ou alterado, pois possui registros dependentes.';
  ELSIF msg ~* '(ORA-02291|violates foreign key|parent key not found)' THEN
    RETURN 'Registro relacionado não encontrado. Verifique as informações.';
  ELSIF msg ~* '(ORA-01400|null value in column|cannot insert NULL)' THEN
    RETURN 'Campo obrigatório não informado.';
  ELSIF msg ~* '(ORA-02290|violates check constraint|check constraint)' THEN
    RETURN 'Valor informado não é permitido.';
  ELSIF msg ~* '(ORA-03113|ORA-03114|ORA-12541|could not connect|server closed the connection|no connection to the server|connection)' THEN
    RETURN 'Conexão com o banco de dados perdida. Feche o sistema e entre novamente.';
  ELSIF msg ~* '(ORA-01722|invalid input syntax|invalid number)' THEN
    RETURN 'Valor numérico inválido.';
  ELSIF msg ~* '(ORA-01843|ORA-01847|ORA-01858|date/time field value out of range|not a valid month)' THEN
    RETURN 'Data inválida.';
  ELSIF msg ~* '(ORA-00054|lock not available|could not obtain lock|deadlock)' THEN
    RETURN 'Registro em uso por outro usuário. Tente novamente.';
  END IF;
  -- otherwise the message without the technical prefixes of the database layers
  msg := regexp_replace(msg, '^(\[[^]]*\])*\s*', '');
  msg := regexp_replace(msg, '^(ERROR|ERRO|FATAL):\s*', '', 'i');
  msg := regexp_replace(msg, '^ORA-[0-9]{5}:\s*', '');
  RETURN msg;
END
$$;
COMMENT ON FUNCTION pkg_erro.mensagem_erro(text) IS 'Turns a technical error text into a message for the operator';

------------------------------------------------------------------------------
-- XERMA_FIS.PKG_INCONSISTENCIA_CONTABIL
------------------------------------------------------------------------------

-- Used by the posting routines: adds an inconsistency to the session's pending list.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.adiciona_inconsistencia(
  p_codigo_empresa double precision, p_data timestamp, p_chave text, p_especie text,
  p_documento text, p_descricao_erro text)
LANGUAGE sql AS $$
  INSERT INTO xerma_fis.inconsistencia_contabil_sessao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa::numeric, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

-- Records the session's pending inconsistencies in xerma_fis.inconsistencia_contabilizacao.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE sql AS $$
  INSERT INTO xerma_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM xerma_fis.inconsistencia_contabil_sessao
   WHERE sessao = pg_backend_pid()
   ORDER BY id_inconsistencia
$$;

-- Clears the session's pending inconsistencies.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql AS $$
  DELETE FROM xerma_fis.inconsistencia_contabil_sessao WHERE sessao = pg_backend_pid()
$$;

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP
------------------------------------------------------------------------------

-- Code of the newest production control history row of an order (S started,
-- A resumed, P paused, F finished); null when the order has no history.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp double precision)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_situacao varchar;
BEGIN
  SELECT h.situacao INTO v_situacao
    FROM xerma_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp::numeric
   ORDER BY h.data_inicio DESC, h.id_historico_horas_tabela_pcp DESC
   LIMIT 1;
  RETURN v_situacao;
END
$$;

-- State text of an order for the production control.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp double precision)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_situacao_op  varchar;
  v_historico    varchar;
BEGIN
  SELECT t.situacao INTO v_situacao_op FROM xerma_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp::numeric;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF v_situacao_op IN ('C', 'F') THEN
    RETURN 'Finalizada';
  END IF;
  v_historico := pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp);
  RETURN CASE v_historico
           WHEN 'S' THEN 'Iniciada'
           WHEN 'A' THEN 'Iniciada'
           WHEN 'P' THEN 'Pausada'
           WHEN 'F' THEN 'Finalizada'
           ELSE 'Não Iniciada'
         END;
END
$$;

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_LINHA_PRODUCAO
------------------------------------------------------------------------------

-- 1 when the order may be produced on the line during the current shift: an order without
-- a shift is visible when p_tipo is 'I' (include orders of no shift), an order with one
-- when that shift is worked by the line and the server time lies inside it.
CREATE OR REPLACE FUNCTION pkg_linha_producao.visualizaopturno(
  p_id_tabela_pcp double precision, p_id_linha_producao double precision, p_tipo text)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_id_turno  numeric;
  v_hora      text := pg_catalog.to_char(xerma.sysdate(), 'HH24:MI');
BEGIN
  SELECT t.id_turno INTO v_id_turno FROM xerma_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp::numeric;
  IF NOT FOUND THEN
    RETURN 0;
  END IF;
  IF v_id_turno IS NULL THEN
    RETURN CASE WHEN upper(coalesce(p_tipo, 'I')) = 'I' THEN 1 ELSE 0 END;
  END IF;
  IF EXISTS (SELECT 1
               FROM xerma_pcp.linha_producao_turno lt
               JOIN xerma_pcp.turno tu ON tu.id_turno = lt.id_turno
              WHERE lt.id_linha_producao = p_id_linha_producao::numeric
                AND lt.id_turno = v_id_turno
                AND CASE WHEN tu.hora_inicio <= tu.hora_fim
                         THEN v_hora >= tu.hora_inicio AND v_hora < tu.hora_fim
                         ELSE v_hora >= tu.hora_inicio OR v_hora < tu.hora_fim END) THEN
    RETURN 1;
  END IF;
  RETURN 0;
END
$$;

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_LOTE_SEPARACAO
------------------------------------------------------------------------------

-- Printable code of a separation lot: the destination's lot format when the lot's boxes
-- have one ('YY', 'MM', 'DD' and 'SSS' replaced by the date and lot sequence), else
-- YYMMDD + '-' + sequence with 3 digits.
CREATE OR REPLACE FUNCTION pkg_lote_separacao.etiqueta_lote(p_id_lote_separacao double precision)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  r        record;
  v_fmt    varchar;
BEGIN
  SELECT l.data_lote, l.sequencia_lote INTO r
    FROM xerma_pcp.lote_separacao l WHERE l.id_lote_separacao = p_id_lote_separacao::numeric;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  SELECT d.formatacao_lote INTO v_fmt
    FROM xerma_pcp.pre_etiqueta pe
    JOIN xerma_pcp.item_tabela_pcp it ON it.id_tabela_pcp = pe.id_tabela_pcp AND it.sequencial_produto = pe.sequencial_produto
    JOIN xerma_ven.ordem_venda ov ON ov.id_ordem_venda = it.id_ordem_venda
    JOIN xerma_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
   WHERE pe.id_lote_separacao = p_id_lote_separacao::numeric
     AND d.formatacao_lote IS NOT NULL
   LIMIT 1;
  IF v_fmt IS NULL THEN
    RETURN pg_catalog.to_char(r.data_lote, 'YYMMDD') || '-' || lpad(r.sequencia_lote::text, 3, '0');
  END IF;
  v_fmt := replace(v_fmt, 'SSS', lpad(r.sequencia_lote::text, 3, '0'));
  v_fmt := replace(v_fmt, 'YY', pg_catalog.to_char(r.data_lote, 'YY'));
  v_fmt := replace(v_fmt, 'MM', pg_catalog.to_char(r.data_lote, 'MM'));
  v_fmt := replace(v_fmt, 'DD', pg_catalog.to_char(r.data_lote, 'DD'));
  RETURN v_fmt;
END
$$;

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_LOTE_ENTRADA: package variables as session settings
--   pkg_lote_entrada.v_cancelando_impressao  '1' while a lot entry is withdrawn because
--                                            its label was not printed
--   pkg_lote_entrada.v_motivo_nao_impressao  the reason of that withdrawal
------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE pkg_lote_entrada.set_cancelando_impressao(p_valor double precision)
LANGUAGE sql AS $$
  SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', coalesce(p_valor::numeric::text, '0'), false)
$$;
CREATE OR REPLACE PROCEDURE pkg_lote_entrada.set_motivo_nao_impressao(p_motivo text)
LANGUAGE sql AS $$
  SELECT set_config('pkg_lote_entrada.v_motivo_nao_impressao', coalesce(p_motivo, ''), false)
$$;

-- Records the withdrawal of a lot entry as a cancelled print (trigger of lote_entrada).
CREATE OR REPLACE FUNCTION xerma_pcp.tg_lote_entrada_cancela_impressao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), '0') IN ('1', '1.0') THEN
    INSERT INTO xerma_pcp.lote_entrada_nao_impresso
           (id_lote_entrada, numero_caixa, sequencial_produto, peso, id_tabela_pcp,
            id_item_tabela_pcp, id_linha_producao, nome_terminal, motivo)
    VALUES (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.peso, OLD.id_tabela_pcp,
            OLD.id_item_tabela_pcp, OLD.id_linha_producao, OLD.nome_terminal,
            nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), ''));
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER lote_entrada_cancela_impressao
  BEFORE DELETE ON xerma_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION xerma_pcp.tg_lote_entrada_cancela_impressao();

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_CONTA_CORRENTE_LOTE
------------------------------------------------------------------------------

-- Books a stock movement of a lot entry (entrada_saida 'E' in, 'S' out).
CREATE OR REPLACE PROCEDURE pkg_conta_corrente_lote.incluir(
  p_id_lote_entrada      double precision,
  p_id_pallet            double precision,
  p_id_ordem_venda       double precision,
  p_id_nota_fiscal       double precision,
  p_id_requisicao        double precision,
  p_id_transferencia     double precision,
  p_sequencial_produto   double precision,
  p_codigo_almoxarifado  double precision,
  p_numero_caixa         text,
  p_data_producao        timestamp,
  p_peso                 double precision,
  p_id_lote_origem       double precision,
  p_tipo_movimento       double precision,
  p_especie_movimento    text,
  p_observacao           text,
  p_entrada_saida        text,
  p_estorno              double precision)
LANGUAGE sql AS $$
  INSERT INTO xerma_pcp.conta_corrente_lote
         (id_lote_entrada, id_pallet, id_ordem_venda, id_nota_fiscal, id_requisicao, id_transferencia,
          sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso, id_lote_origem,
          tipo_movimento, especie_movimento, observacao, entrada_saida, estorno, data_criacao)
  VALUES (p_id_lote_entrada::numeric, p_id_pallet::numeric, p_id_ordem_venda::numeric,
          p_id_nota_fiscal::numeric, p_id_requisicao::numeric, p_id_transferencia::numeric,
          p_sequencial_produto::numeric, p_codigo_almoxarifado::numeric, p_numero_caixa,
          p_data_producao, round(p_peso::numeric, 3), p_id_lote_origem::numeric,
          p_tipo_movimento::numeric, p_especie_movimento, p_observacao,
          upper(coalesce(p_entrada_saida, 'E')), coalesce(p_estorno, 0)::numeric, xerma.sysdate())
$$;

------------------------------------------------------------------------------
-- XERMA_PCP.PKG_PARAMETRO_BALANCA_ITEM
------------------------------------------------------------------------------

-- Stores the serial port found for a scale item.
CREATE OR REPLACE PROCEDURE pkg_parametro_balanca_item.setar_porta_serial_balanca(
  p_id_parametro_balanca_item double precision, p_porta text)
LANGUAGE sql AS $$
  UPDATE xerma_pcp.parametro_balanca_item
     SET porta = p_porta
   WHERE id_parametro_balanca_item = p_id_parametro_balanca_item::numeric
$$;

------------------------------------------------------------------------------
-- XERMA_VEN.PKG_LAYOUT_EXP
------------------------------------------------------------------------------

-- Stamps the last use of a label layout with the server time.
CREATE OR REPLACE PROCEDURE pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp double precision)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE xerma_ven.layout_exp
     SET data_utilizacao = xerma.sysdate()
   WHERE id_layout_exp = p_id_layout_exp::numeric;
END
$$;

------------------------------------------------------------------------------
-- XERMA_VEN.PESO_BRUTO_PRODUTO
------------------------------------------------------------------------------

-- Gross packaging weight in kg of p_quantidade_volumes boxes holding p_quantidade_pecas
-- pieces of the product: per box the outer box weight (the order tare instead when it is
-- given and not 0) plus the added plastic packaging when used, plus the primary packaging
-- of every piece. p_id_embalagem 0 (or null) takes the product's own packaging.
CREATE OR REPLACE FUNCTION xerma_ven.peso_bruto_produto(
  p_sequencial_produto double precision, p_id_embalagem double precision,
  p_quantidade_pecas double precision, p_quantidade_volumes double precision,
  p_tara_ordem double precision)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  e          xerma_ven.embalagem%ROWTYPE;
  v_caixa    numeric;
  v_plastico numeric;
  v_volumes  numeric := coalesce(p_quantidade_volumes, 1)::numeric;
  v_pecas    numeric := greatest(coalesce(p_quantidade_pecas, 0), 0)::numeric;
BEGIN
  IF coalesce(p_id_embalagem, 0) <> 0 THEN
    SELECT * INTO e FROM xerma_ven.embalagem WHERE id_embalagem = p_id_embalagem::numeric;
  ELSE
    SELECT emb.* INTO e
      FROM xerma_ven.produto p JOIN xerma_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem
     WHERE p.sequencial_produto = p_sequencial_produto::numeric;
  END IF;
  IF NOT FOUND THEN
    -- no packaging: only the order tare, when given
    RETURN round(v_volumes * coalesce(nullif(p_tara_ordem, 0), 0)::numeric, 3);
  END IF;
  v_caixa := CASE WHEN coalesce(p_tara_ordem, 0) <> 0 THEN p_tara_ordem::numeric ELSE coalesce(e.peso, 0) END;
  v_plastico := CASE WHEN e.utiliza_embalagem_plastica = 1 THEN coalesce(e.peso_embalagem_plastica, 0) ELSE 0 END;
  RETURN round(v_volumes * (v_caixa + v_plastico) + v_pecas * coalesce(e.peso_embalagem_peca, 0), 3);
END
$$;
COMMENT ON FUNCTION xerma_ven.peso_bruto_produto(double precision, double precision, double precision, double precision, double precision)
  IS 'Gross packaging weight (kg) of boxes of a product: (box or order tare + plastic) per box + primary packaging per piece';
