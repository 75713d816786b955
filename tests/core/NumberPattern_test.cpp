/*
 * Checks how a number is written through a picture pattern, using tables of pattern, value and
 * expected text that go through one helper. A pattern holds up to three sections split by ';', for
 * positive, negative and zero values, and the value is rounded to the section's decimals before
 * its sign counts. Separators in the output come from the settings, never from the pattern, where
 * '.' and ',' keep fixed roles.
 */
#include "core/NumberPattern.h"

#include "support/FormatSettingsGuard.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

FormatSettings stationSettings()
{
    FormatSettings settings;
    settings.decimalSeparator = QLatin1Char(',');
    settings.thousandSeparator = QLatin1Char('.');
    return settings;
}

// Both strings are read as UTF-8 by expectAll.
struct Case {
    const char *pattern;
    double value;
    const char *expected;
};

// Uses EXPECT, so one wrong row does not hide those after it; the message names the pattern and
// value because the rows share a single source line.
void expectAll(const std::vector<Case> &cases, const FormatSettings &settings = stationSettings())
{
    for (const Case &c : cases) {
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value, settings), QString::fromUtf8(c.expected))
            << "pattern \"" << c.pattern << "\" value " << c.value;
    }
}

// Zeros pad on the left, and grouping counts the padding too: 4711 through "#,00000000" becomes
// 00004711 and then 00.004.711.
TEST(NumberPattern, BoxNumbers)
{
    expectAll({
        {"00000000", 4711, "00004711"},
        {"00000000", 0, "00000000"},
        {"00000000", 123456789, "123456789"},        // minimum width, never a maximum
        {"00000000", 4711.5, "00004712"},
        {"000", 7, "007"},
        {"000", 1234, "1234"},
        {"'CX'000000", 4711, "CX004711"},
        {"\"L;\"0000000000", 4711, "L;0000004711"},   // ';' inside quotes is text
        {"#,00000000", 4711, "00.004.711"},
        {"00", 3, "03"},
    });
}

// Rounding can carry into a new group: 999.995 becomes 1000.00 and is written "1.000,00", while
// 999.994 stays at "999,99".
TEST(NumberPattern, WeightsAndQuantities)
{
    expectAll({
        {"#####0.00", 12.345, "12,35"},
        {"#####0.00", 0, "0,00"},
        {"#####0.00", 0.5, "0,50"},
        {"#####0.00", 1234567.891, "1234567,89"},
        {"#####0.00", -3.005, "-3,01"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"#,##0.00", 999.994, "999,99"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0", 1000000, "1.000.000"},
        {"#,##0", 999, "999"},
        {"0.000 Kg", 12.5, "12,500 Kg"},
        {"0.000 Kg", 0.0005, "0,001 Kg"},
        {"0.000 Kg", 35.0004, "35,000 Kg"},
        {"0.000 Kg", -1.25, "-1,250 Kg"},
    });
}

// The second section writes its own '-' and receives the value without a sign, so the minus
// appears once.
TEST(NumberPattern, GridWeightColumns)
{
    expectAll({
        {",0.000;-,0.000", 1234.5678, "1.234,568"},
        {",0.000;-,0.000", -1234.5678, "-1.234,568"},
        {",0.000;-,0.000", 0, "0,000"},
        {",0.000;-,0.000", 0.2, "0,200"},
        {",0.000;-,0.000", 1e6, "1.000.000,000"},
        {",0.000;-,0.000", -0.0004, "0,000"},     // rounds to zero: no sign
    });
}

// The value is first taken to 15 significant digits and then rounded, so 2.675, stored slightly
// below that, is read as 2.67500000000000 and gives "2,68" instead of "2,67".
TEST(NumberPattern, RoundsHalfAwayFromZeroAtTheLastShownDecimal)
{
    expectAll({
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -0.5, "-1"},
        {"0", -2.5, "-3"},
        {"0", 0.49999, "0"},
        {"0.00", 2.675, "2,68"},     // 2.67499999... in binary, read to 15 digits first
        {"0.00", 1.005, "1,01"},
        {"0.00", 9.995, "10,00"},
        {"0.000", 0.0005, "0,001"},
        {"0.0", 0.05, "0,1"},
    });
}

// The section is picked after rounding: -0.001 at two decimals is zero, so it takes the third
// section, or the first one when there are only two. -0.005 rounds to -0.01 and keeps its sign.
TEST(NumberPattern, ValuesRoundingToZeroAreZeroWithoutSign)
{
    expectAll({
        {"0.00", -0.0, "0,00"},
        {"0.00", -0.004, "0,00"},
        {"0.00", -0.005, "-0,01"},
        {"0.00;(0.00);'zero'", 5, "5,00"},
        {"0.00;(0.00);'zero'", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00)", -0.001, "0,00"},
    });
}

// When the negative section is empty, the positive one is used with a minus ahead of the whole
// result, literals included, hence "-R$ 5,00".
TEST(NumberPattern, EmptyOrMissingSectionsFallBackToThePositiveOne)
{
    expectAll({
        {"0.00;;'zero'", -5, "-5,00"},
        {"0.00;;'zero'", 0, "zero"},
        {"0.00;", -5, "-5,00"},
        {"0.00;-0.00;", 0, "0,00"},
        {"'R$ '0.00", -5, "-R$ 5,00"},
    });
}

// '#' writes nothing where there is no digit, so 0 through "#" is empty text. Digits beyond the
// placeholders go in front of the first one, and literals keep their place counted from the right:
// 123456 through "00-00" is "1234-56".
TEST(NumberPattern, OptionalDigitsAndLiterals)
{
    expectAll({
        {"#", 0, ""},
        {"#", 42, "42"},
        {"#.##", 0.5, ",5"},
        {"0.##", 1, "1"},
        {"0.##", 1.1, "1,1"},
        {"0.0#", 1.1, "1,1"},
        {"0.0#", 1, "1,0"},
        {"0.0#", 1.125, "1,13"},
        {"00-00", 1234, "12-34"},
        {"00-00", 123456, "1234-56"},
        {"00-00", 5, "00-05"},
        {".00", 12.5, "12,50"},
        {"'text only'", 12, "text only"},
        {"0 \"kg\"", 3, "3 kg"},
    });
}

// An empty pattern writes the number plainly, and infinities and NaN come out as fixed words
// whatever the pattern says.
TEST(NumberPattern, LargeAndSpecialValues)
{
    expectAll({
        {"0", 1e20, "100000000000000000000"},
        {"#,##0", 1e15, "1.000.000.000.000.000"},
        {"0.00", 123456789012.345, "123456789012,35"},
        {"", 12.5, "12,5"},
        {"0.00", std::numeric_limits<double>::infinity(), "INF"},
        {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
        {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    });
}

TEST(NumberPattern, UsesTheGivenSeparators)
{
    FormatSettings point;
    point.decimalSeparator = QLatin1Char('.');
    point.thousandSeparator = QLatin1Char(',');
    expectAll({
                  {"#,##0.00", 1234.5, "1,234.50"},
                  {",0.000;-,0.000", -1234.5, "-1,234.500"},
              },
              point);
}

TEST(NumberPattern, WithoutSettingsUsesTheProcessSettings)
{
    // setCurrent changes state shared by the whole process, so the guard is created before it and
    // lives until the test ends.
    FormatSettingsGuard guard;
    FormatSettings settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.thousandSeparator = QLatin1Char(' ');
    FormatSettings::setCurrent(settings);
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1 234.50"));
}

} // namespace
