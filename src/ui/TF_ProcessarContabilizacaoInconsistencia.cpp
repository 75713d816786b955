/*
 * Lists accounting inconsistencies in a grid and prints or previews them as an A4 report. The
 * constructor sets up the query, the buttons, the grid and the report layout, but doesn't open the
 * query; AbreInconsistencias does that and copies the rows into the grid's model. The report reads
 * the same query directly rather than the model. Its company and period texts are worked out once
 * by FormCreate and put into the header by a callback before printing.
 */
#include "ui/TF_ProcessarContabilizacaoInconsistencia.h"

#include "core/StationError.h"
#include "db/DatabaseHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/ReportOutput.h"
#include "ui/TF_Preview.h"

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

// DESCRICAO is the query's alias for the first 250 characters of the error text; the report uses
// the full DESCRICAO_ERRO instead. Column count, headings and cells all come from this table, so a
// new entry needs just a field that the query returns.
const ColunaGrade kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
    {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"},
};

// The printed columns: title, field, left edge and width in points (A4 between margins of 18).
struct ColunaRelatorio {
    const char *titulo;
    const char *campo;
    double esquerda;
    double largura;
};

// Columns are 3 points apart: the first ends at 0 + 45 = 45 and the next starts at 48. The last
// ends at 497 + 62 = 559, the full report width, so widening one means shifting or narrowing
// others.
const ColunaRelatorio kColunasRelatorio[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 45},   {"Espécie", "ESPECIE", 48, 55},  {"Documento", "DOCUMENTO", 106, 70},
    {"Descrição", "DESCRICAO_ERRO", 179, 228}, {"Data", "DATA", 410, 84}, {"Chave", "CHAVE", 497, 62},
};

