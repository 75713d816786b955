// The Asuan tag exchange of a running station against the PLC simulator (an OPC UA server).
#include "db/Query.h"
#include "production/MensagensErro.h"
#include "support/ErpTestDatabase.h"
#include "support/PlcSimulator.h"
#include "support/ImpressoraDeTeste.h"
#include "production/StationLog.h"

#include "support/EstacaoEmTeste.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString linhaAsuan = QStringLiteral("LINHA 1 - ASUAN");
const QString aguardandoAsuan = QStringLiteral("ERP Disponível - Aguardando Retorno...");
const QString servidor = QStringLiteral("PLC-LINHA1");
const QByteArray variavelServidor = "STATION_TAG_SERVERS_PLC-LINHA1";
const QByteArray estacaoLinha01 = "STATION_ASUAN_ESTACAO_LINHA01";
const QByteArray estacaoLinha02 = "STATION_ASUAN_ESTACAO_LINHA02";
const QString caixa = QStringLiteral("0000001230000004567R1012%10250g");   // 31 characters

struct LinhaLog {
    QString linha, stringPlc, mensagem;
};

QList<LinhaLog> linhasLog()
{
    Query q;
    q.setSql(QStringLiteral("select id_linha_producao, string_plc, mensagem_erro from xerma_pcp.producao_automatica"
                            " order by id_producao_automatica"));
    q.open();
    QList<LinhaLog> linhas;
    for (q.first(); !q.eof(); q.next()) {
        auto texto = [&q](const char *campo) {
            const Variant valor = q.field(QLatin1String(campo));
            return valor.isNull() ? QStringLiteral("<null>") : valor.toString();
        };
        linhas.append({texto("id_linha_producao"), texto("string_plc"), texto("mensagem_erro")});
    }
    return linhas;
}

QStringList mensagensLog()
{
    QStringList mensagens;
    for (const LinhaLog &linha : linhasLog())
        mensagens << linha.mensagem;
    return mensagens;
}

class TrocaTagsAsuanTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
        tmpdirAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", pasta.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        qputenv(estacaoLinha01, "demo-station");
        qunsetenv(estacaoLinha02);
        database().execute(QStringLiteral("delete from xerma_pcp.producao_automatica"));
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set plc_tag_server = '%1',"
                                          " plc_tag_identificador = 'ns=1;s=Linha01.Identificador',"
                                          " plc_tag_read_item1 = 'ns=1;s=Linha01.Leitura',"
                                          " plc_tag_write_item1 = 'ns=1;s=Linha01.ERPDisponivel'"
                                          " where estacao = 'DEMO-STATION' and codigo_empresa = 1")
                               .arg(servidor));
    }
    void TearDown() override
    {
        for (const QByteArray &nome : {QByteArray("STATION_LOG_PASTA"), QByteArray("ClientName"), variavelServidor,
                                       estacaoLinha01, estacaoLinha02})
            qunsetenv(nome.constData());
        if (tmpdirAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAnterior);
    }

    // Starts the simulator (with options) and points the server name at it.
    std::unique_ptr<PlcSimulator> iniciaSimulador(const QStringList &opcoes = {})
    {
        auto simulador = std::make_unique<PlcSimulator>(opcoes);
        EXPECT_TRUE(simulador->started()) << simulador->failure().toStdString();
        qputenv(variavelServidor, simulador->endpoint().toUtf8());
        return simulador;
    }

    // Starts the station on the Asuan line and waits until the controller sees it ready.
    void iniciaEstacao(EstacaoEmTeste &estacao, PlcSimulator &simulador)
    {
        estacao.selecionaLinha(linhaAsuan);
        estacao.clicaInicio();
        ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());
        ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == aguardandoAsuan; })) << estacao.status().toStdString();
    }

    // Offers a box and waits until the station took it; returns the events from the offer on.
    QStringList ofereceETomada(PlcSimulator &simulador, const QString &comando)
    {
        const qsizetype antes = simulador.events().size();
        simulador.command(comando);
        const QString tomada = simulador.waitForEvent([](const QString &e) { return e.startsWith(QLatin1String("taken")); },
                                                      20000, antes);
        EXPECT_FALSE(tomada.isEmpty()) << comando.toStdString();
        // Back to waiting: the ERP-ready tag is 1 again.
        simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }, 20000,
                               simulador.events().indexOf(tomada));
        return simulador.events().mid(antes);
    }

    QTemporaryDir pasta;
    QByteArray tmpdirAnterior;
};

