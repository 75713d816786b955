#pragma once

#include "db/OdbcHandle.h"

#include <QString>

// Plays the host: its own ODBC environment and connection handle, opened on a test database.
class HostHandle {
public:
    explicit HostHandle(const QString &connectionString);
    SQLHDBC handle() const { return connection_.get(); }

    // True when the handle still answers a statement of its own.
    bool stillOpen() const;

private:
    OdbcHandle environment_;
    OdbcHandle connection_;
};
