/*
 * Drives the station window through its buttons, F10, timer and close, and checks what the
 * operator sees and what the window asks of its worker. Most tests hand the window a factory whose
 * scripted workers append each call to one shared list, so the order of create, start and stop
 * calls can be compared exactly. A scripted worker ends when its queued end is processed or when
 * the test ends it by hand, which makes the time between "told to stop" and "has ended" visible.
 * The factory is declared before the window in each test because the workers and the window's
 * factory function refer back to it.
 */
#include "support/EsperaCondicao.h"
#include "StationWindowFixture.h"

#include "station/AutomationLogModel.h"
#include "station/IdleStationWorker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Panel colours, compared by exact value: grey while no line is chosen, green when ready to start,
// dark red while running.
const QColor verde(0, 128, 0);
const QColor vermelhoEscuro(204, 0, 0);
const QColor cinza(160, 160, 164);

// What a test sees of the window's start/stop controls.
struct Estado {
    QString botao;
    QColor painel;
    bool painelHabilitado;
    QString status;
    bool timerAtivo;
    // True when both the line list and the date box are enabled; false does not tell which of them
    // is off.
    bool listaEDataHabilitadas;
};

class TF_ProducaoAutomatizadaTest : public StationWindowTest {
protected:
    // Takes a snapshot by value, so a test has to call it again after each action. The returned
    // list fills Estado by position: a field added or moved there must be added or moved here too.
    static Estado estado(const JanelaDeTeste &janela)
    {
        auto *pnInicio = janela.controle<QFrame>("pnInicio");
        return {janela.controle<QPushButton>("btnInicio")->text(),
                pnInicio->palette().color(QPalette::Window),
                pnInicio->isEnabled(),
                janela.controle<QLineEdit>("edtprogresso")->text(),
                janela.controle<QTimer>("TimerThread")->isActive(),
                janela.controle<QComboBox>("DBLookupComboBox1")->isEnabled()
                    && janela.controle<QDateEdit>("cxDateEdit1")->isEnabled()};
    }

    // Picks a line by its exact text in the list. The ASSERT leaves this helper and not the
    // calling test, so after a failed lookup the test goes on with the old selection.
    static void selecionaLinha(const JanelaDeTeste &janela, const QString &descricao)
    {
        auto *lista = janela.controle<QComboBox>("DBLookupComboBox1");
        const int indice = lista->findText(descricao);
        ASSERT_GE(indice, 0) << descricao.toStdString();
        lista->setCurrentIndex(indice);
    }

    // sendEvent delivers the key before it returns, so the tests can check the result on the next
    // line. It does not take ownership, which is why the event may live on the stack.
    static void pressionaF10(const JanelaDeTeste &janela)
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QCoreApplication::sendEvent(&*janela, &tecla);
    }

    static QColor corDoStatus(const JanelaDeTeste &janela)
    {
        return janela.controle<QLineEdit>("edtprogresso")->palette().color(QPalette::Text);
    }
};

// Stands in for the reading worker, which needs a line and its devices: it records what the
// window asks of it and ends when the test says so.
class WorkerRoteirizado : public StationWorker {
public:
    // Keeps a reference to the factory's call list, not a copy. The list has to outlive the
    // worker, since calls are still recorded while the window shuts down.
    explicit WorkerRoteirizado(QStringList &chamadas) : chamadas_(chamadas) {}

    void start(const StartValues &values) override
    {
        // The yield option is written into the entry: with utilizaRendimento at 1 the list gets
        // "start 1".
        chamadas_.append(QStringLiteral("start %1").arg(values.utilizaRendimento.toInt()));
        started_ = true;
    }
    bool isStarted() const override { return started_; }
    // True from start() until termina(). A requested stop alone does not change it, so a worker
    // that is held back still counts as running.
    bool isRunning() const override { return started_ && !ended_; }
    QString esteira() const override { return QStringLiteral("Asuan"); }
    void sinalizaErpParado() override { chamadas_.append(QStringLiteral("sinalizaErpParado")); }
    void DesconectarThread() override { chamadas_.append(QStringLiteral("DesconectarThread")); }
    // Records the call and, unless the end is held, queues termina() instead of calling it. The
    // window therefore gets back from its stop code before terminou arrives, as it would with a
    // worker on its own thread. With the worker as context object, the queued call is dropped if
    // the worker is deleted first.
    void requestStop() override
    {
        chamadas_.append(QStringLiteral("requestStop"));
        stopRequested_ = true;
        if (!seguraFim)
            QMetaObject::invokeMethod(
                this, [this] { termina(false); }, Qt::QueuedConnection);
    }
    bool stopRequested() const override { return stopRequested_; }

