// Runs a station worker on an Asuan line against the PLC simulator (an OPC UA server on
// loopback) and reports
//   (a) the CPU the station's process uses while the worker waits 10 s for a box, as a share
//       of one core, and the heartbeat writes per second the controller sees meanwhile;
//   (b) the time from the controller's "1" to the station's "0" on the reading-available tag,
//       as the simulator measures it, median and 99th percentile over 200 boxes.
// Targets: (a) CPU under 2 %; (b) median and p99 under 50 ms. Needs the private PostgreSQL
// cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh) and the simulator's packages
// (scripts/plc-sim-install.sh).

#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "support/ErpTestDatabase.h"
#include "support/PlcSimulator.h"
#include "support/RegistroDriverOdbc.h"
#include "ui/MessageBoxes.h"
#include "Medicoes.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int caixas = 200;
constexpr int esperaOciosaMs = 10000;

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pastaLog;
    qputenv("STATION_LOG_PASTA", pastaLog.path().toLocal8Bit());
    qputenv("TMPDIR", pastaLog.path().toLocal8Bit());
    qputenv("ClientName", "DEMO-STATION");
    qputenv("STATION_ASUAN_ESTACAO_LINHA01", "DEMO-STATION");
    MessageBoxes::ScopedAnswerer respostas([](const MessageRequest &pedido) {
        std::fprintf(stderr, "message: %s\n", qPrintable(pedido.text));
        return QMessageBox::Ok;
    });

    // Boxes come seconds apart on a line; the pause lets the window finish the grid refresh that
    // each box asks for before the next one is offered (BENCH_INTERVALO_MS, default 50 ms).
    const QString intervalo = qEnvironmentVariableIsSet("BENCH_INTERVALO_MS")
        ? QString::number(qEnvironmentVariableIntValue("BENCH_INTERVALO_MS"))
        : QStringLiteral("50");
    PlcSimulator simulador({QStringLiteral("--interval-ms"), intervalo});
    if (!simulador.started()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", qPrintable(simulador.failure()));
        return 1;
    }
    qputenv("STATION_TAG_SERVERS_PLC_BENCH", simulador.endpoint().toUtf8());
    ErpTestDatabase banco;
    banco.execute(QStringLiteral("update xerma_pcp.parametro_balanca set plc_tag_server = 'PLC_BENCH'"
                                 " where estacao = 'DEMO-STATION'"));

    auto *janela = new TF_ProducaoAutomatizada;
    janela->setWorkerFactory([](TF_ProducaoAutomatizada &j) {
        auto worker = std::make_unique<TThreadLeitura>(j);
        worker->setEtapaProducao([](TThreadLeitura &, ValoresCaixa &) {});
        return std::unique_ptr<StationWorker>(std::move(worker));
    });
    janela->show();
    auto *linhas = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    linhas->setCurrentIndex(linhas->findText(QStringLiteral("LINHA 1 - ASUAN")));
    janela->HabilitaBotaoInicio();
    janela->btnInicioClick();
    if (simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty()
        || !janela->worker() || !janela->worker()->isRunning()) {
        std::fprintf(stderr, "the station did not start\n");
        return 1;
    }

    // (a) The worker waits for a box.
    dorme(500);
    const int batidasAntes = simulador.count(QStringLiteral("heartbeat Linha01"));
    const double cpuAntes = segundosCpu();
    const Relogio::time_point inicio = Relogio::now();
    dorme(esperaOciosaMs);
    const double cpuOcioso = segundosCpu() - cpuAntes;
    const double decorrido = std::chrono::duration<double>(Relogio::now() - inicio).count();
    const int batidas = simulador.count(QStringLiteral("heartbeat Linha01")) - batidasAntes;

    // (b) Boxes one after the other, each offered once the station is ready again.
    std::vector<double> latenciasMs;
    for (int n = 1; n <= caixas; ++n) {
        const qsizetype antes = simulador.events().size();
        simulador.command(QStringLiteral("offer 000000123%1R1012%10250g").arg(n, 10, 10, QLatin1Char('0')));
        const QString tomada = simulador.waitForEvent(
            [](const QString &e) { return e.startsWith(QLatin1String("taken ")); }, 20000, antes);
        if (tomada.isEmpty())
            break;
        latenciasMs.push_back(tomada.section(QLatin1Char(' '), 2, 2).toDouble());
        simulador.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }, 20000,
                               simulador.events().indexOf(tomada));
    }

    std::printf("pause before each offer: %s ms (BENCH_INTERVALO_MS)\n", qPrintable(intervalo));
    std::printf("idle wait: %.1f s, CPU %.3f s = %.2f %% of one core (target < 2 %%)\n", decorrido, cpuOcioso,
                100.0 * cpuOcioso / decorrido);
    std::printf("heartbeat writes while idle: %.1f per second\n", double(batidas) / decorrido);
    if (latenciasMs.size() == std::size_t(caixas))
        std::printf("controller's \"1\" to station's \"0\", %d boxes: median %.3f ms, p99 %.3f ms, max %.3f ms"
                    " (target median and p99 < 50 ms)\n",
                    caixas, percentil(latenciasMs, 0.5), percentil(latenciasMs, 0.99),
                    *std::max_element(latenciasMs.begin(), latenciasMs.end()));
    else
        std::printf("only %zu of %d boxes were taken\n", latenciasMs.size(), caixas);

    janela->close();
    return latenciasMs.size() == std::size_t(caixas) ? 0 : 1;
}
