/*
 * Shows one production day of a line in a window of charts, tables and totals. The button, the
 * timer, a new date, the first show and printing all reach atualiza, which reads with leitura_
 * over conexao_, draws the result through mostra and then keeps it in estatisticas_ for the
 * report. What is read depends on filtro_, which setLinha and the date picker change. When a read
 * fails atualiza throws: the timer drops the exception, the other paths hand it to trataErro_. The
 * widgets are owned by their Qt parents.
 */
#include "statistics/TF_Estatisticas.h"

#include "db/DatabaseHelpers.h"
#include "statistics/RelatorioEstatisticas.h"
#include "statistics/TabelasEstatisticas.h"
#include "ui/TF_Preview.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A chart view lets go of the chart it showed without deleting it (its first, empty one too).
void trocaGrafico(QChartView *vista, QChart *novo)
{
    // The view gets the new chart before the old one is deleted, so it never points at a freed
    // chart.
    QChart *antigo = vista->chart();
    vista->setChart(novo);
    delete antigo;
}

QChartView *vistaDeGrafico(const QString &nome, QWidget *parent, int altura)
{
    auto *vista = new QChartView(parent);
    vista->setObjectName(nome);
    vista->setRenderHint(QPainter::Antialiasing);
    vista->setMinimumHeight(altura);
    return vista;
}

QTableWidget *tabela(const QString &nome, QWidget *parent)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->verticalHeader()->setVisible(false);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return t;
}

QGroupBox *grupo(const QString &titulo, QWidget *parent)
{
    auto *g = new QGroupBox(titulo, parent);
    // Constructing the layout with the box installs it there. Callers reach it through layout(),
    // and montaTela casts it to QVBoxLayout, so the type matters.
    new QVBoxLayout(g);
    return g;
}

} // namespace

TF_Estatisticas::TF_Estatisticas(const FiltroEstatisticas &filtro, CorDoCodigo cor, TrataErro trataErro,
                                 QWidget *parent, const QString &alias)
    : QWidget(parent, Qt::Window)
    , filtro_(filtro)
    , cor_(std::move(cor))
    , trataErro_(std::move(trataErro))
    , conexao_(alias)
    , leitura_(alias)
{
    setObjectName(QStringLiteral("F_Estatisticas"));
    // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must run before defineTitulo and the connections, which use the widgets it creates.
    montaTela();
    defineTitulo();
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { btnAtualizarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, &TF_Estatisticas::btnImprimirClick);
    connect(TimerAtualiza, &QTimer::timeout, this, &TF_Estatisticas::TimerAtualizaTimer);
    // The day goes into filtro_ before the refresh, because atualiza reads from filtro_ and not
    // from the picker.
    connect(cxDataProducao, &QDateEdit::dateChanged, this, [this](const QDate &dia) {
        if (dia != filtro_.dia) {
            filtro_.dia = dia;
            btnAtualizarClick();
        }
    });
    // Without a day from the caller, the production day by the server's clock is used. If the
    // server cannot be asked, the local calendar date stands in, so filtro_.dia is valid either
    // way.
    if (!filtro_.dia.isValid()) {
        try {
            filtro_.dia = diaAtual();
        } catch (const std::exception &erro) {
            filtro_.dia = QDate::currentDate();
            if (trataErro_)
                trataErro_(erro);
        }
    }
    {
        // Filling in the picker is not a choice of the operator, so its signal is held back here.
        // The first read is left to showEvent.
        const QSignalBlocker bloqueio(cxDataProducao);
        cxDataProducao->setDate(filtro_.dia);
    }
    TimerAtualiza->start(intervaloAtualizacao);
}

// Defined here because unique_ptr needs the complete RelatorioEstatisticas to delete it, and the
// header only declares that class.
TF_Estatisticas::~TF_Estatisticas() = default;

