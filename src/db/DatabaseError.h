#pragma once

#include <QString>

#include <stdexcept>

// An error reported by the database or the driver; what() is the database's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString &message, const QString &sqlState = {}, int nativeCode = 0)
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState), nativeCode_(nativeCode)
    {
    }

    const QString &message() const { return message_; }
    const QString &sqlState() const { return sqlState_; }
    int nativeCode() const { return nativeCode_; }

private:
    QString message_;
    QString sqlState_;
    int nativeCode_;
};
