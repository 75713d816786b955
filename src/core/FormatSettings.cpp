#include "core/FormatSettings.h"

#include <QLocale>
#include <QReadWriteLock>

#include <cmath>

namespace {

struct SharedSettings {
    QReadWriteLock lock;
    FormatSettings value = FormatSettings::fromSystemLocale();
};

SharedSettings &shared()
{
    static SharedSettings instance;
    return instance;
}

// Turns the system's "dd/mm/yyyy" style pattern into Qt's ("dd/MM/yyyy").
QString toQtDatePattern(const QString &pattern)
{
    QString qt;
    for (QChar c : pattern) {
        switch (c.toLower().unicode()) {
        case 'm': qt += QLatin1Char('M'); break;
        case 'd': qt += QLatin1Char('d'); break;
        case 'y': qt += QLatin1Char('y'); break;
        default: qt += c; break;
        }
    }
    return qt;
}

} // namespace

FormatSettings FormatSettings::current()
{
    QReadLocker locker(&shared().lock);
    return shared().value;
}

void FormatSettings::setCurrent(const FormatSettings &settings)
{
    QWriteLocker locker(&shared().lock);
    shared().value = settings;
}

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings settings;
    settings.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    settings.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    if (settings.thousandSeparator == settings.decimalSeparator)
        settings.thousandSeparator = settings.decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    return settings;
}

QString FormatSettings::formatDate(const QDate &date) const
{
    return date.toString(toQtDatePattern(shortDateFormat));
}

QString FormatSettings::formatNumber(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

std::optional<double> FormatSettings::parseNumber(const QString &text) const
{
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    if (decimalSeparator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(decimalSeparator, QLatin1Char('.'));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> FormatSettings::parseInteger(const QString &text) const
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
