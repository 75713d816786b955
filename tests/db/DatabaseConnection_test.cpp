/*
 * Checks the life of a database connection that is registered under an alias and found by queries
 * through that name. A connection either opens its own handle or adopts one from a host, and only
 * in the first case does it close it. The tests follow queries across a change of handle, watch
 * the traffic through an observer, and break the server to see the connection come back. Those
 * last tests use a separate cluster, because stopping the server would disturb the database shared
 * by the others.
 */
#include "db/DatabaseConnection.h"

#include "db/Query.h"
#include "db/Transaction.h"
#include "support/ClusterPrivado.h"
#include "support/ErpTestDatabase.h"
#include "support/HostHandle.h"

#include <sqlext.h>

namespace {

class DatabaseConnectionTest : public ErpDatabaseTest {};

TEST_F(DatabaseConnectionTest, AdoptsAForeignHandleAndNeverClosesIt)
{
    // Declared outside the inner block, so the host handle is still there to be tested after the
    // adopting connection has been closed and destroyed.
    HostHandle host(database().connectionString());
    {
        DatabaseConnection adopted(QStringLiteral("HOST_BASE"));
        adopted.attach(host.handle());
        EXPECT_FALSE(adopted.ownsHandle());
        EXPECT_EQ(adopted.dialect(), SqlDialect::PostgreSQL);
        // The query finds the connection by its alias, here in another case than the one it was
        // registered with.
        Query q(QStringLiteral("host_base"), QStringLiteral("select SYSDATE d from dual"));
        q.open();
        EXPECT_FALSE(q.field("d").isNull());
        adopted.close();
        EXPECT_FALSE(adopted.isConnected());
    }
    EXPECT_TRUE(host.stillOpen());
}

// Attaching a second handle ends what was open on the first one, so the query turns inactive. The
// query object remains usable, and opening it again runs the statement on the new handle.
TEST_F(DatabaseConnectionTest, ClosingTheConnectionClosesItsQueries)
{
    HostHandle host(database().connectionString());
    DatabaseConnection adopted(QStringLiteral("HOST_BASE"));
    adopted.attach(host.handle());
    Query q(QStringLiteral("HOST_BASE"), QStringLiteral("select 1 n from dual"));
    q.open();
    ASSERT_TRUE(q.isActive());
    HostHandle other(database().connectionString());
    adopted.attach(other.handle());
    EXPECT_FALSE(q.isActive());
    q.open();
    EXPECT_EQ(q.field("n").toInt(), 1);
}

// The list can change only between detach and attach, and it is replaced as a whole: DEFAULT
// COMPANY, absent from the second list, then reads as empty. Names are matched in any case, while
// params() returns the entries as they were given.
TEST_F(DatabaseConnectionTest, ParameterListIsReplacedOnlyWhileDetached)
{
    HostHandle host(database().connectionString());
    DatabaseConnection adopted(QStringLiteral("HOST_BASE"));
    adopted.setParams({"LANGUAGE=3", "DEFAULT COMPANY=2"});
    adopted.attach(host.handle());
    EXPECT_THROW(adopted.setParams({"X=1"}), DatabaseError);
    // Detaching hands back the same handle, still open, so it can be attached again below.
    const SQLHDBC handle = adopted.detach();
    EXPECT_EQ(handle, host.handle());
    adopted.setParams({"USER NAME=ana", "language=2"});
    adopted.attach(handle);
    EXPECT_EQ(adopted.params(), QStringList({"USER NAME=ana", "language=2"}));
    EXPECT_EQ(adopted.param("LANGUAGE"), "2");
    EXPECT_EQ(adopted.param("user name"), "ana");
    EXPECT_EQ(adopted.param("DEFAULT COMPANY"), "");
}

TEST_F(DatabaseConnectionTest, AliasesAreFoundInAnyCaseAndAreUnique)
{
    EXPECT_EQ(&DatabaseConnection::byAlias("DATA_BASE"), &database().connection());
    EXPECT_EQ(&DatabaseConnection::byAlias("data_base"), &database().connection());
    // The fixture's connection already holds this alias, and a difference in case does not make it
    // a new one.
    EXPECT_THROW(DatabaseConnection("Data_base"), DatabaseError);
}

// The handler runs inside open(), at a point where the connection can already be found by alias
// and can run statements. That is why the handler may create a query of its own.
TEST_F(DatabaseConnectionTest, OwnConnectionRunsTheAfterConnectHandler)
{
    DatabaseConnection own(QStringLiteral("OWN_BASE"));
    QString seenUser;
    own.setAfterConnect([&](DatabaseConnection &connection) {
        Query q(connection.aliasName(), QStringLiteral("select user \"USER\" from dual"));
        q.open();
        seenUser = q.field("USER").toString();
    });
    own.open(database().connectionString());
    EXPECT_TRUE(own.ownsHandle());
    EXPECT_EQ(seenUser, ErpServer::superuser());
}

// The missing database's name can only come from the driver's text, so finding it shows that the
// message was passed on.
TEST_F(DatabaseConnectionTest, AFailedConnectReportsTheDriversMessage)
{
    DatabaseConnection own(QStringLiteral("OWN_BASE"));
    try {
        own.open(ErpServer::connectionString(QStringLiteral("nao_existe_base")));
        FAIL() << "connected to a missing database";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("nao_existe_base")) << error.message().toStdString();
    }
    EXPECT_FALSE(own.isConnected());
}

