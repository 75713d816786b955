-- ERP database on PostgreSQL: extension, schemas, session defaults and the ERP role.
-- Runs first on a fresh database. Statements keep Oracle text: unquoted upper-case
-- names resolve to the lower-case schemas and tables created here.

CREATE EXTENSION IF NOT EXISTS orafce;

-- Owner schemas of the ERP.
CREATE SCHEMA IF NOT EXISTS xerma;      -- shared objects: session, scratch sets, configuration, clock
CREATE SCHEMA IF NOT EXISTS xerma_pcp;  -- production planning and control
CREATE SCHEMA IF NOT EXISTS xerma_ven;  -- products, packaging, sales orders, label layouts
CREATE SCHEMA IF NOT EXISTS xerma_mat;  -- materials and storage locations
CREATE SCHEMA IF NOT EXISTS xerma_fis;  -- companies and accounting
CREATE SCHEMA IF NOT EXISTS xerma_pec;  -- slaughter: destinations, carcasses, deboning

-- One schema per ERP package: owner.package.routine is called as package.routine.
CREATE SCHEMA IF NOT EXISTS pkg_xerma;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_linha_producao;
CREATE SCHEMA IF NOT EXISTS pkg_lote_separacao;
CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;
CREATE SCHEMA IF NOT EXISTS pkg_conta_corrente_lote;
CREATE SCHEMA IF NOT EXISTS pkg_parametro_balanca_item;
CREATE SCHEMA IF NOT EXISTS pkg_layout_exp;

-- Unqualified names: our own xerma routines (sysdate) win over the ones of orafce in
-- schema oracle; dual, nvl, decode, trunc and date arithmetic come from oracle.
-- Day-first dates: rows that pass dates as 'dd/mm/yyyy' text are read correctly.
SELECT format('ALTER DATABASE %I SET search_path = xerma, public, oracle', current_database())
\gexec
SELECT format('ALTER DATABASE %I SET DateStyle = %L', current_database(), 'ISO, DMY')
\gexec
-- Databases cloned from this one as a template do not inherit per-database settings,
-- so the same defaults are also set for every role of this (private) cluster.
ALTER ROLE ALL SET search_path = xerma, public, oracle;
ALTER ROLE ALL SET DateStyle = 'ISO, DMY';
SET search_path = xerma, public, oracle;
SET DateStyle = 'ISO, DMY';

-- The ERP role XERMA_USER. Roles belong to the cluster: create it once, then (re)set its
-- password from the installation setting, which the script hands over in the environment.
\getenv role_password ERP_ROLE_PASSWORD
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'xerma_user') THEN
    CREATE ROLE xerma_user NOLOGIN;
  END IF;
END
$$;
ALTER ROLE xerma_user WITH LOGIN PASSWORD :'role_password';
