#include "db/Query.h"

#include "db/DatabaseConnection.h"
#include "support/ErpTestDatabase.h"

#include <sqlext.h>

#include <QThread>

#include <algorithm>
#include <thread>

namespace {

class QueryTest : public ErpDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("create table public.amostra (id numeric(10) primary key, nome varchar(40), "
                           "criado timestamp(0), valor numeric(12,3), foto bytea)");
        database().execute("insert into public.amostra values (1, 'um', '2026-03-04 05:06:07', 1.5, null), "
                           "(2, 'dois', null, -2.25, '\\x000102ff'), (3, 'três', '2026-03-05 00:00:00', null, null)");
    }
};

TEST_F(QueryTest, ReadsRowsByColumnNameInAnyCase)
{
    Query q;
    q.setSql("select id, nome, criado, valor from public.amostra order by id");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.field("ID").toDouble(), 1.0);
    EXPECT_EQ(q.field("Nome").toString(), "um");
    EXPECT_EQ(q.field("criado").toDateTime(), DateTime::fromParts(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(q.field("VALOR").toDouble(), 1.5);
    q.next();
    EXPECT_TRUE(q.field("criado").isNull());
    q.next();
    EXPECT_EQ(q.field("nome").toString(), QString::fromUtf8("três"));
    EXPECT_TRUE(q.field("valor").isNull());
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.columnNames(), QStringList({"id", "nome", "criado", "valor"}));
    EXPECT_THROW(q.field("inexistente"), DatabaseError);
}

TEST_F(QueryTest, ReportsColumnTypesAsTheDatabaseDoes)
{
    Query q("data_base", "select id, nome, criado, foto from public.amostra where id = 2");
    q.open();
    ASSERT_EQ(q.columns().size(), 4u);
    EXPECT_EQ(q.columns()[0].sqlType, SQL_NUMERIC);
    EXPECT_EQ(q.columns()[0].typeName, "numeric");
    EXPECT_EQ(q.columns()[2].sqlType, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(q.field("foto").type(), Variant::Type::Bytes);
    EXPECT_EQ(q.field("foto").toBytes(), QByteArray::fromHex("000102ff"));
}

TEST_F(QueryTest, BindsEachKindOfValueAndANameUsedTwice)
{
    Query q;
    q.setSql("select :texto t, :inteiro + 1 i, :real * 2 r, :data + interval '1 day' d, :nulo n, "
             ":texto || '!' t2 from dual");
    q.bindText("TEXTO", "o'neil; drop table x");
    q.bindInteger("inteiro", 41);
    q.bindReal("real", 1.25);
    q.bindDateTime("data", DateTime::fromParts(2026, 12, 31, 23, 0, 0));
    q.bindNull("nulo");
    q.open();
    EXPECT_EQ(q.field("t").toString(), "o'neil; drop table x");
    EXPECT_EQ(q.field("t2").toString(), "o'neil; drop table x!");
    EXPECT_EQ(q.field("i").toInt(), 42);
    EXPECT_EQ(q.field("r").toDouble(), 2.5);
    EXPECT_EQ(q.field("d").toDateTime(), DateTime::fromParts(2027, 1, 1, 23, 0, 0));
    EXPECT_TRUE(q.field("n").isNull());
}

TEST_F(QueryTest, TheSameTextRunsAgainWithItsNewValuesAlsoAfterManyOtherTexts)
{
    const auto nomeDe = [](int id) {
        Query q;
        q.setSql("select nome from public.amostra where id = :id");
        q.bindInteger("id", id);
        q.open();
        return q.field("nome").toString();
    };
    EXPECT_EQ(nomeDe(1), "um");
    EXPECT_EQ(nomeDe(2), "dois");
    // Texts built with their values inside, more than a connection keeps worked out.
    for (int n = 0; n < 1200; ++n) {
        Query q;
        q.setSql(QStringLiteral("select %1 + :um as n from dual").arg(n));
        q.bindInteger("um", 1);
        q.open();
        ASSERT_EQ(q.field("n").toInt(), n + 1);
    }
    EXPECT_EQ(nomeDe(3), QString::fromUtf8("três"));
    EXPECT_EQ(nomeDe(1), "um");
}

TEST_F(QueryTest, TextBoundAgainstANumberColumnIsConvertedByTheDatabase)
{
    Query q;
    q.setSql("select nome from public.amostra where id = :1");
    q.bindText("1", "2");
    q.open();
    EXPECT_EQ(q.field("nome").toString(), "dois");
}

TEST_F(QueryTest, CountsAffectedRows)
{
    Query q;
    q.setSql("update public.amostra set nome = nome where id >= :id");
    q.bindInteger("id", 2);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 2);
    q.setSql("delete public.amostra where id = 99");
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 0);
}

TEST_F(QueryTest, DatabaseErrorsCarryTheDatabasesMessageAndLeaveTheConnectionUsable)
{
    Query q;
    q.setSql("select * from public.nao_existe");
    try {
        q.open();
        FAIL() << "no error raised";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("nao_existe")) << error.message().toStdString();
        EXPECT_EQ(error.sqlState(), "42P01");
    }
    EXPECT_FALSE(q.isActive());
    Query after("Data_Base", "select count(*) n from public.amostra");
    after.open();
    EXPECT_EQ(after.field("n").toInt(), 3);
}

TEST_F(QueryTest, AParameterWithoutValueIsAnError)
{
    Query q("Data_Base", "select :sem_valor from dual");
    EXPECT_THROW(q.open(), DatabaseError);
}

TEST_F(QueryTest, AnUnknownAliasIsAnError)
{
    Query q("OUTRA_BASE", "select 1 from dual");
    EXPECT_THROW(q.open(), DatabaseError);
}

// Each thread records when its statements ran on the server; on the shared connection no two
// statements may overlap, and each thread must read back its own values.
TEST_F(QueryTest, TwoThreadsNeverInterleaveStatementsOnTheSharedConnection)
{
    struct Interval {
        DateTime start, end;
        bool ownValue;
    };
    auto worker = [](int id, std::vector<Interval> &intervals) {
        for (int i = 0; i < 15; ++i) {
            Query q;
            q.setSql("select clock_timestamp()::timestamp(3) s, pg_sleep(0.01), :id id, "
                     "clock_timestamp()::timestamp(3) e from dual");
            q.bindInteger("id", id * 1000 + i);
            q.open();
            intervals.push_back({q.field("s").toDateTime(), q.field("e").toDateTime(),
                                 q.field("id").toInt() == id * 1000 + i});
        }
    };
    std::vector<Interval> first, second;
    std::thread a(worker, 1, std::ref(first));
    std::thread b(worker, 2, std::ref(second));
    a.join();
    b.join();

    std::vector<Interval> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::sort(all.begin(), all.end(), [](const Interval &x, const Interval &y) { return x.start < y.start; });
    ASSERT_EQ(all.size(), 30u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].ownValue);
        if (i > 0) {
            EXPECT_LE(all[i - 1].end, all[i].start) << "statements " << i - 1 << " and " << i << " overlap";
        }
    }
}

} // namespace
