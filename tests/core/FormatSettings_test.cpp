/*
 * Checks how FormatSettings writes and reads numbers, integers and dates, and how the process-wide
 * current settings are replaced and restored. Most tests use a default-constructed object, with a
 * decimal comma and day-month-year dates; a few change one setting to show that the result follows
 * it. Parsers report unreadable text as an empty optional.
 */
#include "core/FormatSettings.h"

#include "support/FormatSettingsGuard.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The default separators swapped, for checking that no separator is fixed in the code.
FormatSettings pointDecimals()
{
    FormatSettings settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.thousandSeparator = QLatin1Char(',');
    return settings;
}

TEST(FormatSettings, GeneralNumberForm)
{
    const FormatSettings comma;
    struct Case {
        double value;
        const char *expected;
    };
    // The noise in 0.1 + 0.2 does not show, and negative zero loses its sign. The plain form lasts
    // up to 1e14 and down to 0.0001; beyond those the exponent form appears, without grouping in
    // either.
    const Case cases[] = {
        {12.5, "12,5"}, {-12.5, "-12,5"}, {0.0, "0"}, {-0.0, "0"}, {4711, "4711"},
        {0.1 + 0.2, "0,3"}, {1234567.891, "1234567,891"}, {1e14, "100000000000000"},
        {1e15, "1E15"}, {1.5e20, "1,5E20"}, {0.0001, "0,0001"}, {0.00001, "1E-5"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(comma.formatNumber(c.value), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(pointDecimals().formatNumber(12.5), QStringLiteral("12.5"));
}

TEST(FormatSettings, FixedForm)
{
    const FormatSettings comma;
    EXPECT_EQ(comma.formatFixed(1234567.891, 2, true), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(comma.formatFixed(1234567.891, 2), QStringLiteral("1234567,89"));
    // -0.125 and 2.5 are exact in binary, so these are true ties, and they round away from zero to
    // -0,13 and 3.
    EXPECT_EQ(comma.formatFixed(-0.125, 2), QStringLiteral("-0,13"));
    EXPECT_EQ(comma.formatFixed(2.5, 0), QStringLiteral("3"));
}

TEST(FormatSettings, ParsesNumbersWithItsDecimalSeparatorOnly)
{
    const FormatSettings comma;
    struct Case {
        const char *text;
        std::optional<double> expected;
    };
    // Blanks around the number are allowed, but not within it. A side of the separator may be
    // empty, though not both. An overflowing "1e999" is refused and does not turn into infinity.
    const Case cases[] = {
        {"12,5", 12.5}, {" 12,5 ", 12.5}, {"-0,125", -0.125}, {"+3", 3.0}, {",5", 0.5}, {"5,", 5.0},
        {"1,5E3", 1500.0}, {"1e-2", 0.01}, {"0", 0.0},
        {"12.5", std::nullopt},       // the point is not this decimal separator
        {"1.234,5", std::nullopt},    // nor are thousands separators taken
        {"1 2", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {",", std::nullopt},
        {"-", std::nullopt}, {"abc", std::nullopt}, {"1e999", std::nullopt}, {"inf", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(comma.parseNumber(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(pointDecimals().parseNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(pointDecimals().parseNumber(QStringLiteral("12,5")), std::nullopt);
}

TEST(FormatSettings, ParsesIntegers)
{
    const FormatSettings settings;
    EXPECT_EQ(settings.parseInteger(QStringLiteral(" 4711 ")), 4711);
    EXPECT_EQ(settings.parseInteger(QStringLiteral("-12")), -12);
    // A fraction is refused and not cut down to 12.
    EXPECT_EQ(settings.parseInteger(QStringLiteral("12,5")), std::nullopt);
    EXPECT_EQ(settings.parseInteger(QString()), std::nullopt);
}

TEST(FormatSettings, ParsesDatesInTheShortDateOrder)
{
    const FormatSettings settings;
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // Two-digit years land in the century shown: 24 is 2024 and 99 is 1999. A fraction of a second
    // is read as a decimal, so ".25" is 250 milliseconds. A time alone falls on day zero, 30
    // December 1899. "03/22/2024" is refused, without trying the month first.
    const Case cases[] = {
        {"22/03/2024", QDateTime(QDate(2024, 3, 22), QTime(0, 0))},
        {"1/2/24", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"1-2-99", QDateTime(QDate(1999, 2, 1), QTime(0, 0))},
        {"22/03/2024 14:05", QDateTime(QDate(2024, 3, 22), QTime(14, 5))},
        {" 22/03/2024 14:05:09 ", QDateTime(QDate(2024, 3, 22), QTime(14, 5, 9))},
        {"22/03/2024 14:05:09.25", QDateTime(QDate(2024, 3, 22), QTime(14, 5, 9, 250))},
        {"2024-03-22T14:05:09", QDateTime(QDate(2024, 3, 22), QTime(14, 5, 9))},
        {"2024-03-22", QDateTime(QDate(2024, 3, 22), QTime(0, 0))},
        {"06:00", QDateTime(QDate(1899, 12, 30), QTime(6, 0))},
        {"31/02/2024", std::nullopt}, {"22/03/2024 25:00", std::nullopt}, {"03/22/2024", std::nullopt},
        {"22/03", std::nullopt}, {"", std::nullopt}, {"ontem", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto parsed = settings.parseDateTime(QString::fromUtf8(c.text));
        // ASSERT leaves the test at a mismatch, so the expected value is dereferenced below only
        // when it exists.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->toQDateTime(), *c.expected) << c.text;
        }
    }

    FormatSettings monthFirst;
    // The order of day and month comes from the pattern, so the text refused above is valid here.
    monthFirst.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(monthFirst.parseDateTime(QStringLiteral("03/22/2024"))->toQDate(), QDate(2024, 3, 22));
}

TEST(FormatSettings, FormatsDatesWithTheShortDateFormat)
{
    FormatSettings settings;
    EXPECT_EQ(settings.formatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    settings.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(settings.formatDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // One second past midnight is enough for the time to be written.
    EXPECT_EQ(settings.formatDateTime(DateTime::fromParts(2024, 3, 5, 0, 0, 1)), QStringLiteral("2024-03-05 00:00:01"));
}

TEST(FormatSettings, CurrentIsProcessWideAndRestoredByTheGuard)
{
    {
        FormatSettingsGuard guard{pointDecimals()};
        EXPECT_EQ(FormatSettings::current().decimalSeparator, QLatin1Char('.'));
        FormatSettings station;
        // Replaces the settings while the guard is alive; current() follows at once.
        FormatSettings::setCurrent(station);
        EXPECT_EQ(FormatSettings::current().decimalSeparator, QLatin1Char(','));
    }
    // Taken after the first guard has ended; the second one must bring back exactly these values.
    const FormatSettings before = FormatSettings::current();
    {
        FormatSettingsGuard guard{pointDecimals()};
    }
    EXPECT_EQ(FormatSettings::current().decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(FormatSettings::current().shortDateFormat, before.shortDateFormat);
}

TEST(FormatSettings, SystemLocaleNeverUsesOneSeparatorForBoth)
{
    // The outcome depends on the machine, so the separators are only compared with each other. The
    // short date pattern is expected to be the same on any system.
    const FormatSettings system = FormatSettings::fromSystemLocale();
    EXPECT_NE(system.decimalSeparator, system.thousandSeparator);
    EXPECT_EQ(system.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(system.longMonthNames.size(), 12);
    EXPECT_EQ(system.longDayNames.size(), 7);
}

} // namespace
