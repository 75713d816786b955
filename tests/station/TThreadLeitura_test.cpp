/*
 * Runs the real reading worker inside a station window against simulated devices: TCP controllers
 * for the Torfresma and Aplipack lines, and pseudo-terminals for the serial reader and scale. A
 * reading enters through a device, passes the hand-over fields to the worker's thread and ends in
 * a production stage, which is a lambda in some tests and ProcessaCaixa in others. Results are
 * checked in the log table, the station log, the controller's reply and the window. Because the
 * worker runs on its own thread, the tests wait on conditions, and before a further box they
 * usually wait until the worker is ready again.
 */
#include "core/Encoding.h"
#include "db/Query.h"
#include "support/ControladorTorfresma.h"
#include "support/PortaLivre.h"
#include "support/PtyPair.h"
#include "production/MensagensErro.h"
#include "station/ProducaoCaixa.h"
#include "production/StationLog.h"
#include "lines/TorfresmaServer.h"
#include "support/ErpTestDatabase.h"
#include "support/PortaLivre.h"

#include "support/EstacaoEmTeste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <future>

namespace {

// List texts used to select the lines; the SQL in the tests addresses the same lines by id 3, 2
// and 4.
const QString linhaTorfresma = QStringLiteral("LINHA 3 - TORFRESMA");
const QString linhaAplipack = QStringLiteral("LINHA 2 - APLIPACK");
const QString linhaSerial = QStringLiteral("LINHA 4 - LEITOR E BALANCA");

// One log row with each column as text; a database null appears as "<null>", so it cannot be
// confused with an empty string.
struct LinhaLog {
    QString linha, preEtiqueta, loteEntrada, stringPlc, mensagem, ordem;
};

// The automation log rows, oldest first.
QList<LinhaLog> linhasLog()
{
    Query q;
    q.setSql(QStringLiteral("select id_linha_producao, id_pre_etiqueta, id_lote_entrada, string_plc, mensagem_erro,"
                            " id_tabela_pcp from xerma_pcp.producao_automatica order by id_producao_automatica"));
    q.open();
    QList<LinhaLog> linhas;
    for (q.first(); !q.eof(); q.next()) {
        auto texto = [&q](const char *campo) {
            const Variant valor = q.field(QLatin1String(campo));
            return valor.isNull() ? QStringLiteral("<null>") : valor.toString();
        };
        linhas.append({texto("id_linha_producao"), texto("id_pre_etiqueta"), texto("id_lote_entrada"),
                       texto("string_plc"), texto("mensagem_erro"), texto("id_tabela_pcp")});
    }
    return linhas;
}

// What the identification of a box would do with a reading: its pre-label number and line.
void identifica(TThreadLeitura &thread, ValoresCaixa &caixa, int linha)
{
    // Positions 9 to 18 hold the pre-label number: "0000000010000003002R1012%10100g" gives
    // "0000003002", which the log row shows as 3002.
    caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
    thread.estadoLinha().vLinhaProducao = linha;
}

// The serial reader + scale line with its reader and scale on two pseudo-terminals (COM2, COM1).
struct LinhaSerialEmTeste {
    PtyPair leitor;
    PtyPair balanca;
    // COM1 leads to the scale and COM2 to the reader, each at the b() end; the tests write at the
    // a() end. The member order counts: the map needs both terminals, and the station, declared
    // last, is destroyed first while its ports still exist.
    MapaPortasCom portas{{1, balanca.b()}, {2, leitor.b()}};
    EstacaoEmTeste estacao;
};

class TThreadLeituraTest : public ErpDatabaseTest {
protected:
    // Starts the serial line with the weighing window given; true once it waits for a box.
    static bool iniciaLinhaSerial(LinhaSerialEmTeste &linha, int timeoutPesagemMs)
    {
        if (!linha.leitor.pronto() || !linha.balanca.pronto())
            return false;
        // Written before the line is selected and started, so that the worker of this run weighs
        // with this timeout.
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set timeout_pesagem = %1 where id_linha_producao = 4")
                               .arg(timeoutPesagemMs));
        linha.estacao.selecionaLinha(linhaSerial);
        linha.estacao.clicaInicio();
        return linha.estacao.aguardaProntaParaCaixa(HandOverFields::RetornoComPortLeitor);
    }

