/*
 * Finds out why a printer cannot take a label, either by sending ~HS to a network printer or by
 * reading the state of a CUPS queue. Both paths reduce their answer to one CausaImpressora, with
 * the enum's order as priority, and MensagemCausaImpressora turns it into the operator's text.
 * Network queries also record in a process-wide, mutex-protected table whether the printer
 * answered, which FaltaStatusRecente consults. The parsing functions do no input or output, so
 * they work on any captured answer.
 */
#include "labels/StatusImpressora.h"

#include "core/InstallationSettings.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QTcpSocket>

#include <mutex>

namespace {

// As long as the label's own connection may take.
constexpr int esperaConexaoMs = 3000;
constexpr int esperaStatusPadraoMs = 300;
// How long a printer that gave no host status is taken for one that does not speak it.
constexpr int esquecimentoSemStatusMs = 60000;

// The printers (host:port) that lately gave no host status within the wait, and until when they
// are not asked before a label: a printer that does not speak ~HS costs the wait once a minute,
// not on every label. Shared by the label threads of the process.
class ImpressorasSemStatus {
public:
    static ImpressorasSemStatus &daAplicacao()
    {
        static ImpressorasSemStatus impressoras;
        return impressoras;
    }
    bool contem(const QString &endereco)
    {
        const std::lock_guard guarda(mutex_);
        const auto item = ate_.constFind(endereco);
        // Expired entries stay in the table but count as absent; a later query of the same address
        // replaces or removes them.
        return item != ate_.cend() && !item->hasExpired();
    }
    void anota(const QString &endereco, bool respondeu)
    {
        const std::lock_guard guarda(mutex_);
        // One valid answer ends the waiting period at once; another silence starts a new full
        // minute.
        if (respondeu)
            ate_.remove(endereco);
        else
            ate_.insert(endereco, QDeadlineTimer(esquecimentoSemStatusMs));
    }

private:
    std::mutex mutex_;
    QHash<QString, QDeadlineTimer> ate_;
};

QString enderecoImpressora(const QString &host, quint16 porta)
{
    return host + QLatin1Char(':') + QString::number(porta);
}

// The fields of each <STX>...<ETX> string of the answer; nothing until the third has ended.
std::optional<QList<QByteArrayList>> stringsDoStatus(const QByteArray &resposta)
{
    QList<QByteArrayList> strings;
    qsizetype inicio = 0;
    // Bytes outside the STX/ETX pairs, such as line ends, are skipped. For STX "a,b" ETX, stx is 0
    // and etx is 4, so mid(1, 3) gives "a,b" and the next search starts at 5.
    while (strings.size() < 3) {
        const qsizetype stx = resposta.indexOf('\x02', inicio);
        if (stx < 0)
            return std::nullopt;
        const qsizetype etx = resposta.indexOf('\x03', stx + 1);
        if (etx < 0)
            return std::nullopt;
        strings << resposta.mid(stx + 1, etx - stx - 1).split(',');
        inicio = etx + 1;
    }
    return strings;
}

bool ligado(const QByteArrayList &campos, int indice)
{
    // A missing field counts as off, and spaces around the digit are ignored.
    return campos.size() > indice && campos[indice].trimmed() == "1";
}

// A reason without its severity suffix ("media-empty-error" is "media-empty").
QString razaoBase(const QString &razao)
{
    // At most one suffix is removed, because the function returns at the first match.
    for (const char *sufixo : {"-error", "-warning", "-report"})
        if (razao.endsWith(QLatin1String(sufixo)))
            return razao.chopped(qsizetype(qstrlen(sufixo)));
    return razao;
}

} // namespace

QString MensagemCausaImpressora(CausaImpressora causa)
{
    switch (causa) {
    case CausaImpressora::NaoResponde:
        return QStringLiteral("Impressora não responde");
    case CausaImpressora::SemPapel:
        return QStringLiteral("Impressora sem papel");
    case CausaImpressora::CabecaAberta:
        return QStringLiteral("Cabeça de impressão aberta");
    case CausaImpressora::SemFita:
        return QStringLiteral("Impressora sem fita");
    case CausaImpressora::EmPausa:
        return QStringLiteral("Impressora em pausa");
    case CausaImpressora::Nenhuma:
        break;
    }
    return {};
}

std::optional<CausaImpressora> CausaDoStatusHS(const QByteArray &resposta)
{
    const auto strings = stringsDoStatus(resposta);
    if (!strings)
        return std::nullopt;
    // String 1: aaa,b (paper out),c (pause),...; string 2: mmm,n,o (head up),p (ribbon out),...
    const QByteArrayList &primeira = (*strings)[0];
    const QByteArrayList &segunda = (*strings)[1];
    // The checks below read up to index 2 of the first string and index 3 of the second; shorter
    // strings are not taken for a host status.
    if (primeira.size() < 3 || segunda.size() < 4)
        return std::nullopt;
    // The tests follow the enum's order, so the first flag set wins. With "030,1,0" as the first
    // string and "000,0,1,0" as the second, paper out and head up are both set and SemPapel is
    // returned.
    if (ligado(primeira, 1))
        return CausaImpressora::SemPapel;
    if (ligado(segunda, 2))
        return CausaImpressora::CabecaAberta;
    if (ligado(segunda, 3))
        return CausaImpressora::SemFita;
    if (ligado(primeira, 2))
        return CausaImpressora::EmPausa;
    return CausaImpressora::Nenhuma;
}

