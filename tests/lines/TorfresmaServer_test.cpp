#include "core/Encoding.h"
#include "lines/HandOverFields.h"
#include "production/StationLog.h"
#include "lines/TorfresmaServer.h"

#include "support/EsperaCondicao.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

TEST(TorfresmaServerTest, ControllerHostNameIsResolvedInTheBackgroundAndDecidesTheConnections)
{
    HandOverFields campos;
    TorfresmaServer servidor(campos, {QStringLiteral("3 LINHA 3 - TORFRESMA"), QStringLiteral("DEMO-STATION")});
    servidor.setHostPermitido(QStringLiteral("localhost"));
    // The window goes on while the name is resolved.
    EXPECT_TRUE(servidor.resolvendoHost());
    servidor.abre(0);

    // A controller that connects at once is decided when the name is known; what it sent is kept.
    const QString leitura = QStringLiteral("0000000010000003001R1012%10250g");
    QTcpSocket controlador;
    controlador.connectToHost(QHostAddress::LocalHost, servidor.porta());
    controlador.write(leitura.toLatin1());
    ASSERT_TRUE(esperaCondicao([&] { return campos.version(HandOverFields::RetornossServerAutomatizacao) > 0; }));
    EXPECT_FALSE(servidor.resolvendoHost());
    EXPECT_EQ(campos.value(HandOverFields::RetornossServerAutomatizacao), leitura);
    EXPECT_EQ(servidor.conexoes(), 1);
    EXPECT_TRUE(servidor.envia("200", campos.version(HandOverFields::RetornossServerAutomatizacao)));
}

// A controller on loopback, connecting from an address of its own (127.0.0.x).
class Controlador {
public:
    Controlador(const char *endereco, quint16 porta)
    {
        socket.bind(QHostAddress(QLatin1String(endereco)));
        socket.connectToHost(QHostAddress::LocalHost, porta);
    }
    bool conectado() { return esperaCondicao([&] { return socket.state() == QAbstractSocket::ConnectedState; }); }
    bool fechado() { return esperaCondicao([&] { return socket.state() == QAbstractSocket::UnconnectedState; }); }
    QByteArray resposta()
    {
        esperaCondicao([&] { return socket.bytesAvailable() > 0; });
        return socket.readAll();
    }

    QTcpSocket socket;
};

class TorfresmaServerConexoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
        servidor.abre(0);
    }
    void TearDown() override { qunsetenv("STATION_LOG_PASTA"); }

    // Sends a text and returns the version it became in the hand-over field.
    quint64 envia(Controlador &controlador, const QByteArray &texto)
    {
        const quint64 antes = campos.version(HandOverFields::RetornossServerAutomatizacao);
        controlador.socket.write(texto);
        controlador.socket.flush();
        EXPECT_TRUE(esperaCondicao([&] { return campos.version(HandOverFields::RetornossServerAutomatizacao) > antes; }));
        return campos.version(HandOverFields::RetornossServerAutomatizacao);
    }
    // How many lines of the station log contain the text.
    int linhasLog(const QString &texto) const
    {
        QFile arquivo(StationLog::arquivoAtual());
        if (!arquivo.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n')).filter(texto).size());
    }

    QTemporaryDir pastaLog;
    HandOverFields campos;
    TorfresmaServer servidor{campos, {QStringLiteral("3 LINHA 3 - TORFRESMA"), QStringLiteral("DEMO-STATION")}};
};

TEST_F(TorfresmaServerConexoesTest, EachReplyGoesToTheConnectionItsTextCameOn)
{
    Controlador primeiro("127.0.0.2", servidor.porta());
    Controlador segundo("127.0.0.3", servidor.porta());
    ASSERT_TRUE(primeiro.conectado() && segundo.conectado());
    ASSERT_TRUE(esperaCondicao([&] { return servidor.conexoes() == 2; }));

    const quint64 doPrimeiro = envia(primeiro, "0000000010000003001R1012%10250g");
    const quint64 doSegundo = envia(segundo, "0000000010000003002R1012%10250g");
    EXPECT_TRUE(servidor.envia("400: segundo", doSegundo));
    EXPECT_EQ(segundo.resposta(), QByteArray("400: segundo"));
    EXPECT_TRUE(servidor.envia("200: primeiro", doPrimeiro));
    EXPECT_EQ(primeiro.resposta(), QByteArray("200: primeiro"));
    EXPECT_EQ(segundo.socket.bytesAvailable(), 0);

    // The connection of a text is gone: its reply goes nowhere else.
    primeiro.socket.abort();
    ASSERT_TRUE(esperaCondicao([&] { return servidor.conexoes() == 1; }));
    EXPECT_FALSE(servidor.envia("200: primeiro", doPrimeiro));
    EXPECT_FALSE(servidor.envia("200", doSegundo + 1));   // a version no connection set
    EXPECT_EQ(segundo.socket.bytesAvailable(), 0);
}