    // Each test starts with an empty log table, its own log folder and its own port, so row counts
    // and log searches see just that test. The line's host is set to null, with which a controller
    // on this machine is accepted; the refusal test puts an address there.
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
        // The monitor file of every run goes to the temporary folder.
        tmpdirAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", pastaLog.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        portaTorfresma = portaDaLinha.numero();
        database().execute(QStringLiteral("delete from xerma_pcp.producao_automatica"));
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1,"
                                          " host_automatizacao = null where id_linha_producao = 3")
                               .arg(portaTorfresma));
    }
    void TearDown() override
    {
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("ClientName");
        // An empty saved value means there was nothing to restore, so the variable is removed
        // instead of being left set to an empty text.
        if (tmpdirAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAnterior);
    }

    // Reads the whole log each time and gives an empty text while the file cannot be opened, so a
    // test may poll it before the first entry is written.
    QString logEstacao() const
    {
        QFile arquivo(StationLog::arquivoAtual());
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    // Returns once the status says the station is waiting for a box, so that a controller can
    // connect straight away. A failed ASSERT leaves this helper only, not the calling test.
    void iniciaTorfresma(EstacaoEmTeste &estacao)
    {
        estacao.selecionaLinha(linhaTorfresma);
        estacao.clicaInicio();
        ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == QStringLiteral("ERP Disponível - Aguardando..."); }))
            << estacao.status().toStdString();
        ASSERT_TRUE(estacao.executando());
    }

    QTemporaryDir pastaLog;
    QByteArray tmpdirAnterior;
    const PortaLivre portaDaLinha;
    quint16 portaTorfresma = 0;
};

// The stage accepts each reading but one, for which it sets an error in the box. That error must
// come back to the controller as "400: " plus its text and leave one log row. The good box leaves
// no row here because this stage replaces the real production.
TEST_F(TThreadLeituraTest, TorfresmaReadingsReachProductionAndErrorsAreLoggedAndAnswered)
{
    const QString boa = QStringLiteral("0000000010000003001R1012%10250g");
    const QString recusada = QStringLiteral("0000000010000003002R1012%10100g");
    const QString seguinte = QStringLiteral("0000000010000003003R1012%10300g");
    EstacaoEmTeste estacao([&](TThreadLeitura &thread, ValoresCaixa &caixa) {
        identifica(thread, caixa, 3);
        if (caixa.FRetorno == recusada)
            caixa.vERRO = MensagensErro::ERROR_0005;
    });
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());

    ASSERT_TRUE(controlador.envia(boa));
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{boa}; }));

    ASSERT_TRUE(controlador.envia(recusada));
    EXPECT_EQ(controlador.resposta(), toWindows1252(QStringLiteral("400: ") + MensagensErro::ERROR_0005));
    // The table is read without waiting, as the row is expected to be written by the time the
    // reply arrives.
    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("3"));
    EXPECT_EQ(linhas[0].preEtiqueta, QStringLiteral("3002"));
    EXPECT_EQ(linhas[0].loteEntrada, QStringLiteral("<null>"));
    EXPECT_EQ(linhas[0].stringPlc, recusada);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_0005);
    EXPECT_EQ(linhas[0].ordem, QStringLiteral("<null>"));

    // The same text again is not a new box; the next different one is.
    ASSERT_TRUE(controlador.envia(recusada));
    ASSERT_TRUE(controlador.envia(seguinte));
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 3; }));
    // The list holds the readings that reached the stage, refused ones included. The repeated text
    // appears once, so it was dropped before the stage.
    EXPECT_EQ(estacao.caixasProduzidas(), (QStringList{boa, recusada, seguinte}));
    EXPECT_TRUE(estacao.executando());
}

