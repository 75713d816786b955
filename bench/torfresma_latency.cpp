// Runs a station worker on a Torfresma line over loopback and reports
//   (a) the CPU the process uses while the worker waits 10 s for a box, as a share of one core;
//   (b) the time from the controller's send to the worker holding the reading, median and 99th
//       percentile over 1,000 messages;
//   (c) the time from the controller's send to the "200: Transação OK" reply for 1,000 good boxes
//       produced for real (checks, lot entry, success row), median, 99th percentile and maximum,
//       and the statements, round trips and commits one good box issues on the shared connection.
//       The first good boxes of a run prepare the station's statements, and the server plans
//       the first runs of each one anew; they are timed and reported on their own
//       (BENCH_AQUECIMENTO, default 10), before the 1,000 measured boxes.
//       BENCH_CSV=file writes every box's time, in order, with the wall-clock time it was sent
//       (UTC), to set beside the server's log.
//   (d) how many of those boxes had a CPU of the machine standing still for more than 2 ms while
//       under way (a virtual machine's host taking the CPU away), and the figures of the others
//       (BENCH_SONDA=0: no probe).
// Targets: (a) under 1 %, (b) under 1 ms at the 99th percentile, (c) under 15 ms at the 99th
// percentile. The database holds 90,000 boxes of the line's last 30 days (BENCH_HISTORICO).
// Needs the private PostgreSQL cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh).

#include "db/DatabaseConnection.h"
#include "station/ProducaoCaixa.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_MensagemPadrao.h"
#include "HistoricoLinha.h"
#include "ImpressoraDeRede.h"
#include "Medicoes.h"
#include "SondaHospedeiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int mensagens = 1000;
constexpr auto esperaOciosa = std::chrono::seconds(10);
// 50 ms unless BENCH_INTERVALO_MS says otherwise (0: back to back).
const auto intervaloEntreCaixas = std::chrono::milliseconds(
    qEnvironmentVariableIsSet("BENCH_INTERVALO_MS") ? qEnvironmentVariableIntValue("BENCH_INTERVALO_MS") : 50);

// Boxes the line produced on the 30 days before (pre-label, lot entry and log row each), so that
// the run meets tables of a plant in use, with their statistics. BENCH_HISTORICO=0: empty tables.
const int caixasDoHistorico =
    qEnvironmentVariableIsSet("BENCH_HISTORICO") ? qEnvironmentVariableIntValue("BENCH_HISTORICO") : 90000;

// The host probe (BENCH_SONDA=0: none) while the good boxes are produced.
const bool comSonda = !qEnvironmentVariableIsSet("BENCH_SONDA") || qEnvironmentVariableIntValue("BENCH_SONDA") != 0;

// Good boxes produced before the measured ones.
const int caixasAquecimento =
    qEnvironmentVariableIsSet("BENCH_AQUECIMENTO") ? qEnvironmentVariableIntValue("BENCH_AQUECIMENTO") : 10;

// The instants at which the worker held each reading.
struct Recebidas {
    std::mutex mutex;
    std::condition_variable chegou;
    std::vector<Relogio::time_point> instantes;

    void registra()
    {
        const Relogio::time_point agora = Relogio::now();
        {
            std::lock_guard lock(mutex);
            instantes.push_back(agora);
        }
        chegou.notify_all();
    }
    Relogio::time_point aguarda(std::size_t quantas)
    {
        std::unique_lock lock(mutex);
        chegou.wait(lock, [&] { return instantes.size() >= quantas; });
        return instantes[quantas - 1];
    }
};

// Statements, round trips and commits of the shared connection that each good box's production steps issued.
struct ContagemPorCaixa {
    std::mutex mutex;
    std::vector<double> comandos;
    std::vector<double> commits;
    std::vector<double> idasEVoltas;
    std::vector<double> duracoesMs;   // the production steps alone, on the worker

    void registra(const DatabaseConnection::Counters &antes, const DatabaseConnection::Counters &depois, double ms)
    {
        std::lock_guard lock(mutex);
        comandos.push_back(double(depois.statements - antes.statements));
        commits.push_back(double(depois.commits - antes.commits));
        idasEVoltas.push_back(double(depois.roundTrips - antes.roundTrips));
        duracoesMs.push_back(ms);
    }
    // Leaves out the boxes produced before the measured ones.
    void descartaPrimeiras(std::size_t caixas)
    {
        std::lock_guard lock(mutex);
        for (auto *medidas : {&comandos, &commits, &idasEVoltas, &duracoesMs})
            medidas->erase(medidas->begin(), medidas->begin() + std::ptrdiff_t(std::min(caixas, medidas->size())));
    }
};

