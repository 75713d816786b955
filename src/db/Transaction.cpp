#include "db/Transaction.h"

#include "db/DatabaseConnection.h"

Transaction::Transaction(const QString &databaseName)
    : connection_(DatabaseConnection::byAlias(databaseName))
    , guard_(connection_.lock())
{
    connection_.beginTransaction();
}

Transaction::~Transaction()
{
    if (ended_)
        return;
    try {
        connection_.endTransaction(false);
    } catch (...) {
        // The connection is back in autocommit mode; what the rollback reported cannot be helped here.
    }
}

void Transaction::commit()
{
    ended_ = true;
    // Other threads' statements may run again once the transaction is over, committed or not.
    const std::unique_lock<std::recursive_mutex> guard = std::move(guard_);
    connection_.endTransaction(true);
}
