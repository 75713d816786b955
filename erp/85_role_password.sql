-- Password check of the ERP role XERMA_USER. Oracle enables the role with
-- "SET ROLE XERMA_USER IDENTIFIED BY <password>"; PostgreSQL has no password-protected roles,
-- so a connection that enables the role on its own first proves the installation's role
-- password here, then runs a plain "SET ROLE xerma_user".
-- The password itself is never stored: only a salted SHA-256 digest, readable by no one but
-- the owner of the check routine. Set from the installation setting in the environment.
\getenv role_password ERP_ROLE_PASSWORD
SET search_path = xerma, public, oracle;

CREATE TABLE IF NOT EXISTS xerma.senha_papel_erp (
  id       integer PRIMARY KEY CHECK (id = 1),
  sal      text    NOT NULL,
  resumo   bytea   NOT NULL
);
COMMENT ON TABLE xerma.senha_papel_erp IS 'Salted digest of the XERMA_USER role password (checked by confere_senha_papel_erp)';
REVOKE ALL ON xerma.senha_papel_erp FROM PUBLIC;
REVOKE ALL ON xerma.senha_papel_erp FROM xerma_user;

WITH novo AS (SELECT md5(random()::text || clock_timestamp()::text) AS sal)
INSERT INTO xerma.senha_papel_erp (id, sal, resumo)
SELECT 1, novo.sal, sha256(convert_to(novo.sal || :'role_password', 'UTF8')) FROM novo
ON CONFLICT (id) DO UPDATE SET sal = excluded.sal, resumo = excluded.resumo;

-- Returns 1 when the password is the role's; raises ORA-01979 otherwise. The error text never
-- carries the password.
CREATE OR REPLACE FUNCTION xerma.confere_senha_papel_erp(p_senha text) RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = xerma, pg_temp AS $$
DECLARE
  v_sal     text;
  v_resumo  bytea;
BEGIN
  SELECT s.sal, s.resumo INTO v_sal, v_resumo FROM xerma.senha_papel_erp s WHERE s.id = 1;
  IF v_resumo IS NULL OR p_senha IS NULL
     OR sha256(convert_to(v_sal || p_senha, 'UTF8')) <> v_resumo THEN
    RAISE EXCEPTION 'ORA-01979: senha inválida ou ausente para a função XERMA_USER';
  END IF;
  RETURN 1;
END
$$;
COMMENT ON FUNCTION xerma.confere_senha_papel_erp(text) IS 'Checks the XERMA_USER role password before SET ROLE xerma_user (stand-in for SET ROLE ... IDENTIFIED BY)';
