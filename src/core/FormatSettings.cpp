/*
 * Holds the process-wide format settings and turns numbers and dates into text and back. The
 * shared copy starts from the system locale and is read and replaced under a lock, while
 * formatting and parsing work on the object they are called on. Parsing matches a regular
 * expression built from the object's separators, then converts the captured groups; text that does
 * not fit gives an empty optional instead of an exception.
 */
#include "core/FormatSettings.h"

#include "core/DateTimeFormat.h"
#include "core/NumberPattern.h"

#include <QLocale>
#include <QReadWriteLock>
#include <QRegularExpression>

#include <cmath>

namespace {

struct SharedSettings {
    QReadWriteLock lock;
    FormatSettings value = FormatSettings::fromSystemLocale();
};

// Built on first use, which C++ makes thread-safe, so the locale is read when the settings are
// first needed.
SharedSettings &shared()
{
    static SharedSettings instance;
    return instance;
}

// The lists run from January and from Monday, the order in which the date writer indexes them.
QStringList localeNames(const QLocale &locale, bool months, QLocale::FormatType format)
{
    QStringList names;
    if (months) {
        for (int month = 1; month <= 12; ++month)
            names << locale.monthName(month, format);
    } else {
        for (int day = 1; day <= 7; ++day)
            names << locale.dayName(day, format);
    }
    return names;
}

// "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5".
QString withShortExponent(QString text)
{
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    const QString mantissa = text.left(e);
    // Going through an integer drops the plus sign and leading zeros: "+20" gives 20 and "-05"
    // gives -5.
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

// Two-digit years fall in 1950-2049.
int fullYear(int year, qsizetype digits)
{
    // The digits typed decide, not the value: "24" gives 2024 and "75" gives 1975, but "0024"
    // stays year 24.
    if (digits > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

// Positions of day, month and year in the short date format, e.g. "dd/mm/yyyy" -> 0, 1, 2.
struct DateOrder {
    int day = 0;
    int month = 1;
    int year = 2;
};

DateOrder dateOrderOf(const QString &shortDateFormat)
{
    const QString lower = shortDateFormat.toLower();
    QList<std::pair<qsizetype, char>> positions = {
        {lower.indexOf(QLatin1Char('d')), 'd'}, {lower.indexOf(QLatin1Char('m')), 'm'}, {lower.indexOf(QLatin1Char('y')), 'y'}};
    // A format lacking one of the letters says nothing usable about the order, so day, month, year
    // is assumed.
    if (positions[0].first < 0 || positions[1].first < 0 || positions[2].first < 0)
        return {};
    // Sorting by position turns places in the text into ranks: "yyyy-mm-dd" gives year 0, month 1,
    // day 2.
    std::sort(positions.begin(), positions.end());
    DateOrder order;
    for (int i = 0; i < 3; ++i) {
        if (positions[i].second == 'd')
            order.day = i;
        else if (positions[i].second == 'm')
            order.month = i;
        else
            order.year = i;
    }
    return order;
}

// Has four groups: hour, minute, and optional second and fraction. dateTimeOf reads them by
// offset, so adding or moving a group breaks it.
const QString timePattern = QStringLiteral(R"((\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?)");

// Numbers and dates of every box are parsed with the same one or two separators: the pattern of
// each separator is compiled once per thread.
const QRegularExpression &compiledFor(QHash<QChar, QRegularExpression> &compiled, QChar separator,
                                      QString (*pattern)(QChar))
{
    // The returned reference points into the hash and is meant for immediate use, as a later
    // insert may move the entries.
    auto found = compiled.find(separator);
    if (found == compiled.end())
        found = compiled.insert(separator, QRegularExpression(pattern(separator)));
    return *found;
}

QString numberPattern(QChar decimalSeparator)
{
    // Escaped because an unescaped '.' would match any character.
    const QString decimal = QRegularExpression::escape(QString(decimalSeparator));
    // Groups are sign, whole digits, fraction and exponent. Thousand separators are not accepted,
    // and both digit groups may be empty, which parseNumber must rule out.
    return QStringLiteral(R"(^\s*([+-]?)(\d*)(?:%1(\d*))?(?:[eE]([+-]?\d+))?\s*$)").arg(decimal);
}

QString localDatePattern(QChar dateSeparator)
{
    // Besides the configured separator, '/', '-' and '.' are accepted; escaping keeps '-' from
    // forming a range inside the brackets.
    const QString separators = QRegularExpression::escape(QString(dateSeparator) + QStringLiteral("/-."));
    return QStringLiteral(R"(^(\d{1,4})[%1](\d{1,2})[%1](\d{1,4}))").arg(separators)
        + QStringLiteral(R"((?:\s+%1)?$)").arg(timePattern);
}

const QRegularExpression &numberGrammar(QChar decimalSeparator)
{
    // One cache per thread, so no lock is needed around lookup and insert.
    thread_local QHash<QChar, QRegularExpression> compiled;
    return compiledFor(compiled, decimalSeparator, numberPattern);
}

const QRegularExpression &localDateGrammar(QChar dateSeparator)
{
    thread_local QHash<QChar, QRegularExpression> compiled;
    return compiledFor(compiled, dateSeparator, localDatePattern);
}

// Groups that did not take part are captured as empty and convert to 0, so a date without a time
// becomes midnight. A date or time that does not exist gives an empty result.
std::optional<DateTime> dateTimeOf(int year, int month, int day, const QRegularExpressionMatch &match, int firstTimeGroup)
{
    const auto part = [&](int offset) { return match.captured(firstTimeGroup + offset).toInt(); };
    const QString msecText = match.captured(firstTimeGroup + 3);
    // The digits are a decimal fraction, so they are filled on the right: ".5" is 500 ms, not 5.
    const int msec = msecText.isEmpty() ? 0 : msecText.leftJustified(3, QLatin1Char('0')).toInt();
    try {
        return DateTime::fromParts(year, month, day, part(0), part(1), part(2), msec);
    } catch (const DateTimeError &) {
        return std::nullopt;
    }
}

} // namespace

// Returns a copy made under the read lock, so a caller keeps consistent settings even if another
// thread replaces them meanwhile.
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
    // The two separators must differ, or grouped numbers would be ambiguous: if both are ',', the
    // thousands take '.'.
    if (settings.thousandSeparator == settings.decimalSeparator)
        settings.thousandSeparator = settings.decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    settings.shortDayNames = localeNames(locale, false, QLocale::ShortFormat);
    settings.longDayNames = localeNames(locale, false, QLocale::LongFormat);
    settings.shortMonthNames = localeNames(locale, true, QLocale::ShortFormat);
    settings.longMonthNames = localeNames(locale, true, QLocale::LongFormat);
    return settings;
}

// An invalid date raises DateTimeError in fromDate.
QString FormatSettings::formatDate(const QDate &date) const
{
    return FormatDateTime(shortDateFormat, DateTime::fromDate(date.year(), date.month(), date.day()), *this);
}

QString FormatSettings::formatDateTime(const DateTime &value) const
{
    return FormatDateTime(QStringLiteral("c"), value, *this);
}

QString FormatSettings::formatNumber(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
    QString text = withShortExponent(QString::number(value, 'g', 15));
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

QString FormatSettings::formatFixed(double value, int decimals, bool groupThousands) const
{
    // Two decimals with grouping give "#,##0.00"; with zero or fewer decimals the fraction part is
    // left out.
    QString pattern = groupThousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return FormatFloat(pattern, value, *this);
}

std::optional<double> FormatSettings::parseNumber(const QString &text) const
{
    const QRegularExpressionMatch match = numberGrammar(decimalSeparator).match(text);
    // Rejects texts without a digit in the mantissa, such as an empty one, "-" or "e5"; a fraction
    // alone like ",5" passes when ',' is the decimal separator.
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    QString plain = match.captured(1) + match.captured(2);
    if (match.capturedLength(3) > 0)
        plain += QLatin1Char('.') + match.captured(3);
    if (match.capturedLength(4) > 0)
        plain += QLatin1Char('e') + match.captured(4);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // An exponent beyond the range of double, as in "1e999", is refused instead of yielding
    // infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> FormatSettings::parseInteger(const QString &text) const
{
    bool ok = false;
    // Base 10 is fixed, so a leading zero does not mean octal; values outside 64 bits fail.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<DateTime> FormatSettings::parseDateTime(const QString &text) const
{
    const QString trimmed = text.trimmed();
    // ISO is tried first because the local grammar also accepts '-' and would read "2024-03-22" in
    // the order of the short date format.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+%1)?$)").arg(timePattern));
    if (const auto match = iso.match(trimmed); match.hasMatch())
        return dateTimeOf(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), match, 4);

    if (const auto match = localDateGrammar(dateSeparator).match(trimmed); match.hasMatch()) {
        const DateOrder order = dateOrderOf(shortDateFormat);
        // The order is zero-based and groups start at 1. With "dd/mm/yyyy", "22/03/24" takes its
        // year from group 3, where two digits make 2024.
        const int year = fullYear(match.captured(order.year + 1).toInt(), match.capturedLength(order.year + 1));
        return dateTimeOf(year, match.captured(order.month + 1).toInt(), match.captured(order.day + 1).toInt(), match, 4);
    }

    static const QRegularExpression timeOnly(QLatin1Char('^') + timePattern + QLatin1Char('$'));
    // A time alone is placed on day zero, so its count is just the fraction of the day: "12:00"
    // gives 0.5.
    if (const auto match = timeOnly.match(trimmed); match.hasMatch())
        return dateTimeOf(1899, 12, 30, match, 1);
    return std::nullopt;
}