TEST_F(TThreadLeituraTest, StopWhileWaitingClosesTheConnectionsAndShowsParado)
{
    EstacaoEmTeste estacao;
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    // Waits until the station itself has seen the connection. The client may count as connected
    // earlier, and a stop at that moment would not test the closing of an accepted connection.
    ASSERT_TRUE(esperaCondicao([&] { return logEstacao().contains(QStringLiteral("controlador conectado")); }));

    estacao.clicaInicio();
    EXPECT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
    EXPECT_EQ(estacao.botao(), QStringLiteral("Iniciar"));
    EXPECT_TRUE(esperaCondicao([&] { return controlador.socket().state() == QAbstractSocket::UnconnectedState; }));

    // A new connection attempt must fail, which shows that the listening port was closed along
    // with the open connections.
    QTcpSocket outro;
    outro.connectToHost(QHostAddress::LocalHost, portaTorfresma);
    EXPECT_FALSE(outro.waitForConnected(2000));
    EXPECT_TRUE(linhasLog().isEmpty());
    EXPECT_TRUE(logEstacao().contains(QStringLiteral("fim da execução")));
    const QStringList monitor = QDir(pastaLog.path()).entryList({QStringLiteral("logEsteira*.doc")});
    ASSERT_EQ(monitor.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^logEsteira\\d{8}_\\d{6}\\.doc$")).match(monitor[0]).hasMatch()) << monitor[0].toStdString();
    QFile arquivo(QDir(pastaLog.path()).filePath(monitor[0]));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("mmMonitorar\r\n"));
}

// The stage first sets a cycle error and then runs a query that fails. The exception ends the run,
// yet the reply and the single log row carry the error already set, while the database's own text
// goes to the station log.
TEST_F(TThreadLeituraTest, DatabaseErrorEndsTheRunAfterOneLogRow)
{
    const QString leitura = QStringLiteral("0000000010000003004R1012%10250g");
    EstacaoEmTeste estacao([](TThreadLeitura &thread, ValoresCaixa &caixa) {
        identifica(thread, caixa, 3);
        caixa.vERRO = MensagensErro::ERROR_0016;
        Query falha;
        falha.setSql(QStringLiteral("select coluna_que_nao_existe from xerma_pcp.linha_producao"));
        falha.open();
    });
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(leitura));
    // The controller still hears about its box: the cycle's error.
    EXPECT_EQ(fromWindows1252(controlador.resposta()), QStringLiteral("400: ") + MensagensErro::ERROR_0016);

    EXPECT_TRUE(esperaCondicao([&] { return !estacao.janela().worker() && estacao.status() == QStringLiteral("Parado"); }));
    EXPECT_EQ(estacao.botao(), QStringLiteral("Iniciar"));
    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("3"));
    EXPECT_EQ(linhas[0].preEtiqueta, QStringLiteral("3004"));
    EXPECT_EQ(linhas[0].stringPlc, leitura);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_0016);
    // The station log keeps the database's own text.
    EXPECT_TRUE(logEstacao().contains(QStringLiteral("coluna_que_nao_existe")));
}

// Plant IT reads the log as UTF-8: an error text with accents comes back as it was written.
TEST_F(TThreadLeituraTest, AConversionErrorReachesTheStationLogInPlainUtf8)
{
    const QString leitura = QStringLiteral("0000000010000003007R1012%10250g");
    // Converting this text to a number throws, which ends the run through the same path as a
    // database error but with an accented message.
    EstacaoEmTeste estacao([](TThreadLeitura &, ValoresCaixa &) { Variant(QStringLiteral("ação")).toDouble(); });
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(leitura));
    ASSERT_TRUE(esperaCondicao([&] { return logEstacao().contains(QStringLiteral("fim da execução (erro)")); }));

    QFile arquivo(StationLog::arquivoAtual());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Stateless makes the decoder report a character cut off at the end of the file as an error
    // instead of holding it back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8(arquivo.readAll());
    EXPECT_FALSE(utf8.hasError()) << "the log is not UTF-8";
    const QStringList erros = texto.split(QLatin1Char('\n')).filter(QStringLiteral("execução encerrada por erro"));
    ASSERT_EQ(erros.size(), 1) << texto.toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("execução encerrada por erro: Não é possível converter \"ação\" em número "
                                                 "(leitura: \"%1\"")
                                      .arg(leitura)))
        << erros[0].toStdString();
}