CausaImpressora ConsultaStatusRede(const QString &host, quint16 porta, int esperaRespostaMs)
{
    QTcpSocket socket;
    socket.connectToHost(host, porta);
    // This return records nothing in the table, so an unreachable printer is not mistaken for one
    // that does not speak ~HS.
    if (!socket.waitForConnected(esperaConexaoMs))
        return CausaImpressora::NaoResponde;
    socket.write("~HS");
    std::optional<CausaImpressora> causa;
    QByteArray resposta;
    // The wait starts only after the connection is made, and sending the command uses up part of
    // it.
    const QDeadlineTimer prazo(esperaRespostaMs);
    while (!causa && socket.state() == QAbstractSocket::ConnectedState && !prazo.hasExpired()) {
        // The command has to leave the socket buffer before waiting for an answer makes sense.
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(prazo.remainingTime()));
        else if (socket.waitForReadyRead(int(prazo.remainingTime())))
            resposta += socket.readAll();
        // The whole accumulated answer is parsed again each time, since the three strings may
        // arrive in several pieces; an incomplete one leaves causa empty and the loop goes on.
        causa = CausaDoStatusHS(resposta);
    }
    socket.disconnectFromHost();
    // The socket may already be closed, in which case there is no disconnection to wait for.
    // Otherwise closing may take up to another esperaRespostaMs before the connection is dropped.
    if (socket.state() != QAbstractSocket::UnconnectedState && !socket.waitForDisconnected(esperaRespostaMs))
        socket.abort();
    ImpressorasSemStatus::daAplicacao().anota(enderecoImpressora(host, porta), causa.has_value());
    return causa.value_or(CausaImpressora::Nenhuma);
}

bool FaltaStatusRecente(const QString &host, quint16 porta)
{
    return ImpressorasSemStatus::daAplicacao().contem(enderecoImpressora(host, porta));
}

CausaImpressora CausaDaFilaCups(const QString &estado, const QStringList &razoes)
{
    static const std::pair<const char *, CausaImpressora> conhecidas[] = {
        {"offline", CausaImpressora::NaoResponde},
        {"media-empty", CausaImpressora::SemPapel},
        {"media-needed", CausaImpressora::SemPapel},
        {"cover-open", CausaImpressora::CabecaAberta},
        {"door-open", CausaImpressora::CabecaAberta},
        {"marker-supply-empty", CausaImpressora::SemFita},
        {"paused", CausaImpressora::EmPausa},
    };
    // EmPausa is the last of the enum, so any other known reason replaces it. State "5" with
    // "media-empty-error" starts as EmPausa, the reason reduces to "media-empty", and SemPapel,
    // being lower, is returned.
    CausaImpressora causa = estado.trimmed() == QLatin1String("5") ? CausaImpressora::EmPausa : CausaImpressora::Nenhuma;
    // Nenhuma is the lowest value, so it needs its own test: no cause would compare below it.
    // Unknown reasons change nothing.
    for (const QString &razao : razoes)
        for (const auto &[nome, conhecida] : conhecidas)
            if (razaoBase(razao.trimmed()) == QLatin1String(nome) && (causa == CausaImpressora::Nenhuma || conhecida < causa))
                causa = conhecida;
    return causa;
}

CausaImpressora ConsultaStatusFila(const QString &impressora)
{
    cups_dest_t *destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), nullptr);
    if (!destino)
        return CausaImpressora::Nenhuma;
    const char *estado = cupsGetOption("printer-state", destino->num_options, destino->options);
    const char *razoes = cupsGetOption("printer-state-reasons", destino->num_options, destino->options);
    // A missing option is read as empty text, which matches neither the stopped state nor a known
    // reason.
    const CausaImpressora causa = CausaDaFilaCups(QString::fromUtf8(estado ? estado : ""),
                                                  QString::fromUtf8(razoes ? razoes : "").split(QLatin1Char(',')));
    // The option texts belong to destino, so the cause has to be worked out before this release.
    cupsFreeDests(1, destino);
    return causa;
}

int EsperaStatusImpressoraMs()
{
    bool numero = false;
    const int ms = InstallationSettings::value(QStringLiteral("printer/status_timeout_ms")).toInt(&numero);
    // Zero, negative and non-numeric settings fall back to the default, so the wait is always
    // positive.
    return numero && ms > 0 ? ms : esperaStatusPadraoMs;
}
