/*
 * Exercises Query against a real database: binding by name, moving through rows, reading fields,
 * raising errors, sharing a connection between threads and opening several queries as one batch. A
 * test sets the text, binds values, calls open or exec, and then reads the result that the Query
 * holds. Several queries can be open on one connection and be read side by side. The three rows of
 * public.amostra are made once and not restored between tests, so tests that write use tables of
 * their own or statements that leave those rows unchanged.
 */
#include "db/Query.h"

#include "db/DatabaseConnection.h"
#include "db/Transaction.h"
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
        // The nulls fall in different columns: row 2 has no time, row 3 no value, and only row 2
        // has bytes. Those begin with 00, where a value read as a C string would already end.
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
    // open leaves the query on its first row, so fields can be read with no call to first or next.
    EXPECT_EQ(q.field("ID").toDouble(), 1.0);
    EXPECT_EQ(q.field("Nome").toString(), "um");
    EXPECT_EQ(q.field("criado").toDateTime(), DateTime::fromParts(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(q.field("VALOR").toDouble(), 1.5);
    q.next();
    EXPECT_TRUE(q.field("criado").isNull());
    q.next();
    EXPECT_EQ(q.field("nome").toString(), QString::fromUtf8("três"));
    EXPECT_TRUE(q.field("valor").isNull());
    // Row 3 is the last one, so this step moves past the end and sets eof.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.columnNames(), QStringList({"id", "nome", "criado", "valor"}));
    // An unknown column raises an error instead of reading as null, so a misspelt name cannot pass
    // for an empty value.
    EXPECT_THROW(q.field("inexistente"), DatabaseError);
}

// The label fuzzers give their rows in memory: they must read as the database's own rows do.
TEST_F(QueryTest, AResultGivenInMemoryReadsAsTheOpenedOne)
{
    Query aberta;
    aberta.setSql("select id, nome, criado, valor from public.amostra order by id");
    aberta.open();
    std::vector<std::vector<Variant>> linhas;
    for (aberta.first(); !aberta.eof(); aberta.next()) {
        linhas.emplace_back();
        for (int c = 0; c < int(aberta.columns().size()); ++c)
            linhas.back().push_back(aberta.value(c));
    }

    // This query already holds a result of its own, so setResult has to replace the columns as
    // well as the rows; afterwards the name outra is unknown.
    Query dada;
    dada.setSql("select 1 as outra");
    dada.open();
    dada.setResult(aberta.columns(), linhas);
    EXPECT_TRUE(dada.isActive());
    EXPECT_EQ(dada.columnNames(), aberta.columnNames());
    ASSERT_EQ(dada.recordCount(), 3);
    for (aberta.first(), dada.first(); !aberta.eof(); aberta.next(), dada.next())
        for (const QString &nome : aberta.columnNames())
            EXPECT_EQ(dada.field(nome.toLower()), aberta.field(nome)) << nome.toStdString();
    EXPECT_TRUE(dada.eof());
    EXPECT_THROW(dada.field("outra"), DatabaseError);

    // A row without one value per column is refused and the result stays as it was.
    linhas[1].pop_back();
    // The short row is the second one, so the rows have to be checked before anything is replaced.
    // Taking the first and then failing would leave a count other than 3.
    EXPECT_THROW(dada.setResult(aberta.columns(), linhas), DatabaseError);
    EXPECT_EQ(dada.recordCount(), 3);
}

TEST_F(QueryTest, ReportsColumnTypesAsTheDatabaseDoes)
{
    // An alias in lower case has to reach the same connection as Data_Base.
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
    // A single bind fills both places where :texto stands, and its name matches in any case. The
    // quote and the semicolon must come back as plain text and not be read as SQL.
    q.bindText("TEXTO", "o'neil; drop table x");
    q.bindInteger("inteiro", 41);
    q.bindReal("real", 1.25);
    // One day later crosses the year and keeps the hour: 31 December 2026 23:00 becomes 1 January
    // 2027 23:00.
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
    // Each call makes a new Query with the same text, so anything reused between calls is what the
    // connection keeps for that text. It must not bring the previous id along.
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
    // What was kept for this text may have been dropped by now. It then has to be worked out again
    // and still take the new id.
    EXPECT_EQ(nomeDe(3), QString::fromUtf8("três"));
    EXPECT_EQ(nomeDe(1), "um");
}

TEST_F(QueryTest, TextBoundAgainstANumberColumnIsConvertedByTheDatabase)
{
    Query q;
    // A parameter's name may be a number. PostgreSQL has no operator that compares numeric with
    // text, so the value must reach the server without being fixed as text; it can then be read as
    // the number 2.
    q.setSql("select nome from public.amostra where id = :1");
    q.bindText("1", "2");
    q.open();
    EXPECT_EQ(q.field("nome").toString(), "dois");
}

TEST_F(QueryTest, CountsAffectedRows)
{
    Query q;
    // Setting nome to itself keeps the shared rows as they are, while PostgreSQL still counts
    // every row the condition matches: ids 2 and 3.
    q.setSql("update public.amostra set nome = nome where id >= :id");
    q.bindInteger("id", 2);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 2);
    // Oracle allows DELETE without FROM and PostgreSQL does not, so this text runs only once
    // adapted. The new run must also replace the earlier count of 2.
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
        // 42P01 is PostgreSQL's state for a table that does not exist. It stays the same in every
        // server language, while the message may be translated.
        EXPECT_EQ(error.sqlState(), "42P01");
    }
    EXPECT_FALSE(q.isActive());
    // A second query on the same alias shows that the failure left no error state behind on the
    // connection.
    Query after("Data_Base", "select count(*) n from public.amostra");
    after.open();
    EXPECT_EQ(after.field("n").toInt(), 3);
}

