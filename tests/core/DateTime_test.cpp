/*
 * Pins down DateTime as a count of days whose fraction is the time of day, together with its
 * conversions to and from Qt's types. The remaining tests cover arithmetic across midnight, the
 * clock comparison of LibraryLifetime, rejected dates and the text form. Only the text test
 * depends on the process-wide format settings, and it fixes them with a guard.
 */
#include "core/DateTime.h"
#include "host/LibraryLifetime.h"

#include "support/FormatSettingsGuard.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, DaysCountFromThirtiethOfDecember1899)
{
    struct Case {
        int year, month, day;
        double days;
    };
    // 1 January 1900 is day 2; 31 days of January and 28 of February later, 1 March is day 61, so
    // 1900 counts as a common year. Days before the start are negative.
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {2024, 3, 22, 45373}, {1899, 12, 29, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateTime::fromDate(c.year, c.month, c.day).days(), c.days) << c.year << '-' << c.month << '-' << c.day;
        EXPECT_EQ(DateTime(c.days).toQDate(), QDate(c.year, c.month, c.day));
    }
}

TEST(DateTime, TimeIsTheFractionOfTheDay)
{
    // 18 of 24 hours is 0.75, which binary holds exactly.
    const DateTime value = DateTime::fromParts(2024, 3, 22, 18, 0, 0);
    EXPECT_DOUBLE_EQ(value.days(), 45373.75);
    EXPECT_EQ(value.date(), DateTime(45373));
    EXPECT_DOUBLE_EQ(value.timeOfDay(), 0.75);
    EXPECT_EQ(value.toQDateTime(), QDateTime(QDate(2024, 3, 22), QTime(18, 0)));
}

TEST(DateTime, QDateTimeRoundTripKeepsMilliseconds)
{
    // The last millisecond of a year: rounding up by even one would change the day, the month and
    // the year.
    const QDateTime original(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateTime::fromQDateTime(original).toQDateTime(), original);
}

TEST(DateTime, ServerTimeMinusAnEighthOfADayCrossesMidnight)
{
    // An eighth of a day is three hours. 01:30 on 1 March less three hours is 22:30 on 29
    // February, as 2024 is a leap year.
    const DateTime server = DateTime::fromParts(2024, 3, 1, 1, 30, 0);
    const DateTime threeHoursEarlier = server - 0.125;
    EXPECT_EQ(threeHoursEarlier.toQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(22, 30)));
    EXPECT_EQ(threeHoursEarlier.date(), DateTime::fromDate(2024, 2, 29));
    EXPECT_EQ((server + 0.125).toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(4, 30)));
}

TEST(DateTime, ClockCheckComparesAgainstThreeHours)
{
    const DateTime local = DateTime::fromParts(2024, 3, 22, 12, 0, 0);
    struct Case {
        DateTime server;
        bool tooFar;
    };
    // Exactly three hours still agree, and one second more does not, in either direction. The rows
    // a day apart fail if only the times of day are compared.
    const Case cases[] = {
        {DateTime::fromParts(2024, 3, 22, 15, 0, 0), false},
        {DateTime::fromParts(2024, 3, 22, 15, 0, 1), true},
        {DateTime::fromParts(2024, 3, 22, 9, 0, 0), false},
        {DateTime::fromParts(2024, 3, 22, 8, 59, 59), true},
        {DateTime::fromParts(2024, 3, 23, 12, 0, 0), true},   // the same time a day apart
        {DateTime::fromParts(2024, 3, 21, 12, 0, 0), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!LibraryLifetime::RelogiosConferem(c.server, local), c.tooFar) << c.server.toQDateTime().toString().toStdString();

    // Across midnight: three hours after 22:30 is 01:30 of the next day.
    const DateTime tarde = DateTime::fromParts(2024, 2, 29, 22, 30, 0);
    EXPECT_TRUE(LibraryLifetime::RelogiosConferem(DateTime::fromParts(2024, 3, 1, 1, 30, 0), tarde));
    EXPECT_FALSE(LibraryLifetime::RelogiosConferem(DateTime::fromParts(2024, 3, 1, 1, 30, 1), tarde));
}

TEST(DateTime, DifferenceIsInDays)
{
    const DateTime label = DateTime::fromParts(2024, 3, 20, 23, 0, 0);
    const DateTime today = DateTime::fromParts(2024, 3, 22, 1, 0, 0);
    // From 23:00 to 01:00 two days later is 26 hours, or 1 + 2/24 days, a fraction that binary
    // cannot hold exactly. The dates alone are a whole 2 days apart.
    EXPECT_NEAR(today - label, 1.0 + 2.0 / 24.0, 1e-9);
    EXPECT_EQ(today.date() - label.date(), 2.0);
}

TEST(DateTime, AValueAHairBeforeMidnightBelongsToTheNextDay)
{
    DateTime value(45373);
    for (int i = 0; i < 3; ++i)
        value = value + 1.0 / 3.0;   // not exact in binary
    // The sum may stop just short of 45374. The date, the time of day and the Qt value must all
    // settle on the same side of midnight, or the day and the time would contradict each other.
    EXPECT_EQ(value.date(), DateTime(45374));
    EXPECT_EQ(value.timeOfDay(), 0.0);
    EXPECT_EQ(value.toQDateTime(), QDateTime(QDate(2024, 3, 23), QTime(0, 0)));
}

TEST(DateTime, DatesBeforeDayZeroKeepTheTimeOfDay)
{
    // Day -1 at six in the morning: the time still runs forward from midnight although the day
    // count is negative.
    const DateTime value = DateTime::fromParts(1899, 12, 29, 6, 0, 0);
    EXPECT_EQ(value.toQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(value.date(), DateTime(-1));
}

TEST(DateTime, DatesAndTimesThatDoNotExistAreRejected)
{
    // 2023 has no 29 February, whereas 2024 below does. Hour 24 is refused and not carried over
    // into the next day.
    EXPECT_THROW(DateTime::fromDate(2023, 2, 29), DateTimeError);
    EXPECT_THROW(DateTime::fromDate(2024, 13, 1), DateTimeError);
    EXPECT_THROW(DateTime::fromParts(2024, 3, 22, 24, 0, 0), DateTimeError);
    EXPECT_THROW(DateTime::fromParts(2024, 3, 22, 12, 60, 0), DateTimeError);
    EXPECT_NO_THROW(DateTime::fromDate(2024, 2, 29));
}

TEST(DateTime, TextUsesTheProcessShortDateAndAddsTheTimeUnlessMidnight)
{
    // toString() reads the process-wide settings, so the guard has to live until the end of the
    // test.
    FormatSettingsGuard guard{FormatSettings{}};
    EXPECT_EQ(DateTime::fromDate(2024, 3, 5).toString(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTime::fromParts(2024, 3, 5, 14, 5, 9).toString(), QStringLiteral("05/03/2024 14:05:09"));
}

} // namespace
