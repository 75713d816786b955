/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions. The table
 * covers the block that differs from Latin-1, and the tests after it cover all 256 byte values,
 * mixed text, characters without a byte of their own and embedded NULs.
 */
#include "core/Encoding.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CodePoint {
    unsigned char byte;
    char16_t character;
};

// The whole 0x80-0x9F block, where the code page differs from Latin-1.
const CodePoint highControlBlock[] = {
    {0x80, u'€'}, {0x81, 0x0081}, {0x82, u'‚'}, {0x83, u'ƒ'}, {0x84, u'„'}, {0x85, u'…'},
    {0x86, u'†'}, {0x87, u'‡'}, {0x88, u'ˆ'}, {0x89, u'‰'}, {0x8A, u'Š'}, {0x8B, u'‹'},
    {0x8C, u'Œ'}, {0x8D, 0x008D}, {0x8E, u'Ž'}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, u'‘'},
    {0x92, u'’'}, {0x93, u'“'}, {0x94, u'”'}, {0x95, u'•'}, {0x96, u'–'}, {0x97, u'—'},
    {0x98, u'˜'}, {0x99, u'™'}, {0x9A, u'š'}, {0x9B, u'›'}, {0x9C, u'œ'}, {0x9D, 0x009D},
    {0x9E, u'ž'}, {0x9F, u'Ÿ'},
};

TEST(Encoding, HighControlBlockMapsBothWays)
{
    // The entries written as numbers, such as 0x81, are bytes without a printable character; they
    // map to the control character of the same value.
    for (const CodePoint &point : highControlBlock) {
        const QByteArray byte(1, static_cast<char>(point.byte));
        const QString character(QChar(point.character));
        EXPECT_EQ(fromWindows1252(byte), character) << std::hex << int(point.byte);
        EXPECT_EQ(toWindows1252(character), byte) << std::hex << int(point.byte);
    }
}

TEST(Encoding, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    // This holds only if each byte decodes to a character of its own, and none to one that the
    // encoder replaces by "?".
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

TEST(Encoding, PortugueseTextUsesLatinOneBytes)
{
    const QString text = QStringLiteral("Transação OK – Peso inválido! ÿ");
    // The accented letters keep their Latin-1 values, such as E7 for "ç", while the dash goes from
    // U+2013 to 96.
    const QByteArray expected = QByteArray("Transa\xE7\xE3o OK \x96 Peso inv\xE1lido! \xFF");
    EXPECT_EQ(toWindows1252(text), expected);
    EXPECT_EQ(fromWindows1252(expected), text);
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    // The literal after \x80 is split because the following "b" is a hexadecimal digit and would
    // be read as part of the escape.
    const Case cases[] = {
        {QStringLiteral("Ωmega"), "?mega"},
        {QStringLiteral("a\u20ACb\u0100c"), "a\x80" "b?c"},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},              // one '?' for a surrogate pair
        {QString(QChar(0xD800)) + QLatin1Char('z'), "?z"},             // lone surrogate
        {QString(QChar(0x00A0)), "\xA0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toWindows1252(c.text), c.expected) << c.text.toStdString();
}

TEST(Encoding, NulBytesAreKept)
{
    // The explicit length is needed: without it the array would end at the NUL.
    const QByteArray bytes("a\0b", 3);
    EXPECT_EQ(fromWindows1252(bytes).size(), 3);
    EXPECT_EQ(toWindows1252(fromWindows1252(bytes)), bytes);
}

} // namespace