struct TempoCaixa {
    QDateTime enviada;
    Relogio::time_point envio;
    Relogio::time_point resposta;
    double ms;
    std::optional<bool> cpuParada;   // whether the host probe saw a CPU standing still meanwhile
};

std::vector<double> milissegundos(const std::vector<TempoCaixa> &caixas)
{
    std::vector<double> ms;
    for (const TempoCaixa &caixa : caixas)
        ms.push_back(caixa.ms);
    return ms;
}

// One line per good box, in the order they were sent: its number, when it was sent, its send to
// reply time and whether a CPU stood still meanwhile (empty without probe).
void escreveTempos(const QString &arquivo, const std::vector<TempoCaixa> &caixas)
{
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(arquivo), qPrintable(saida.errorString()));
        return;
    }
    QTextStream texto(&saida);
    texto << "caixa,enviada_utc,ms,cpu_parada\n";
    int n = 0;
    for (const TempoCaixa &caixa : caixas) {
        texto << ++n << ',' << caixa.enviada.toString(Qt::ISODateWithMs) << ',' << QString::number(caixa.ms, 'f', 3) << ',';
        if (caixa.cpuParada)
            texto << (*caixa.cpuParada ? 1 : 0);
        texto << '\n';
    }
}

// The measured boxes split by whether a CPU of the machine stood still while they were under
// way: the boxes the host let run are the station's own time.
void relataSilencios(const SondaHospedeiro &sonda, const std::vector<TempoCaixa> &caixas)
{
    std::vector<double> livres;
    for (const TempoCaixa &caixa : caixas)
        if (!caixa.cpuParada.value_or(false))
            livres.push_back(caixa.ms);
    std::printf("host: %zu of %zu good boxes had a CPU standing still for more than 2 ms while under way (probe on"
                " %d CPUs%s); the other %zu: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                caixas.size() - livres.size(), caixas.size(), sonda.cpus(),
                sonda.tempoReal() ? ", real-time class" : ", not in the real-time class: silences over-counted",
                livres.size(), percentil(livres, 0.5), percentil(livres, 0.99),
                livres.empty() ? 0.0 : *std::max_element(livres.begin(), livres.end()));
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pastaLog;
    qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
    qputenv("TMPDIR", pastaLog.path().toLocal8Bit());   // the run's monitor file goes there too
    qputenv("ClientName", "DEMO-STATION");   // the station whose label printer is set below
    MessageBoxes::ScopedAnswerer respostas(
        [](const MessageRequest &pedido) {
            std::fprintf(stderr, "message: %s\n", qPrintable(pedido.text));
            return QMessageBox::Ok;
        },
        [](QDialog &dialogo) {
            if (auto *mensagem = dynamic_cast<TF_MensagemPadrao *>(&dialogo))
                std::fprintf(stderr, "label message: %s\n", qPrintable(mensagem->lblMsg->text()));
            return int(QDialog::Accepted);
        });

    ErpTestDatabase banco;
    // Every box label goes to a network printer on loopback that takes whatever it is sent.
    ImpressoraDeRede impressora;
    banco.execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1'"
                                 " where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    quint16 porta = 0;
    {
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta = livre.serverPort();
    }
    banco.execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null"
                                 " where id_linha_producao = 3").arg(porta));
    // Pre-labels from 100001 on of product 123 on the Torfresma line, for the good boxes of (c).
    const int caixasBoas = caixasAquecimento + mensagens;
    banco.execute(QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
                                 " id_tabela_pcp, amostra, data_criacao) select 100000 + n, 3, 1, 5003, 'N', localtimestamp"
                                 " from generate_series(1, %1) n").arg(caixasBoas));
    banco.execute(QStringLiteral("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 100000 where id_item_tabela_pcp = 6005"));
    preencheHistoricoLinha3(banco, caixasDoHistorico);

    Recebidas recebidas;
    std::atomic<bool> producaoReal = false;
    ContagemPorCaixa contagem;
    DatabaseConnection &conexao = DatabaseConnection::byAlias(QStringLiteral("Data_Base"));
    auto *janela = new TF_ProducaoAutomatizada;
    janela->setWorkerFactory([&](TF_ProducaoAutomatizada &j) {
        auto worker = std::make_unique<TThreadLeitura>(j);
        worker->setEtapaProducao([&](TThreadLeitura &thread, ValoresCaixa &caixa) {
            if (!producaoReal) {
                recebidas.registra();
                return;
            }
            const DatabaseConnection::Counters antes = conexao.counters();
            const Relogio::time_point inicio = Relogio::now();
            ProcessaCaixa(thread, caixa);
            contagem.registra(antes, conexao.counters(),
                              std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        });
        return std::unique_ptr<StationWorker>(std::move(worker));
    });
    janela->show();
    auto *linhas = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    linhas->setCurrentIndex(linhas->findText(QStringLiteral("LINHA 3 - TORFRESMA")));
    janela->HabilitaBotaoInicio();
    janela->btnInicioClick();
    auto *status = janela->findChild<QLineEdit *>(QStringLiteral("edtprogresso"));
    processaAte([&] { return status->text() == QStringLiteral("ERP Disponível - Aguardando..."); }, 20000, 20);
    if (!janela->worker() || !janela->worker()->isRunning()) {
        std::fprintf(stderr, "the station did not start: %s\n", qPrintable(status->text()));
        return 1;
    }

    // The controller runs on a thread of its own with the blocking socket calls.
    std::atomic<bool> conectado = false;
    std::atomic<bool> podeEnviar = false;
    std::atomic<bool> terminou = false;
    std::atomic<bool> podeProduzir = false;
    std::atomic<bool> produziu = false;
    std::vector<double> latenciasMs;
    std::vector<TempoCaixa> todasAsCaixas;
    int respostasErradas = 0;
    std::thread controlador([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, porta);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        conectado = socket.waitForConnected(5000);
        while (conectado && !podeEnviar)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int n = 1; conectado && n <= mensagens; ++n) {
            const QByteArray leitura = QStringLiteral("000000001%1R1012%10250g")
                                           .arg(n, 10, 10, QLatin1Char('0'))
                                           .toLatin1();
            const Relogio::time_point envio = Relogio::now();
            socket.write(leitura);
            socket.flush();
            const Relogio::time_point recebida = recebidas.aguarda(std::size_t(n));
            latenciasMs.push_back(std::chrono::duration<double, std::milli>(recebida - envio).count());
            // Boxes come seconds apart on a line; the pause lets the window finish the grid
            // refresh that each box asks for before the next one arrives.
            std::this_thread::sleep_for(intervaloEntreCaixas);
        }
        terminou = true;

        // (c) Good boxes, each answered by the station.
        while (conectado && !podeProduzir)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QByteArray sucesso = QStringLiteral("200: Transação OK").toLatin1();
        for (int n = 1; conectado && n <= caixasBoas; ++n) {
            const QByteArray leitura = QStringLiteral("000000123%1R1012%20500g")
                                           .arg(100000 + n, 10, 10, QLatin1Char('0'))
                                           .toLatin1();
            const QDateTime enviada = QDateTime::currentDateTimeUtc();
            const Relogio::time_point envio = Relogio::now();
            socket.write(leitura);
            socket.flush();
            QByteArray resposta;
            while (resposta.size() < sucesso.size() && socket.waitForReadyRead(10000))
                resposta += socket.readAll();
            const Relogio::time_point respondida = Relogio::now();
            const double ms = std::chrono::duration<double, std::milli>(respondida - envio).count();
            todasAsCaixas.push_back({enviada, envio, respondida, ms, std::nullopt});
            if (resposta != sucesso && ++respostasErradas <= 3)
                std::fprintf(stderr, "box %d answered: %s\n", n, resposta.constData());
            std::this_thread::sleep_for(intervaloEntreCaixas);
        }
        socket.disconnectFromHost();
        produziu = true;
    });

    processaAte([&] { return conectado.load(); }, 10000, 20);
    // (a) The worker waits for a box; the process should sleep.
    processaAte([] { return false; }, 200, 20);
    const double cpuAntes = segundosCpu();
    const Relogio::time_point inicio = Relogio::now();
    dorme(int(std::chrono::milliseconds(esperaOciosa).count()));
    const double cpuOcioso = segundosCpu() - cpuAntes;
    const double decorrido = std::chrono::duration<double>(Relogio::now() - inicio).count();

    // (b) Latency of 1,000 readings.
    podeEnviar = true;
    processaAte([&] { return terminou.load(); }, 120000, 20);

    // (c) Good boxes produced for real.
    std::optional<SondaHospedeiro> sonda;
    if (comSonda)
        sonda.emplace();
    producaoReal = true;
    podeProduzir = true;
    processaAte([&] { return produziu.load(); }, 600000, 20);
    controlador.join();
    if (sonda) {
        sonda->para();
        for (TempoCaixa &caixa : todasAsCaixas)
            caixa.cpuParada = sonda->silencioEntre(caixa.envio, caixa.resposta);
    }
    const auto fimAquecimento = todasAsCaixas.begin() + std::ptrdiff_t(std::min(todasAsCaixas.size(), std::size_t(caixasAquecimento)));
    const std::vector<TempoCaixa> medidas(fimAquecimento, todasAsCaixas.end());
    const std::vector<double> aquecimentoMs = milissegundos({todasAsCaixas.begin(), fimAquecimento});
    const std::vector<double> respostasMs = milissegundos(medidas);

    std::printf("pause between boxes: %lld ms (BENCH_INTERVALO_MS); boxes of the 30 days before: %d (BENCH_HISTORICO)\n",
                static_cast<long long>(intervaloEntreCaixas.count()), caixasDoHistorico);
    std::printf("idle wait: %.1f s, CPU %.3f s = %.2f %% of one core (target < 1 %%)\n", decorrido, cpuOcioso,
                100.0 * cpuOcioso / decorrido);
    if (latenciasMs.size() == std::size_t(mensagens))
        std::printf("send to reading held, %d messages: median %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 1 ms)\n",
                    mensagens, percentil(latenciasMs, 0.5), percentil(latenciasMs, 0.99),
                    *std::max_element(latenciasMs.begin(), latenciasMs.end()));
    else
        std::printf("only %zu of %d readings arrived\n", latenciasMs.size(), mensagens);

    if (!aquecimentoMs.empty()) {
        std::printf("send to \"200\" reply, the %zu good boxes before them (BENCH_AQUECIMENTO):", aquecimentoMs.size());
        for (const double ms : aquecimentoMs)
            std::printf(" %.1f", ms);
        std::printf(" ms\n");
    }
    if (respostasMs.size() == std::size_t(mensagens)) {
        std::printf("send to \"200\" reply, %d good boxes: median %.3f ms, p99 %.3f ms, max %.3f ms (target p99 <= 15 ms);"
                    " %d other replies\n",
                    mensagens, percentil(respostasMs, 0.5), percentil(respostasMs, 0.99),
                    *std::max_element(respostasMs.begin(), respostasMs.end()), respostasErradas);
    } else {
        std::printf("only %zu of %d good boxes were answered\n", respostasMs.size(), mensagens);
    }
    if (sonda)
        relataSilencios(*sonda, medidas);
    contagem.descartaPrimeiras(std::size_t(caixasAquecimento));
    if (!contagem.comandos.empty())
        std::printf("per good box on the shared connection: statements median %.0f (min %.0f, max %.0f),"
                    " round trips median %.0f (min %.0f, max %.0f), commits median %.0f (min %.0f, max %.0f)\n",
                    percentil(contagem.comandos, 0.5), percentil(contagem.comandos, 0.0), percentil(contagem.comandos, 1.0),
                    percentil(contagem.idasEVoltas, 0.5), percentil(contagem.idasEVoltas, 0.0),
                    percentil(contagem.idasEVoltas, 1.0), percentil(contagem.commits, 0.5),
                    percentil(contagem.commits, 0.0), percentil(contagem.commits, 1.0));
    if (!contagem.duracoesMs.empty())
        std::printf("production steps of a good box on the worker: median %.3f ms, p99 %.3f ms\n",
                    percentil(contagem.duracoesMs, 0.5), percentil(contagem.duracoesMs, 0.99));
    if (const QString csv = qEnvironmentVariable("BENCH_CSV"); !csv.isEmpty())
        escreveTempos(csv, todasAsCaixas);
    std::printf("lot entries recorded: %d\n",
                banco.value(QStringLiteral("select count(*) from xerma_pcp.lote_entrada where id_item_tabela_pcp = 6005")).toInt());

    janela->close();
    return 0;
}