// What an observer saw: one line per call, the statements of a round trip joined by " | " with
// their values.
QStringList observa(DatabaseConnection &conexao, const std::function<void()> &acao)
{
    QStringList vistos;
    conexao.setObserver([&](DatabaseConnection::Observed o, std::span<const PreparedStatements::Statement> comandos, bool) {
        // Indexed by the number of the Observed value, so the order here must follow that of the
        // enumeration.
        static const char *const nomes[] = {"round trip", "begin", "commit", "rollback"};
        QStringList textos;
        for (const PreparedStatements::Statement &comando : comandos) {
            QStringList valores;
            for (const Variant &valor : comando.values)
                valores << valor.toString();
            // Shows the parsed text, in which named parameters have become '?', followed by the
            // values in brackets.
            textos << comando.parsed->text + QStringLiteral(" [") + valores.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        vistos << QString::fromLatin1(nomes[int(o)]) + (textos.isEmpty() ? QString() : QStringLiteral(": ") + textos.join(QStringLiteral(" | ")));
    });
    acao();
    // The observer holds a reference to the local list, so it must be removed before the function
    // returns.
    conexao.setObserver({});
    return vistos;
}

// Queries opened together travel in a single round trip and so fill one line, joined by " | ". The
// begin is seen when the Transaction object is created, ahead of the first statement.
TEST_F(DatabaseConnectionTest, AnObserverSeesEachRoundTripWithItsStatementsAndValuesAndEachTransactionsEnd)
{
    DatabaseConnection &conexao = database().connection();
    const QStringList vistos = observa(conexao, [] {
        Query um(QStringLiteral("Data_Base"), QStringLiteral("select :a + 1 n from dual"));
        um.bindInteger(QStringLiteral("a"), 41);
        Query dois(QStringLiteral("Data_Base"), QStringLiteral("select :b || 'x' t from dual"));
        dois.bindText(QStringLiteral("b"), QStringLiteral("y"));
        {
            Transaction transacao;
            um.open();
            Query::openTogether({um, dois});
            transacao.commit();
        }
        {
            // Left without a commit, so the end of this block rolls it back and gives the last
            // observed line.
            Transaction desfeita;
            dois.open();
        }
    });
    EXPECT_EQ(vistos.join(QLatin1Char('\n')).toStdString(),
              "begin\n"
              "round trip: select ? + 1 n from dual [41]\n"
              "round trip: select ? + 1 n from dual [41] | select ? || 'x' t from dual [y]\n"
              "commit\n"
              "begin\n"
              "round trip: select ? || 'x' t from dual [y]\n"
              "rollback");

    // Unset, it sees nothing more and the statements still run.
    Query depois(QStringLiteral("Data_Base"), QStringLiteral("select 2 n from dual"));
    depois.open();
    EXPECT_EQ(depois.field("n").toInt(), 2);
}

// The database server of these tests restarts and stops: a cluster of their own.
class ReaberturaConexaoTest : public ::testing::Test {
protected:
    // One cluster serves the whole suite, so a test that stops the server has to start it again
    // for the next one.
    static void SetUpTestSuite() { cluster_ = std::make_unique<ClusterPrivado>(); }
    static void TearDownTestSuite() { cluster_.reset(); }
    // An assertion that fails in SetUp keeps the test body from running, so no test works against
    // a cluster that did not start.
    void SetUp() override { ASSERT_TRUE(cluster_->pronto()) << cluster_->failure().toStdString(); }
    static ClusterPrivado &cluster() { return *cluster_; }

private:
    static inline std::unique_ptr<ClusterPrivado> cluster_;
};

TEST_F(ReaberturaConexaoTest, OwnConnectionIsOpenedAgainAfterTheServerRestartedAndQueriesKeepTheirRows)
{
    DatabaseConnection conexao(QStringLiteral("REABERTA"));
    // Counts the runs of the handler, which tells a real reopening from a call that found nothing
    // to do.
    int aberturas = 0;
    conexao.setAfterConnect([&](DatabaseConnection &) { ++aberturas; });
    conexao.open(cluster().connectionString());
    Query lida(QStringLiteral("REABERTA"), QStringLiteral("select 7 n from dual"));
    lida.open();
    EXPECT_TRUE(conexao.reestablish());   // answers: nothing to do
    EXPECT_EQ(aberturas, 1);

    ASSERT_TRUE(cluster().reinicia()) << cluster().failure().toStdString();
    // The restart ended the session, and answers() notices this although close() was never called.
    EXPECT_FALSE(conexao.answers());
    Query perdida(QStringLiteral("REABERTA"), QStringLiteral("select 1 n from dual"));
    // A query does not repair the connection by itself: it fails, and the caller has to ask for
    // reestablish().
    EXPECT_THROW(perdida.open(), DatabaseError);

    QString motivo;
    ASSERT_TRUE(conexao.reestablish(&motivo)) << motivo.toStdString();
    // The handler runs on a reopening too, so session settings made there are applied again.
    EXPECT_EQ(aberturas, 2);
    EXPECT_TRUE(conexao.answers());
    // Rows fetched before the loss stay readable, as neither the restart nor the reopening closes
    // this query. Compare attach(), which does end the open ones.
    EXPECT_TRUE(lida.isActive());
    EXPECT_EQ(lida.field("n").toInt(), 7);
    Query depois(QStringLiteral("REABERTA"), QStringLiteral("select 8 n from dual"));
    depois.open();
    EXPECT_EQ(depois.field("n").toInt(), 8);
}

// A failed attempt leaves the connection closed but keeps what is needed to try again, so a later
// call succeeds once the server is up. The reason is optional, as the call without an argument
// shows.
TEST_F(ReaberturaConexaoTest, WhileTheServerIsDownTheReasonIsGivenAndTheNextTryAfterItsStartSucceeds)
{
    DatabaseConnection conexao(QStringLiteral("REABERTA"));
    conexao.open(cluster().connectionString());
    ASSERT_TRUE(cluster().para()) << cluster().failure().toStdString();
    QString motivo;
    EXPECT_FALSE(conexao.reestablish(&motivo));
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_FALSE(conexao.isConnected());
    EXPECT_FALSE(conexao.reestablish());
    ASSERT_TRUE(cluster().inicia()) << cluster().failure().toStdString();
    EXPECT_TRUE(conexao.reestablish(&motivo)) << motivo.toStdString();
    EXPECT_TRUE(conexao.answers());
}

// An adopted handle comes with no way of opening another, so reestablish() fails and gives a
// reason until reopenWith() supplies a connection string. The handle opened from it belongs to the
// connection, while the host's own handle is a different one and is left to the host.
TEST_F(ReaberturaConexaoTest, AnAdoptedHandleIsReopenedOnlyFromWhatItsOwnerHandsOverAndStaysTheOwners)
{
    HostHandle host(cluster().connectionString());
    DatabaseConnection conexao(QStringLiteral("REABERTA"));
    conexao.attach(host.handle());
    EXPECT_FALSE(conexao.canReopen());
    ASSERT_TRUE(cluster().reinicia()) << cluster().failure().toStdString();
    QString motivo;
    EXPECT_FALSE(conexao.reestablish(&motivo));
    EXPECT_TRUE(motivo.contains(QStringLiteral("não tem de onde ser reaberta"))) << motivo.toStdString();

    conexao.reopenWith([] { return cluster().connectionString(); });
    ASSERT_TRUE(conexao.reestablish(&motivo)) << motivo.toStdString();
    EXPECT_TRUE(conexao.ownsHandle());
    EXPECT_NE(conexao.handle(), host.handle());
    EXPECT_TRUE(conexao.answers());
}

} // namespace