TEST_F(TorfresmaServerConexoesTest, ControllerThatConnectsAgainReplacesItsOlderConnection)
{
    // 300 connections of one controller left open: each one replaces the one before.
    std::vector<std::unique_ptr<Controlador>> conexoes;
    for (int i = 0; i < 300; ++i) {
        conexoes.push_back(std::make_unique<Controlador>("127.0.0.1", servidor.porta()));
        ASSERT_TRUE(conexoes.back()->conectado()) << i;
        if (i > 0) {
            ASSERT_TRUE(conexoes[std::size_t(i - 1)]->fechado()) << i;
        }
    }
    EXPECT_EQ(servidor.conexoes(), 1);
    EXPECT_EQ(linhasLog(QStringLiteral("substituída")), 299);

    const quint64 versao = envia(*conexoes.back(), "0000000010000003001R1012%10250g");
    EXPECT_TRUE(servidor.envia("200: Transação OK", versao));
    EXPECT_EQ(conexoes.back()->resposta(), QByteArray("200: Transação OK"));
}

TEST_F(TorfresmaServerConexoesTest, ConnectionsBeyondTheCapAreRefusedAtOnce)
{
    const char *enderecos[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    static_assert(std::size(enderecos) == TorfresmaServer::maximoConexoes);
    std::vector<std::unique_ptr<Controlador>> abertas;
    for (const char *endereco : enderecos) {
        abertas.push_back(std::make_unique<Controlador>(endereco, servidor.porta()));
        ASSERT_TRUE(abertas.back()->conectado()) << endereco;
    }
    ASSERT_TRUE(esperaCondicao([&] { return servidor.conexoes() == TorfresmaServer::maximoConexoes; }));

    for (const char *endereco : {"127.0.0.6", "127.0.0.7", "127.0.0.8"}) {
        Controlador demais(endereco, servidor.porta());
        EXPECT_TRUE(demais.fechado()) << endereco;
    }
    EXPECT_EQ(servidor.conexoes(), TorfresmaServer::maximoConexoes);
    EXPECT_EQ(linhasLog(QStringLiteral("recusada: já há")), 1) << "one line for the run of refusals";
    for (const auto &aberta : abertas)
        EXPECT_EQ(aberta->socket.state(), QAbstractSocket::ConnectedState);

    // A controller already connected may still come back on a new connection.
    Controlador deNovo("127.0.0.3", servidor.porta());
    ASSERT_TRUE(deNovo.conectado());
    EXPECT_TRUE(abertas[1]->fechado());
    EXPECT_EQ(servidor.conexoes(), TorfresmaServer::maximoConexoes);
    EXPECT_EQ(deNovo.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(linhasLog(QStringLiteral("3 conexões recusadas")), 1);
}

TEST_F(TorfresmaServerConexoesTest, OverlongTextIsCutAndWhatFollowsUntilTheReplyIsDropped)
{
    const quint64 inicio = campos.version(HandOverFields::RetornossServerAutomatizacao);
    {
        // 5000 characters and then a flood, all before any reply: one text, cut, one log line.
        Controlador controlador("127.0.0.2", servidor.porta());
        ASSERT_TRUE(controlador.conectado());
        envia(controlador, QByteArray(5000, 'A'));
        controlador.socket.write(QByteArray(8 * 1024 * 1024, 'Z'));
        controlador.socket.disconnectFromHost();   // after the last byte is written
        ASSERT_TRUE(controlador.fechado());
        // The server has read everything once it sees the end of the connection.
        ASSERT_TRUE(esperaCondicao([&] { return servidor.conexoes() == 0; }, 60000));
    }
    EXPECT_EQ(campos.version(HandOverFields::RetornossServerAutomatizacao), inicio + 1);
    EXPECT_EQ(campos.value(HandOverFields::RetornossServerAutomatizacao),
              QString(HandOverFields::tamanhoMaximoTexto, QLatin1Char('A')));
    EXPECT_EQ(linhasLog(QStringLiteral("acima de 4000 bytes")), 1);

    // Once the station answered the cut text, the controller's next text is taken.
    Controlador controlador("127.0.0.3", servidor.porta());
    ASSERT_TRUE(controlador.conectado());
    const quint64 longo = envia(controlador, QByteArray(6000, 'B'));
    EXPECT_TRUE(servidor.envia("400: ERROR_0001: Não leitura de pré-etiqueta na balança", longo));
    EXPECT_FALSE(controlador.resposta().isEmpty());
    const QByteArray curto = "0000000010000003001R1012%10250g";
    const quint64 versao = envia(controlador, curto);
    EXPECT_EQ(campos.value(HandOverFields::RetornossServerAutomatizacao), QString::fromLatin1(curto));
    EXPECT_EQ(linhasLog(QStringLiteral("acima de 4000 bytes")), 2);
    EXPECT_TRUE(servidor.envia("200", versao));
    EXPECT_EQ(controlador.resposta(), QByteArray("200"));
}

// After a power loss the controller connects again while its old connection, with a box
// unanswered, still stands open at the station.
TEST_F(TorfresmaServerConexoesTest, ControllerThatReconnectsIsAnsweredOnTheNewConnectionAndTheOldOneGetsNothing)
{
    const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
    Controlador antigo("127.0.0.2", servidor.porta());
    ASSERT_TRUE(antigo.conectado());
    const quint64 respondida = envia(antigo, "0000000010000003001R1012%10250g");
    ASSERT_TRUE(servidor.envia(sucesso, respondida));
    ASSERT_EQ(antigo.resposta(), sucesso);
    const quint64 semResposta = envia(antigo, "0000000010000003002R1012%10250g");

    Controlador novo("127.0.0.2", servidor.porta());
    ASSERT_TRUE(novo.conectado());
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog(QStringLiteral("substituída")) == 1; }));
    EXPECT_TRUE(antigo.fechado());
    EXPECT_EQ(servidor.conexoes(), 1);

    // The box of the old connection: its reply has nowhere to go, least of all the new one.
    EXPECT_FALSE(servidor.envia(sucesso, semResposta));
    const quint64 doNovo = envia(novo, "0000000010000003003R1012%10250g");
    const QByteArray erro = toWindows1252(QStringLiteral("400: ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"));
    EXPECT_TRUE(servidor.envia(erro, doNovo));
    EXPECT_EQ(novo.resposta(), erro);
    EXPECT_TRUE(antigo.socket.readAll().isEmpty());
}