void TF_Estatisticas::montaTela()
{
    resize(1200, 900);
    auto *principal = new QVBoxLayout(this);

    auto *barra = new QHBoxLayout;
    edtLinha = new QLineEdit(this);
    edtLinha->setObjectName(QStringLiteral("edtLinha"));
    edtLinha->setReadOnly(true);
    cxDataProducao = new QDateEdit(this);
    cxDataProducao->setObjectName(QStringLiteral("cxDataProducao"));
    cxDataProducao->setCalendarPopup(true);
    cxDataProducao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    barra->addWidget(new QLabel(QStringLiteral("Linha de Produção"), this));
    barra->addWidget(edtLinha, 2);
    barra->addWidget(new QLabel(QStringLiteral("Data de Produção"), this));
    barra->addWidget(cxDataProducao);
    barra->addWidget(btnAtualizar);
    barra->addWidget(btnImprimir);
    principal->addLayout(barra);

    lbResumo = new QLabel(this);
    lbResumo->setObjectName(QStringLiteral("lbResumo"));
    QFont negrito = lbResumo->font();
    negrito.setBold(true);
    lbResumo->setFont(negrito);
    lbSituacao = new QLabel(this);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    principal->addWidget(lbResumo);
    principal->addWidget(lbSituacao);

    auto *rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget(rolagem);
    auto *grade = new QGridLayout(conteudo);

    grPorHora = vistaDeGrafico(QStringLiteral("grPorHora"), conteudo, 280);
    grade->addWidget(grPorHora, 0, 0, 1, 2);

    grRecusas = vistaDeGrafico(QStringLiteral("grRecusas"), conteudo, 280);
    tbRecusas = tabela(QStringLiteral("tbRecusas"), conteudo);
    grade->addWidget(grRecusas, 1, 0);
    grade->addWidget(tbRecusas, 1, 1);

    QGroupBox *pesos = grupo(QStringLiteral("Peso líquido das caixas produzidas"), conteudo);
    pnPesos = pesos;
    // The cast holds because grupo installs a QVBoxLayout. mostraPesos empties and refills this
    // layout at each refresh.
    layoutPesos = static_cast<QVBoxLayout *>(pesos->layout());
    grade->addWidget(pesos, 2, 0, 1, 2);

    QGroupBox *excedente = grupo(QStringLiteral("Excedente sobre o peso padrão"), conteudo);
    tbExcedentes = tabela(QStringLiteral("tbExcedentes"), excedente);
    excedente->layout()->addWidget(tbExcedentes);
    QGroupBox *turnos = grupo(QStringLiteral("Totais por turno"), conteudo);
    tbTurnos = tabela(QStringLiteral("tbTurnos"), turnos);
    turnos->layout()->addWidget(tbTurnos);
    grade->addWidget(excedente, 3, 0);
    grade->addWidget(turnos, 3, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);

    // The scroll area takes ownership of the page. Qt asks for the page's layout to be set before
    // this call.
    rolagem->setWidget(conteudo);
    principal->addWidget(rolagem, 1);

    TimerAtualiza = new QTimer(this);
    TimerAtualiza->setObjectName(QStringLiteral("TimerAtualiza"));
}

void TF_Estatisticas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reads only while there are no figures yet, so showing the window again after a failed first
    // read tries once more. Spontaneous events come from the window system, such as restoring a
    // minimised window, and start no read.
    if (!estatisticas_ && !event->spontaneous())
        btnAtualizarClick();
}

void TF_Estatisticas::defineTitulo()
{
    setWindowTitle(QStringLiteral("Estatísticas - ") + filtro_.descricaoLinha);
    edtLinha->setText(filtro_.descricaoLinha);
}

QDate TF_Estatisticas::diaAtual()
{
    return DiaProducao::atual(DataHoraServidor(), leitura_.horaInicioDia(filtro_.codigoEmpresa));
}

// Changes only the filter and the title. The figures on screen follow at the next refresh.
void TF_Estatisticas::setLinha(double idLinhaProducao, double codigoEmpresa, const QString &descricao)
{
    filtro_.idLinhaProducao = idLinhaProducao;
    filtro_.codigoEmpresa = codigoEmpresa;
    filtro_.descricaoLinha = descricao;
    defineTitulo();
}

