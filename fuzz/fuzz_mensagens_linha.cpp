// Feeds arbitrary bytes, as the line's sockets and the serial box reader receive them, to the
// line reading with its checks: the Torfresma and Aplipack messages and the reader code. The
// database look-ups of the pre-label and the line are stood in for by answers taken from the
// same input (no database can answer millions of look-ups a minute).
#include "core/Encoding.h"
#include "core/FormatSettings.h"
#include "peripherals/PacketFramer.h"
#include "lines/HandOverFields.h"
#include "lines/LeituraEsteira.h"
#include "lines/LinhaChecks.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "SeparadoresDoFuzzer.h"

#include <cmath>
#include <cstdint>

namespace {

// What the stand-in look-ups answer in this run.
struct RespostasBanco {
    bool preEtiquetaExiste = true;
    double idPreEtiqueta = 0;
    int idLinha = 0;
    bool linhaAutomatizada = true;
};
RespostasBanco respostas;

void falha(bool condicao)
{
    if (condicao)
        __builtin_trap();
}

class ContextoFuzz : public ContextoLeituraEsteira {
public:
    HandOverFields &campos() override { return campos_; }
    const PedidoParada &parada() const override { return parada_; }
    QString controleValor() const override { return controle_; }
    void setControleValor(const QString &texto) override { controle_ = texto; }
    void setPesagemAtiva(bool) override {}
    void sincronizar() override {}
    bool balancaDeRede() const override { return false; }
    QString leituraGenerica(const QString &stringBalanca) override { return stringBalanca; }
    QString stringBalancaRede(const QString &bloco) override { return bloco; }
    void limpaBuffersEntrada() override {}

    void para() { campos_.requestStop(parada_); }

private:
    HandOverFields campos_;
    PedidoParada parada_;
    QString controle_;
};

bool soDigitos(const QString &texto)
{
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !texto.isEmpty();
}

// Every reading stops being waited for once the worker is told to stop.
void verificaParada(ContextoFuzz &contexto, const QString &vEsteira)
{
    contexto.para();
    ValoresCaixa caixa;
    EstadoLinhaCaixa linha;
    falha(!LeituraEsteira(contexto).ler(vEsteira, caixa, linha).isEmpty());
}

void torfresma(const QByteArray &bytes)
{
    const QString texto = fromWindows1252(bytes);
    if (TrimControle(texto).isEmpty())
        return;   // nothing to take: the worker keeps waiting
    ContextoFuzz contexto;
    contexto.campos().set(HandOverFields::RetornossServerAutomatizacao, texto);
    ValoresCaixa caixa;
    EstadoLinhaCaixa linha;
    const QString leitura = LeituraEsteira(contexto).ler(QStringLiteral("Torfresma"), caixa, linha);
    const QString recebido = texto.left(HandOverFields::tamanhoMaximoTexto);   // what the field holds
    falha(leitura != recebido || !caixa.vERRO.isEmpty() || contexto.controleValor() != recebido);
    verificaParada(contexto, QStringLiteral("Torfresma"));
}

// A well-formed Aplipack message makes a box reading of the fixed layout.
void verificaLeituraAplipack(const QString &texto, const QString &leitura)
{
    const QString produto = texto.mid(10, 6);
    const QString peso = texto.mid(20, 5);
    const bool pesoDecimal = peso.size() == 5 && peso[2] == QLatin1Char('.') && soDigitos(peso.left(2) + peso.mid(3));
    const double id = respostas.idPreEtiqueta;
    if (!soDigitos(produto) || !pesoDecimal || !(id >= 0 && id < 1e10 && id == std::floor(id)))
        return;
    falha(!soDigitos(leitura.left(19)));
    falha(leitura.left(9).toLongLong() != produto.toLongLong());
    falha(leitura.mid(9, 10).toLongLong() != qint64(respostas.idPreEtiqueta));
    falha(leitura.mid(19, 2) != QLatin1String("R1") || leitura.mid(21, 3) != texto.mid(16, 3));
    falha(leitura.mid(24, 1) != QLatin1String("%") || !leitura.endsWith(QLatin1Char('g')));
    const int gramas = peso.left(2).toInt() * 1000 + peso.mid(3).toInt() * 10;
    falha(leitura.mid(25, leitura.size() - 26) != QString::number(gramas));
}

void aplipack(const QByteArray &bytes)
{
    const QString recebido = TrimControle(fromWindows1252(bytes));
    if (recebido.isEmpty())
        return;
    ContextoFuzz contexto;
    contexto.campos().set(HandOverFields::RetornossClientAutomatizacao, recebido);
    const QString texto = recebido.left(HandOverFields::tamanhoMaximoTexto);   // what the field holds
    ValoresCaixa caixa;
    EstadoLinhaCaixa linha;
    // Fields that are not numbers are refusals, never a raised conversion error.
    const QString leitura = LeituraEsteira(contexto).ler(QStringLiteral("Aplipack"), caixa, linha);
    falha(contexto.controleValor() != texto);
    if (texto.contains(QLatin1String("NO LEIDO")))
        falha(caixa.vERRO != MensagensErro::ERROR_0023);
    if (!caixa.vERRO.isEmpty())
        falha(leitura != texto);
    else
        verificaLeituraAplipack(texto, leitura);
    verificaParada(contexto, QStringLiteral("Aplipack"));
}

// The reader's stream is cut into packets as its port's framer cuts it; the field keeps the last.
void leitorSerial(const QByteArray &bytes, int enquadramento)
{
    const std::pair<QByteArray, QByteArray> textos[] = {{{}, {}}, {{}, "\r\n"}, {"\x02", "\x03"}};
    PacketFramer framer(textos[enquadramento].first, textos[enquadramento].second);
    const QList<QByteArray> pacotes = framer.receber(bytes);
    if (pacotes.isEmpty())
        return;
    const QString texto = TrimControle(fromWindows1252(pacotes.back()));
    const QString codigo = texto.trimmed();
    if (codigo.isEmpty())
        return;
    ContextoFuzz contexto;
    contexto.campos().set(HandOverFields::RetornoComPortLeitor, texto);
    ValoresCaixa caixa;
    EstadoLinhaCaixa linha;
    const QString leitura = LeituraEsteira(contexto).ler(QString(), caixa, linha);
    if (codigo.size() != 25) {
        falha(leitura != QString(29, QLatin1Char('0')) + QLatin1Char('g'));
        falha(caixa.vERRO != MensagensErro::ERROR_0019 + QStringLiteral(": ") + codigo);
        return;
    }
    falha(leitura != codigo || caixa.vERRO.isEmpty());
    const QString numero = codigo.mid(9, 10);
    if (numero == QLatin1String("0000000000") || !FormatSettings::current().parseNumber(numero.trimmed()))
        falha(caixa.vERRO != MensagensErro::ERROR_0001);   // no pre-label, or one that is not a number
    else if (!respostas.preEtiquetaExiste)
        falha(caixa.vERRO != MensagensErro::ERROR_0004 || linha.vLinhaProducao != 0);
    else if (!respostas.linhaAutomatizada)
        falha(caixa.vERRO != MensagensErro::ERROR_0014);
    else   // a weighing window without time reads no weight
        falha(caixa.vERRO != MensagensErro::ERROR_0002);
    verificaParada(contexto, QString());
}

} // namespace

