#include "db/Transaction.h"

#include "db/DatabaseConnection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"

#include <atomic>
#include <thread>

namespace {

class TransactionTest : public ErpDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("create table public.movimento (id numeric(10) primary key, nome varchar(20) not null)");
    }

    void SetUp() override { database().execute("delete from public.movimento"); }

    static void insere(int id, const Variant &nome)
    {
        Query q("Data_Base", "insert into public.movimento (id, nome) values (:id, :nome)");
        q.bind("id", id);
        q.bind("nome", nome);
        q.exec();
    }

    static int linhas() { return database().value("select count(*) from public.movimento").toInt(); }
};

TEST_F(TransactionTest, CommitKeepsEveryStatement)
{
    {
        Transaction transacao;
        insere(1, "um");
        insere(2, "dois");
        transacao.commit();
    }
    EXPECT_EQ(linhas(), 2);
}

TEST_F(TransactionTest, FailureOfALaterStatementLeavesNothing)
{
    try {
        Transaction transacao;
        insere(1, "um");
        insere(2, Variant(Variant::null));   // violates not null
        transacao.commit();
        FAIL() << "the second insert must fail";
    } catch (const DatabaseError &) {
    }
    EXPECT_EQ(linhas(), 0);
    insere(3, "três");
    EXPECT_EQ(linhas(), 1) << "the connection commits statement by statement again";
}

TEST_F(TransactionTest, AnotherThreadsStatementWaitsForTheEnd)
{
    std::atomic<bool> outraTerminou = false;
    std::thread outra;
    {
        Transaction transacao;
        insere(1, "um");
        outra = std::thread([&] {
            insere(2, "dois");
            outraTerminou = true;
        });
        // The other thread cannot run its statement while the transaction holds the connection.
        for (int i = 0; i < 20; ++i)
            std::this_thread::yield();
        EXPECT_FALSE(outraTerminou);
    }   // rolled back: only the other thread's row remains
    outra.join();
    EXPECT_TRUE(outraTerminou);
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(database().value("select nome from public.movimento").toString(), "dois");
}

TEST_F(TransactionTest, CountersSeeStatementsAndCommits)
{
    DatabaseConnection &conexao = DatabaseConnection::byAlias("Data_Base");
    const DatabaseConnection::Counters antes = conexao.counters();
    insere(1, "um");
    {
        Transaction transacao;
        insere(2, "dois");
        insere(3, "três");
        transacao.commit();
    }
    const DatabaseConnection::Counters depois = conexao.counters();
    EXPECT_EQ(depois.statements - antes.statements, 3u);
    EXPECT_EQ(depois.commits - antes.commits, 2u) << "one for the lone statement, one for the transaction";
}

TEST_F(TransactionTest, NestedTransactionIsRefused)
{
    Transaction transacao;
    EXPECT_THROW(Transaction(), DatabaseError);
}

} // namespace
