#include "core/DateTime.h"

#include "core/FormatSettings.h"

#include <cmath>

namespace {

const QDate &dayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

constexpr double msecsPerDay = 86400000.0;

} // namespace

DateTime DateTime::fromDate(int year, int month, int day)
{
    return DateTime(static_cast<double>(dayZero().daysTo(QDate(year, month, day))));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const double time = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec;
    return DateTime(fromDate(year, month, day).days() + time / msecsPerDay);
}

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

DateTime DateTime::date() const
{
    return DateTime(std::floor(days_));
}

double DateTime::timeOfDay() const
{
    return days_ - std::floor(days_);
}

QDateTime DateTime::toQDateTime() const
{
    auto totalMsecs = static_cast<qint64>(std::llround(days_ * msecsPerDay));
    qint64 wholeDays = totalMsecs / static_cast<qint64>(msecsPerDay);
    qint64 rest = totalMsecs % static_cast<qint64>(msecsPerDay);
    if (rest < 0) {
        rest += static_cast<qint64>(msecsPerDay);
        --wholeDays;
    }
    return QDateTime(dayZero().addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}

QDate DateTime::toQDate() const
{
    return toQDateTime().date();
}

QString DateTime::toString() const
{
    const QDateTime value = toQDateTime();
    QString text = FormatSettings::current().formatDate(value.date());
    if (value.time() != QTime(0, 0))
        text += value.time().toString(QStringLiteral(" hh:mm:ss"));
    return text;
}

QString DateTime::toString(const QString &qtPattern) const
{
    return toQDateTime().toString(qtPattern);
}
