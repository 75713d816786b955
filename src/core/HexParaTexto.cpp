/*
 * Decodes in two steps: digit pairs become bytes, then byte pairs become UTF-16 units, low byte
 * first. Bad input raises no error, it only shortens the result.
 */
#include "core/HexParaTexto.h"

namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

QByteArray bytesOfHexPairs(const QByteArray &hexDigits)
{
    QByteArray bytes;
    const qsizetype pairCount = hexDigits.size() / 2;
    bytes.reserve(pairCount);
    for (qsizetype i = 0; i < pairCount; ++i) {
        const int high = hexValue(hexDigits.at(2 * i));
        const int low = hexValue(hexDigits.at(2 * i + 1));
        if (high < 0 || low < 0)
            break;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

QString HexParaTexto(const QByteArray &hexDigits)
{
    const QByteArray bytes = bytesOfHexPairs(hexDigits);
    QString text;
    const qsizetype characterCount = bytes.size() / 2;
    text.reserve(characterCount);
    for (qsizetype i = 0; i < characterCount; ++i) {
        // Without the unsigned cast, a byte of 80 hex or more could be negative and its sign bits
        // would spoil the combined unit. "E100" gives low E1 and high 00, so U+00E1, "á".
        const auto low = static_cast<unsigned char>(bytes.at(2 * i));
        const auto high = static_cast<unsigned char>(bytes.at(2 * i + 1));
        text.append(QChar(static_cast<char16_t>(high << 8 | low)));
    }
    return text;
}
