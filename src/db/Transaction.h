#pragma once

#include <QString>

#include <mutex>

class DatabaseConnection;

// One transaction on a connection alias: statements run in between are committed together by
// commit() or rolled back when the object goes away without it (an exception on the way). The
// connection is held for the whole transaction, so no statement of another thread joins it,
// and let go as soon as it ends.
class Transaction {
public:
    explicit Transaction(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    DatabaseConnection &connection_;
    std::unique_lock<std::recursive_mutex> guard_;
    bool ended_ = false;
};
