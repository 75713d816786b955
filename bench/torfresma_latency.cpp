// Runs a station worker on a Torfresma line over loopback and reports
//   (a) the CPU the process uses while the worker waits 10 s for a box, as a share of one core;
//   (b) the time from the controller's send to the worker holding the reading, median and 99th
//       percentile over 1,000 messages.
// Targets: (a) under 1 %, (b) under 1 ms at the 99th percentile. Needs the private PostgreSQL
// cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh).

#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "support/ErpTestDatabase.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int mensagens = 1000;
constexpr auto esperaOciosa = std::chrono::seconds(10);
// 50 ms unless BENCH_INTERVALO_MS says otherwise (0: back to back).
const auto intervaloEntreCaixas = std::chrono::milliseconds(
    qEnvironmentVariableIsSet("BENCH_INTERVALO_MS") ? qEnvironmentVariableIntValue("BENCH_INTERVALO_MS") : 50);

double segundosCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while; it sleeps while nothing happens.
void dorme(int ms)
{
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// Runs the event loop (sleeping while there is nothing to do) until the condition holds, looking
// at it every 20 ms, or until the time is up.
void processaAte(const std::function<bool()> &condicao, int limiteMs)
{
    QEventLoop laco;
    QTimer verificacao;
    QObject::connect(&verificacao, &QTimer::timeout, &laco, [&] {
        if (condicao())
            laco.quit();
    });
    QTimer::singleShot(limiteMs, &laco, &QEventLoop::quit);
    verificacao.start(20);
    if (!condicao())
        laco.exec();
}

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

double percentil(std::vector<double> valores, double p)
{
    std::sort(valores.begin(), valores.end());
    const std::size_t i = std::min(valores.size() - 1, std::size_t(p * double(valores.size() - 1) + 0.5));
    return valores[i];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pastaLog;
    qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
    qputenv("TMPDIR", pastaLog.path().toLocal8Bit());   // the run's monitor file goes there too
    MessageBoxes::ScopedAnswerer respostas([](const MessageRequest &pedido) {
        std::fprintf(stderr, "message: %s\n", qPrintable(pedido.text));
        return QMessageBox::Ok;
    });

    ErpTestDatabase banco;
    quint16 porta = 0;
    {
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta = livre.serverPort();
    }
    banco.execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null"
                                 " where id_linha_producao = 3").arg(porta));

    Recebidas recebidas;
    auto *janela = new TF_ProducaoAutomatizada;
    janela->setWorkerFactory([&](TF_ProducaoAutomatizada &j) {
        auto worker = std::make_unique<TThreadLeitura>(j);
        worker->setEtapaProducao([&](TThreadLeitura &, ValoresCaixa &) { recebidas.registra(); });
        return std::unique_ptr<StationWorker>(std::move(worker));
    });
    janela->show();
    auto *linhas = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    linhas->setCurrentIndex(linhas->findText(QStringLiteral("LINHA 3 - TORFRESMA")));
    janela->HabilitaBotaoInicio();
    janela->btnInicioClick();
    auto *status = janela->findChild<QLineEdit *>(QStringLiteral("edtprogresso"));
    processaAte([&] { return status->text() == QStringLiteral("ERP Disponível - Aguardando..."); }, 20000);
    if (!janela->worker() || !janela->worker()->isRunning()) {
        std::fprintf(stderr, "the station did not start: %s\n", qPrintable(status->text()));
        return 1;
    }

    // The controller runs on a thread of its own with the blocking socket calls.
    std::atomic<bool> conectado = false;
    std::atomic<bool> podeEnviar = false;
    std::atomic<bool> terminou = false;
    std::vector<double> latenciasMs;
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
        socket.disconnectFromHost();
        terminou = true;
    });

    processaAte([&] { return conectado.load(); }, 10000);
    // (a) The worker waits for a box; the process should sleep.
    processaAte([] { return false; }, 200);
    const double cpuAntes = segundosCpu();
    const Relogio::time_point inicio = Relogio::now();
    dorme(int(std::chrono::milliseconds(esperaOciosa).count()));
    const double cpuOcioso = segundosCpu() - cpuAntes;
    const double decorrido = std::chrono::duration<double>(Relogio::now() - inicio).count();

    // (b) Latency of 1,000 readings.
    podeEnviar = true;
    processaAte([&] { return terminou.load(); }, 120000);
    controlador.join();

    std::printf("pause between boxes: %lld ms (BENCH_INTERVALO_MS)\n", static_cast<long long>(intervaloEntreCaixas.count()));
    std::printf("idle wait: %.1f s, CPU %.3f s = %.2f %% of one core (target < 1 %%)\n", decorrido, cpuOcioso,
                100.0 * cpuOcioso / decorrido);
    if (latenciasMs.size() == std::size_t(mensagens))
        std::printf("send to reading held, %d messages: median %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 1 ms)\n",
                    mensagens, percentil(latenciasMs, 0.5), percentil(latenciasMs, 0.99),
                    *std::max_element(latenciasMs.begin(), latenciasMs.end()));
    else
        std::printf("only %zu of %d readings arrived\n", latenciasMs.size(), mensagens);

    janela->close();
    return 0;
}
