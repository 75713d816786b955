#include "lines/LeituraEsteira.h"

#include "core/FormatSettings.h"
#include "core/Variant.h"
#include "lines/LinhaChecks.h"
#include "production/MensagensErro.h"
#include "production/StationLog.h"
#include "lines/TextoLinha.h"
#include "production/ValoresCaixa.h"

#include <QElapsedTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The reading of a reader code of the wrong length: 29 zeros and "g".
const QString leituraInvalida = QString(29, QLatin1Char('0')) + QLatin1Char('g');
constexpr int tamanhoCodigoLeitor = 25;
// How long one wait lasts before it looks again; new texts and stops wake it at once.
constexpr auto esperaMaxima = 60s;

bool numeroCaixaVazio(const QString &numero)
{
    return numero.isEmpty() || numero == QLatin1String("0000000000");
}

// A field of the line's text as a number; none when it is not one (letters, blanks, nothing).
std::optional<double> numero(const QString &texto)
{
    return FormatSettings::current().parseNumber(texto.trimmed());
}

// A number of the line (grams, codes) as text, without leading zeros or needless decimals.
QString comoNumero(double valor)
{
    return FormatSettings::current().formatNumber(valor);
}

// Applies the line's own check of the pre-label's line; sets vERRO when the line is not an
// automated line of the user.
void verificaLinha(ValoresCaixa &caixa, EstadoLinhaCaixa &linha, bool tomaLimite)
{
    const std::optional<LinhaAutomatizada> automatizada = BuscaLinhaAutomatizada(linha.vLinhaProducao);
    if (!automatizada) {
        caixa.vERRO = MensagensErro::ERROR_0014;
        return;
    }
    if (tomaLimite)
        linha.vLimite = automatizada->timeoutPesagem;
    linha.vImprimiEtiquetaErro = automatizada->imprimeEtiquetaErro;
}

} // namespace

LeituraEsteira::LeituraEsteira(ContextoLeituraEsteira &contexto)
    : contexto_(contexto)
{
}

QString LeituraEsteira::ler(const QString &vEsteira, ValoresCaixa &caixa, EstadoLinhaCaixa &linha)
{
    caixa.vERRO.clear();
    if (vEsteira == QLatin1String("Aplipack"))
        return leituraAplipack(caixa, linha);
    if (vEsteira == QLatin1String("Torfresma"))
        return leituraTorfresma();
    if (vEsteira == QLatin1String("Asuan"))
        return leituraAsuan(caixa);
    return leituraSerial(caixa, linha);
}

QString LeituraEsteira::aguardaTexto(HandOverFields::Field campo, const std::function<bool(const QString &)> &aceita,
                                     quint64 *versaoLida)
{
    HandOverFields &campos = contexto_.campos();
    const PedidoParada &parada = contexto_.parada();
    while (!parada.solicitado()) {
        quint64 versao = 0;
        const QString texto = campos.value(campo, versao);
        if (aceita(texto)) {
            if (versaoLida)
                *versaoLida = versao;
            return texto;
        }
        campos.waitForNewText(campo, versao, esperaMaxima, &parada);
    }
    return {};
}

QString LeituraEsteira::leituraSerial(ValoresCaixa &caixa, EstadoLinhaCaixa &linha)
{
    QString resultado;
    const QString codigo = aguardaTexto(HandOverFields::RetornoComPortLeitor,
                                        [](const QString &texto) { return !texto.trimmed().isEmpty(); })
                               .trimmed();
    if (!codigo.isEmpty()) {
        QString leitura = codigo;
        if (codigo.size() != tamanhoCodigoLeitor) {
            leitura = leituraInvalida;
            caixa.vERRO = MensagensErro::ERROR_0019 + QStringLiteral(": ") + codigo;
        }
        if (leitura != leituraInvalida) {
            // Checked and looked up as the same text: blanks around the number (a no-break space
            // among them) are not part of it.
            const QString numeroCaixa = leitura.mid(9, 10).trimmed();
            if (numeroCaixaVazio(numeroCaixa)) {
                caixa.vERRO = MensagensErro::ERROR_0001;
            } else if (!numero(numeroCaixa)) {
                // Letters where the pre-label number goes: a code that names no box.
                caixa.vERRO = MensagensErro::ERROR_0001;
                registraIlegivel(leitura);
            }
            if (caixa.vERRO.isEmpty()) {
                const std::optional<PreEtiquetaLinha> preEtiqueta = BuscaPreEtiquetaPorNumero(numeroCaixa);
                if (!preEtiqueta) {
                    caixa.vERRO = MensagensErro::ERROR_0004;
                    linha.vLinhaProducao = 0;
                } else {
                    linha.vLinhaProducao = preEtiqueta->idLinhaProducao;
                }
            }
            if (caixa.vERRO.isEmpty())
                verificaLinha(caixa, linha, true);
            if (caixa.vERRO.isEmpty()) {
                // A stop during the window does not drop the box: it is weighed or logged.
                const QString peso = janelaPesagem(linha.vLimite);
                if (peso.isEmpty()) {
                    caixa.vERRO = MensagensErro::ERROR_0002;
                } else {
                    leitura += comoNumero(Variant(peso).toDouble() * 1000) + QLatin1Char('g');
                }
            }
        }
        resultado = leitura;
    }
    contexto_.limpaBuffersEntrada();
    return resultado;
}

