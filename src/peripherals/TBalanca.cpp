/*
 * Reads a weight and its stability out of scale strings, and cuts such strings out of a character
 * stream. processarString clears the processed flag and hands the text to processa, which checks
 * the length, lets a new weighing number end the work early, and then takes the Tru-Test or the
 * conventional path. Both paths compare with values kept from earlier strings, so strings must
 * come in the order they arrived. A rejected string puts the saved weight and stability back.
 */
#include "peripherals/TBalanca.h"

#include "core/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

constexpr int tamanhoStringPadrao = 25;       // stream string length when none is configured
constexpr int tamanhoMaximoStringSerial = 200; // stream buffer kept after each extraction

// Line breaks are dropped before positions are applied, so configured positions do not count them,
// while the length check in processa does.
QString semQuebrasDeLinha(QString texto)
{
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    return texto;
}

// Up to `quantidade` characters from the 1-based position `posicao`; fewer at the end of the
// text. A position below 1 counts from the first character.
QString trecho(const QString &texto, int posicao, int quantidade)
{
    const int inicio = std::max(posicao, 1);
    if (quantidade <= 0 || inicio > texto.size())
        return {};
    return texto.mid(inicio - 1, quantidade);
}

void removePrimeiro(QString &texto, QChar caracter)
{
    const qsizetype posicao = texto.indexOf(caracter);
    if (posicao >= 0)
        texto.remove(posicao, 1);
}

// After the first comma and point were taken out, a field may still hold digits, blanks and
// one point; anything else (a sign, a letter) makes it unreadable.
bool somenteDigitosBrancosEUmPonto(const QString &campo)
{
    // The two sides are equal only if digits alone remain: "12 3.4" gives 1234 on both, while
    // "-12" gives 12 against -12.
    QString semPontoNemBrancos = campo;
    removePrimeiro(semPontoNemBrancos, QLatin1Char('.'));
    semPontoNemBrancos.remove(QLatin1Char(' '));
    return SomenteNumeros(campo) == semPontoNemBrancos;
}

std::optional<double> converteNumero(const QString &texto)
{
    return FormatSettings::current().parseNumber(texto);
}

bool ehDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qint16 saturaInt16(qint64 valor)
{
    return static_cast<qint16>(std::clamp<qint64>(valor, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max()));
}

void contaRepeticao(qint32 &contador, bool repetiu)
{
    if (!repetiu)
        contador = 0;
    else if (contador < std::numeric_limits<qint32>::max())
        ++contador;
}

} // namespace

QString SomenteNumeros(const QString &texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (QChar c : texto) {
        if (ehDigito(c))
            digitos.append(c);
    }
    return digitos;
}

void TBalanca::processarString(const Variant &stringBalanca)
{
    FStringProcessada = false;
    try {
        processa(stringBalanca.toString());
    } catch (...) {
        restaura();
        FStringProcessada = false;
    }
}

void TBalanca::processa(const QString &s)
{
    if (FTamanhoBuffer > 0 && s.size() != FTamanhoBuffer) {
        restaura();
        return;
    }
    // This must run before the weight is read, because it also moves FPosicaoInicioPeso to where
    // the weight of this string begins.
    if (FFormaEnvioPeso == envioPorSequencia && iniciaNovaPesagem(s))
        return;

    const bool truTest = FProtocoloCapturaPeso == protocoloTruTest;
    if (truTest) {
        if (!passaChecagensTruTest(s)) {
            restaura();
            return;
        }
        FStringProcessada = true;
    }

    try {
        if (truTest)
            FPeso = ExtraiPesoTruTest(s);
        else
            pesaConvencional(s);
    } catch (...) {
        restaura();
        return;
    }

    if (truTest)
        aceitaTruTest();
    else
        FStringProcessada = true;
}

