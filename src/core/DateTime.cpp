/*
 * Converts between calendar dates, clock times and a count of days held as a double. The factories
 * check the parts and build the count through fromDate and fromParts, while the readers go through
 * split, which rounds to the millisecond once so that date and time agree with each other. Text
 * output is left to the format settings or to Qt.
 */
#include "core/DateTime.h"

#include "core/FormatSettings.h"

#include <cmath>

namespace {

// Day 0 of the count: 01/01/1900 is 2, and earlier dates are negative.
const QDate &dayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

constexpr qint64 msecsPerDay = 86400000;

} // namespace

DateTime DateTime::fromDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw DateTimeError(QStringLiteral("Data inválida: %1/%2/%3").arg(day).arg(month).arg(year).toStdString());
    return DateTime(static_cast<double>(dayZero().daysTo(date)));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (!QTime::isValid(hour, minute, second, msec))
        throw DateTimeError(QStringLiteral("Hora inválida: %1:%2:%3.%4")
                                .arg(hour).arg(minute).arg(second).arg(msec).toStdString());
    // Milliseconds since midnight; 12:00 gives 43200000, which divided by the day's 86400000 adds
    // 0.5.
    const double time = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec;
    return DateTime(fromDate(year, month, day).days() + time / static_cast<double>(msecsPerDay));
}

// An invalid QDateTime has parts that fail the checks in fromParts, so it raises DateTimeError.
DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

DateTime DateTime::now()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

DateTime::Split DateTime::split() const
{
    // Rounding comes before the cut into day and rest, so a value less than half a millisecond
    // below midnight moves to the next day as a whole.
    const auto totalMsecs = static_cast<qint64>(std::llround(days_ * static_cast<double>(msecsPerDay)));
    qint64 wholeDays = totalMsecs / msecsPerDay;
    qint64 rest = totalMsecs % msecsPerDay;
    // Division truncates toward zero, but the time of day must not be negative: -0.25 gives day 0
    // and rest -21600000, corrected to day -1 and 64800000, which is 18:00 on 29/12/1899.
    if (rest < 0) {
        rest += msecsPerDay;
        --wholeDays;
    }
    return {wholeDays, rest};
}

DateTime DateTime::date() const
{
    return DateTime(static_cast<double>(split().wholeDays));
}

double DateTime::timeOfDay() const
{
    return static_cast<double>(split().msecOfDay) / static_cast<double>(msecsPerDay);
}

QDateTime DateTime::toQDateTime() const
{
    const Split parts = split();
    return QDateTime(dayZero().addDays(parts.wholeDays), QTime::fromMSecsSinceStartOfDay(static_cast<int>(parts.msecOfDay)));
}

QDate DateTime::toQDate() const
{
    return dayZero().addDays(split().wholeDays);
}

QTime DateTime::toQTime() const
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(split().msecOfDay));
}

QString DateTime::toString() const
{
    return FormatSettings::current().formatDateTime(*this);
}

QString DateTime::toString(const QString &qtPattern) const
{
    return toQDateTime().toString(qtPattern);
}
