#pragma once

#include "core/Variant.h"
#include "db/DatabaseConnection.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// Where the private PostgreSQL cluster of the tests listens (set by the test scripts).
struct ErpServer {
    static QString socketDirectory();
    static int port();
    static QString superuser();
    static QString templateDatabase();
    // An ODBC connection string to one database of the cluster.
    static QString connectionString(const QString &database);
};

// A fresh ERP database cloned from the template, dropped again at the end. While it lives the
// alias given (Data_Base unless a test needs that alias for something else) reaches it.
class ErpTestDatabase {
public:
    explicit ErpTestDatabase(const QString &alias = QStringLiteral("Data_Base"));
    ~ErpTestDatabase();
    ErpTestDatabase(const ErpTestDatabase &) = delete;
    ErpTestDatabase &operator=(const ErpTestDatabase &) = delete;

    const QString &name() const { return name_; }
    QString connectionString() const { return ErpServer::connectionString(name_); }
    DatabaseConnection &connection() { return *connection_; }
    const QString &alias() const { return connection_->aliasName(); }

    // Runs one statement as it stands (no result).
    void execute(const QString &sql);
    // The first column of the first row of a query (empty when there is no row).
    Variant value(const QString &sql);
    // Moves the server clock (sysdate) by a number of days from the real time.
    void setServerClockOffset(double days);

private:
    QString name_;
    std::unique_ptr<DatabaseConnection> connection_;
};

// A column renamed while it lives, so that the statements reading it fail; suites share their
// database, so the name comes back whatever the test's outcome.
class ColunaRenomeada {
public:
    ColunaRenomeada(ErpTestDatabase &banco, const QString &tabela, const QString &coluna);
    ~ColunaRenomeada();
    ColunaRenomeada(const ColunaRenomeada &) = delete;
    ColunaRenomeada &operator=(const ColunaRenomeada &) = delete;

private:
    ErpTestDatabase &banco_;
    QString tabela_;
    QString coluna_;
};

// Base of the test suites that run on the ERP database: one fresh database per suite.
class ErpDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static ErpTestDatabase &database() { return *database_; }

private:
    static inline std::unique_ptr<ErpTestDatabase> database_;
};