// The stage fails for one reading alone and sets no cycle error, so the reply falls back on the
// database's text. With the restart box ticked, a second worker takes over, and it must be able to
// listen on the same port and produce the next box.
TEST_F(TThreadLeituraTest, AutomaticRestartBringsTheStationBackToRunning)
{
    const QString falha = QStringLiteral("0000000010000003005R1012%10250g");
    const QString depois = QStringLiteral("0000000010000003006R1012%10250g");
    EstacaoEmTeste estacao([&](TThreadLeitura &, ValoresCaixa &caixa) {
        if (caixa.FRetorno == falha)
            Query(QStringLiteral("Data_Base"), QStringLiteral("select * from tabela_que_nao_existe")).open();
    });
    estacao.reiniciaAutomaticamente(true);
    iniciaTorfresma(estacao);
    {
        // The block closes the first controller before a new one connects to the restarted
        // station.
        ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
        ASSERT_TRUE(controlador.conectado());
        ASSERT_TRUE(controlador.envia(falha));
        // No cycle error: the reply carries the database's own text.
        const QString resposta = fromWindows1252(controlador.resposta());
        EXPECT_TRUE(resposta.startsWith(QStringLiteral("400: "))) << resposta.toStdString();
        EXPECT_TRUE(resposta.contains(QStringLiteral("tabela_que_nao_existe"))) << resposta.toStdString();
        // The database answers: a fresh worker at once, not at the watchdog's next tick.
        EXPECT_TRUE(esperaCondicao([&] { return estacao.workersCriados() == 2 && estacao.executando(); }));
    }
    EXPECT_EQ(estacao.botao(), QStringLiteral("Parar"));
    EXPECT_EQ(linhasLog().size(), 1);

    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(depois));
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().contains(depois); }));
}

TEST_F(TThreadLeituraTest, TorfresmaControllerFromAnotherHostIsRefused)
{
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set host_automatizacao = '127.0.0.2'"
                                      " where id_linha_producao = 3"));
    EstacaoEmTeste estacao;
    iniciaTorfresma(estacao);
    const quint64 antes = estacao.janela().handOver().version(HandOverFields::RetornossServerAutomatizacao);

    QTcpSocket intruso;
    intruso.connectToHost(QHostAddress::LocalHost, portaTorfresma);
    EXPECT_TRUE(esperaCondicao([&] { return logEstacao().contains(QStringLiteral("recusada")); }));
    intruso.write("0000000010000003007R1012%10250g");
    EXPECT_TRUE(esperaCondicao([&] { return intruso.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(estacao.janela().handOver().version(HandOverFields::RetornossServerAutomatizacao), antes);
    EXPECT_TRUE(estacao.caixasProduzidas().isEmpty());
    EXPECT_TRUE(estacao.executando());
}

TEST_F(TThreadLeituraTest, AplipackLineReadsTheControllersMessages)
{
    QTcpServer controlador;
    // Here the roles are reversed: the test listens and the station connects. Port 0 lets the
    // system pick a free port, which is then written to the line's row before the station is
    // built.
    ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost, 0));
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set host_automatizacao = '127.0.0.1',"
                                      " port_automatizacao = %1 where id_linha_producao = 2")
                           .arg(controlador.serverPort()));
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAplipack);
    estacao.clicaInicio();
    ASSERT_TRUE(esperaCondicao([&] { return controlador.hasPendingConnections(); }));
    QTcpSocket *conexao = controlador.nextPendingConnection();
    ASSERT_TRUE(esperaCondicao(
        [&] { return estacao.status() == QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."); }));

    conexao->write("NO LEIDO");
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog().size() == 1; }));
    const LinhaLog erro = linhasLog().at(0);
    EXPECT_EQ(erro.mensagem, MensagensErro::ERROR_0023);
    EXPECT_EQ(erro.stringPlc, QStringLiteral("NO LEIDO"));
    // An unread label is logged with neither line nor pre-label, since the text holds nothing to
    // find them by.
    EXPECT_EQ(erro.linha, QStringLiteral("<null>"));
    EXPECT_EQ(erro.preEtiqueta, QStringLiteral("<null>"));

    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossClientAutomatizacao));
    // The message is turned into the common reading format: 002001 becomes 0000002001, 000004
    // becomes 000000004, 012 follows "R1", and 12.34 becomes 12340g.
    conexao->write("00A002001 000004012 12.34");
    EXPECT_TRUE(esperaCondicao([&] {
        return estacao.caixasProduzidas() == QStringList{QStringLiteral("0000000040000002001R1012%12340g")};
    }));
    EXPECT_EQ(linhasLog().size(), 1);
}

