#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

class DateTimeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A date and time counted in days since 30/12/1899, the day count of the system: the whole part is
// the date, the fraction the time of day. "server time minus 0.125 day" and "days since the label"
// are plain arithmetic on it.
class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    // Raise DateTimeError for a date or time that does not exist (31/02, 24:00).
    static DateTime fromDate(int year, int month, int day);
    static DateTime fromParts(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    static DateTime fromQDateTime(const QDateTime &value);   // local wall time, time zone ignored
    static DateTime now();                                   // the local computer's clock

    constexpr double days() const { return days_; }
    // Date and time are taken after rounding to the millisecond, so a value a hair below
    // midnight belongs to the next day, as it is shown.
    DateTime date() const;                                   // midnight of the same day
    double timeOfDay() const;                                // fraction of the day
    QDateTime toQDateTime() const;                           // local wall time, rounded to the millisecond
    QDate toQDate() const;
    QTime toQTime() const;                                   // wall time of day, rounded to the millisecond

    // Text in the process's short date format ("dd/mm/yyyy"); the long time is added when not
    // midnight. Other patterns: FormatDateTime (DateTimeFormat.h).
    QString toString() const;
    // Text in a Qt date-time pattern, e.g. "dd/MM/yyyy hh:mm:ss".
    QString toString(const QString &qtPattern) const;

    constexpr DateTime operator+(double days) const { return DateTime(days_ + days); }
    constexpr DateTime operator-(double days) const { return DateTime(days_ - days); }
    constexpr double operator-(DateTime other) const { return days_ - other.days_; }
    constexpr auto operator<=>(const DateTime &) const = default;

private:
    struct Split {
        qint64 wholeDays;
        qint64 msecOfDay;
    };
    Split split() const;

    double days_ = 0.0;
};
