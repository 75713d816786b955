#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the 8-bit code page of label files, printer ports and 8-bit socket texts.
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character of their own and map to the control
// characters of the same number, so every byte survives a round trip.

// Characters outside Windows-1252 become '?' (one per character, also for surrogate pairs).
QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes);