TEST_F(TThreadLeituraTest, SerialLineReadsTheReaderAndWeighsOnTheScale)
{
    LinhaSerialEmTeste linha;
    // Bound by reference, so these names are the members of linha itself and nothing is copied.
    auto &[leitor, balanca, portas, estacao] = linha;
    ASSERT_TRUE(iniciaLinhaSerial(linha, 4000))
        << estacao.mensagens().join(QLatin1Char('\n')).toStdString();

    // The scale repeats its string for as long as this object lives. The literal is split after
    // \x02 because the characters that follow are hex digits too and would be taken into the
    // escape. The weight E012345 ends up as 12345g behind the code.
    EscritorContinuo escala(balanca.a(), QByteArray("\x02" "E012345\r"));
    escreve(leitor.a(), "0000000020000004001R1012%\r");
    EXPECT_TRUE(esperaCondicao([&] {
        return estacao.caixasProduzidas() == QStringList{QStringLiteral("0000000020000004001R1012%12345g")};
    })) << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();

    // The next code only once the worker waits again: a new cycle empties the reader's field.
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornoComPortLeitor));
    // One digit short: 18 digits stand before the R instead of 19. The code is then reported in
    // the message after ERROR_0019, while the row's own reading holds 29 zeros and a "g".
    escreve(leitor.a(), "000000002000000400R1012%\r");
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog().size() == 1; }));
    EXPECT_EQ(linhasLog().at(0).mensagem,
              MensagensErro::ERROR_0019 + QStringLiteral(": 000000002000000400R1012%"));
    EXPECT_EQ(linhasLog().at(0).stringPlc, QString(29, QLatin1Char('0')) + QLatin1Char('g'));
}

TEST_F(TThreadLeituraTest, StopDuringTheWeighingWindowLogsTheBoxInsteadOfDroppingIt)
{
    LinhaSerialEmTeste linha;
    auto &[leitor, balanca, portas, estacao] = linha;
    ASSERT_TRUE(iniciaLinhaSerial(linha, 4000));

    // The scale sends nothing; the operator stops while the box is being weighed.
    escreve(leitor.a(), "0000000020000004002R1012%\r");
    // This status shows that the code was read and the weighing has begun, so the stop falls
    // inside the 4000 ms window. The box must still be logged, with its code and no weight.
    ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == QStringLiteral("Lendo Peso..."); }));
    estacao.clicaInicio();
    ASSERT_TRUE(esperaCondicao([&] { return !estacao.janela().worker() && estacao.janela().workersEncerrando() == 0; }));

    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_0002);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("4"));
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("0000000020000004002R1012%"));
    EXPECT_TRUE(estacao.caixasProduzidas().isEmpty());
}

TEST_F(TThreadLeituraTest, WeighingWindowWithoutTimeGivesError0002DespiteTheScalesLastString)
{
    LinhaSerialEmTeste linha;
    auto &[leitor, balanca, portas, estacao] = linha;
    ASSERT_TRUE(iniciaLinhaSerial(linha, 0));

    EscritorContinuo escala(balanca.a(), QByteArray("\x02" "E012345\r"));
    // Makes sure a scale string is already in the hand-over. Otherwise the error could come from a
    // missing string rather than from the window of 0 ms.
    ASSERT_TRUE(esperaCondicao([&] { return !estacao.janela().handOver().value(HandOverFields::RetornoComPortBalanca).isEmpty(); }));
    escreve(leitor.a(), "0000000020000004003R1012%\r");
    // Either outcome ends the wait, so a box produced by mistake is reported by the next check at
    // once instead of after the time limit.
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog().size() == 1 || !estacao.caixasProduzidas().isEmpty(); }));
    EXPECT_TRUE(estacao.caixasProduzidas().isEmpty());
    ASSERT_EQ(linhasLog().size(), 1);
    EXPECT_EQ(linhasLog().at(0).mensagem, MensagensErro::ERROR_0002);
}

