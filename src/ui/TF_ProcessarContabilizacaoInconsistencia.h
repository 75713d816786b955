#pragma once

#include "db/Query.h"
#include "ui/Report.h"
#include "ui/TF_Single_Form5.h"

class QStandardItemModel;
class QTableView;
class QToolButton;

// The accounting inconsistencies recorded for a rejected online posting, in a grid.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // (Re)opens Q_Inconsistencia and fills the grid.
    void AbreInconsistencias();

    Query Q_Inconsistencia;
    QTableView *Grid = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The printed list: header with company and period, one growing row per inconsistency.
    Report Relatorio;

public slots:
    // Prints the list on the printer chosen in the print dialog (which also writes PDF files).
    void B_ImprimeClick();
    // Shows the list in the report preview.
    void B_VisualizaClick();

protected:
    void FormCreate();
    void FormShow() override;
    void RelatorioBeforePrint();

private:
    void montaRelatorio();

    ReportText *lblEmpresa = nullptr;
    ReportText *lblPeriodo = nullptr;
    QStandardItemModel *DS_Inconsistencia = nullptr;
};
