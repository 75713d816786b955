/*
 * Carries label data to a printer through the spooler, a network socket, a text device or a path.
 * EnviaParaPorta picks the route; outside the spooler, VinculaPorta creates the output,
 * EscreveQuandoPronta decides whether to wait for the printer, and EscrevePorta opens, writes and
 * closes. A failed step throws FalhaPorta with its stage. The stage selects the operator's message
 * and also tells whether a network write may be tried again.
 */
#include "labels/PortaImpressora.h"

#include "core/StationError.h"
#include "labels/EsperaImpressora.h"
#include "labels/ImpressoraTexto.h"
#include "labels/SpoolImpressora.h"

#include <QFile>
#include <QTcpSocket>
#include <QUrl>

namespace {

constexpr int esperaConexaoMs = 3000;
// Applies to each wait and not to the whole label, so a long label on a slow printer may take
// longer while bytes keep moving.
constexpr int esperaEnvioMs = 10000;

// A file or device opened by its name (a path, /dev/usb/lp0, a FIFO).
class SaidaArquivo : public SaidaImpressora {
public:
    explicit SaidaArquivo(const QString &caminho) : arquivo_(caminho) {}

    void abre() override
    {
        // Unbuffered sends the bytes straight to the device, so a failure shows in the write and
        // not later at closing.
        if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw FalhaPorta(EtapaPorta::Abertura, arquivo_.errorString());
    }
    void escreve(const QByteArray &bytes) override
    {
        // A short write counts as a failure, as does the -1 that QFile returns on error.
        if (arquivo_.write(bytes) != bytes.size())
            throw FalhaPorta(EtapaPorta::Escrita, arquivo_.errorString());
    }
    void fecha() override
    {
        if (!arquivo_.isOpen())
            return;
        // The flush result is kept until after the close, so the device is released even when an
        // error is raised.
        const bool gravou = arquivo_.flush();
        arquivo_.close();
        if (!gravou)
            throw FalhaPorta(EtapaPorta::Fechamento, arquivo_.errorString());
    }

private:
    QFile arquivo_;
};

// A network label printer's raw port: connect with a time-out, write, close.
class SaidaRede : public SaidaImpressora {
public:
    SaidaRede(const QString &host, quint16 porta) : host_(host), porta_(porta) {}

    void abre() override
    {
        // Drops whatever an earlier attempt left, so the same object can connect again when
        // escreveNaRede repeats.
        socket_.abort();
        socket_.connectToHost(host_, porta_);
        if (!socket_.waitForConnected(esperaConexaoMs))
            throw FalhaPorta(EtapaPorta::Abertura, socket_.errorString());
    }
    void escreve(const QByteArray &bytes) override
    {
        if (socket_.write(bytes) != bytes.size())
            throw FalhaPorta(EtapaPorta::Escrita, socket_.errorString());
        // write() only queues the bytes in the socket. Waiting until the queue is empty makes a
        // stalled connection fail as a write error and not at closing.
        while (socket_.bytesToWrite() > 0)
            if (!socket_.waitForBytesWritten(esperaEnvioMs))
                throw FalhaPorta(EtapaPorta::Escrita, socket_.errorString());
    }
    void fecha() override
    {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return;
        socket_.disconnectFromHost();
        // The disconnect may finish at once, and waitForDisconnected returns false on a socket
        // already unconnected. Without the state test, that good ending would be raised as a
        // failure.
        if (socket_.state() != QAbstractSocket::UnconnectedState && !socket_.waitForDisconnected(esperaEnvioMs))
            throw FalhaPorta(EtapaPorta::Fechamento, socket_.errorString());
    }

private:
    QString host_;
    quint16 porta_;
    QTcpSocket socket_;
};

bool portaRede(const QString &porta)
{
    return porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::unique_ptr<SaidaImpressora> saidaRede(const QString &porta)
{
    const QUrl url(porta);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0)
        throw FalhaPorta(EtapaPorta::Vinculo, QStringLiteral("endereço de impressora inválido"));
    return std::make_unique<SaidaRede>(url.host(), quint16(url.port()));
}

void escreveNaRede(SaidaImpressora &saida, const QUrl &url, const QByteArray &bytes, AvisoImpressora &aviso)
{
    const auto consulta = [&] { return ConsultaStatusRede(url.host(), quint16(url.port()), EsperaStatusImpressoraMs()); };
    // When FaltaStatusRecente holds for this printer, the first round starts with no cause and
    // skips the status query.
    CausaImpressora causa = FaltaStatusRecente(url.host(), quint16(url.port())) ? CausaImpressora::Nenhuma : consulta();
    for (;;) {
        AguardaImpressora(causa, consulta, aviso);
        try {
            EscrevePorta(saida, bytes);
            return;
        } catch (const FalhaPorta &falha) {
            // Once connected the printer may hold the label: only a connection never made is
            // tried again, and only while the printer reports why.
            if (falha.etapa() != EtapaPorta::Abertura)
                throw;
            // The printer is asked why the connection failed. A cause leads back to the wait at
            // the top of the loop; with none, the original connection failure goes on to the
            // caller.
            causa = consulta();
            if (causa == CausaImpressora::Nenhuma)
                throw;
        }
    }
}

} // namespace