bool TF_Estatisticas::atualiza()
{
    // A refresh that arrives while another is reading gives up at once, without touching the
    // window or emitting atualizado.
    if (lendo_)
        return false;
    try {
        EstatisticasDia e;
        {
            lendo_ = true;
            // The guard clears the flag on an exception too; otherwise one failed read would block
            // every later refresh. Its scope ends before mostra, so a slot of atualizado may
            // refresh again.
            const auto fim = qScopeGuard([this] { lendo_ = false; });
            // The read works on a copy, so a change of line or day meanwhile cannot mix two
            // filters in one result.
            const FiltroEstatisticas filtro = filtro_;
            conexao_.le([&](const QString &alias) {
                // The alias comes from conexao_ at each read, so leitura_ has to be pointed at it
                // before le.
                leitura_.setAlias(alias);
                e = leitura_.le(filtro);
            });
        }
        // Drawing comes before the move, which leaves e without its contents. If drawing throws,
        // estatisticas_ still holds the previous figures.
        mostra(e);
        estatisticas_ = std::move(e);
        lbSituacao->setText(QStringLiteral("Atualizado às ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        emit atualizado(true);
        return true;
    } catch (const std::exception &erro) {
        // After a failed read the old charts and tables stay, and only this label tells of the
        // failure. The exception goes on to the caller, which decides whether the operator is
        // told.
        lbSituacao->setText(QStringLiteral("Falha ao atualizar: ") + QString::fromUtf8(erro.what()));
        emit atualizado(false);
        throw;
    }
}

bool TF_Estatisticas::btnAtualizarClick()
{
    try {
        return atualiza();
    } catch (const std::exception &erro) {
        if (trataErro_)
            trataErro_(erro);
        return false;
    }
}

void TF_Estatisticas::TimerAtualizaTimer()
{
    // The timer runs from the constructor on, so ticks before the first show or while hidden end
    // here. Qt counts a minimised window as visible, so that one still refreshes.
    if (!isVisible())
        return;
    try {
        atualiza();
    } catch (const std::exception &) {
        // Shown in the window; the next tick tries again.
    }
}

void TF_Estatisticas::mostra(const EstatisticasDia &e)
{
    lbResumo->setText(TabelasEstatisticas::periodo(e) + QStringLiteral("   ") + TabelasEstatisticas::resumo(e));
    trocaGrafico(grPorHora, GraficosEstatisticas::caixasPorHora(e));
    trocaGrafico(grRecusas, GraficosEstatisticas::recusasPorCodigo(e, cor_));
    mostraTabela(tbRecusas, TabelasEstatisticas::recusas(e));
    mostraPesos(e);
    mostraTabela(tbExcedentes, TabelasEstatisticas::excedentes(e));
    mostraTabela(tbTurnos, TabelasEstatisticas::turnos(e));
}

void TF_Estatisticas::mostraTabela(QTableWidget *tabela, const TabelaEstatisticas &dados)
{
    // Clears the items and headers but not the dimensions. The column count must be set before the
    // labels, since labels beyond the last column are ignored.
    tabela->clear();
    tabela->setColumnCount(int(dados.colunas.size()));
    tabela->setHorizontalHeaderLabels(dados.colunas);
    tabela->setRowCount(int(dados.linhas.size()));
    for (std::size_t i = 0; i < dados.linhas.size(); ++i) {
        // A row gets a colour only if it has a code other than 0 and cor_ holds a function.
        // Otherwise the QColor is invalid and the cells keep the default background.
        const QColor fundo = i < dados.codigos.size() && dados.codigos[i] != 0 && cor_ ? cor_(dados.codigos[i]) : QColor();
        for (qsizetype c = 0; c < dados.linhas[i].size(); ++c) {
            auto *item = new QTableWidgetItem(dados.linhas[i][c]);
            item->setTextAlignment(c <= 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (fundo.isValid())
                item->setBackground(fundo);
            tabela->setItem(int(i), int(c), item);
        }
    }
    // The text column takes the room left; the figures keep their width.
    const int elastica = dados.colunas.size() > 4 ? 1 : 0;
    for (int c = 0; c < tabela->columnCount(); ++c)
        tabela->horizontalHeader()->setSectionResizeMode(c, c == elastica ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

void TF_Estatisticas::mostraPesos(const EstatisticasDia &e)
{
    // A layout item does not own its widget, so both are deleted. Taking index 0 until null
    // empties the layout, whichever of the label or the charts it held.
    while (QLayoutItem *item = layoutPesos->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (e.pesos.empty()) {
        layoutPesos->addWidget(new QLabel(QStringLiteral("Nenhuma caixa produzida"), pnPesos));
        return;
    }
    for (const PesoProduto &p : e.pesos) {
        // The product code makes the object name distinct per product: code 123 gives
        // "grPeso_123".
        QChartView *vista = vistaDeGrafico(QStringLiteral("grPeso_") + p.codigoProduto, pnPesos, 240);
        trocaGrafico(vista, GraficosEstatisticas::pesoDoProduto(p));
        layoutPesos->addWidget(vista);
        // A widget created under a parent that is already visible starts hidden.
        vista->show();
    }
}

RelatorioEstatisticas &TF_Estatisticas::relatorio()
{
    // Built at the first request and then reused, so the reference stays valid as long as the
    // window.
    if (!relatorio_)
        relatorio_ = std::make_unique<RelatorioEstatisticas>();
    return *relatorio_;
}

void TF_Estatisticas::btnImprimirClick()
{
    try {
        // Reads again before printing. A failed read throws past the preview to the handler below,
        // so no preview opens.
        atualiza();
        relatorio().monta(*estatisticas_, cor_);
        TF_Preview preview(this);
        preview.Execute(relatorio().relatorio);
    } catch (const std::exception &erro) {
        if (trataErro_)
            trataErro_(erro);
    }
}