TEST_F(TrocaTagsAsuanTest, AnOfferedBoxIsTakenAcknowledgedAndProcessed)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    const QStringList eventos = ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; }))
        << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();
    // Taken: ERP-ready to 0, then reading-available to 0; processed: ERP-ready back to 1.
    const auto primeiraOferta = std::find_if(eventos.begin(), eventos.end(),
                                             [](const QString &e) { return e.startsWith(QLatin1String("offered 1 ")); });
    const qsizetype oferta = primeiraOferta == eventos.end() ? -1 : qsizetype(primeiraOferta - eventos.begin());
    const qsizetype ocupado = eventos.indexOf(QStringLiteral("erp-ready 0"), oferta);
    const qsizetype tomado = eventos.indexOf(QStringLiteral("ident 0"), oferta);
    const qsizetype pronto = eventos.indexOf(QStringLiteral("erp-ready 1"), tomado);
    EXPECT_GE(oferta, 0);
    EXPECT_GT(ocupado, oferta);
    EXPECT_GT(tomado, ocupado);
    EXPECT_GT(pronto, tomado) << eventos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(esperaCondicao([&] { return estacao.status() == aguardandoAsuan; }));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.Identificador")), QStringLiteral("0"));
    EXPECT_TRUE(linhasLog().isEmpty());

    // A character tag holding 37 gives "%", an empty one nothing.
    QStringList valores;
    for (const QChar c : QStringLiteral("00000012300000045"))
        valores << QString::number(c.unicode());
    valores << QStringLiteral("\"\"") << QStringLiteral("37") << QStringLiteral("\"\"") << QStringLiteral("55");
    while (valores.size() < 32)
        valores << QStringLiteral("\"\"");
    ofereceETomada(*simulador, QStringLiteral("offer-values [") + valores.join(QLatin1Char(',')) + QLatin1Char(']'));
    const QString esperado = QStringLiteral("00000012300000045%7");
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 2; }));
    EXPECT_EQ(estacao.caixasProduzidas().value(1), esperado);
}

TEST_F(TrocaTagsAsuanTest, TheSameReadingAgainIsIgnoredWhileTheHeartbeatGoesOn)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 1; }));

    simulador->command(QStringLiteral("offer ") + caixa);
    ASSERT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("offered 2")).isEmpty());
    // Ten heartbeats later the box is still offered and not taken.
    const int batidas = simulador->count(QStringLiteral("heartbeat Linha01"));
    ASSERT_FALSE(simulador
                     ->waitForEvent([&](const QString &e) {
                         return e == QStringLiteral("heartbeat Linha01 %1").arg(batidas + 10);
                     })
                     .isEmpty());
    EXPECT_EQ(simulador->count(QStringLiteral("taken")), 1);
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.Identificador")), QStringLiteral("1"));
    EXPECT_EQ(estacao.caixasProduzidas().size(), 1);
    EXPECT_EQ(simulador->count(QStringLiteral("heartbeat Linha02")), 0);
}

TEST_F(TrocaTagsAsuanTest, ACharacterThatIsNotANumberGivesError9997WithThePartialReading)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    QStringList valores{QStringLiteral("48"), QStringLiteral("49"), QStringLiteral("\"x\"")};
    while (valores.size() < 32)
        valores << QStringLiteral("50");
    ofereceETomada(*simulador, QStringLiteral("offer-values [") + valores.join(QLatin1Char(',')) + QLatin1Char(']'));
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_9997);
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("01"));
    EXPECT_TRUE(estacao.caixasProduzidas().isEmpty());
    EXPECT_TRUE(estacao.executando());
}