    // Told to stop, the worker ends by itself unless the test holds its end.
    bool seguraFim = false;

    // Ends the worker once; later calls return at once, so a queued end that follows an end made
    // by the test does not emit terminou twice. The flags are set before the signal so that a slot
    // asking isRunning() already gets false.
    void termina(bool comErro)
    {
        if (ended_)
            return;
        ended_ = true;
        stopRequested_ = true;
        emit terminou(comErro);
    }

private:
    QStringList &chamadas_;
    bool started_ = false;
    bool stopRequested_ = false;
    bool ended_ = false;
};

// A factory that hands out scripted workers and keeps track of them.
struct FabricaRoteirizada {
    QStringList chamadas;
    // Workers in order of creation. The window owns them; these guarded pointers turn null when it
    // deletes one, which is how the tests see that an ended worker is really gone.
    std::vector<QPointer<WorkerRoteirizado>> criados;

    // The returned function captures this object by address, so the factory must stay in place for
    // as long as the window can create workers.
    TF_ProducaoAutomatizada::WorkerFactory fabrica()
    {
        return [this](TF_ProducaoAutomatizada &) {
            chamadas.append(QStringLiteral("cria"));
            auto worker = std::make_unique<WorkerRoteirizado>(chamadas);
            // The raw pointer is noted before ownership moves to the caller; after the move the
            // local pointer is empty.
            criados.emplace_back(worker.get());
            return std::unique_ptr<StationWorker>(std::move(worker));
        };
    }
};

TEST_F(TF_ProducaoAutomatizadaTest, LineListHoldsTodasAndTheUsersActiveAutomatedLines)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    auto *lista = janela.controle<QComboBox>("DBLookupComboBox1");
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->itemText(i);
    EXPECT_EQ(itens, (QStringList{"LINHA A - ASUAN", "LINHA B - APLIPACK", "LINHA C - SERIAL", "TODAS"}));
    // No entry is chosen at opening, although the line query already stands on its first record.
    // Caption and parameters below come from that record, not from the list.
    EXPECT_EQ(lista->currentIndex(), -1);
    EXPECT_TRUE(mensagens.textos().isEmpty()) << mensagens.textos().join('\n').toStdString();

    // The first line is current when the window opens: its caption and company parameters.
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Produção Automática - Asuan"));
    EXPECT_TRUE(janela->windowState() & Qt::WindowMaximized);
    ASSERT_EQ(janela->Q_Parametros().recordCount(), 1);
    EXPECT_DOUBLE_EQ(janela->Q_Parametros().field("tara_carretilha").toDouble(), 1.5);
    EXPECT_EQ(janela->Q_Parametros().field("sif").toString(), QStringLiteral("99"));
    EXPECT_EQ(janela->Q_Parametros().field("habilitado_ue").toInt(), 0);
    EXPECT_EQ(janela.controle<QLineEdit>("edtestacao")->text(), janela->nomeEstacao());
    EXPECT_FALSE(janela->nomeEstacao().isEmpty());
}

