// An Aplipack line controller: listens for the station (which connects as a client) and sends it
// one message per box.
//
//   aplipack_sim [--port 9101] [--interval-ms 1000] [--repeat 1] [message ...]
//
// Messages come from the arguments, or one per line from standard input; "BOX code product pieces
// kg" builds a message from its parts ("BOX A001001 000001 012 12.34"), and "NO LEIDO" is sent as
// it stands. Messages go to the station once it has connected, in order; the simulator then
// waits for the station to disconnect. Nothing is expected back.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// An Aplipack message: positions 3-9 the pre-label code, 11-16 the product, 17-19 the pieces,
// 21-25 the weight in kilograms with a "." (1-based).
QString mensagemCaixa(const QString &codigo, const QString &produto, const QString &pecas, const QString &quilos)
{
    return QStringLiteral("00") + codigo.leftJustified(7, QLatin1Char('0'), true) + QLatin1Char(' ')
        + produto.rightJustified(6, QLatin1Char('0'), true) + pecas.rightJustified(3, QLatin1Char('0'), true)
        + QLatin1Char(' ') + quilos.rightJustified(5, QLatin1Char('0'), true);
}

QString traduz(const QString &linha)
{
    const QStringList partes = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.size() == 5 && partes.first() == QLatin1String("BOX"))
        return mensagemCaixa(partes[1], partes[2], partes[3], partes[4]);
    return linha;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Aplipack line controller simulator"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"), QStringLiteral("9101")});
    parser.addOption({QStringLiteral("interval-ms"), QStringLiteral("Pause between messages."), QStringLiteral("ms"), QStringLiteral("1000")});
    parser.addPositionalArgument(QStringLiteral("message"), QStringLiteral("Messages to send (default: standard input)."));
    parser.process(app);

    QStringList mensagens;
    if (parser.positionalArguments().isEmpty()) {
        QTextStream entrada(stdin);
        for (QString linha; entrada.readLineInto(&linha);)
            if (!linha.trimmed().isEmpty())
                mensagens << traduz(linha.trimmed());
    } else {
        for (const QString &argumento : parser.positionalArguments())
            mensagens << traduz(argumento);
    }
    const int intervalo = parser.value(QStringLiteral("interval-ms")).toInt();

    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::Any, quint16(parser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(servidor.errorString()));
        return 1;
    }
    std::printf("listening on port %u\n", servidor.serverPort());
    std::fflush(stdout);

    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        QTcpSocket *estacao = servidor.nextPendingConnection();
        std::printf("station connected from %s\n", qPrintable(estacao->peerAddress().toString()));
        std::fflush(stdout);
        QObject::connect(estacao, &QTcpSocket::disconnected, &app, [&app] {
            std::printf("station disconnected\n");
            app.quit();
        });
        auto *proxima = new int(0);
        auto *relogio = new QTimer(estacao);
        relogio->setInterval(intervalo);
        QObject::connect(relogio, &QTimer::timeout, estacao, [estacao, relogio, proxima, &mensagens] {
            if (*proxima >= mensagens.size()) {
                relogio->stop();
                delete proxima;
                return;
            }
            const QString mensagem = mensagens.at((*proxima)++);
            estacao->write(mensagem.toLatin1());
            estacao->flush();
            std::printf("sent %s\n", qPrintable(mensagem));
            std::fflush(stdout);
        });
        relogio->start();
    });
    return app.exec();
}