TEST_F(TorfresmaServerConexoesTest, ReplyWithNoConnectionFailsAndTheNextControllerIsAnswered)
{
    const QByteArray sucesso = toWindows1252(QStringLiteral("200: Transação OK"));
    EXPECT_FALSE(servidor.envia(sucesso, 0)) << "no text came yet";
    const QByteArray leitura = "0000000010000003001R1012%10250g";
    quint64 perdida = 0;
    {
        Controlador controlador("127.0.0.2", servidor.porta());
        ASSERT_TRUE(controlador.conectado());
        perdida = envia(controlador, leitura);
        controlador.socket.abort();
        ASSERT_TRUE(esperaCondicao([&] { return servidor.conexoes() == 0; }));
    }
    EXPECT_FALSE(servidor.envia(sucesso, perdida));
    // Once the closed connection is deleted too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(servidor.envia(sucesso, perdida));
    EXPECT_TRUE(servidor.isActive());

    // The controller comes back and sends the same box again: a new text, answered on its connection.
    Controlador controlador("127.0.0.2", servidor.porta());
    ASSERT_TRUE(controlador.conectado());
    const quint64 versao = envia(controlador, leitura);
    EXPECT_FALSE(servidor.envia(sucesso, perdida));
    EXPECT_TRUE(servidor.envia(sucesso, versao));
    EXPECT_EQ(controlador.resposta(), sucesso);
}

} // namespace
