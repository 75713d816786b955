#pragma once

#include <QString>

// Text helpers of the texts the line and the peripherals send.

// The text with "0" added in front up to the width; a longer text is returned unchanged.
QString CompletaZeros(const QString &texto, int largura);

// The text without the blanks and control characters at either end.
QString TrimControle(const QString &texto);
