#pragma once

#include <QString>

// A box reading as the line controllers send it: product code, pre-label number, temperature
// "R", line type "1", "0", pieces and grams.
inline QString leitura(const QString &produto, qint64 preEtiqueta, int pecas, qint64 gramas)
{
    return QStringLiteral("%1%2R10%3%%4g")
        .arg(produto, 9, QLatin1Char('0'))
        .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        .arg(pecas, 2, 10, QLatin1Char('0'))
        .arg(gramas);
}
