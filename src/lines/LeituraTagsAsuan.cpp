/*
 * Polls the tags of an Asuan line: the reading-available tag decides whether the character tags
 * are read and joined into one text. Without a new reading the poll waits before it returns, which
 * paces the caller's loop. The flags emFalha_ and semConexao_ carry the state from poll to poll,
 * so that an outage is logged once and its end is noticed by the next successful read.
 */
#include "lines/LeituraTagsAsuan.h"

#include "core/StationError.h"
#include "lines/HandOverFields.h"
#include "production/MensagensErro.h"
#include "lines/TrocaTagsAsuan.h"
#include "production/ValoresCaixa.h"

#include <QElapsedTimer>

LeituraTagsAsuan::LeituraTagsAsuan(TrocaTagsAsuan &tags, HandOverFields &campos, const PedidoParada &parada,
                                   StationLog::Origem origem)
    : tags_(tags)
    , campos_(campos)
    , parada_(parada)
    , origem_(std::move(origem))
{
}

QString LeituraTagsAsuan::le(ValoresCaixa &caixa, const QString &FStringAnterior)
{
    QString identificador;
    try {
        identificador = tags_.LeTagOPC(TrocaTagsAsuan::indiceTagIdent);
    } catch (const StationError &erro) {
        // Closing the connection for a stop makes pending reads fail, so such an error is neither
        // logged nor reported.
        if (parando())
            return {};
        if (tags_.conexaoPerdida()) {
            registraConexaoPerdida(caixa, erro.message());
        } else {
            // Logged once, but vERRO is set on each failing poll, unlike a lost connection.
            registraFalha(erro.message());
            caixa.vERRO = MensagensErro::ERROR_9996;
        }
        aguardaMudanca();
        return {};
    }
    if (semConexao_) {
        semConexao_ = false;
        // Stays set until conexaoRestabelecida takes it.
        restabelecida_ = true;
        StationLog::info(origem_, QStringLiteral("conexão com o servidor de tags restabelecida"));
    }
    if (emFalha_) {
        emFalha_ = false;
        StationLog::info(origem_, QStringLiteral("leitura das tags restabelecida"));
    }
    if (identificador == QLatin1String("1")) {
        const QString leitura = leCaracteres(caixa);
        if (!leitura.isEmpty() && leitura == FStringAnterior) {
            // The box already taken (also one taken with a character error): not again.
            caixa.vERRO.clear();
        } else if (!leitura.isEmpty()) {
            return leitura;
        }
    }
    aguardaMudanca();
    return {};
}

QString LeituraTagsAsuan::leCaracteres(ValoresCaixa &caixa)
{
    QString leitura;
    // The bound is inclusive: QtdeTagLeitura is the last index, not a count.
    for (int indice = 0; indice <= TrocaTagsAsuan::QtdeTagLeitura; ++indice) {
        QString texto;
        try {
            texto = tags_.LeTagOPC(indice);
        } catch (const StationError &erro) {
            if (parando())
                return {};
            registraFalha(erro.message());
            caixa.vERRO = MensagensErro::ERROR_9997;
            // If nothing was read before the failure, le returns empty text with vERRO still set.
            return leitura;
        }
        if (texto.isEmpty())
            continue;
        bool inteiro = false;
        const int codigo = texto.toInt(&inteiro);
        // A QChar holds one 16-bit unit: "65" adds "A", while "70000", "-1" or "6x" ends the
        // reading with an error.
        if (!inteiro || codigo < 0 || codigo > 0xFFFF) {
            StationLog::aviso(origem_, QStringLiteral("tag de caractere %1 com valor \"%2\"").arg(indice).arg(texto));
            caixa.vERRO = MensagensErro::ERROR_9997;
            return leitura;
        }
        // A zero is an unused position: the database cannot keep a NUL character in a text.
        if (codigo != 0)
            leitura += QChar(codigo);
    }
    return leitura;
}

void LeituraTagsAsuan::aguardaMudanca()
{
    QElapsedTimer decorrido;
    decorrido.start();
    if (tags_.aguardaMudanca(TrocaTagsAsuan::indiceTagIdent, periodoMs))
        return;
    // No change, or no way to wait for one: the rest of the period, waking on a stop.
    const qint64 restante = periodoMs - decorrido.elapsed();
    // If the tag wait gives up after 30 ms, the other 70 of the 100 are spent here, so a failing
    // connection does not make the poll spin.
    if (restante > 0)
        campos_.waitUntil([] { return false; }, std::chrono::milliseconds(restante), &parada_);
}

bool LeituraTagsAsuan::parando() const
{
    return tags_.desconectando() || parada_.solicitado();
}

void LeituraTagsAsuan::registraConexaoPerdida(ValoresCaixa &caixa, const QString &causa)
{
    if (semConexao_)
        return;
    semConexao_ = true;
    StationLog::aviso(origem_, QStringLiteral("conexão com o servidor de tags perdida: ") + causa);
    caixa.vERRO = MensagensErro::ERROR_9996;
}

void LeituraTagsAsuan::registraFalha(const QString &causa)
{
    if (emFalha_)
        return;
    emFalha_ = true;
    StationLog::aviso(origem_, QStringLiteral("falha na leitura das tags: ") + causa);
}
