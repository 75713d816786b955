// Measures the reference table of the error codes as the preview and the PDF button use it:
//   (a) reading Q_ListError and laying the report out (prepare),
//   (b) drawing page 1 for the preview at page width on a 1920-pixel screen,
//   (c) writing both pages into a PDF file;
// median and worst of 50 runs each. Needs the private PostgreSQL cluster of the tests
// (scripts/pg-start.sh, scripts/erp-db.sh).

#include "station/RelatorioTabelaErros.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "ui/ReportOutput.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int rodadas = 50;

// Median and worst time of a step, in milliseconds.
void mede(const char *passo, const std::function<void()> &executa)
{
    std::vector<double> tempos;
    for (int i = 0; i < rodadas; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        executa();
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("%-40s median %7.2f ms   worst %7.2f ms\n", passo, tempos[tempos.size() / 2], tempos.back());
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ErpTestDatabase banco;
    QTemporaryDir pasta;

    RelatorioTabelaErros relatorio;
    Report &tabela = relatorio.ppRListError;
    const double larguraDaPagina = (1920 - 60) / tabela.pageSizePoints().width();

    mede("open Q_ListError and prepare", [&] {
        relatorio.Q_ListError.close();
        relatorio.Q_ListError.open();
        tabela.prepare();
    });
    mede("draw page 1 at page width (1920 px)", [&] { ReportOutput::pageImage(tabela, 1, larguraDaPagina); });
    mede("write the PDF (2 pages)", [&] { ReportOutput::gravaPdf(tabela, pasta.filePath(QStringLiteral("tabela.pdf"))); });
    return 0;
}