// Selecting a line has two effects checked here: the line query moves to that record, and the
// process query is opened again for it. The second selection shows that the old processes are
// replaced, with two records becoming one.
TEST_F(TF_ProducaoAutomatizadaTest, ChoosingALineMovesTheLineQueryAndOpensItsManualExitProcesses)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    selecionaLinha(janela, "LINHA A - ASUAN");
    EXPECT_EQ(janela->Q_Empresa().field("id_linha_producao").toInt(), 91);
    EXPECT_EQ(janela->Q_Empresa().field("timeout_pesagem").toInt(), 5000);

    Query &processo = janela->Q_Processo();
    ASSERT_EQ(processo.recordCount(), 2);   // the automatic-exit process is left out
    processo.first();
    EXPECT_EQ(processo.field("ID_PROCESSO").toInt(), 92);   // sequence 1 first
    EXPECT_EQ(processo.field("DESCRICAO_PROCESSO").toString(), QStringLiteral("CORTE"));
    EXPECT_EQ(processo.field("DESCRICAO_ENTRADA").toString(), QStringLiteral("Manual"));
    EXPECT_EQ(processo.field("DESCRICAO_SAIDA").toString(), QStringLiteral("Manual"));
    EXPECT_EQ(processo.field("POSSUI_PROCESSO_IRMAO").toInt(), 3);
    processo.next();
    EXPECT_EQ(processo.field("DESCRICAO_ENTRADA").toString(), QStringLiteral("Automática"));

    selecionaLinha(janela, "LINHA C - SERIAL");
    EXPECT_EQ(janela->Q_Processo().recordCount(), 1);
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(TF_ProducaoAutomatizadaTest, TodasRunsAsAplipackOnlyWhenTheUserHasAnAplipackLine)
{
    MensagensRegistradas mensagens;
    {
        // This window lives in its own block so that it is gone before the assignment is deleted.
        // The second window then runs its queries against the changed table.
        JanelaDeTeste janela;
        selecionaLinha(janela, "TODAS");
        const Query &todas = janela->Q_Empresa();
        EXPECT_EQ(todas.field("id_linha_producao").toInt(), 0);
        EXPECT_EQ(todas.field("codigo_empresa").toInt(), 1);
        EXPECT_EQ(todas.field("timeout_pesagem").toInt(), 7000);
        EXPECT_EQ(todas.field("imprime_etiqueta_erro").toInt(), 1);
        EXPECT_TRUE(todas.field("fornecedor_esteira_automat").isNull());
        ASSERT_EQ(janela->Q_ValidaTodasLinhasAplipack().recordCount(), 1);
        EXPECT_EQ(janela->Q_ValidaTodasLinhasAplipack().field("host_automatizacao").toString(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(janela->Q_ValidaTodasLinhasAplipack().field("port_automatizacao").toInt(), 9101);
        EXPECT_EQ(janela->esteiraDaLinhaSelecionada(), QStringLiteral("Aplipack"));
    }

    database().execute("delete from xerma_pcp.usuario_linha_producao where id_linha_producao = 92");
    struct Restaura {
        ~Restaura()
        {
            database().execute("insert into xerma_pcp.usuario_linha_producao values (92, current_user)");
        }
    } restaura;
    JanelaDeTeste janela;
    selecionaLinha(janela, "TODAS");
    EXPECT_EQ(janela->Q_ValidaTodasLinhasAplipack().recordCount(), 0);
    EXPECT_EQ(janela->esteiraDaLinhaSelecionada(), QString());
    EXPECT_EQ(janela.controle<QComboBox>("DBLookupComboBox1")->findText("LINHA B - APLIPACK"), -1);
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

// Follows the controls from no line chosen, through ready and running, to stopped. Ready and
// stopped share the green panel and the "Iniciar" button; the status text and its red colour tell
// them apart.
TEST_F(TF_ProducaoAutomatizadaTest, StartAndStopGoThroughTheFourStates)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    Estado e = estado(janela);
    EXPECT_EQ(e.botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(e.painel, cinza);
    EXPECT_FALSE(e.painelHabilitado);
    EXPECT_EQ(e.status, QStringLiteral("Aguardando iniciar o processo..."));
    EXPECT_FALSE(e.timerAtivo);
    EXPECT_TRUE(e.listaEDataHabilitadas);
    EXPECT_EQ(corDoStatus(janela), QColor(Qt::black));

    selecionaLinha(janela, "LINHA C - SERIAL");
    e = estado(janela);
    EXPECT_EQ(e.botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(e.painel, verde);
    EXPECT_TRUE(e.painelHabilitado);
    EXPECT_EQ(e.status, QStringLiteral("Aguardando iniciar o processo..."));

    janela.controle<QPushButton>("btnInicio")->click();
    e = estado(janela);
    EXPECT_EQ(e.botao, QStringLiteral("Parar"));
    EXPECT_EQ(e.painel, vermelhoEscuro);
    EXPECT_EQ(e.status, QStringLiteral("Aguardando a pesagem..."));
    EXPECT_TRUE(e.timerAtivo);
    // The interval is in milliseconds: 1500000 is 25 minutes.
    EXPECT_EQ(janela.controle<QTimer>("TimerThread")->interval(), 1500000);
    EXPECT_FALSE(e.listaEDataHabilitadas);
    EXPECT_FALSE(janela->windowFlags() & Qt::WindowCloseButtonHint);
    // Without a factory of its own, the test window creates the idle worker, whose stored start
    // values can be read back.
    auto *worker = dynamic_cast<IdleStationWorker *>(janela->worker());
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->isRunning());
    EXPECT_EQ(worker->startValues().utilizaRendimento.toInt(), 1);
    EXPECT_EQ(worker->startValues().idioma, 0);

    janela.controle<QPushButton>("btnInicio")->click();
    e = estado(janela);
    EXPECT_EQ(e.botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(e.painel, verde);
    EXPECT_TRUE(e.painelHabilitado);
    EXPECT_EQ(e.status, QStringLiteral("Parado"));
    EXPECT_EQ(corDoStatus(janela), QColor(Qt::red));
    EXPECT_FALSE(e.timerAtivo);
    EXPECT_TRUE(janela->windowFlags() & Qt::WindowCloseButtonHint);
    // Button, status and close button change within the click, but the worker's end arrives
    // through the event loop. Only after this call is the worker gone and the line list enabled
    // again.
    processaEventos();
    EXPECT_EQ(janela->worker(), nullptr);
    EXPECT_EQ(janela->workersEncerrando(), 0u);
    EXPECT_EQ(estado(janela).status, QStringLiteral("Parado"));
    EXPECT_TRUE(estado(janela).listaEDataHabilitadas) << "once the worker has ended";
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

// F10 counts only when the panel is enabled. The first press comes before a line is chosen and
// must not even reach the factory, so the call list stays empty; the next two presses act as start
// and stop.
TEST_F(TF_ProducaoAutomatizadaTest, F10StartsAndStopsOnlyWhileThePanelIsEnabled)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    pressionaF10(janela);
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(estado(janela).painel, cinza);
    EXPECT_TRUE(fabrica.chamadas.isEmpty());

    selecionaLinha(janela, "LINHA A - ASUAN");
    pressionaF10(janela);
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Parar"));
    pressionaF10(janela);
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
    // The order matters as well as the content: on a stop, the window reports the ERP as stopped
    // and disconnects before it asks the worker to end.
    EXPECT_EQ(fabrica.chamadas,
              (QStringList{"cria", "start 1", "sinalizaErpParado", "DesconectarThread", "requestStop"}));
}

// Sets the text directly, without any start or stop, to show that the colour follows the text
// itself. The match is exact: a trailing dot or a small first letter leaves it black.
TEST_F(TF_ProducaoAutomatizadaTest, StatusTextIsRedOnlyWhenExactlyParado)
{
    JanelaDeTeste janela;
    auto *status = janela.controle<QLineEdit>("edtprogresso");
    const std::pair<const char *, QColor> casos[] = {
        {"Parado", QColor(Qt::red)},
        {"Parado.", QColor(Qt::black)},
        {"ERP Disponível - Aguardando...", QColor(Qt::black)},
        {"parado", QColor(Qt::black)},
    };
    for (const auto &[texto, cor] : casos) {
        status->setText(QString::fromUtf8(texto));
        EXPECT_EQ(corDoStatus(janela), cor) << texto;
    }
}

TEST_F(TF_ProducaoAutomatizadaTest, WorkerStatusTextsAndGridRefreshReachTheWindow)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    janela.controle<QPushButton>("btnInicio")->click();
    ASSERT_EQ(fabrica.criados.size(), 1u);
    // Qt signals are public, so the test can emit them in the worker's name.
    emit fabrica.criados[0]->statusText(QStringLiteral("ERP Disponível - Aguardando Retorno..."));
    processaEventos();
    EXPECT_EQ(estado(janela).status, QStringLiteral("ERP Disponível - Aguardando Retorno..."));

    // A box the worker has just logged reaches the grid with the worker's refresh.
    const auto *grade = janela.controle<AutomationLogModel>("MainTable");
    ASSERT_NE(grade, nullptr);
    // Reads the model afresh at each call, so it can be polled while a refresh is on its way.
    auto mensagensDaGrade = [grade] {
        QStringList textos;
        for (int linha = 0; linha < grade->rowCount(); ++linha)
            textos << grade->index(linha, AutomationLogModel::Mensagem).data().toString();
        return textos;
    };
    database().execute(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao,"
                                      " data_criacao, mensagem_erro) values (29601, 91, xerma.sysdate(), 'Caixa do worker')"));
    processaEventos();
    // Shows that the new row is not in the grid yet. Without this check, a grid that refreshed on
    // its own would also pass the wait below.
    EXPECT_FALSE(mensagensDaGrade().contains(QStringLiteral("Caixa do worker"))) << "the grid refreshed on its own";
    emit fabrica.criados[0]->executaBotaoAtualizar();
    EXPECT_TRUE(esperaCondicao([&] { return mensagensDaGrade().contains(QStringLiteral("Caixa do worker")); }))
        << mensagensDaGrade().join(QLatin1Char('|')).toStdString();
    // The row is removed by its id because the database outlives this test and other tests compare
    // grid contents.
    database().execute(QStringLiteral("delete from xerma_pcp.producao_automatica where id_producao_automatica = 29601"));
}

// A stopped worker finishes its box with the window's line and process queries: the line list
// and the date box come back only once it has ended.
TEST_F(TF_ProducaoAutomatizadaTest, TheLineListComesBackOnlyWhenTheStoppedWorkerHasEnded)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    janela.controle<QPushButton>("btnInicio")->click();
    ASSERT_EQ(fabrica.criados.size(), 1u);
    // Has to be set before the stop click: requestStop() looks at it during the call and would
    // otherwise have queued the end already.
    fabrica.criados[0]->seguraFim = true;

    janela.controle<QPushButton>("btnInicio")->click();
    processaEventos();
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(estado(janela).status, QStringLiteral("Parado"));
    EXPECT_FALSE(estado(janela).listaEDataHabilitadas) << "the worker is still ending";

    fabrica.criados[0]->termina(false);
    processaEventos();
    EXPECT_EQ(janela->workersEncerrando(), 0u);
    EXPECT_TRUE(estado(janela).listaEDataHabilitadas);
    EXPECT_EQ(estado(janela).status, QStringLiteral("Parado"));
}

// On a watchdog tick the old worker is told to stop and set aside: worker() is null and one worker
// counts as ending, while the button stays at "Parar" and the timer runs on. The replacement is
// created only when the old worker reports its end, so the two never run side by side.
TEST_F(TF_ProducaoAutomatizadaTest, WatchdogStartsTheNewWorkerOnlyAfterTheOldOneHasEnded)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    janela.controle<QPushButton>("btnInicio")->click();
    ASSERT_EQ(fabrica.criados.size(), 1u);
    fabrica.criados[0]->seguraFim = true;
    fabrica.chamadas.clear();

    // Calls the timer's handler directly instead of waiting for the interval to pass.
    janela->TimerThreadTimer();
    EXPECT_EQ(fabrica.chamadas, (QStringList{"sinalizaErpParado", "DesconectarThread", "requestStop"}));
    EXPECT_EQ(fabrica.criados.size(), 1u);
    EXPECT_EQ(janela->worker(), nullptr);
    EXPECT_EQ(janela->workersEncerrando(), 1u);
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Parar"));
    EXPECT_TRUE(estado(janela).timerAtivo);

    // A text the old worker queued while stopping does not reach the status box.
    emit fabrica.criados[0]->statusText(QStringLiteral("Lendo Peso..."));
    processaEventos();
    EXPECT_EQ(estado(janela).status, QStringLiteral("Aguardando a pesagem..."));

    fabrica.criados[0]->termina(false);
    processaEventos();
    EXPECT_TRUE(fabrica.criados[0].isNull());
    ASSERT_EQ(fabrica.criados.size(), 2u);
    EXPECT_EQ(janela->worker(), fabrica.criados[1].data());
    EXPECT_TRUE(fabrica.criados[1]->isRunning());
    // The first three entries are the stop calls checked above; what follows belongs to the new
    // worker.
    EXPECT_EQ(fabrica.chamadas.mid(3), (QStringList{"cria", "start 1"}));
    const Estado e = estado(janela);
    EXPECT_EQ(e.botao, QStringLiteral("Parar"));
    EXPECT_EQ(e.status, QStringLiteral("Aguardando a pesagem..."));
    EXPECT_TRUE(e.timerAtivo);
    EXPECT_FALSE(e.listaEDataHabilitadas);
}

