/*
 * Checks the decoding of hexadecimal digits into text against a table of inputs and expected
 * results. Four digits make one UTF-16 unit, low byte first, so "4100" is U+0041, and decoding
 * ends without an error at the first bad pair or incomplete unit.
 */
#include "core/HexParaTexto.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QByteArray hex;
    QString expected;
};

// In "410042" the last byte has no high byte after it, so only "A" comes out.
const Case cases[] = {
    {"empty", "", QString()},
    {"two characters", "41004200", QStringLiteral("AB")},
    {"lower case digits", "e900e700", QStringLiteral("éç")},
    {"above Latin-1", "AC20", QStringLiteral("€")},
    {"odd digit dropped", "410042000", QStringLiteral("AB")},
    {"odd byte dropped", "410042", QStringLiteral("A")},
    {"single byte gives nothing", "41", QString()},
    {"stops at an invalid pair", "4100zz004200", QStringLiteral("A")},
    {"stops at a half-invalid pair", "41004g00", QStringLiteral("A")},
    {"invalid from the start", "xy", QString()},
    {"surrogate pair", "3DD800DE", QString::fromUtf8("\xF0\x9F\x98\x80")},
    {"nul character kept", "00004100", QString(QChar(0)) + QLatin1Char('A')},
};

TEST(HexParaTexto, Cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(HexParaTexto(c.hex), c.expected) << c.name;
}

} // namespace
