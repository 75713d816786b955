#pragma once

#include "db/Query.h"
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
    QString sEmpresaContabil;
    QString sPeriodoContabil;

public slots:
    void B_ImprimeClick();

protected:
    void FormCreate();
    void FormShow() override;

private:
    QStandardItemModel *DS_Inconsistencia = nullptr;
};
