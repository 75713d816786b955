-- Privileges of the ERP role XERMA_USER on the ERP's schemas, package schemas and the
-- compatibility schema of orafce.
SET search_path = xerma, public, oracle;

DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['xerma', 'xerma_pcp', 'xerma_ven', 'xerma_mat', 'xerma_fis', 'xerma_pec',
                           'pkg_xerma', 'pkg_erro', 'pkg_inconsistencia_contabil',
                           'pkg_historico_horas_tabela_pcp', 'pkg_linha_producao', 'pkg_lote_separacao',
                           'pkg_lote_entrada', 'pkg_conta_corrente_lote', 'pkg_parametro_balanca_item',
                           'pkg_layout_exp', 'oracle', 'public']
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO xerma_user', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO xerma_user', s);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO xerma_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO xerma_user', s);
  END LOOP;
END
$$;