// While the watchdog waits for the old worker, the button still reads "Parar", so a click is a
// stop. It has to withdraw the pending restart: when the old worker then ends, no second one may
// be created.
TEST_F(TF_ProducaoAutomatizadaTest, StopWhileTheWatchdogWaitsCancelsTheRestart)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    janela.controle<QPushButton>("btnInicio")->click();
    fabrica.criados[0]->seguraFim = true;
    janela->TimerThreadTimer();
    janela.controle<QPushButton>("btnInicio")->click();   // stop
    fabrica.criados[0]->termina(false);
    processaEventos();
    EXPECT_EQ(fabrica.criados.size(), 1u);
    EXPECT_EQ(janela->worker(), nullptr);
    EXPECT_EQ(estado(janela).status, QStringLiteral("Parado"));
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
}

// Runs the same failure twice, without and with the automatic restart box ticked. The worker ends
// by itself with an error, so nobody has asked it to stop: without restart, the window's only call
// is sinalizaErpParado.
TEST_F(TF_ProducaoAutomatizadaTest, WorkerEndingOnAnErrorStopsTheStationOrRestartsIt)
{
    MensagensRegistradas mensagens;
    for (const bool reinicia : {false, true}) {
        SCOPED_TRACE(reinicia ? "automatic restart" : "no restart");
        FabricaRoteirizada fabrica;
        JanelaDeTeste janela(fabrica.fabrica());
        janela.controle<QCheckBox>("cbReiniciaThread")->setChecked(reinicia);
        selecionaLinha(janela, "LINHA A - ASUAN");
        janela.controle<QPushButton>("btnInicio")->click();
        fabrica.chamadas.clear();

        fabrica.criados[0]->termina(true);
        processaEventos();
        EXPECT_TRUE(fabrica.criados[0].isNull());
        // Only the beginning is compared here because with the restart more calls, such as "cria",
        // may already follow.
        EXPECT_TRUE(fabrica.chamadas.startsWith(QStringLiteral("sinalizaErpParado"))) << fabrica.chamadas.join(' ').toStdString();
        if (reinicia) {
            // Running again, with a new worker as soon as the database answers (here at once),
            // not at the watchdog's next tick.
            ASSERT_TRUE(esperaCondicao([&] { return fabrica.criados.size() == 2u && janela->worker(); }));
            EXPECT_EQ(janela->worker(), fabrica.criados.back().data());
            EXPECT_TRUE(janela->worker()->isStarted());
            const Estado e = estado(janela);
            EXPECT_EQ(e.botao, QStringLiteral("Parar"));
            EXPECT_EQ(e.status, QStringLiteral("Aguardando a pesagem..."));
            EXPECT_TRUE(e.timerAtivo);
            janela.controle<QPushButton>("btnInicio")->click();   // stop
            // The stop click has already queued an end. Ending the worker here as well does no
            // harm, since termina() acts only the first time.
            fabrica.criados.back()->termina(false);
            processaEventos();
        } else {
            EXPECT_EQ(janela->worker(), nullptr);
            EXPECT_EQ(fabrica.chamadas, QStringList{"sinalizaErpParado"});
            const Estado e = estado(janela);
            EXPECT_EQ(e.botao, QStringLiteral("Iniciar"));
            EXPECT_EQ(e.status, QStringLiteral("Parado"));
            EXPECT_FALSE(e.timerAtivo);
            EXPECT_TRUE(e.listaEDataHabilitadas);
        }
    }
}

