/*
 * Checks a database table that holds lists of values, each list under a numeric key. One call
 * empties a key and another adds a value, choosing the number, date or text column by the value's
 * kind. Each test clears the keys it uses before filling them, so rows left under them cannot
 * change its counts.
 */
#include "db/ClausulaIn.h"

#include "core/StationError.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"

namespace {

class ClausulaInTest : public ErpDatabaseTest {
protected:
    // Reads the table with its own statement, so the count does not rest on the functions under
    // test.
    static int countOf(int key)
    {
        Query q("Data_Base", "select count(*) n from xerma.clausula_in where chave = :chave");
        q.bindInteger("chave", key);
        q.open();
        return q.field("n").toInt();
    }
};

TEST_F(ClausulaInTest, EachKindOfValueGoesToItsColumn)
{
    LimpaClausulaIn(9);
    InsereClausulaIn(9, Variant(12));
    InsereClausulaIn(9, Variant(2.5));
    InsereClausulaIn(9, Variant(DateTime::fromParts(2026, 12, 15, 8, 30, 0)));
    InsereClausulaIn(9, Variant(QStringLiteral("abc")));

    // Integers and reals share the numero column. The total of 4 shows that no value added a
    // second row.
    Query q("Data_Base",
            "select count(*) filter (where numero = 12) n12, count(*) filter (where numero = 2.5) n25, "
             "count(*) filter (where data = timestamp '2026-12-15 08:30:00') d, "
             "count(*) filter (where caracter = 'abc') c, count(*) total from xerma.clausula_in where chave = 9");
    q.open();
    EXPECT_EQ(q.field("n12").toInt(), 1);
    EXPECT_EQ(q.field("n25").toInt(), 1);
    EXPECT_EQ(q.field("d").toInt(), 1);
    EXPECT_EQ(q.field("c").toInt(), 1);
    EXPECT_EQ(q.field("total").toInt(), 4);
}

TEST_F(ClausulaInTest, CleaningEmptiesOnlyItsOwnKey)
{
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    InsereClausulaIn(1, Variant(1));
    InsereClausulaIn(2, Variant(2));
    LimpaClausulaIn(1);
    EXPECT_EQ(countOf(1), 0);
    EXPECT_EQ(countOf(2), 1);
}

// A 64-bit integer is refused although a plain one is accepted. The final count shows that the
// refusal leaves no row behind.
TEST_F(ClausulaInTest, OtherKindsAreRefusedAndNothingIsInserted)
{
    LimpaClausulaIn(3);
    for (const Variant &value : {Variant(true), Variant(), Variant(Variant::null), Variant(qint64(5)),
                                 Variant(QByteArray("x"))}) {
        try {
            InsereClausulaIn(3, value);
            ADD_FAILURE() << "accepted kind " << int(value.type());
        } catch (const StationError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8("Tipo de dado inválido!"));
        }
    }
    EXPECT_EQ(countOf(3), 0);
}

// 1234.75 is exact in binary, so the comparison needs no tolerance; a value sent as text with a
// decimal comma would not survive the trip.
TEST_F(ClausulaInTest, ARealIsStoredWhateverTheDecimalSeparator)
{
    LimpaClausulaIn(4);
    InsereClausulaIn(4, Variant(1234.75));
    Query q("Data_Base", "select numero from xerma.clausula_in where chave = 4");
    q.open();
    EXPECT_EQ(q.field("numero").toDouble(), 1234.75);
}

} // namespace