TEST_F(TrocaTagsAsuanTest, AStationWithNeitherConfiguredNameWritesNoHeartbeat)
{
    qputenv(estacaoLinha01, "OUTRA-ESTACAO");
    qputenv(estacaoLinha02, "MAIS-OUTRA");
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; }));
    EXPECT_EQ(simulador->count(QStringLiteral("heartbeat")), 0);
}

TEST_F(TrocaTagsAsuanTest, TheSecondConfiguredNameBeatsLine02)
{
    qputenv(estacaoLinha01, "OUTRA-ESTACAO");
    qputenv(estacaoLinha02, "DEMO-STATION");
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha02 3")).isEmpty());
    EXPECT_EQ(simulador->count(QStringLiteral("heartbeat Linha01")), 0);
}

TEST_F(TrocaTagsAsuanTest, AStationNamedForBothLinesBeatsBoth)
{
    qputenv(estacaoLinha02, "DEMO-STATION");   // line 1 names it too
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha01 3")).isEmpty());
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha02 3")).isEmpty());
}

TEST_F(TrocaTagsAsuanTest, StopWritesZeroToTheReadyTagAndDisconnects)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    const qsizetype antes = simulador->events().size();

    estacao.clicaInicio();
    EXPECT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 0"); }, 20000, antes)
                     .isEmpty());
    EXPECT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("session-closed"); }, 20000,
                                         antes)
                     .isEmpty());
    EXPECT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));
    EXPECT_TRUE(linhasLog().isEmpty()) << mensagensLog().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TrocaTagsAsuanTest, AServerThatIsDownGivesTheWarningAndNoWorker)
{
    quint16 porta;
    {
        QTcpServer sonda;
        sonda.listen(QHostAddress::LocalHost, 0);
        porta = sonda.serverPort();
    }
    qputenv(variavelServidor, QStringLiteral("opc.tcp://127.0.0.1:%1").arg(porta).toUtf8());
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    EXPECT_EQ(estacao.mensagens(), QStringList{MensagensErro::ERROR_9995});
    EXPECT_FALSE(estacao.janela().worker());
    EXPECT_EQ(estacao.botao(), QStringLiteral("Iniciar"));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
    EXPECT_TRUE(linhasLog().isEmpty());
}

TEST_F(TrocaTagsAsuanTest, MissingTagNamesGiveError9994AndThenTheWarning)
{
    qputenv("ClientName", "ESTACAO-SEM-PARAMETROS");
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    EXPECT_EQ(estacao.mensagens(), QStringList{MensagensErro::ERROR_9995});
    EXPECT_FALSE(estacao.janela().worker());
    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_9994);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("1"));
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("<null>"));
}

TEST_F(TrocaTagsAsuanTest, MissingTagsGiveErrors9996And9993AndTheStationRuns)
{
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("HeartBit_Linha02"), QStringLiteral("--omit"),
                                      QStringLiteral("Linha01.Leitura[5]")});
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    EXPECT_EQ(mensagensLog(), (QStringList{MensagensErro::ERROR_9996, MensagensErro::ERROR_9993}));
    const QList<LinhaLog> linhas = linhasLog();
    for (const LinhaLog &linha : linhas)
        EXPECT_EQ(linha.stringPlc, QStringLiteral("<null>"));
    // A tag is the box line's (none yet); the reading structure is the selected line's.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("0"));
    EXPECT_EQ(linhas[1].linha, QStringLiteral("1"));
    // The heartbeat of line 1 was added before the missing tag and still beats.
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha01 2")).isEmpty());
    EXPECT_TRUE(estacao.executando());
}


