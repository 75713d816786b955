/*
 * Compares what parseSqlParameters makes of a statement with colon-named parameters against a
 * table of expected results: the text with question marks, the text with numbered dollar markers,
 * and the names. The rows mix real parameters with colons that have to stay as they are, inside
 * quotes and comments, in a cast, in an assignment or before a blank. A separate test covers the
 * names as the statement spells them.
 */
#include "db/SqlParameters.h"

#include <gtest/gtest.h>

namespace {

struct ParameterCase {
    const char *sql;
    // Both expected texts hold one marker per entry of names, in the same order, so a new row has
    // to keep the three in step.
    const char *text;
    // Expected in upper case and once per occurrence: :empresa and :EMPRESA give EMPRESA twice,
    // numbered $1 and $2 rather than sharing $1.
    QStringList names;
    const char *numbered;
};

class SqlParametersTest : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(SqlParametersTest, ReplacesNamesWithMarkers)
{
    const ParameterCase &c = GetParam();
    const ParsedSql parsed = parseSqlParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.text.toStdString(), c.text);
    EXPECT_EQ(parsed.names, c.names);
    EXPECT_EQ(parsed.numberedText.toStdString(), c.numbered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParametersTest,
    ::testing::Values(
        ParameterCase{"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", {"A", "B"},
                      "select * from t where a = $1 and b = $2"},
        ParameterCase{"where x = :empresa or y = :EMPRESA", "where x = ? or y = ?", {"EMPRESA", "EMPRESA"}, "where x = $1 or y = $2"},
        ParameterCase{"WHERE CHAVE = :1", "WHERE CHAVE = ?", {"1"}, "WHERE CHAVE = $1"},
        ParameterCase{"begin v := :valor; end;", "begin v := ?; end;", {"VALOR"}, "begin v := $1; end;"},
        ParameterCase{"select '12:30' x, a::text from t where b=:b", "select '12:30' x, a::text from t where b=?", {"B"},
                      "select '12:30' x, a::text from t where b=$1"},
        ParameterCase{"select \"A:B\" from t -- :nao\nwhere c = :c", "select \"A:B\" from t -- :nao\nwhere c = ?", {"C"},
                      "select \"A:B\" from t -- :nao\nwhere c = $1"},
        ParameterCase{"select /* :nao */ 1 from dual where d=:d_1", "select /* :nao */ 1 from dual where d=?", {"D_1"},
                      "select /* :nao */ 1 from dual where d=$1"},
        ParameterCase{"select 'it''s :x' from dual", "select 'it''s :x' from dual", {}, "select 'it''s :x' from dual"},
        ParameterCase{"select a from t where x=:x)", "select a from t where x=?)", {"X"}, "select a from t where x=$1)"},
        ParameterCase{"select :a /* :b */, ':c', :d from t", "select ? /* :b */, ':c', ? from t", {"A", "D"},
                      "select $1 /* :b */, ':c', $2 from t"},
        ParameterCase{"select : x from t", "select : x from t", {}, "select : x from t"}));

TEST(SqlParametersWrittenNames, KeepTheSpellingOfTheStatement)
{
    // The two lists run in parallel: the second entry is Empresa in writtenNames and EMPRESA in
    // names.
    const ParsedSql parsed = parseSqlParameters(QStringLiteral("where x = :empresa or y = :Empresa and z = :CODIGO_barra"));
    EXPECT_EQ(parsed.writtenNames, (QStringList{QStringLiteral("empresa"), QStringLiteral("Empresa"), QStringLiteral("CODIGO_barra")}));
    EXPECT_EQ(parsed.names, (QStringList{QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"), QStringLiteral("CODIGO_BARRA")}));
}

} // namespace
