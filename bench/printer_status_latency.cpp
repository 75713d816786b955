// The time a label spends asking a ready network printer its host status (~HS) before it is
// sent, on loopback: median and 99th percentile over 1000 queries, against the test printer (a
// thread of this process) and against the printer simulator (node).

#include "support/ImpressoraDeTeste.h"
#include "support/SimuladorImpressora.h"
#include "labels/StatusImpressora.h"
#include "Medicoes.h"

#include <QCoreApplication>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int consultas = 1000;

void mede(const char *nome, const QString &porta)
{
    const QUrl url(porta);
    std::vector<double> ms;
    int prontas = 0;
    for (int i = 0; i < consultas; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        prontas += ConsultaStatusRede(url.host(), quint16(url.port()), EsperaStatusImpressoraMs()) == CausaImpressora::Nenhuma;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    std::printf("%-22s host status before a label: median %.3f ms, p99 %.3f ms (%d of %d ready)\n", nome, percentil(ms, 0.5),
                percentil(ms, 0.99), prontas, consultas);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        ImpressoraRedeDeTeste impressora;
        mede("test printer (thread)", impressora.porta());
    }
    SimuladorImpressora simulador;
    if (!simulador.iniciado()) {
        std::printf("printer simulator did not start: %s\n", qPrintable(simulador.falha()));
        return 1;
    }
    mede("printer_sim (node)", simulador.porta());
    return 0;
}