TEST_F(QueryTest, AParameterWithoutValueIsAnError)
{
    Query q("Data_Base", "select :sem_valor from dual");
    // A parameter that was never bound is refused and not sent as null; bindNull is the way to
    // send one.
    EXPECT_THROW(q.open(), DatabaseError);
}

TEST_F(QueryTest, AnUnknownAliasIsAnError)
{
    // Building a Query with an unknown alias raises nothing; the error comes from open.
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
            // clock_timestamp moves on while a statement runs, so its two readings enclose the
            // sleep of 10 ms. That makes each interval long enough for an overlap to show.
            q.setSql("select clock_timestamp()::timestamp(3) s, pg_sleep(0.01), :id id, "
                     "clock_timestamp()::timestamp(3) e from dual");
            // The ranges do not meet: the first thread sends 1000 to 1014 and the second 2000 to
            // 2014, so a value read from the other thread's statement is recognised.
            q.bindInteger("id", id * 1000 + i);
            q.open();
            intervals.push_back({q.field("s").toDateTime(), q.field("e").toDateTime(),
                                 q.field("id").toInt() == id * 1000 + i});
        }
    };
    // Each thread fills its own vector, and both are read only after the two joins, so they need
    // no lock.
    std::vector<Interval> first, second;
    std::thread a(worker, 1, std::ref(first));
    std::thread b(worker, 2, std::ref(second));
    a.join();
    b.join();

    std::vector<Interval> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // Once sorted by start, comparing each interval with the one before it is enough to find an
    // overlap.
    std::sort(all.begin(), all.end(), [](const Interval &x, const Interval &y) { return x.start < y.start; });
    ASSERT_EQ(all.size(), 30u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].ownValue);
        if (i > 0) {
            // Equal times are allowed, since rounding to milliseconds can make one statement end
            // at the very time the next one starts.
            EXPECT_LE(all[i - 1].end, all[i].start) << "statements " << i - 1 << " and " << i << " overlap";
        }
    }
}