TEST_F(TThreadLeituraTest, SecondStartWhileTheWorkerIsBeingBuiltIsIgnored)
{
    QTcpServer controlador;
    ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost, 0));
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set host_automatizacao = '127.0.0.1',"
                                      " port_automatizacao = %1 where id_linha_producao = 2")
                           .arg(controlador.serverPort()));
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAplipack);
    // F10 pressed again while the set-up waits for the controller's connection.
    QCoreApplication::postEvent(&estacao.janela(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier));
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossClientAutomatizacao));

    EXPECT_EQ(estacao.workersCriados(), 1);
    EXPECT_EQ(estacao.botao(), QStringLiteral("Parar"));
    int conexoes = 0;
    // Counts the connections waiting at the server. A second worker would have opened a second
    // one, even if it was dropped later.
    while (QTcpSocket *conexao = controlador.nextPendingConnection()) {
        ++conexoes;
        conexao->deleteLater();
    }
    EXPECT_EQ(conexoes, 1);
}

// Two workers share one window and its hand-over fields. Stopping the first must neither end the
// second nor keep it from taking boxes.
TEST_F(TThreadLeituraTest, EachWorkersStopEndsOnlyThatWorker)
{
    const PortaLivre segundaLinha;
    const quint16 portaSegundo = segundaLinha.numero();
    const QString caixa = QStringLiteral("0000000010000003008R1012%10250g");
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaTorfresma);
    auto primeiro = std::make_unique<TThreadLeitura>(estacao.janela());
    // The port is taken from the line's row when a worker is built. Changing it between the two
    // constructions lets both workers listen at the same time.
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = 3")
                           .arg(portaSegundo));
    auto segundo = std::make_unique<TThreadLeitura>(estacao.janela());
    QStringList produzidasPeloSegundo;
    std::mutex mutex;
    segundo->setEtapaProducao([&](TThreadLeitura &, ValoresCaixa &valores) {
        // The stage runs on the worker's thread while the test reads the list on its own, so both
        // sides take the mutex.
        std::lock_guard lock(mutex);
        produzidasPeloSegundo << valores.FRetorno;
    });
    primeiro->start({});
    segundo->start({});
    ASSERT_TRUE(esperaCondicao([&] { return estacao.janela().handOver().emEspera(HandOverFields::RetornossServerAutomatizacao); }));

    primeiro->requestStop();
    ASSERT_TRUE(esperaCondicao([&] { return !primeiro->isRunning(); }));
    EXPECT_TRUE(segundo->isRunning());

    // The second worker still takes its boxes.
    ControladorTorfresma controlador(estacao.janela(), portaSegundo);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(caixa));
    EXPECT_TRUE(esperaCondicao([&] {
        std::lock_guard lock(mutex);
        return produzidasPeloSegundo == QStringList{caixa};
    }));
    segundo->requestStop();
    // The end has to be awaited: the list and the mutex were declared after the worker, so they
    // are destroyed before it.
    EXPECT_TRUE(esperaCondicao([&] { return !segundo->isRunning(); }));
}

// The Torfresma server of the station's running worker.
TorfresmaServer &servidorTorfresma(EstacaoEmTeste &estacao)
{
    auto *worker = dynamic_cast<TThreadLeitura *>(estacao.janela().worker());
    EXPECT_NE(worker, nullptr);
    return *worker->perifericos().ssServerAutomatizacao();
}

// Counts the rows that record success for a pre-label: entry lot filled in and the success
// message. A count query gives one row even when nothing matches, so the field can be read without
// a check.
int lotesDaPreEtiqueta(int preEtiqueta)
{
    Query q;
    q.setSql(QStringLiteral("select count(*) n from xerma_pcp.producao_automatica where id_pre_etiqueta = %1"
                            " and id_lote_entrada is not null and mensagem_erro = 'Gerado Lote Entrada'")
                 .arg(preEtiqueta));
    q.open();
    return q.field(QStringLiteral("n")).toInt();
}