// "1" and "true" tick the box; "0" and an empty value leave it clear. The variable must be set
// before the window is built, so each value gets a window of its own, and it is removed at the end
// so that later tests do not inherit it.
TEST_F(TF_ProducaoAutomatizadaTest, InstallationSettingChecksTheAutomaticRestart)
{
    for (const char *valor : {"1", "true", "0", ""}) {
        SCOPED_TRACE(valor);
        qputenv("STATION_RESTART_AUTOMATIC", valor);
        JanelaDeTeste janela;
        EXPECT_EQ(janela.controle<QCheckBox>("cbReiniciaThread")->isChecked(), QByteArray(valor) == "1" || QByteArray(valor) == "true");
    }
    qunsetenv("STATION_RESTART_AUTOMATIC");
}

// A worker factory may fail in two ways. CriacaoThreadAbortada gives up quietly, with no message
// to the operator, while another exception has its text shown. Either way the window returns to
// the ready state, and the second click proves that a new attempt is possible.
TEST_F(TF_ProducaoAutomatizadaTest, FailedWorkerSetUpLeavesTheWindowReady)
{
    MensagensRegistradas mensagens;
    int tentativas = 0;
    JanelaDeTeste janela([&](TF_ProducaoAutomatizada &) -> std::unique_ptr<StationWorker> {
        ++tentativas;
        if (tentativas == 1)
            throw CriacaoThreadAbortada("sem balança");
        throw std::runtime_error("Não foi possível abrir a porta de comunicação");
    });
    selecionaLinha(janela, "LINHA C - SERIAL");
    janela.controle<QPushButton>("btnInicio")->click();
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
    EXPECT_TRUE(mensagens.textos().isEmpty());
    janela.controle<QPushButton>("btnInicio")->click();
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Iniciar"));
    EXPECT_EQ(estado(janela).painel, verde);
    EXPECT_EQ(mensagens.textos(), QStringList{"Não foi possível abrir a porta de comunicação"});
}

