#pragma once

#include "core/DateTime.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <variant>

// A dynamically typed value as the database and the system pass them around: empty (never
// assigned), null (the database's NULL), Boolean, 32-bit integer, 64-bit integer, real,
// date-time, text or raw bytes (image and binary columns).
class Variant {
public:
    enum class Type { Empty, Null, Boolean, Integer, Int64, Real, DateTime, Text, Bytes };

    struct NullTag {};
    static constexpr NullTag null{};

    Variant() = default;
    Variant(NullTag) : value_(NullTag{}) {}
    Variant(bool value) : value_(value) {}
    Variant(int value) : value_(value) {}
    Variant(qint64 value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(::DateTime value) : value_(value) {}
    Variant(const QString &value) : value_(value) {}
    Variant(const char *utf8) : value_(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray &bytes) : value_(bytes) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isNumber() const;

    // Conversions; empty and null give 0, "" or day 0; true is -1 as a number. Text is read with
    // the process's format settings; text with decimals rounds half away from zero to an integer.
    // A value that cannot be converted raises VariantConversionError.
    double toDouble() const;
    qint64 toInt64() const;
    int toInt() const;
    bool toBool() const;
    ::DateTime toDateTime() const;
    QString toString() const;        // numbers and dates through the process's format settings
    QByteArray toBytes() const;

    // Same kind and same value (empty equals empty, null equals null).
    bool operator==(const Variant &other) const = default;

private:
    std::variant<std::monostate, NullTag, bool, int, qint64, double, ::DateTime, QString, QByteArray> value_;

    friend bool operator==(NullTag, NullTag) { return true; }
};

class VariantConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
