#pragma once

#include "db/DatabaseConnection.h"
#include "db/OdbcHandle.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "support/HostHandle.h"

#include <QString>

#include <memory>

// A fresh ERP database for the host boundary. The library's data module owns the alias
// Data_Base, so the test's own statements go through an alias of their own.
class HostTestDatabase {
public:
    HostTestDatabase();
    ~HostTestDatabase();

    const QString &name() const { return name_; }
    QString connectionString() const { return ErpServer::connectionString(name_); }
    const QString &alias() const { return connection_->aliasName(); }

    void execute(const QString &sql);
    // The first column of the first row.
    Variant value(const QString &sql);
    void setServerClockOffset(double days);

private:
    QString name_;
    std::unique_ptr<DatabaseConnection> connection_;
};