// While the line runs, close() returns false and the worker is not told anything. After a stop,
// close() is accepted but does not return until the worker has ended, as the null pointer right
// after it shows.
TEST_F(TF_ProducaoAutomatizadaTest, ClosingIsRefusedWhileRunningAndWaitsForAStoppingWorker)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    janela.controle<QPushButton>("btnInicio")->click();
    QPointer<WorkerRoteirizado> worker = fabrica.criados[0];
    worker->seguraFim = true;
    fabrica.chamadas.clear();

    // A close from the window manager while the line runs.
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(fabrica.chamadas.isEmpty());
    EXPECT_TRUE(worker->isRunning());
    EXPECT_EQ(estado(janela).botao, QStringLiteral("Parar"));

    // Stopped, the window closes and waits for the worker, which ends a moment later.
    janela.controle<QPushButton>("btnInicio")->click();
    ASSERT_FALSE(worker.isNull());
    // Armed before close() because the test gets no further turn while close() waits. The shot can
    // fire only if that wait keeps processing events; as its context, the worker cancels it if
    // deleted earlier.
    QTimer::singleShot(20, worker, [worker] { worker->termina(false); });
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(fabrica.chamadas, (QStringList{"sinalizaErpParado", "DesconectarThread", "requestStop"}));
    EXPECT_TRUE(worker.isNull());
    // The window is deleted through a deferred delete, which ordinary event processing at this
    // level may leave in the queue, so it is delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela.existe());
}

