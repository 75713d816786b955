/*
 * Receives text from a line's automation server and passes it to a hand-over field, without ever
 * replying. conecta starts the connection, the socket's signals then drive the reading and the
 * logging, and fecha ends it. Three flags shared by the handlers keep the log short: one marks a
 * deliberate close, one an error already logged and one a run of over-long texts.
 */
#include "lines/AplipackClient.h"

#include "core/Encoding.h"
#include "lines/HandOverFields.h"
#include "lines/PeripheralEvents.h"

#include "peripherals/ClienteSocket.h"

AplipackClient::AplipackClient(HandOverFields &campos, StationLog::Origem origem, QObject *parent)
    : QObject(parent)
    , campos_(campos)
    , origem_(std::move(origem))
    , socket_(new ClienteSocket(this))
{
    // A message is short; a flood waits in the network instead of in memory.
    socket_->setReadBufferSize(64 * 1024);
    connect(socket_, &QTcpSocket::readyRead, this, &AplipackClient::ssClientAutomatizacaoRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &AplipackClient::ssClientAutomatizacaoError);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        erroRegistrado_ = false;
        StationLog::info(origem_, QStringLiteral("Aplipack: conectado a %1").arg(endereco_));
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (!fechando_)
            StationLog::aviso(origem_, QStringLiteral("Aplipack: conexão com %1 perdida").arg(endereco_));
    });
}

AplipackClient::~AplipackClient()
{
    // Must come before abort(), which emits disconnected at once for an open connection; the
    // handlers would otherwise run on an object being destroyed.
    socket_->disconnect(this);
    socket_->abort();
}

void AplipackClient::conecta(const QString &host, quint16 porta)
{
    // Drops a previous connection before endereco_ changes, so a loss logged at this point still
    // names the old address.
    socket_->abort();
    endereco_ = QStringLiteral("%1:%2").arg(host).arg(porta);
    erroRegistrado_ = false;
    socket_->setHost(host);
    socket_->setPort(porta);
    socket_->Open();
}

void AplipackClient::fecha()
{
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        return;
    // abort() emits disconnected before it returns, so the flag has to surround it to keep a
    // deliberate close from being logged as a lost connection.
    fechando_ = true;
    socket_->abort();
    fechando_ = false;
    StationLog::info(origem_, QStringLiteral("Aplipack: conexão com %1 fechada").arg(endereco_));
}

bool AplipackClient::isActive() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void AplipackClient::ssClientAutomatizacaoRead()
{
    const QByteArray bytes = socket_->read(HandOverFields::tamanhoMaximoTexto);
    if (bytes.isEmpty())
        return;
    // Whatever has arrived beyond the limit is thrown away now, or the next read would deliver the
    // tail as if it were a new text.
    if (const qint64 excesso = socket_->bytesAvailable(); excesso > 0) {
        socket_->skip(excesso);
        if (!excedendo_)
            StationLog::aviso(origem_, QStringLiteral("Aplipack: texto de %1 acima de %2 bytes: o restante deste e dos"
                                                      " textos longos seguidos foi descartado")
                                           .arg(endereco_)
                                           .arg(HandOverFields::tamanhoMaximoTexto));
        excedendo_ = true;
    } else {
        excedendo_ = false;
    }
    campos_.set(HandOverFields::RetornossClientAutomatizacao, TrimControle(fromWindows1252(bytes)));
}

// A close by the remote host is left to the disconnected handler, which logs the loss; logging it
// here too would report it twice.
void AplipackClient::ssClientAutomatizacaoError()
{
    // Handled here: nothing is raised or shown.
    if (fechando_ || erroRegistrado_ || socket_->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    erroRegistrado_ = true;
    StationLog::aviso(origem_, QStringLiteral("Aplipack: erro na conexão com %1: %2").arg(endereco_, socket_->errorString()));
}
