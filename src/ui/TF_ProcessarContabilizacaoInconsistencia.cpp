#include "ui/TF_ProcessarContabilizacaoInconsistencia.h"

#include "db/DatabaseHelpers.h"
#include "ui/MessageBoxes.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ColunaGrade {
    const char *titulo;
    const char *campo;
};

const ColunaGrade kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
    {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"},
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(800, 450);

    Q_Inconsistencia.setSql(QStringLiteral("select i.*,"));
    Q_Inconsistencia.add(QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"));
    Q_Inconsistencia.add(QStringLiteral("from xerma_fis.inconsistencia_contabilizacao i"));
    Q_Inconsistencia.add(QStringLiteral("order by i.data,"));
    Q_Inconsistencia.add(QStringLiteral("i.especie"));

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    DS_Inconsistencia = new QStandardItemModel(0, int(std::size(kColunas)), this);
    for (int coluna = 0; coluna < int(std::size(kColunas)); ++coluna)
        DS_Inconsistencia->setHeaderData(coluna, Qt::Horizontal, QString::fromUtf8(kColunas[coluna].titulo));
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(DS_Inconsistencia);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    contentLayout()->addWidget(Grid);

    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    const Variant empresa = BuscaEmpresaAtual();
    sEmpresaContabil = BuscaNomeEmpresa(empresa.isEmptyOrNull() ? 0 : empresa.toDouble());
    const QString hoje = DataHoraServidor().date().toString();
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::AbreInconsistencias()
{
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    DS_Inconsistencia->setRowCount(0);
    for (Q_Inconsistencia.first(); !Q_Inconsistencia.eof(); Q_Inconsistencia.next()) {
        QList<QStandardItem *> linha;
        for (const ColunaGrade &coluna : kColunas)
            linha << new QStandardItem(Q_Inconsistencia.field(QString::fromLatin1(coluna.campo)).toString());
        DS_Inconsistencia->appendRow(linha);
    }
    Q_Inconsistencia.first();
}

// The printed report is not available in this version; the operator is told so.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    MessageBoxes::advertencia(QStringLiteral("A impressão da relação de inconsistências ainda não está disponível."));
}
