/*
 * Runs transactions against a test database and checks what a commit keeps, what a failure or a
 * scope left without commit undoes, and what the connection's counters add up. The fixture creates
 * one table for the whole suite and empties it before each test, so row counts start from zero.
 * One test lets a second thread write during an open transaction and looks in /proc to see that it
 * really waits.
 */
#include "db/Transaction.h"

#include "db/DatabaseConnection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"

#include "support/EsperaCondicao.h"

#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Whether a thread of this process sleeps waiting for the mutex at that address: its system
// call is a futex wait whose first argument is the mutex's word.
bool dormeNaTrava(pid_t thread, const void *mutex)
{
    // The file holds the system call's number in decimal followed by its arguments in hexadecimal.
    // For a thread that is running it holds a single word instead, which the size check below
    // turns into false.
    QFile chamada(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!chamada.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> campos = chamada.readAll().simplified().split(' ');
    bool numero = false;
    // mid(2) drops the 0x prefix before the conversion. numero is tested last because the
    // conversion sets it, and the comparison with the object's address relies on the futex word
    // lying at the very start of the mutex.
    return campos.size() > 1 && campos[0].toLong() == SYS_futex
           && campos[1].mid(2).toULongLong(&numero, 16) == quintptr(mutex) && numero;
}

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
    // The failing insert leaves the block by exception, so transacao is destroyed without a commit
    // and row 1 has to disappear with it.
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
    // Zero means that the thread has not published its id yet; the wait below checks this before
    // it looks the thread up in /proc.
    std::atomic<pid_t> idOutra = 0;
    std::atomic<bool> outraTerminou = false;
    // Declared outside the block so that it is joined after the transaction has ended. A join
    // inside would hang, since the thread waits for the lock that the transaction holds.
    std::thread outra;
    {
        Transaction transacao;
        insere(1, "um");
        // Only the address is kept, to compare with the futex argument; nothing is locked through
        // this pointer.
        const void *travaConexao = DatabaseConnection::byAlias("Data_Base").lock().mutex();
        outra = std::thread([&] {
            idOutra = pid_t(::syscall(SYS_gettid));
            insere(2, "dois");
            outraTerminou = true;
        });
        // The other thread's statement waits on the connection's lock while the transaction holds it.
        EXPECT_TRUE(esperaCondicao([&] { return outraTerminou || (idOutra != 0 && dormeNaTrava(idOutra, travaConexao)); }));
        EXPECT_FALSE(outraTerminou) << "the other thread's statement ran inside the transaction";
    }   // rolled back: only the other thread's row remains
    outra.join();
    EXPECT_TRUE(outraTerminou);
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(database().value("select nome from public.movimento").toString(), "dois");
}

TEST_F(TransactionTest, CountersSeeStatementsAndCommits)
{
    DatabaseConnection &conexao = DatabaseConnection::byAlias("Data_Base");
    // The counters are compared as differences, because the connection has already served the
    // fixture's own statements.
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
    // The refused transaction throws from its constructor, so no destructor runs for it and
    // transacao is still the open one.
    EXPECT_THROW(Transaction(), DatabaseError);
}

} // namespace
