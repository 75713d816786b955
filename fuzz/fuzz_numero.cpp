// Feeds arbitrary patterns and values to the number formatting, and checks the plain patterns
// against the digits the value has.
#include "core/FormatSettings.h"
#include "core/NumberPattern.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Draws from four sources, so that plain amounts, raw doubles, edge values and widely spread
// magnitudes are all reached.
double valor(FuzzedDataProvider &dados)
{
    switch (dados.ConsumeIntegralInRange(0, 3)) {
    case 0:
        // Whole thousandths between -10000 and 10000: a drawn 1005 gives 1.005.
        return double(dados.ConsumeIntegralInRange<qint64>(-10'000'000, 10'000'000)) / 1000.0;
    case 1:
        return dados.ConsumeFloatingPoint<double>();
    case 2: {
        const double especiais[] = {0.0, -0.0, 0.5, -0.5, 1.005, 9.995, 1e15, 1e16, 1e300, -1e-300,
                                    std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
        return especiais[dados.ConsumeIntegralInRange<std::size_t>(0, std::size(especiais) - 1)];
    }
    default:
        return dados.ConsumeProbability<double>() * std::pow(10.0, dados.ConsumeIntegralInRange(-20, 20));
    }
}

// One branch prefers characters that can also stand in a pattern or a number; the other takes any
// UTF-16 unit, lone surrogates included.
QChar separador(FuzzedDataProvider &dados)
{
    const char comuns[] = {',', '.', ' ', '\'', '0', '#', ';', '"'};
    return dados.ConsumeBool() ? QChar(QLatin1Char(comuns[dados.ConsumeIntegralInRange<std::size_t>(0, sizeof comuns - 1)]))
                               : QChar(dados.ConsumeIntegral<char16_t>());
}

// A pattern of zeros alone writes the rounded integer, zero-filled to the pattern's width.
void verificaZeros(const FormatSettings &formato, FuzzedDataProvider &dados)
{
    // The width may be below or above the digit count, and rightJustified does not cut: 42 at
    // width 5 expects "00042", 1234 at width 2 expects "1234". At most twelve digits stay below
    // 2^53, so the conversion to double is exact.
    const int largura = dados.ConsumeIntegralInRange(1, 18);
    const qint64 inteiro = dados.ConsumeIntegralInRange<qint64>(0, 999'999'999'999);
    const QString texto = FormatFloat(QString(largura, QLatin1Char('0')), double(inteiro), formato);
    if (texto != QString::number(inteiro).rightJustified(largura, QLatin1Char('0')))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    FormatSettings formato;
    if (dados.ConsumeBool()) {
        formato.decimalSeparator = separador(dados);
        formato.thousandSeparator = separador(dados);
    }
    // A separator of '0' could not be told from a digit, so the exact comparison is left out for
    // it.
    if (formato.decimalSeparator != QLatin1Char('0') && formato.thousandSeparator != QLatin1Char('0'))
        verificaZeros(formato, dados);
    const double numero = valor(dados);
    const std::string bytes = dados.ConsumeRemainingBytesAsString();
    const QString padrao = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // The text is dropped: with free patterns there is no expected result, and a run fails only by
    // crashing.
    FormatFloat(padrao, numero, formato);
    // The same bytes as Latin-1 give one character per byte, where UTF-8 decoding replaces
    // malformed sequences.
    FormatFloat(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())), numero, formato);
    return 0;
}
