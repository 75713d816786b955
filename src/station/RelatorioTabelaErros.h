#pragma once

#include "db/Query.h"
#include "ui/Report.h"

class QWidget;

// The printable reference table of the station's error codes, "Tabela de Erros do PLC / ERP":
// one row per code with its text and an example of the two readings (the scale data as the line
// reports it, above the box reading). Letter paper; the company logo in the header is read once,
// the first time the report is printed.
class RelatorioTabelaErros {
public:
    RelatorioTabelaErros();
    RelatorioTabelaErros(const RelatorioTabelaErros &) = delete;
    RelatorioTabelaErros &operator=(const RelatorioTabelaErros &) = delete;

    // Reopens Q_ListError and shows the report in a preview owned by the given window; the
    // preview is released when it closes, also when showing it fails.
    void Exibe(QWidget *dono);

    // Before printing: loads the logo when it is visible and not loaded yet.
    void ppRListErrorBeforePrint();

    Query Q_ListError;
    Report ppRListError;
    ReportImage *imgLogotipo = nullptr;

    static const QString titulo;

private:
    void montaCabecalho();
    void montaDetalhe();
    void montaRodape();
};