// A4 is about 595 points wide; less two margins of 18, that leaves 559.
constexpr double larguraRelatorio = 559;

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(800, 450);

    // The fragments make up one statement. Sorting by date and then by especie sets the row order
    // of both the grid and the report.
    Q_Inconsistencia.setSql(QStringLiteral("select i.*,"));
    Q_Inconsistencia.add(QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"));
    Q_Inconsistencia.add(QStringLiteral("from xerma_fis.inconsistencia_contabilizacao i"));
    Q_Inconsistencia.add(QStringLiteral("order by i.data,"));
    Q_Inconsistencia.add(QStringLiteral("i.especie"));

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    // Inserted before the bar's first action, ahead of the buttons already there; on an empty bar
    // value(0) is null and the button is appended.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    B_Visualiza = new QToolButton(ToolBar1);
    B_Visualiza->setObjectName(QStringLiteral("B_Visualiza"));
    B_Visualiza->setText(QStringLiteral("&Visualiza"));
    B_Visualiza->setToolTip(QStringLiteral("Visualizar o relatório"));
    // Position 1 is now the action that used to be first, so this button lands just after
    // B_Imprime.
    ToolBar1->insertWidget(ToolBar1->actions().value(1), B_Visualiza);
    connect(B_Visualiza, &QToolButton::clicked, this, &TF_ProcessarContabilizacaoInconsistencia::B_VisualizaClick);

    DS_Inconsistencia = new QStandardItemModel(0, int(std::size(kColunas)), this);
    for (int coluna = 0; coluna < int(std::size(kColunas)); ++coluna)
        DS_Inconsistencia->setHeaderData(coluna, Qt::Horizontal, QString::fromUtf8(kColunas[coluna].titulo));
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(DS_Inconsistencia);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    contentLayout()->addWidget(Grid);

    montaRelatorio();
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    Relatorio.name = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio.pageSize = QPageSize(QPageSize::A4);
    // 6.35 mm is a quarter of an inch, or 18 points, which larguraRelatorio relies on. The bottom
    // margin of 19.05 mm is three times that, 54 points.
    const double margem = 6.35 * Report::pointsPerMillimetre;
    Relatorio.margins = QMarginsF(margem, margem, margem, 19.05 * Report::pointsPerMillimetre);
    // The report holds the address of this form's query and its callback captures this, so the
    // form has to live as long as the report is in use.
    Relatorio.dataPipeline = &Q_Inconsistencia;
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };

    ReportBand &cabecalho = Relatorio.header;
    cabecalho.height = 78;
    cabecalho.add<ReportText>(QRectF(0, 0, larguraRelatorio, 20), ReportText::fixed(Relatorio.name), reportFont(14, true),
                              Qt::AlignHCenter | Qt::AlignVCenter);
    cabecalho.add<ReportText>(QRectF(0, 24, 50, 14), ReportText::fixed(QStringLiteral("Empresa:")), reportFont(9, true));
    // This text and lblPeriodo start empty; their pointers are kept so that RelatorioBeforePrint
    // can fill them in.
    lblEmpresa = cabecalho.add<ReportText>(QRectF(52, 24, 500, 14), ReportText::fixed({}), reportFont(9));
    cabecalho.add<ReportText>(QRectF(0, 40, 50, 14), ReportText::fixed(QStringLiteral("Período:")), reportFont(9, true));
    lblPeriodo = cabecalho.add<ReportText>(QRectF(52, 40, 500, 14), ReportText::fixed({}), reportFont(9));
    cabecalho.add<ReportLine>(QRectF(0, 58, larguraRelatorio, 0));
    // Headings and detail fields take their left edge and width from the same table, which keeps
    // them aligned.
    for (const ColunaRelatorio &coluna : kColunasRelatorio)
        cabecalho.add<ReportText>(QRectF(coluna.esquerda, 61, coluna.largura, 13),
                                  ReportText::fixed(QString::fromUtf8(coluna.titulo)), reportFont(8, true));
    cabecalho.add<ReportLine>(QRectF(0, 76, larguraRelatorio, 0));

    ReportBand &detalhe = Relatorio.detail;
    detalhe.height = 14;
    for (const ColunaRelatorio &coluna : kColunasRelatorio) {
        auto *texto = detalhe.add<ReportText>(QRectF(coluna.esquerda, 1, coluna.largura, 12),
                                              ReportText::field(QString::fromLatin1(coluna.campo)), reportFont(8),
                                              Qt::AlignLeft | Qt::AlignTop);
        // The full description grows with its text.
        texto->wordWrap = texto->grow = QLatin1String(coluna.campo) == QLatin1String("DESCRICAO_ERRO");
    }

    ReportBand &rodape = Relatorio.footer;
    rodape.height = 18;
    rodape.add<ReportLine>(QRectF(0, 2, larguraRelatorio, 0));
    rodape.add<ReportText>(QRectF(0, 4, 45, 14), ReportText::fixed(QStringLiteral("Emissão:")), reportFont(8, true));
    rodape.add<ReportText>(QRectF(46, 4, 150, 14), ReportText::dateTime(), reportFont(8));
    rodape.add<ReportText>(QRectF(200, 4, 160, 14), ReportText::fixed(QStringLiteral("Xerma ERP")), reportFont(8),
                           Qt::AlignHCenter | Qt::AlignVCenter);
    rodape.add<ReportText>(QRectF(480, 4, 30, 14), ReportText::fixed(QStringLiteral("Pag.:")), reportFont(8, true),
                           Qt::AlignRight | Qt::AlignVCenter);
    rodape.add<ReportText>(QRectF(512, 4, 47, 14), ReportText::pageNumber(), reportFont(8),
                           Qt::AlignRight | Qt::AlignVCenter);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // Copied at print time, so a run shows whatever the two strings hold at that moment.
    lblEmpresa->setText(sEmpresaContabil);
    lblPeriodo->setText(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    const Variant empresa = BuscaEmpresaAtual();
    // An empty or null company is looked up as 0.
    sEmpresaContabil = BuscaNomeEmpresa(empresa.isEmptyOrNull() ? 0 : empresa.toDouble());
    // The date is read once and used for both ends, so the period covers a single day and its
    // halves can't differ around midnight.
    const QString hoje = DataHoraServidor().date().toString();
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::AbreInconsistencias()
{
    // Closing first makes open() run the query again, so a repeated call shows the current rows.
    // setRowCount(0) then drops the old grid rows but keeps the headings.
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    DS_Inconsistencia->setRowCount(0);
    for (Q_Inconsistencia.first(); !Q_Inconsistencia.eof(); Q_Inconsistencia.next()) {
        QList<QStandardItem *> linha;
        for (const ColunaGrade &coluna : kColunas)
            linha << new QStandardItem(Q_Inconsistencia.field(QString::fromLatin1(coluna.campo)).toString());
        // The model takes ownership of the items.
        DS_Inconsistencia->appendRow(linha);
    }
    // The loop leaves the query past its last row; it is put back at the start because the report
    // uses the same query.
    Q_Inconsistencia.first();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    try {
        ReportOutput::imprime(Relatorio, this);
    } catch (const StationError &erro) {
        MessageBoxes::advertencia(erro.message());
    }
}

void TF_ProcessarContabilizacaoInconsistencia::B_VisualizaClick()
{
    // A local object is enough because Execute returns when the preview closes; the report itself
    // is a member and outlives it.
    TF_Preview preview(this);
    preview.Execute(Relatorio);
}