// Stand-ins for the database look-ups, answering as the input says; the number is converted as
// the real look-up converts it before binding.
std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorNumero(const QString &numero)
{
    if (!numero.isEmpty())
        Variant(numero).toDouble();
    if (!respostas.preEtiquetaExiste)
        return std::nullopt;
    return PreEtiquetaLinha{respostas.idPreEtiqueta, respostas.idLinha};
}

std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorAlfa(const QString &)
{
    if (!respostas.preEtiquetaExiste)
        return std::nullopt;
    return PreEtiquetaLinha{respostas.idPreEtiqueta, respostas.idLinha};
}

std::optional<LinhaAutomatizada> BuscaLinhaAutomatizada(int)
{
    if (!respostas.linhaAutomatizada)
        return std::nullopt;
    return LinhaAutomatizada{1, 0};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    defineSeparadores(dados);

    respostas.preEtiquetaExiste = dados.ConsumeBool();
    respostas.linhaAutomatizada = dados.ConsumeBool();
    respostas.idLinha = dados.ConsumeIntegral<int>();
    respostas.idPreEtiqueta = dados.ConsumeBool() ? double(dados.ConsumeIntegralInRange<qint64>(0, 9'999'999'999))
                                                  : dados.ConsumeFloatingPoint<double>();
    const int fornecedor = dados.ConsumeIntegralInRange(0, 2);
    const int enquadramento = dados.ConsumeIntegralInRange(0, 2);
    const std::string resto = dados.ConsumeRemainingBytesAsString();
    const QByteArray bytes(resto.data(), qsizetype(resto.size()));
    switch (fornecedor) {
    case 0: torfresma(bytes); break;
    case 1: aplipack(bytes); break;
    default: leitorSerial(bytes, enquadramento); break;
    }
    return 0;
}
