/*
 * Converts text to and from Windows-1252 one character at a time. Both directions share one table
 * for bytes 0x80 to 0x9F, indexed forwards when decoding and searched when encoding, so they stay
 * each other's inverse; other bytes keep their number.
 */
#include "core/Encoding.h"

#include <array>

namespace {

// Characters of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> highControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,   // 98-9F
};

constexpr char replacement = '?';

char16_t characterOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return highControlBlock[byte - 0x80];
    return byte;
}

// The byte of a character, or the replacement when the code page has none.
char byteOf(char16_t character)
{
    // Code points 0x80 to 0x9F are left to the table: U+0081 is found there and gives byte 0x81,
    // but U+0080 is absent and becomes '?'.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (std::size_t i = 0; i < highControlBlock.size(); ++i) {
        if (highControlBlock[i] == character)
            return static_cast<char>(0x80 + i);
    }
    return replacement;
}

} // namespace

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The pair is one character, so its second half is skipped; a lone surrogate falls through
        // to byteOf, which also gives '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append(replacement);
            ++i;
            continue;
        }
        bytes.append(byteOf(c.unicode()));
    }
    return bytes;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.append(QChar(characterOf(static_cast<unsigned char>(byte))));
    return text;
}