// Replies are compared byte by byte in Windows-1252, where "ç" and "ã" take one byte each.
const QByteArray respostaSucesso = toWindows1252(QStringLiteral("200: Transação OK"));
// A reading with product 000000123, pre-label 0000003001 and a weight of 20500 g.
const QString caixaBoa = QStringLiteral("0000001230000003001R1012%20500g");

// Uses the real stage. Each malformed reading must give its own error reply and exactly one more
// log row, and the station must return to waiting without a restart.
TEST_F(TThreadLeituraTest, UnreadableTorfresmaReadingsAreRefusedAndTheNextGoodBoxIsProduced)
{
    struct Caso {
        const char *nome;
        QString leitura;
        QString erro;
    };
    const Caso casos[] = {
        {"letters for the product code", QStringLiteral("ABCDEFGHI0000003001R1012%20500g"), MensagensErro::ERROR_0001},
        {"letters for the pre-label number", QStringLiteral("000000123ABCDEFGHIJR1012%20500g"), MensagensErro::ERROR_0001},
        {"5000 characters of text", QString(5000, QLatin1Char('x')), MensagensErro::ERROR_0001},
        {"letters for the pieces", QStringLiteral("0000001230000003001R10AB%20500g"), MensagensErro::ERROR_0010},
    };
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());

    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const qsizetype linhasAntes = linhasLog().size();
        ASSERT_TRUE(controlador.envia(caso.leitura));
        EXPECT_EQ(controlador.resposta(), toWindows1252(QStringLiteral("400: ") + caso.erro));
        const QList<LinhaLog> linhas = linhasLog();
        ASSERT_EQ(linhas.size(), linhasAntes + 1);
        EXPECT_EQ(linhas.last().mensagem, caso.erro);
        // Stored text is cut to the hand-over limit; this matters for the case of 5000 characters.
        EXPECT_EQ(linhas.last().stringPlc, caso.leitura.left(HandOverFields::tamanhoMaximoTexto));
        // Without this wait the next reading could arrive before the worker has begun its new
        // cycle.
        ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
        EXPECT_TRUE(estacao.executando());
    }
    // The station log keeps what the line sent.
    EXPECT_TRUE(logEstacao().contains(QStringLiteral("ABCDEFGHI0000003001R1012%20500g")));
    EXPECT_TRUE(logEstacao().contains(QStringLiteral("000000123ABCDEFGHIJR1012%20500g")));

    ASSERT_TRUE(controlador.envia(caixaBoa));
    EXPECT_EQ(controlador.resposta(), respostaSucesso);
    EXPECT_EQ(lotesDaPreEtiqueta(3001), 1);
}

// Pushes 50 MiB of noise through one connection. What the station makes of it may vary, so the
// test does not fix the number of rows; it asks that each row is an error with its text within the
// limit, and that a good box is produced afterwards.
TEST_F(TThreadLeituraTest, FloodOfRandomBytesIsRefusedBoxByBoxAndTheStationKeepsRunning)
{
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    {
        ControladorTorfresma enxurrada(estacao.janela(), portaTorfresma);
        ASSERT_TRUE(enxurrada.conectado());
        QByteArray lixo(50 * 1024 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator gerador(20261218);
        // Fills the buffer in units of four bytes: 52428800 / 4 = 13107200 numbers, with no
        // remainder, so no byte stays uninitialized.
        gerador.fillRange(reinterpret_cast<quint32 *>(lixo.data()), lixo.size() / qsizetype(sizeof(quint32)));
        ASSERT_TRUE(esperaCondicao([&] { return estacao.prontaParaCaixa(HandOverFields::RetornossServerAutomatizacao); }));
        enxurrada.socket().write(lixo);
        // Sending this much takes longer than the usual wait allows, so the limit is raised to two
        // minutes.
        ASSERT_TRUE(esperaCondicao([&] { return enxurrada.socket().bytesToWrite() == 0; }, 120000));
        ASSERT_TRUE(esperaCondicao([&] { return !linhasLog().isEmpty(); }));
    }
    // Once the flooding connection is gone, the station waits for the next box.
    ASSERT_TRUE(esperaCondicao([&] { return estacao.executando() && servidorTorfresma(estacao).conexoes() == 0; }));
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
    for (const LinhaLog &linha : linhasLog()) {
        EXPECT_TRUE(linha.mensagem.startsWith(QStringLiteral("ERROR_"))) << linha.mensagem.toStdString();
        EXPECT_LE(linha.stringPlc.size(), HandOverFields::tamanhoMaximoTexto);
    }

    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(caixaBoa));
    EXPECT_EQ(controlador.resposta(), respostaSucesso);
    EXPECT_TRUE(estacao.executando());
}

