/*
 * Checks FormatDateTime against tables of pattern, value and expected text. Two fixed moments
 * serve most of the rows, and expectAll runs each table with default settings unless a test passes
 * its own.
 */
#include "core/DateTimeFormat.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *pattern;
    DateTime value;
    const char *expected;
};

// A Friday with a two-digit hour and 45 milliseconds; the other moment has a one-digit day and
// hour zero, which show the padding.
const DateTime afternoon = DateTime::fromParts(2024, 3, 22, 14, 5, 9, 45);
const DateTime morning = DateTime::fromParts(2024, 1, 7, 0, 3, 0);

// The default is a fresh FormatSettings, so the process-wide settings play no part in the results.
void expectAll(const std::vector<Case> &cases, const FormatSettings &settings = FormatSettings{})
{
    for (const Case &c : cases) {
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), c.value, settings), QString::fromUtf8(c.expected))
            << "pattern \"" << c.pattern << '"';
    }
}

TEST(DateTimeFormat, PatternsOfTheSystem)
{
    // Upper-case pattern letters count the same as lower-case ones.
    expectAll({
        {"dd/mm/yyyy", afternoon, "22/03/2024"},
        {"dd/mm/yyyy", morning, "07/01/2024"},
        {"ddmmyyyy_hhmmss", afternoon, "22032024_140509"},
        {"ddmmyyyy_hhmmss", morning, "07012024_000300"},
        {"DDMMYY_HH_NN_SS", afternoon, "220324_14_05_09"},
        {"hh:mm:ss", afternoon, "14:05:09"},
        {"hh:nn", morning, "00:03"},
        {"dd/mm/yyyy hh:nn:ss", afternoon, "22/03/2024 14:05:09"},
    });
}

TEST(DateTimeFormat, MonthAfterAnHourMeansMinutes)
{
    // "mm" is the month, 03, until an hour comes before it; then it is the minutes, 05. Quoted
    // text between the two does not break the link.
    expectAll({
        {"mm", afternoon, "03"},
        {"hh mm", afternoon, "14 05"},
        {"h'h'mm", afternoon, "14h05"},
        {"hh:mm dd/mm", afternoon, "14:05 22/03"},     // the day resets it
        {"yyyy-mm-dd", afternoon, "2024-03-22"},
    });
}

TEST(DateTimeFormat, NumberWidthsAndNames)
{
    // The letter count sets the width: 45 milliseconds are "45" with z and "045" with zzz. Five
    // d's give the short date and six the long one.
    expectAll({
        {"d/m/yy", morning, "7/1/24"},
        {"h:n:s", morning, "0:3:0"},
        {"hh:nn:ss.zzz", afternoon, "14:05:09.045"},
        {"z", afternoon, "45"},
        {"ddd, dddd", afternoon, "sex, sexta-feira"},
        {"mmm mmmm", afternoon, "mar março"},
        {"ddddd", afternoon, "22/03/2024"},
        {"dddddd", afternoon, "sexta-feira, 22 de março de 2024"},
        {"t | tt", afternoon, "14:05 | 14:05:09"},
    });
}

TEST(DateTimeFormat, ShortDateAndTimeOmitsMidnight)
{
    expectAll({
        {"c", afternoon, "22/03/2024 14:05:09"},
        {"c", DateTime::fromDate(2024, 3, 22), "22/03/2024"},
    });
}

TEST(DateTimeFormat, TwelveHourClock)
{
    // Hour 0 and hour 12 both print as 12, told apart by the marker, which keeps the letter case
    // of the pattern.
    expectAll({
        {"hh:nn am/pm", afternoon, "02:05 pm"},
        {"h AM/PM", morning, "12 AM"},
        {"h a/p", DateTime::fromParts(2024, 1, 1, 12, 0, 0), "12 p"},
        {"hh 'am/pm'", afternoon, "14 am/pm"},          // quoted marker is text
    });
}

TEST(DateTimeFormat, QuotedTextAndSeparators)
{
    FormatSettings dashes;
    dashes.dateSeparator = QLatin1Char('-');
    dashes.timeSeparator = QLatin1Char('.');
    // An unquoted "/" or ":" stands for the configured separator, while quoted ones stay as
    // written. In "logEsteira" the s gives the second, 9, and the t the short time, 14.05.
    expectAll({
                  {"dd/mm/yyyy hh:nn", afternoon, "22-03-2024 14.05"},
                  {"'dd/mm' \"hh\" dd", afternoon, "dd/mm hh 22"},
                  {"'unterminated", afternoon, "unterminated"},
                  {"logEsteira", afternoon, "logE914.05eira"},   // unquoted s and t are pattern letters
              },
              dashes);
}

} // namespace
