/*
 * Checks the rewriting that lets SQL written for Oracle run on PostgreSQL, without needing a
 * database. Each case pairs an input with the exact text expected, and one parameterised test
 * compares the two. The cases are grouped by rule, and the groups also hold texts that must come
 * through unchanged, such as strings, comments or names that only resemble the form being
 * replaced. A last test covers the Oracle dialect, where nothing is rewritten.
 */
#include "db/SqlDialect.h"

#include <gtest/gtest.h>

namespace {

struct DialectCase {
    const char *oracle;
    const char *postgres;
};

class SqlDialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(SqlDialectTest, AdaptsOracleFormsToPostgres)
{
    // With a std::string on one side, the comparison is of characters and not of pointers, and a
    // failure prints both texts.
    EXPECT_EQ(adaptSqlToPostgres(QString::fromUtf8(GetParam().oracle)).toStdString(), GetParam().postgres);
}

// The whole name, schema included, moves into quotes as the argument of nextval. Only the complete
// word after a dot counts, so a.nextvalue stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Nextval, SqlDialectTest,
    ::testing::Values(
        DialectCase{"SELECT XERMA_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL",
                    "SELECT nextval('XERMA_PCP.SQ_NUMERO_CAIXA') SEQUENCIAL FROM DUAL"},
        DialectCase{"select sq_x.nextval from dual", "select nextval('sq_x') from dual"},
        DialectCase{"select 'a.NEXTVAL' from dual", "select 'a.NEXTVAL' from dual"},
        DialectCase{"select a.nextvalue from t", "select a.nextvalue from t"}));

// A bare SYSDATE gains parentheses, and one that has them already does not get a second pair.
// After a dot, as in t.sysdate, it is a column and is left alone.
INSTANTIATE_TEST_SUITE_P(
    Sysdate, SqlDialectTest,
    ::testing::Values(
        DialectCase{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT sysdate() \"Data\" FROM DUAL"},
        DialectCase{"where d between trunc(SYSDATE) and (trunc(sysdate)+0.99999)",
                    "where d between trunc(sysdate()) and (trunc(sysdate())+0.99999)"},
        DialectCase{"select sysdate() from dual", "select sysdate() from dual"},
        DialectCase{"select t.sysdate, sysdate_x, 'SYSDATE' from t -- SYSDATE\n",
                    "select t.sysdate, sysdate_x, 'SYSDATE' from t -- SYSDATE\n"},
        DialectCase{"select \"SYSDATE\" /* SYSDATE */ from t", "select \"SYSDATE\" /* SYSDATE */ from t"}));

// The schema is dropped only in front of a package, and a call without arguments gains empty
// parentheses. Parentheses already there are kept, even after a space. The name
// xerma_pcp.lote_entrada.id also has three parts but is a column, so it keeps its schema.
INSTANTIATE_TEST_SUITE_P(
    PackageRoutines, SqlDialectTest,
    ::testing::Values(
        DialectCase{"select XERMA.PKG_XERMA.Get_Empresa EMPRESA from dual",
                    "select PKG_XERMA.Get_Empresa() EMPRESA from dual"},
        DialectCase{"WHERE CODIGO_EMPRESA = XERMA.PKG_XERMA.GET_EMPRESA",
                    "WHERE CODIGO_EMPRESA = PKG_XERMA.GET_EMPRESA()"},
        DialectCase{"nvl(xerma_pcp.pkg_linha_producao.visualizaOpTurno(:linha, t.id), 1) = 1",
                    "nvl(pkg_linha_producao.visualizaOpTurno(:linha, t.id), 1) = 1"},
        DialectCase{"select xerma.pkg_erro.mensagem_erro (:msg) from dual",
                    "select pkg_erro.mensagem_erro (:msg) from dual"},
        DialectCase{"select xerma_pcp.lote_entrada.id, xerma_ven.peso_bruto_produto(1,0,2,1,0) from dual",
                    "select xerma_pcp.lote_entrada.id, xerma_ven.peso_bruto_produto(1,0,2,1,0) from dual"},
        DialectCase{"select 'XERMA.PKG_XERMA.GET_EMPRESA' from dual",
                    "select 'XERMA.PKG_XERMA.GET_EMPRESA' from dual"}));

// Only a block that holds a single call becomes CALL. The semicolon inside 'a;b' does not end the
// statement, while a block with two calls or an IF stays a block.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SqlDialectTest,
    ::testing::Values(
        DialectCase{"BEGIN XERMA.PKG_XERMA.SET_EMPRESA(:empresa); END;", "CALL PKG_XERMA.SET_EMPRESA(:empresa)"},
        DialectCase{"BEGIN XERMA.SET_NLS_PARAMETERS; END;", "CALL XERMA.SET_NLS_PARAMETERS()"},
        DialectCase{" begin \n   xerma_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
                    "CALL pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)"},
        DialectCase{"BEGIN /*PRG# 1*/ x.y('a;b', :c); END;", "CALL /*PRG# 1*/ x.y('a;b', :c)"},
        DialectCase{"BEGIN x.y(1); x.z(2); END;", "BEGIN x.y(1); x.z(2); END;"},
        DialectCase{"BEGIN IF a THEN b; END IF; END;", "BEGIN IF a THEN b; END IF; END;"}));

INSTANTIATE_TEST_SUITE_P(
    Delete, SqlDialectTest,
    ::testing::Values(
        DialectCase{"DELETE XERMA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM XERMA.CLAUSULA_IN WHERE CHAVE = :Chave"},
        DialectCase{"delete xerma.xerma_session where name like '*BDE*%'",
                    "delete FROM xerma.xerma_session where name like '*BDE*%'"},
        DialectCase{"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE a = 1"},
        DialectCase{"DELETE /*PRG# 5*/ t WHERE a = 'DELETE x'", "DELETE /*PRG# 5*/FROM  t WHERE a = 'DELETE x'"},
        DialectCase{"select deleted from t", "select deleted from t"}));

// The Blocks cases turn this same text into a CALL; with the Oracle dialect it must come back as
// it went in.
TEST(SqlDialect, OracleConnectionsKeepTheirText)
{
    const QString sql = QStringLiteral("BEGIN XERMA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(adaptSql(sql, SqlDialect::Oracle), sql);
}

} // namespace