QString LeituraEsteira::janelaPesagem(int limite)
{
    contexto_.setPesagemAtiva(true);
    contexto_.sincronizar();
    HandOverFields &campos = contexto_.campos();
    const bool rede = contexto_.balancaDeRede();
    const HandOverFields::Field campo = rede ? HandOverFields::RetornossClientBalanca : HandOverFields::RetornoComPortBalanca;
    QString peso;
    QElapsedTimer decorrido;
    decorrido.start();
    // Every pass reads the scale as it stands; a window without time makes no pass. The window
    // ignores stop requests: it is short, and the box in it was already identified. Nothing
    // clears the network scale's text: a chunk read in an earlier window is not read again, so
    // a scale that went silent gives no weight rather than the previous box's.
    while (decorrido.elapsed() < limite) {
        quint64 versao = 0;
        const QString texto = campos.value(campo, versao);
        if (!rede || versao > versaoBalancaRedeLida_) {
            if (rede)
                versaoBalancaRedeLida_ = versao;
            const QString lido = lePeso(texto);
            if (!lido.isEmpty())
                peso = lido;
        }
        const qint64 restante = limite - decorrido.elapsed();
        if (restante <= 0)
            break;
        campos.waitForNewText(campo, versao, std::chrono::milliseconds(restante));
    }
    contexto_.setPesagemAtiva(false);
    return peso;
}

QString LeituraEsteira::lePeso(const QString &texto)
{
    if (contexto_.balancaDeRede()) {
        const QString stringBalanca = contexto_.stringBalancaRede(texto);
        return stringBalanca.isEmpty() ? QString() : contexto_.leituraGenerica(stringBalanca);
    }
    const QString stringBalanca = texto.trimmed();
    return stringBalanca.isEmpty() ? QString() : contexto_.leituraGenerica(stringBalanca);
}

QString LeituraEsteira::leituraAplipack(ValoresCaixa &caixa, EstadoLinhaCaixa &linha)
{
    const QString texto = aguardaTexto(HandOverFields::RetornossClientAutomatizacao, [this](const QString &recebido) {
        return !recebido.isEmpty() && recebido != contexto_.controleValor();
    });
    if (texto.isEmpty())
        return {};
    if (texto.contains(QLatin1String("NO LEIDO")))
        caixa.vERRO = MensagensErro::ERROR_0023;
    contexto_.setControleValor(texto);
    if (!caixa.vERRO.isEmpty())
        return texto;
    if (contexto_.parada().solicitado())
        return {};

    const QString codigo = texto.mid(2, 7);
    QString textoPeso = texto.mid(20, 5);
    const qsizetype ponto = textoPeso.indexOf(QLatin1Char('.'));
    if (ponto >= 0)
        textoPeso[ponto] = FormatSettings::current().decimalSeparator;
    const std::optional<double> peso = numero(textoPeso);
    const double pesoGramas = peso.value_or(0) * 1000;
    const QString gramas = peso ? comoNumero(pesoGramas) : QString();
    const std::optional<double> codigoProduto = numero(texto.mid(10, 6));

    // A product code that is not a number leaves the box as unread as a missing pre-label code.
    if (codigo.isEmpty() || codigo == QLatin1String("000000") || !codigoProduto)
        caixa.vERRO = MensagensErro::ERROR_0001;
    // A zero weight ("00.00") or one that is not a number is a box without weight.
    if (gramas.isEmpty() || pesoGramas == 0)
        caixa.vERRO = MensagensErro::ERROR_0002;
    if (!codigoProduto || !peso)
        registraIlegivel(texto);
    double numeroPreEtiqueta = 0;
    if (caixa.vERRO.isEmpty()) {
        const std::optional<PreEtiquetaLinha> preEtiqueta = BuscaPreEtiquetaPorAlfa(codigo);
        if (!preEtiqueta) {
            caixa.vERRO = MensagensErro::ERROR_0004;
            linha.vLinhaProducao = 0;
        } else {
            numeroPreEtiqueta = preEtiqueta->idPreEtiqueta;
            linha.vLinhaProducao = preEtiqueta->idLinhaProducao;
        }
    }
    if (caixa.vERRO.isEmpty())
        verificaLinha(caixa, linha, false);
    if (!caixa.vERRO.isEmpty())
        return texto;
    const QString produto = comoNumero(*codigoProduto);
    return CompletaZeros(produto, 9) + CompletaZeros(comoNumero(numeroPreEtiqueta), 10) + QStringLiteral("R1")
        + texto.mid(16, 3) + QLatin1Char('%') + gramas + QLatin1Char('g');
}

void LeituraEsteira::registraIlegivel(const QString &texto)
{
    StationLog::aviso(contexto_.origem(), QStringLiteral("leitura recusada: campo não numérico (leitura: \"%1\")").arg(texto));
}

QString LeituraEsteira::leituraAsuan(ValoresCaixa &caixa)
{
    return contexto_.leituraTagsAsuan(caixa);
}

const StationLog::Origem &ContextoLeituraEsteira::origem() const
{
    static const StationLog::Origem semOrigem;
    return semOrigem;
}

QString ContextoLeituraEsteira::leituraTagsAsuan(ValoresCaixa &)
{
    HandOverFields &campos = this->campos();
    const PedidoParada &parada = this->parada();
    while (!parada.solicitado())
        campos.waitUntil([] { return false; }, esperaMaxima, &parada);
    return {};
}

QString LeituraEsteira::leituraTorfresma()
{
    quint64 versao = 0;
    const QString texto = aguardaTexto(HandOverFields::RetornossServerAutomatizacao, [this](const QString &recebido) {
        return !TrimControle(recebido).isEmpty() && recebido != contexto_.controleValor();
    }, &versao);
    if (!texto.isEmpty()) {
        contexto_.setControleValor(texto);
        versaoTorfresma_ = versao;
    }
    return texto;
}