// Counts the hide events a widget receives.
class ContaOcultacoes : public QObject {
public:
    int ocultacoes = 0;

protected:
    // Returns false so that the watched widget still gets its events; the filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++ocultacoes;
        return false;
    }
};

// Changing a widget's window flags in the usual way hides it and may create a new native window,
// which the operator would see as a flicker. The test requires that no hide event arrives and that
// the native id stays the same over a start and a stop.
TEST_F(TF_ProducaoAutomatizadaTest, StartAndStopChangeTheBorderIconsWithoutRecreatingTheWindow)
{
    MensagensRegistradas mensagens;
    FabricaRoteirizada fabrica;
    JanelaDeTeste janela(fabrica.fabrica());
    selecionaLinha(janela, "LINHA A - ASUAN");
    const WId nativa = janela->winId();
    ContaOcultacoes contador;
    janela->installEventFilter(&contador);

    janela.controle<QPushButton>("btnInicio")->click();
    EXPECT_FALSE(janela->windowFlags() & Qt::WindowSystemMenuHint);
    // Checked on the native window object as well as on the widget: the two keep separate flags,
    // and changing one alone would leave them out of step.
    EXPECT_FALSE(janela->windowHandle()->flags() & Qt::WindowCloseButtonHint);
    janela.controle<QPushButton>("btnInicio")->click();
    EXPECT_TRUE(janela->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(janela->windowHandle()->flags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(contador.ocultacoes, 0);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->winId(), nativa);
    janela->removeEventFilter(&contador);
}

} // namespace
