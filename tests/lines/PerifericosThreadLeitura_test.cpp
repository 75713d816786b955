#include "db/Query.h"
#include "peripherals/DeteccaoPortaSerial.h"
#include "support/PtyPair.h"
#include "production/StationLog.h"
#include "support/ErpTestDatabase.h"

#include "support/EstacaoEmTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The demo station DEMO-STATION on the serial line: its default scale item (COM1) asks for its
// port to be found; the reader is on COM2.
class PerifericosThreadLeituraTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca_item set detectar_porta_serial = 1,"
                                          " porta = 'COM1' where id_parametro_balanca_item = 1"));
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = 4000 where id_linha_producao = 4"));
    }
    void TearDown() override
    {
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("ClientName");
    }

    static QString portaDaBalanca()
    {
        return database().value(QStringLiteral("select porta from xerma_pcp.parametro_balanca_item"
                                               " where id_parametro_balanca_item = 1")).toString();
    }

    QTemporaryDir pasta;
};

TEST_F(PerifericosThreadLeituraTest, SetUpFindsTheScaleOnAnotherPortAndThenReadsItsStrings)
{
    PtyPair balancaParametrizada;   // COM1: present, but the scale is not there
    PtyPair leitor;
    PtyPair balanca;                // COM3: where the scale sends
    ASSERT_TRUE(balancaParametrizada.pronto() && leitor.pronto() && balanca.pronto());
    MapaPortasCom portas({{1, balancaParametrizada.b()}, {2, leitor.b()}, {3, balanca.b()}});
    EscritorContinuo escala(balanca.a(), QByteArray("\x02" "E012345\r"));

    EstacaoEmTeste estacao;
    estacao.selecionaLinha(QStringLiteral("LINHA 4 - LEITOR E BALANCA"));
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornoComPortLeitor))
        << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(estacao.mensagens().contains(mensagemBalancaNaoLocalizada));
    EXPECT_EQ(portaDaBalanca(), QStringLiteral("COM3"));

    // The framer reads the port the detection found.
    escreve(leitor.a(), "0000000020000004009R1012%\r");
    EXPECT_TRUE(esperaCondicao([&] {
        return estacao.caixasProduzidas() == QStringList{QStringLiteral("0000000020000004009R1012%12345g")};
    })) << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();
}

// The station's own row says it has no serial port: the start is refused with the warning, as
// the freshly loaded parameters say, and nothing else happens.
TEST_F(PerifericosThreadLeituraTest, AStationWithoutASerialPortIsWarnedAndDoesNotStart)
{
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set terminal_sem_porta_serial = 1"
                                      " where estacao = 'DEMO-STATION'"));
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(QStringLiteral("LINHA 4 - LEITOR E BALANCA"));
    estacao.clicaInicio();
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set terminal_sem_porta_serial = 0"
                                      " where estacao = 'DEMO-STATION'"));

    EXPECT_EQ(estacao.mensagens(),
              QStringList{QString::fromUtf8("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.")});
    EXPECT_FALSE(estacao.executando());
    EXPECT_EQ(estacao.botao(), QStringLiteral("Iniciar"));
    QFile log(StationLog::arquivoAtual());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "a station that starts by itself has only its log";
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8("a execução não foi iniciada: terminal sem porta serial")));
}

// A network scale: a listener on loopback that, once the station connects, sends its current
// string over and over, as such a scale does.
class BalancaDeRede {
public:
    explicit BalancaDeRede(QByteArray string) : string_(std::move(string))
    {
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *conexao = servidor_.nextPendingConnection())
                conexoes_ << conexao;
        });
        QObject::connect(&envio_, &QTimer::timeout, [this] {
            for (QTcpSocket *conexao : std::as_const(conexoes_))
                if (conexao->state() == QAbstractSocket::ConnectedState)
                    conexao->write(string_);
        });
        envio_.start(10);
    }
    quint16 porta() const { return servidor_.serverPort(); }
    int conexoes() const { return int(conexoes_.size()); }
    void setString(QByteArray string) { string_ = std::move(string); }

private:
    QTcpServer servidor_;
    QList<QTcpSocket *> conexoes_;   // children of the listener
    QTimer envio_;
    QByteArray string_;
};

// The station's default scale is the network item: a suite of its own, on a database of its own.
class PerifericosThreadLeituraRedeTest : public PerifericosThreadLeituraTest {};

TEST_F(PerifericosThreadLeituraRedeTest, NetworkScaleIsConnectedAtSetUpAndItsStringsWeighTheBoxes)
{
    PtyPair leitor;
    ASSERT_TRUE(leitor.pronto());
    MapaPortasCom portas({{2, leitor.b()}});
    BalancaDeRede balanca("\x02" "E012345");
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca_item set padrao = 0 where id_parametro_balanca_item = 1"));
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca_item set padrao = 1, ip_porta = %1"
                                      " where id_parametro_balanca_item = 2")
                           .arg(balanca.porta()));

    EstacaoEmTeste estacao;
    estacao.selecionaLinha(QStringLiteral("LINHA 4 - LEITOR E BALANCA"));
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornoComPortLeitor))
        << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(estacao.mensagens().isEmpty()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(esperaCondicao([&] { return balanca.conexoes() == 1; }));

    escreve(leitor.a(), "0000000020000004009R1012%\r");
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 1; }));
    EXPECT_EQ(estacao.caixasProduzidas(), QStringList{QStringLiteral("0000000020000004009R1012%12345g")});

    // The scale now weighs the next box: its new string is the weight, not the last one.
    balanca.setString("\x02" "E020500");
    ASSERT_TRUE(esperaCondicao([&] {
        return estacao.janela().handOver().value(HandOverFields::RetornossClientBalanca).contains(QStringLiteral("E020500"));
    }));
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornoComPortLeitor));
    escreve(leitor.a(), "0000000020000004010R1012%\r");
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 2; }));
    EXPECT_EQ(estacao.caixasProduzidas().at(1), QStringLiteral("0000000020000004010R1012%20500g"));
    EXPECT_EQ(balanca.conexoes(), 1);
}

} // namespace