void TBalanca::restaura()
{
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

// A new weighing sequence number publishes a stable zero and ends the string's processing.
bool TBalanca::iniciaNovaPesagem(const QString &s)
{
    const double sequencia = ExtraiSequenciaPesagem(s);
    // vSeqPesagemAnterior starts at 0 and an unreadable number comes back as the previous one, so
    // neither a first 0 nor a garbled field starts a weighing.
    if (sequencia == vSeqPesagemAnterior)
        return false;
    FPesoAnterior = FPeso;
    FPesoEstavel = true;
    FPeso = 0.0;
    QuantidadeVezesPesoVerificado = 0;
    FStringProcessada = true;
    vSeqPesagemAnterior = sequencia;
    return true;
}

// Rejects two strings run together, a stray point and a U anywhere but in front.
bool TBalanca::passaChecagensTruTest(const QString &s)
{
    // [U12.5] shrinks to U12.5, then to U125, and passes; [12][13] leaves 12[13] and fails.
    // Missing brackets are accepted.
    QString copia = s;
    removePrimeiro(copia, QLatin1Char('['));
    removePrimeiro(copia, QLatin1Char(']'));
    if (copia.contains(QLatin1Char('[')) || copia.contains(QLatin1Char(']')))
        return false;
    removePrimeiro(copia, QLatin1Char('.'));
    if (copia.contains(QLatin1Char('.')))
        return false;
    if (copia.lastIndexOf(QLatin1Char('U')) > 0)
        return false;
    removePrimeiro(copia, QLatin1Char('U'));
    return !copia.contains(QLatin1Char('U'));
}

void TBalanca::pesaConvencional(const QString &s)
{
    // ExtraiPeso falls back on FPesoAnterior and the repeat count compares with it, so it may be
    // overwritten only at the end.
    FPeso = ExtraiPeso(s);
    contaRepeticao(QuantidadeVezesPesoVerificado, FPeso == FPesoAnterior);
    FPesoEstavel = calculaEstabilidadeConvencional(s);
    // With both settings at 0 the test 0 >= 0 would pass at once, so stability is forced off, in
    // sequence mode too.
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    // Comes last so that it overrides every rule above.
    if (FUtilizaProtocoloPrt1)
        FPesoEstavel = true;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
}

bool TBalanca::calculaEstabilidadeConvencional(const QString &s) const
{
    if (FFormaEnvioPeso == envioPorSequencia)
        return true;
    if (FUtilizaEstabilizacaoBalanca == 1 && ExtraiCaracterEstabilizacao(s) == FCaracterPesoEstavel)
        return true;
    if (FUtilizaEstabilizacaoBalanca != 0)
        return false;
    // With 3 checks, a new weight turns stable at its fourth equal reading, since the first one
    // sets the count to 0.
    return QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
}

// A Tru-Test weight is published only once the same value arrived three times in a row.
void TBalanca::aceitaTruTest()
{
    // For 450 after a different weight the count runs 0, 1, 2, so the third string publishes it.
    contaRepeticao(QuantidadeChecagemPeso, FPeso == FPesoAnteriorChecagem);
    FPesoAnteriorChecagem = FPeso;
    if (QuantidadeChecagemPeso >= 2) {
        FStringProcessada = true;
        return;
    }
    // After a readable string FPesoAnterior holds the weight published so far, so this takes back
    // the assignment made in processa.
    FPeso = FPesoAnterior;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = false;
}

QString TBalanca::ExtraiCaracterEstabilizacao(const QString &s) const
{
    const QString texto = semQuebrasDeLinha(s);
    if (FPosicaoCaracterEstabilizacao < 1 || FPosicaoCaracterEstabilizacao > texto.size())
        return {};
    return texto.mid(FPosicaoCaracterEstabilizacao - 1, 1);
}

double TBalanca::DivisorDecimais() const
{
    return std::pow(10.0, FCasasDecimaisPeso);
}

double TBalanca::ExtraiPeso(const QString &s) const
{
    // With position 2, size 6 and 2 decimals, P012,35 gives the field 012,35, then 01235, and 1235
    // / 100 is 12.35.
    QString campo = trecho(semQuebrasDeLinha(s), FPosicaoInicioPeso, FTamanhoPeso);
    removePrimeiro(campo, QLatin1Char(','));
    removePrimeiro(campo, QLatin1Char('.'));
    if (!somenteDigitosBrancosEUmPonto(campo))
        return FPesoAnterior;
    const std::optional<double> valor = converteNumero(campo);
    if (!valor)
        return FPesoAnterior;
    const double peso = *valor / DivisorDecimais();
    // A very negative number of decimals makes the divisor 0. The exception lets processa restore
    // the last reading instead of storing a weight that is not finite.
    if (!std::isfinite(peso))
        throw std::range_error("weight out of range");
    return peso;
}

double TBalanca::ExtraiSequenciaPesagem(const QString &s)
{
    const QString texto = semQuebrasDeLinha(s);
    const QString aPartirDoIndicador = trecho(texto, FPosicaoInicioIndicadorPesagem, texto.size());
    // The length includes the blank that ends the indicator: "0007 01235" from position 1 gives 5,
    // so the weight starts at 6. Without a blank the length is 0 and the field below is empty.
    FTamanhoIndicadorPesagem = saturaInt16(aPartirDoIndicador.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = saturaInt16(qint64(FPosicaoInicioIndicadorPesagem) + FTamanhoIndicadorPesagem);

    QString campo = trecho(texto, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    removePrimeiro(campo, QLatin1Char(','));
    removePrimeiro(campo, QLatin1Char('.'));
    if (!somenteDigitosBrancosEUmPonto(campo))
        return vSeqPesagemAnterior;
    return converteNumero(campo).value_or(vSeqPesagemAnterior);
}

double TBalanca::ExtraiPesoTruTest(const QString &s)
{
    QString texto = semQuebrasDeLinha(s);
    removePrimeiro(texto, QLatin1Char('['));
    removePrimeiro(texto, QLatin1Char(']'));
    // parseNumber follows the format settings, so the point in the string is swapped for their
    // separator first.
    texto.replace(QLatin1Char('.'), FormatSettings::current().decimalSeparator);

    const QChar primeiro = texto.isEmpty() ? QChar() : texto.front();
    FPesoEstavel = primeiro == QLatin1Char('-') || ehDigito(primeiro);
    if (primeiro == QLatin1Char('U'))
        texto.remove(0, 1);

    const std::optional<double> peso = converteNumero(texto);
    if (!peso)
        return FPesoAnterior;

    // FPesoAnterior lags one string behind the published weight. With 450 arriving steadily from
    // an initial 0, the third string publishes it, the fourth still compares with 0, and the fifth
    // is the first to count as a repeat.
    contaRepeticao(QuantidadeVezesPesoVerificado, *peso == FPesoAnterior);
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    FPesoAnterior = FPeso;
    return *peso;
}

void TBalanca::geraStringLeitura(const QString &str, QString &resultado)
{
    try {
        const int tamanho = FTamanhoBuffer > 0 ? FTamanhoBuffer : tamanhoStringPadrao;
        FStringSerial.append(str);
        if (FStringSerial.size() < tamanho)
            return;
        extraiStringDoBuffer(tamanho, resultado);
        // Keeps the newest characters, so a stream without a start character cannot grow the
        // buffer without limit.
        if (FStringSerial.size() > tamanhoMaximoStringSerial)
            FStringSerial = FStringSerial.right(tamanhoMaximoStringSerial);
    } catch (...) {
        FStringSerial.clear();
        resultado.clear();
    }
}

void TBalanca::extraiStringDoBuffer(int tamanho, QString &resultado)
{
    resultado.clear();
    const bool codigoValido = FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF;
    if (!codigoValido)
        return;
    const qsizetype inicio = FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString)));
    if (inicio < 0)
        return;
    const qsizetype aposInicio = inicio + 1;
    if (FStringSerial.size() - aposInicio < tamanho) {
        // The start character stays in the buffer, so that later chunks can complete the string;
        // what came before it is dropped.
        FStringSerial.remove(0, inicio);
        return;
    }
    // With $ as the start character and a size of 5, xx$12345$1 yields 12345 and leaves $1 for the
    // next call.
    resultado = FStringSerial.mid(aposInicio, tamanho);
    FStringSerial.remove(0, aposInicio + tamanho);
}