// The queries of one batch read what each would read alone, on the first run (as text) and on
// the next ones (prepared), and take one round trip.
TEST_F(QueryTest, QueriesOpenedTogetherReadWhatEachReadsAloneInOneRoundTrip)
{
    // Each nextval moves the sequence on, which gives away a query that ran twice: the three
    // passes must read 7, 8 and 9, and a batch sent again would skip a number.
    database().execute("create sequence public.sq_lote_teste start 7");
    auto consultas = [](std::vector<std::unique_ptr<Query>> &q) {
        q.clear();
        q.push_back(std::make_unique<Query>("Data_Base", "select id, nome from public.amostra where valor = :valor"));
        q.back()->bindReal("valor", -2.25);
        // A comment at the end of a line would swallow whatever is joined after it, so the batch
        // must not let it reach the next query. The query after this one ends in a semicolon,
        // which must not disturb the batch either.
        q.push_back(std::make_unique<Query>("data_base", "select nome from public.amostra where nome = :nome -- fim"));
        q.back()->bindText("nome", QString::fromUtf8("três"));
        q.push_back(std::make_unique<Query>("Data_Base", "select :texto texto from dual where 1 = 0;"));
        // The question mark and the :x belong to the value and must not be taken for parameters.
        // No row comes back, so the test can only see that the neighbours are unharmed and the
        // column is still reported.
        q.back()->bindText("texto", "d'água ? :x");
        q.push_back(std::make_unique<Query>("Data_Base", "select public.sq_lote_teste.nextval id from dual"));
        q.push_back(std::make_unique<Query>("Data_Base", "select :quando quando, :nulo nulo from dual"));
        q.back()->bindDateTime("quando", DateTime::fromParts(2026, 12, 15, 5, 59, 0));
        q.back()->bindNull("nulo");
    };
    DatabaseConnection &conexao = DatabaseConnection::byAlias("Data_Base");
    std::vector<std::unique_ptr<Query>> q;
    for (int vez = 0; vez < 3; ++vez) {
        consultas(q);
        // The connection is shared, so only the difference between two readings says anything
        // about this batch. Every pass may take just one round trip, also one in which statements
        // get prepared.
        const DatabaseConnection::Counters antes = conexao.counters();
        Query::openTogether({*q[0], *q[1], *q[2], *q[3], *q[4]});
        const DatabaseConnection::Counters depois = conexao.counters();
        EXPECT_EQ(depois.statements - antes.statements, 5u);
        EXPECT_EQ(depois.roundTrips - antes.roundTrips, 1u) << "run " << vez;

        ASSERT_EQ(q[0]->recordCount(), 1);
        EXPECT_EQ(q[0]->field("id").toInt(), 2);
        EXPECT_EQ(q[0]->field("nome").toString(), "dois");
        ASSERT_EQ(q[1]->recordCount(), 1);
        EXPECT_EQ(q[1]->field("nome").toString(), QString::fromUtf8("três"));
        // An empty result is still an open one: the query is active and knows its columns.
        EXPECT_TRUE(q[2]->isActive());
        EXPECT_TRUE(q[2]->isEmpty());
        EXPECT_EQ(q[2]->columnNames(), QStringList({"texto"}));
        EXPECT_EQ(q[3]->field("id").toInt(), 7 + vez);
        EXPECT_EQ(q[4]->field("quando").toDateTime(), DateTime::fromParts(2026, 12, 15, 5, 59, 0));
        EXPECT_TRUE(q[4]->field("nulo").isNull());
    }
    EXPECT_GT(conexao.preparedStatementCount(), 0);
}

// Data statements in a batch: one that changes no row does not end the batch, and each reports
// the rows it changed.
TEST_F(QueryTest, DataStatementsOfABatchRunInOrderAndReportTheirRows)
{
    database().execute("create table public.lote_dados (chave numeric(5), numero numeric(10))");
    for (int vez = 0; vez < 2; ++vez) {
        Query limpa("Data_Base", "delete from public.lote_dados where chave = :chave");
        limpa.bindInteger("chave", 9);
        Query um("Data_Base", "insert into public.lote_dados values (:chave, :numero)");
        um.bindInteger("chave", 9);
        um.bindReal("numero", 5003);
        Query dois("Data_Base", "insert into public.lote_dados values (:chave, :numero)");
        dois.bindInteger("chave", 9);
        dois.bindReal("numero", 5004);
        Query le("Data_Base", "select sum(numero) soma, count(*) n from public.lote_dados where chave = :chave");
        le.bindInteger("chave", 9);
        Query::openTogether({limpa, um, dois, le});
        // The first pass finds an empty table and the second the two rows left by the first. A
        // count of 2 and a sum of 5003 + 5004 = 10007 on both passes need the delete to run before
        // the inserts and the select after them.
        EXPECT_EQ(limpa.rowsAffected(), vez == 0 ? 0 : 2);
        EXPECT_EQ(um.rowsAffected(), 1);
        EXPECT_EQ(le.field("n").toInt(), 2);
        EXPECT_EQ(le.field("soma").toDouble(), 10007.0);
    }
}

