/*
 * Gives tests a throwaway copy of the ERP database and the means to query, disturb and time-shift
 * it. Creating and dropping go through a short-lived administrative connection, while the test's
 * statements use the connection opened under the chosen alias. The suite base class holds one such
 * copy for all tests of a suite, so rows left by one test are seen by the next.
 */
#include "support/ErpTestDatabase.h"

#include "db/OdbcHandle.h"
#include "db/Query.h"

#include <QAtomicInt>
#include <QCoreApplication>

#include <unistd.h>

namespace {

QString environment(const char *name, const QString &fallback)
{
    // A variable that is set but empty counts as unset.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString newDatabaseName()
{
    // The process number separates test programs running at once, the counter the databases within
    // one: process 4242 makes erp_test_4242_0, then erp_test_4242_1.
    static QAtomicInt counter;
    return QStringLiteral("erp_test_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
}

// Runs administrative statements on the cluster's maintenance database.
void runOnServer(const QString &sql)
{
    // PostgreSQL cannot drop the database a session is connected to, so these statements need a
    // connection to another one.
    DatabaseConnection admin(QStringLiteral("ERP_TEST_ADMIN_%1").arg(getpid()));
    admin.open(ErpServer::connectionString(QStringLiteral("postgres")));
    Query statement(admin.aliasName(), sql);
    statement.exec();
}

} // namespace

QString ErpServer::socketDirectory()
{
    // The default folder follows the port: 55432 gives /var/tmp/erp-pg-55432.
    return environment("ERP_PGHOST", QStringLiteral("/var/tmp/erp-pg-%1").arg(port()));
}

int ErpServer::port()
{
    return environment("ERP_PGPORT", QStringLiteral("55432")).toInt();
}

QString ErpServer::superuser()
{
    return environment("ERP_PGSUPER", getuid() == 0 ? QStringLiteral("postgres") : qEnvironmentVariable("USER"));
}

QString ErpServer::templateDatabase()
{
    return environment("ERP_TEMPLATE_DB", QStringLiteral("erp_template"));
}

QString ErpServer::connectionString(const QString &database)
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;Username=%4;"
                          "UseServerSidePrepare=0;CommLog=0;Debug=0;")
        .arg(socketDirectory())
        .arg(port())
        .arg(database, superuser());
}

ErpTestDatabase::ErpTestDatabase(const QString &alias) : name_(newDatabaseName())
{
    // PostgreSQL refuses to copy a template while other sessions are connected to it, so nothing
    // may keep a connection to the template open.
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, ErpServer::templateDatabase()));
    connection_ = std::make_unique<DatabaseConnection>(alias);
    connection_->open(connectionString());
}

ErpTestDatabase::~ErpTestDatabase()
{
    // The test's own connection goes first; FORCE then ends sessions that others still hold on the
    // database.
    connection_.reset();
    // An exception leaving a destructor would end the test program, so a failed drop is only
    // logged.
    try {
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception &error) {
        qWarning("could not drop test database %s: %s", qPrintable(name_), error.what());
    }
}

void ErpTestDatabase::execute(const QString &sql)
{
    Query statement(connection_->aliasName(), sql);
    statement.exec();
}

Variant ErpTestDatabase::value(const QString &sql)
{
    Query statement(connection_->aliasName(), sql);
    statement.open();
    return statement.eof() ? Variant() : statement.value(0);
}

void ErpTestDatabase::setServerClockOffset(double days)
{
    Query statement(connection_->aliasName(), QStringLiteral("CALL xerma.ajustar_relogio_servidor(:dias)"));
    // Bound as a real number, so part of a day can be passed, such as 0.5.
    statement.bindReal(QStringLiteral("dias"), days);
    statement.exec();
}

void ErpDatabaseTest::SetUpTestSuite()
{
    database_ = std::make_unique<ErpTestDatabase>();
}

void ErpDatabaseTest::TearDownTestSuite()
{
    // Drops the database when the suite ends rather than at program exit, when static objects are
    // destroyed.
    database_.reset();
}

ColunaRenomeada::ColunaRenomeada(ErpTestDatabase &banco, const QString &tabela, const QString &coluna)
    : banco_(banco), tabela_(tabela), coluna_(coluna)
{
    // For a column peso the new name is peso_antes; the destructor builds the same name to undo
    // it, so banco must outlive this object.
    banco_.execute(QStringLiteral("alter table %1 rename column %2 to %2_antes").arg(tabela_, coluna_));
}

ColunaRenomeada::~ColunaRenomeada()
{
    banco_.execute(QStringLiteral("alter table %1 rename column %2_antes to %2").arg(tabela_, coluna_));
}
