/*
 * Creates a uniquely named PostgreSQL database from the template, keeps one connection to it for
 * the tests' own statements, and drops it on destruction.
 */
#include "HostTestDatabase.h"

#include <QAtomicInt>

#include <unistd.h>

namespace {

QString adminAlias()
{
    return QStringLiteral("HOST_TEST_ADMIN_%1").arg(getpid());
}

void runOnServer(const QString &sql)
{
    DatabaseConnection admin(adminAlias());
    admin.open(ErpServer::connectionString(QStringLiteral("postgres")));
    Query statement(admin.aliasName(), sql);
    statement.exec();
}

QString newName()
{
    // The process id keeps parallel test programs apart, the counter the databases within one
    // program.
    static QAtomicInt counter;
    return QStringLiteral("erp_host_test_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

HostTestDatabase::HostTestDatabase() : name_(newName())
{
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, ErpServer::templateDatabase()));
    connection_ = std::make_unique<DatabaseConnection>(QStringLiteral("HOST_TEST_%1").arg(getpid()));
    connection_->open(connectionString());
}

HostTestDatabase::~HostTestDatabase()
{
    // This object's own session ends before the drop; FORCE ends those that others still hold.
    connection_.reset();
    // An exception leaving the destructor would end the program, so a failed drop is only logged.
    try {
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception &error) {
        qWarning("could not drop test database %s: %s", qPrintable(name_), error.what());
    }
}

void HostTestDatabase::execute(const QString &sql)
{
    Query statement(alias(), sql);
    statement.exec();
}

Variant HostTestDatabase::value(const QString &sql)
{
    Query statement(alias(), sql);
    statement.open();
    // A query without rows gives a default Variant; otherwise the first column of the first row.
    return statement.eof() ? Variant() : statement.value(0);
}

void HostTestDatabase::setServerClockOffset(double days)
{
    Query statement(alias(), QStringLiteral("CALL xerma.ajustar_relogio_servidor(:dias)"));
    statement.bindReal(QStringLiteral("dias"), days);
    statement.exec();
}
