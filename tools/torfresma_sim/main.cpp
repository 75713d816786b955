// A Torfresma line controller: connects to the station's server socket, sends box readings and
// prints the station's reply to each one.
//
//   torfresma_sim [--host 127.0.0.1] [--port 9102] [--wait-ms 10000] [--interval-ms 0] [reading ...]
//
// Readings come from the arguments, or one per line from standard input. A reading is sent as it
// stands, without a line terminator; the station answers "200: Transação OK" or "400: " and the
// error. Exit code 0 when every reading got a reply, 1 otherwise.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

QString decodifica(const QByteArray &bytes)
{
    auto decoder = QStringDecoder("windows-1252");
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

QStringList leiturasDaEntrada()
{
    QStringList leituras;
    QTextStream entrada(stdin);
    for (QString linha; entrada.readLineInto(&linha);)
        if (!linha.trimmed().isEmpty())
            leituras << linha.trimmed();
    return leituras;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Torfresma line controller simulator"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("host"), QStringLiteral("Station address."), QStringLiteral("host"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Station server port."), QStringLiteral("port"), QStringLiteral("9102")});
    parser.addOption({QStringLiteral("wait-ms"), QStringLiteral("How long to wait for each reply."), QStringLiteral("ms"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("interval-ms"), QStringLiteral("Pause between readings."), QStringLiteral("ms"), QStringLiteral("0")});
    parser.addPositionalArgument(QStringLiteral("reading"), QStringLiteral("Box readings to send (default: standard input)."));
    parser.process(app);

    const QStringList leituras = parser.positionalArguments().isEmpty() ? leiturasDaEntrada() : parser.positionalArguments();
    const int espera = parser.value(QStringLiteral("wait-ms")).toInt();
    const int intervalo = parser.value(QStringLiteral("interval-ms")).toInt();

    QTcpSocket socket;
    socket.connectToHost(parser.value(QStringLiteral("host")), quint16(parser.value(QStringLiteral("port")).toUInt()));
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!socket.waitForConnected(espera)) {
        std::fprintf(stderr, "not connected: %s\n", qPrintable(socket.errorString()));
        return 1;
    }
    std::printf("connected to %s:%u\n", qPrintable(socket.peerAddress().toString()), socket.peerPort());
    std::fflush(stdout);

    int semResposta = 0;
    for (const QString &leitura : leituras) {
        socket.write(leitura.toLatin1());
        socket.flush();
        QElapsedTimer relogio;
        relogio.start();
        if (!socket.waitForReadyRead(espera)) {
            std::printf("%s -> (no reply: %s)\n", qPrintable(leitura), qPrintable(socket.errorString()));
            ++semResposta;
        } else {
            const qint64 ms = relogio.elapsed();
            // A reply may come in more than one piece: take what arrives within a short while.
            QByteArray resposta = socket.readAll();
            while (socket.waitForReadyRead(50))
                resposta += socket.readAll();
            std::printf("%s -> %s (%lld ms)\n", qPrintable(leitura), qPrintable(decodifica(resposta)),
                        static_cast<long long>(ms));
        }
        std::fflush(stdout);
        if (socket.state() != QAbstractSocket::ConnectedState) {
            std::printf("connection closed by the station\n");
            return 1;
        }
        if (intervalo > 0)
            QThread::msleep(static_cast<unsigned long>(intervalo));
    }
    socket.disconnectFromHost();
    return semResposta == 0 ? 0 : 1;
}
