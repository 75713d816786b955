#pragma once

#include <QByteArray>
#include <QString>

// Text stored as hexadecimal digits of its UTF-16 little-endian bytes: "41004200" gives "AB".
// Pairs are read from the start; an odd last digit and an odd last byte are dropped. Reading
// stops at the first pair that is not two hexadecimal digits, keeping what came before it.
QString HexParaTexto(const QByteArray &hexDigits);
