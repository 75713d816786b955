#include "db/DatabaseConnection.h"

#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "support/HostHandle.h"

#include <sqlext.h>

namespace {

class DatabaseConnectionTest : public ErpDatabaseTest {};

TEST_F(DatabaseConnectionTest, AdoptsAForeignHandleAndNeverClosesIt)
{
    HostHandle host(database().connectionString());
    {
        DatabaseConnection adopted(QStringLiteral("HOST_BASE"));
        adopted.attach(host.handle());
        EXPECT_FALSE(adopted.ownsHandle());
        EXPECT_EQ(adopted.dialect(), SqlDialect::PostgreSQL);
        Query q(QStringLiteral("host_base"), QStringLiteral("select SYSDATE d from dual"));
        q.open();
        EXPECT_FALSE(q.field("d").isNull());
        adopted.close();
        EXPECT_FALSE(adopted.isConnected());
    }
    EXPECT_TRUE(host.stillOpen());
}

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

TEST_F(DatabaseConnectionTest, ParameterListIsReplacedOnlyWhileDetached)
{
    HostHandle host(database().connectionString());
    DatabaseConnection adopted(QStringLiteral("HOST_BASE"));
    adopted.setParams({"LANGUAGE=3", "DEFAULT COMPANY=2"});
    adopted.attach(host.handle());
    EXPECT_THROW(adopted.setParams({"X=1"}), DatabaseError);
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
    EXPECT_THROW(DatabaseConnection("Data_base"), DatabaseError);
}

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

} // namespace