// Once the stop has written "0" to the ERP-ready tag, the cycles still ending before the worker
// stops do not set it back to "1". Here the reading-available tag is missing, so every cycle ends
// at once with its error row and its "ready again".
TEST_F(TrocaTagsAsuanTest, CyclesEndingDuringTheStopLeaveTheStationNotReady)
{
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("Linha01.Identificador")});
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());

    estacao.janela().worker()->sinalizaErpParado();   // the stop's first step
    ASSERT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));

    // Three more cycles end, and three heartbeats queued after their writes go out.
    const auto batidas = [&] {
        return simulador->events().filter(QRegularExpression(QStringLiteral("^heartbeat Linha01 "))).size();
    };
    const qsizetype linhas = linhasLog().size();
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog().size() >= linhas + 3; }));
    const qsizetype batidasAntes = batidas();
    ASSERT_TRUE(esperaCondicao([&] { return batidas() >= batidasAntes + 3; }));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));

    estacao.clicaInicio();
    EXPECT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
}

// The ERP-ready tag cannot be added: the tags after it are added all the same.
TEST_F(TrocaTagsAsuanTest, AMissingControlTagLeavesTheOthersWorking)
{
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("Linha01.ERPDisponivel")});
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha01 2")).isEmpty());
    ASSERT_FALSE(linhasLog().isEmpty());
    EXPECT_EQ(linhasLog()[0].mensagem, MensagensErro::ERROR_9996);
}
} // namespace

namespace {

TEST_F(TrocaTagsAsuanTest, AReadingAvailableTagThatCannotBeReadIsABoxError9996)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    ASSERT_TRUE(linhasLog().isEmpty());

    // The PLC's server goes away while the station waits for a box.
    simulador->stop();
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    const LinhaLog primeira = linhasLog().first();
    EXPECT_EQ(primeira.mensagem, MensagensErro::ERROR_9996);
    EXPECT_EQ(primeira.stringPlc, QStringLiteral("<null>"));
    EXPECT_TRUE(estacao.executando());

    // The station still stops as usual.
    estacao.clicaInicio();
    ASSERT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
}

} // namespace

namespace {

int linhasDoLogDaEstacao(const QString &trecho)
{
    QFile arquivo(StationLog::arquivoAtual());
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    return QString::fromUtf8(arquivo.readAll()).count(trecho);
}

// The PLC's server goes away and comes back: one error row and one error label for the whole
// outage, a station-log line when the connection is lost and one when it is back, and the next
// box is taken without anyone touching the station.
TEST_F(TrocaTagsAsuanTest, TheStationTakesBoxesAgainWhenTheTagServerComesBack)
{
    ImpressoraRedeDeTeste impressora;
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set imprime_etiqueta_erro = 1 where id_linha_producao = 1"));
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1'"
                                      " where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    const QString perdida = QStringLiteral("conexão com o servidor de tags perdida");
    const QString restabelecida = QStringLiteral("conexão com o servidor de tags restabelecida");
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    simulador->stop();
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    ASSERT_TRUE(simulador->restart()) << simulador->failure().toStdString();

    // Ready again by itself: the controller sees the ERP-ready tag at 1 and hands a box over.
    ASSERT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }, 120000)
                     .isEmpty());
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; }))
        << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(estacao.executando());
    EXPECT_EQ(estacao.workersCriados(), 1);
    EXPECT_EQ(mensagensLog(), QStringList{MensagensErro::ERROR_9996}) << mensagensLog().size() << " rows";
    EXPECT_EQ(linhasDoLogDaEstacao(perdida), 1);
    EXPECT_EQ(linhasDoLogDaEstacao(restabelecida), 1);
    // The line prints error labels: one for the outage, as for its row.
    EXPECT_EQ(impressora.documentos(1).size(), 1);
    EXPECT_TRUE(estacao.mensagens().isEmpty()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
}

} // namespace
