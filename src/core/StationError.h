#pragma once

#include <QString>

#include <stdexcept>

// An error of the system itself, carrying one of its own message texts.
class StationError : public std::runtime_error {
public:
    explicit StationError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};