QString MensagemFalhaPorta(EtapaPorta etapa, const QString &porta)
{
    switch (etapa) {
    case EtapaPorta::Abertura:
        return QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta);
    case EtapaPorta::Escrita:
        return QStringLiteral("Problemas ao enviar dados para a impressora !");
    case EtapaPorta::Fechamento:
        return QStringLiteral("Problemas ao fechar a conexão com a impressora !");
    case EtapaPorta::Vinculo:
        // Shares the return below the switch, which also gives a result for a value outside the
        // enum.
        break;
    }
    return QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta);
}

std::unique_ptr<SaidaImpressora> VinculaPorta(const QString &porta, bool textoNaImpressora,
                                              CodificacaoPorta codificacao)
{
    if (textoNaImpressora)
        return SaidaImpressoraTexto(codificacao);
    if (portaRede(porta))
        return saidaRede(porta);
    if (porta.trimmed().isEmpty())
        throw FalhaPorta(EtapaPorta::Vinculo, QStringLiteral("porta vazia"));
    return std::make_unique<SaidaArquivo>(porta);
}

// A failed opening leaves at once, without a close. After a failed write the output is closed, but
// an error from that close is dropped so that the caller sees the write error, which came first.
// After a good write, a closing error does count.
void EscrevePorta(SaidaImpressora &saida, const QByteArray &bytes)
{
    saida.abre();
    try {
        saida.escreve(bytes);
    } catch (const FalhaPorta &) {
        try {
            saida.fecha();
        } catch (const FalhaPorta &) {
        }
        throw;
    }
    saida.fecha();
}

void EscreveQuandoPronta(SaidaImpressora &saida, const QString &porta, const QByteArray &bytes, AvisoImpressora *aviso)
{
    if (!aviso || !portaRede(porta)) {
        EscrevePorta(saida, bytes);
        return;
    }
    escreveNaRede(saida, QUrl(porta), bytes, *aviso);
}

void EnviaParaPorta(const QString &texto, const QString &porta, AvisoImpressora *aviso)
{
    if (texto.trimmed().isEmpty())
        return;
    // This route sends the text as it is, without the CR LF added below. With an aviso, the queue
    // is waited for first.
    if (porta.toUpper() == QLatin1String("GENERIC")) {
        if (aviso)
            AguardaFilaCups(ImpressoraDoSpool(QStringLiteral("Generic")).nome, aviso);
        if (!EnviaParaSpoolRaw(QStringLiteral("Generic"), texto))
            throw StationError(MensagemFalhaPorta(EtapaPorta::Vinculo, porta));
        return;
    }
    try {
        // TSPRN is compared with its exact case, unlike GENERIC; tsprn would be opened as a file
        // of that name.
        const std::unique_ptr<SaidaImpressora> saida = VinculaPorta(porta, porta == QLatin1String("TSPRN"));
        EscreveQuandoPronta(*saida, porta, (texto + QStringLiteral("\r\n")).toUtf8(), aviso);
    } catch (const FalhaPorta &falha) {
        // The operator gets the message for the stage and the port; the detail text of the failure
        // is not passed on.
        throw StationError(MensagemFalhaPorta(falha.etapa(), porta));
    }
}