// A failure inside a batch: the queries run again one by one, so the ones before it read their
// rows, the failing one raises its own error and the ones after it do not run.
TEST_F(QueryTest, AFailingQueryOfABatchRaisesItsOwnErrorAndTheOthersReadAsAlone)
{
    database().execute("create table public.lote_falha (n numeric(5))");
    Query antes("Data_Base", "select nome from public.amostra where id = :id");
    antes.bindReal("id", 1);
    // With 3 bound, the divisor becomes 3 - 3 = 0, so the statement is well formed and fails only
    // when it runs. PostgreSQL reports that as state 22012.
    Query falha("Data_Base", "select 1 / (:divisor - 3) r from dual");
    falha.bindReal("divisor", 3);
    Query depois("Data_Base", "insert into public.lote_falha values (1)");
    try {
        Query::openTogether({antes, falha, depois});
        FAIL() << "no error raised";
    } catch (const DatabaseError &error) {
        EXPECT_EQ(error.sqlState(), "22012") << error.message().toStdString();
    }
    EXPECT_EQ(antes.field("nome").toString(), "um");
    EXPECT_FALSE(falha.isActive());
    // An empty table shows that the insert took effect neither in the batch nor when the queries
    // ran one by one.
    Query contagem("Data_Base", "select count(*) n from public.lote_falha");
    contagem.open();
    EXPECT_EQ(contagem.field("n").toInt(), 0);

    Query semValor("Data_Base", "select :sem_valor from dual");
    try {
        Query::openTogether({antes, semValor});
        FAIL() << "no error raised";
    } catch (const DatabaseError &error) {
        // The message gives the parameter's name in upper case, although the text has it in lower
        // case.
        EXPECT_TRUE(error.message().contains("SEM_VALOR")) << error.message().toStdString();
    }
}

// Inside a transaction a failed batch takes nothing of the transaction with it.
TEST_F(QueryTest, AFailedBatchInsideATransactionLeavesTheTransactionWhole)
{
    database().execute("create table public.lote_transacao (n numeric(5))");
    {
        Transaction transacao;
        Query insere("Data_Base", "insert into public.lote_transacao values (:n)");
        insere.bindReal("n", 1);
        // This row is not yet committed when the batch fails. Reading a count of 1 afterwards
        // shows that the failure was undone only back to the start of the batch.
        insere.exec();
        Query le("Data_Base", "select count(*) n from public.lote_transacao");
        Query falha("Data_Base", "select 1 / 0 r from dual");
        EXPECT_THROW(Query::openTogether({le, falha}), DatabaseError);
        EXPECT_EQ(le.field("n").toInt(), 1);
        Query ok1("Data_Base", "select count(*) n from public.lote_transacao");
        Query ok2("Data_Base", "select 2 m from dual");
        // PostgreSQL refuses further statements in a transaction that is in error, so this second
        // batch can run only if the first failure was contained.
        Query::openTogether({ok1, ok2});
        EXPECT_EQ(ok1.field("n").toInt(), 1);
        EXPECT_EQ(ok2.field("m").toInt(), 2);
        transacao.commit();
    }
    Query contagem("Data_Base", "select count(*) n from public.lote_transacao");
    contagem.open();
    EXPECT_EQ(contagem.field("n").toInt(), 1);
}

} // namespace