TEST_F(TThreadLeituraTest, ControllerThatReconnectsIsAnsweredOnItsNewConnection)
{
    EstacaoEmTeste estacao(&ProcessaCaixa);
    iniciaTorfresma(estacao);
    // After a power loss the controller's old connection stays half open.
    ControladorTorfresma antigo(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(antigo.conectado());
    // The old connection must be registered before the new one is made; otherwise the two could be
    // taken in the wrong order.
    ASSERT_TRUE(esperaCondicao([&] { return servidorTorfresma(estacao).conexoes() == 1; }));

    ControladorTorfresma novo(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(novo.conectado());
    // A new connection replaces the old one: the server closes the first, and the reply must go to
    // the second. At the end one connection remains.
    EXPECT_TRUE(esperaCondicao([&] { return antigo.socket().state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(novo.envia(caixaBoa));
    EXPECT_EQ(novo.resposta(), respostaSucesso);
    EXPECT_EQ(lotesDaPreEtiqueta(3001), 1);
    EXPECT_EQ(servidorTorfresma(estacao).conexoes(), 1);
}

// Holds the worker inside production while the controller's connection is cut, then lets it go on.
// The reply has nowhere to go and is noted in the log as not sent, but the produced box stays
// recorded and the station serves the next controller.
TEST_F(TThreadLeituraTest, ReplyToAConnectionThatIsGoneIsDroppedAndTheBoxStaysRecorded)
{
    std::promise<void> liberaProducao;
    const std::shared_future<void> liberada = liberaProducao.get_future().share();
    // Set on the worker's thread and read by the test, hence atomic. It tells the test that the
    // box has reached the stage.
    std::atomic<bool> emProducao = false;
    EstacaoEmTeste estacao([&](TThreadLeitura &thread, ValoresCaixa &caixa) {
        if (caixa.FRetorno == caixaBoa) {
            emProducao = true;
            liberada.wait();
        }
        ProcessaCaixa(thread, caixa);
    });
    iniciaTorfresma(estacao);
    {
        ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
        ASSERT_TRUE(controlador.conectado());
        ASSERT_TRUE(controlador.envia(caixaBoa));
        ASSERT_TRUE(esperaCondicao([&] { return emProducao.load(); }));
        // The controller loses its connection while the box is being produced.
        controlador.socket().abort();
        // The station must have noticed the lost connection before production is released;
        // otherwise the reply could still be handed to it.
        ASSERT_TRUE(esperaCondicao([&] { return servidorTorfresma(estacao).conexoes() == 0; }));
        liberaProducao.set_value();
    }
    ASSERT_TRUE(esperaCondicao([&] { return lotesDaPreEtiqueta(3001) == 1; }));
    ASSERT_TRUE(estacao.aguardaProntaParaCaixa(HandOverFields::RetornossServerAutomatizacao));
    EXPECT_TRUE(estacao.executando());
    EXPECT_TRUE(logEstacao().contains(QStringLiteral("não enviada")));

    ControladorTorfresma controlador(estacao.janela(), portaTorfresma);
    ASSERT_TRUE(controlador.conectado());
    ASSERT_TRUE(controlador.envia(QStringLiteral("0000001230000003002R1012%20500g")));
    EXPECT_EQ(controlador.resposta(), respostaSucesso);
    EXPECT_EQ(lotesDaPreEtiqueta(3002), 1);
    EXPECT_EQ(linhasLog().size(), 2) << "the two success rows, no error row";
}

} // namespace
