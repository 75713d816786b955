/*
 * Pads and trims text; width 5 turns "42" into "00042".
 */
#include "lines/TextoLinha.h"

QString CompletaZeros(const QString &texto, int largura)
{
    if (texto.size() >= largura)
        return texto;
    return QString(largura - texto.size(), QLatin1Char('0')) + texto;
}

// The two indexes stop at each other, so blank-only text gives an empty string.
QString TrimControle(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}
