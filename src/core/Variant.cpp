#include "core/Variant.h"

#include "core/FormatSettings.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void cannotConvert(const Variant &value, const char *target)
{
    throw VariantConversionError(QStringLiteral("Não é possível converter \"%1\" em %2")
                                     .arg(value.toString(), QString::fromUtf8(target))
                                     .toStdString());
}

qint64 roundedToInt64(const Variant &value, double number)
{
    // The limit lies just under 2^63, about 9.22e18, so llround cannot overflow; NaN and infinity
    // are refused too.
    if (std::isfinite(number) && std::abs(number) < 9.2e18)
        return static_cast<qint64>(std::llround(number));
    cannotConvert(value, "inteiro");
}

} // namespace

bool Variant::isNumber() const
{
    switch (type()) {
    case Type::Integer:
    case Type::Int64:
    case Type::Real:
        return true;
    default:
        return false;
    }
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null: return 0.0;
    case Type::Boolean: return std::get<bool>(value_) ? -1.0 : 0.0;
    case Type::Integer: return std::get<int>(value_);
    case Type::Int64: return static_cast<double>(std::get<qint64>(value_));
    case Type::Real: return std::get<double>(value_);
    case Type::DateTime: return std::get<::DateTime>(value_).days();
    case Type::Text:
        if (auto number = FormatSettings::current().parseNumber(std::get<QString>(value_)))
            return *number;
        cannotConvert(*this, "número");
    case Type::Bytes: break;
    }
    cannotConvert(*this, "número");
}

qint64 Variant::toInt64() const
{
    switch (type()) {
    case Type::Integer: return std::get<int>(value_);
    case Type::Int64: return std::get<qint64>(value_);
    case Type::Text:
        // Tried before the route through double, which is exact only up to 2^53: 9007199254740993
        // would come back as 9007199254740992.
        if (auto number = FormatSettings::current().parseInteger(std::get<QString>(value_)))
            return *number;
        // Text with decimals: "2,5", with a comma as separator, gives 3 and "-2,5" gives -3.
        return roundedToInt64(*this, toDouble());
    default:
        return roundedToInt64(*this, toDouble());
    }
}

int Variant::toInt() const
{
    const qint64 value = toInt64();
    // Checked before narrowing, so 3000000000 raises an error and does not wrap.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        cannotConvert(*this, "inteiro");
    return static_cast<int>(value);
}

bool Variant::toBool() const
{
    if (type() == Type::Boolean)
        return std::get<bool>(value_);
    if (type() == Type::Text) {
        const QString text = std::get<QString>(value_).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toDouble() != 0.0;
}

::DateTime Variant::toDateTime() const
{
    switch (type()) {
    case Type::DateTime: return std::get<::DateTime>(value_);
    case Type::Text:
        if (auto value = FormatSettings::current().parseDateTime(std::get<QString>(value_)))
            return *value;
        cannotConvert(*this, "data");
    default: return ::DateTime(toDouble());
    }
}

QString Variant::toString() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null: return {};
    case Type::Boolean: return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(std::get<int>(value_));
    case Type::Int64: return QString::number(std::get<qint64>(value_));
    case Type::Real: return FormatSettings::current().formatNumber(std::get<double>(value_));
    case Type::DateTime: return std::get<::DateTime>(value_).toString();
    case Type::Text: return std::get<QString>(value_);
    // Latin-1 maps each byte to one character, so no byte value is rejected.
    case Type::Bytes: return QString::fromLatin1(std::get<QByteArray>(value_));
    }
    return {};
}

QByteArray Variant::toBytes() const
{
    if (type() == Type::Bytes)
        return std::get<QByteArray>(value_);
    return toString().toUtf8();
}
