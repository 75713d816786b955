// Runs box label jobs of the demo ZPL layout to a network label printer on loopback, started
// from a worker thread as the station starts them, and reports the time from the job's start to
// its end (the worker's wait), median and 99th percentile over 300 jobs. Needs the private
// PostgreSQL cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh).

#include "labels/TGeraEtiquetaTesteira.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "Medicoes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int trabalhos = 300;

TEtiqueta etiquetaDaCaixa(const QString &porta)
{
    TEtiqueta job;
    job.imprimeTesteira = true;
    job.qtdEtiquetas = 1;
    job.numeroCaixa = QStringLiteral("BENCH-1");
    job.idLayoutImpressao = 1;            // the demo ZPL box label
    job.idLinhaProducao = 3;
    job.codigoEmpresa = Variant(1);
    job.portaImpressora = porta;
    job.dataProducao = DateTime::now();
    job.dataImpressa = DateTime::now();
    job.dataValidade = DateTime::now() + 30;
    return job;
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ErpTestDatabase banco;
    banco.execute(QStringLiteral("insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
                                 "quantidade, data_producao, data_validade) values (990001, 'BENCH-1', 1, 18.4, 12, "
                                 "current_date, current_date + 30)"));

    // The printer: takes every label and closes when the station closes.
    QTcpServer impressora;
    impressora.listen(QHostAddress::LocalHost);
    std::atomic<int> recebidas = 0;
    QObject::connect(&impressora, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *conexao = impressora.nextPendingConnection()) {
            QObject::connect(conexao, &QTcpSocket::readyRead, conexao, [conexao] { conexao->readAll(); });
            QObject::connect(conexao, &QTcpSocket::disconnected, conexao, [conexao, &recebidas] {
                ++recebidas;
                conexao->deleteLater();
            });
        }
    });
    const TEtiqueta job = etiquetaDaCaixa(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.serverPort()));

    std::vector<double> tempos;
    std::atomic<bool> terminou = false;
    std::thread worker([&] {
        for (int i = 0; i < trabalhos; ++i) {
            const auto inicio = Relogio::now();
            TGeraEtiquetaTesteira::CriarEtq(job, false)->aguardaTermino();
            tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
        terminou = true;
    });
    while (!terminou)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    worker.join();
    QCoreApplication::processEvents();

    std::printf("label job to a loopback network printer, %d jobs (%d labels received)\n", trabalhos, recebidas.load());
    std::printf("  start to end: median %.2f ms, p99 %.2f ms\n", percentil(tempos, 0.5), percentil(tempos, 0.99));
    return 0;
}
