/*
 * Runs the station window, where the operator picks a line and a date and starts or stops a
 * reading worker. btnInicioClick builds a worker with criaWorker, ControlaProcesso starts it, and
 * its queued signals end in ExecutarDepoisThread. A started worker that is told to stop moves from
 * worker_ to encerrando_ until its end is reported, and a new one waits for that. The caption of
 * btnInicio is the running state that other methods test. TimerThread renews the worker
 * periodically; after an error, esperaBanco_ triggers the restart once the database answers.
 */
#include "station/TF_ProducaoAutomatizada.h"

#include "core/InstallationSettings.h"
#include "db/DatabaseHelpers.h"
#include "db/Workstation.h"
#include "station/AutomationLogModel.h"
#include "station/EsperaBancoDados.h"
#include "station/GridRowColour.h"
#include "lines/PortIsOpen.h"
#include "production/ProducaoAutomatizadaSql.h"
#include "station/RelatorioTabelaErros.h"
#include "statistics/TF_Estatisticas.h"
#include "ui/MessageBoxes.h"
#include "ui/TrataExcecao.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

// These captions are also state. The code compares the text of btnInicio with textoIniciar and
// textoParar to tell a stopped station from a running one, and edtprogressoChange looks for
// textoParado.
const QString textoIniciar = QStringLiteral("Iniciar");
const QString textoParar = QStringLiteral("Parar");
const QString textoParado = QStringLiteral("Parado");

const QColor corPronto(0, 128, 0);
const QColor corExecutando(204, 0, 0);
const QColor corDesabilitado(160, 160, 164);
// These two colours go into the legend panels. The grid and the statistics read them back from
// there, so a change here reaches all three.
const QColor corErroGeral(255, 117, 117);
const QColor corCaixaJaUtilizada(255, 255, 128);

constexpr int portaTeste = 9095;

// An unattended line restarts its worker by itself: the installation setting restart/automatic.
bool reinicioAutomaticoConfigurado()
{
    // Only "1" or "true" in any letter case switches the restart on; every other value, and a
    // missing one, leaves it off.
    const QString valor = InstallationSettings::value(QStringLiteral("restart/automatic")).trimmed();
    return valor == QLatin1String("1") || valor.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QFont tahoma(int pixels, bool negrito = false)
{
    QFont fonte(QStringLiteral("Tahoma"));
    // Sizes are in pixels, so they do not follow the font resolution of the screen as point sizes
    // would.
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

QLabel *rotulo(const QString &texto, QWidget *parent)
{
    auto *label = new QLabel(texto, parent);
    label->setFont(tahoma(14));
    return label;
}

QFrame *amostraDeCor(const QString &nome, const QColor &cor, QWidget *parent)
{
    auto *painel = new QFrame(parent);
    painel->setObjectName(nome);
    painel->setFixedSize(12, 12);
    // Without this the panel would not paint its Window colour. That palette entry is also what
    // the grid delegate reads for its rows, so the colour must stay in the palette and not move to
    // a style sheet.
    painel->setAutoFillBackground(true);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, cor);
    painel->setPalette(paleta);
    return painel;
}

} // namespace

// The order matters: montaTela creates the widgets that conectaEventos connects. No query is
// opened here; that waits for the first show. workerFactory_ starts out as CriaThreadLeitura and
// is what criaWorker calls.
TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , workerFactory_(CriaThreadLeitura)
{
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    // An accepted close deletes the window, so closeEvent has to finish the workers before it
    // accepts.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Produção Automática"));
    Q_Empresa_.setSql(ProducaoAutomatizadaSql::empresa());
    Q_ValidaTodasLinhasAplipack_.setSql(ProducaoAutomatizadaSql::validaTodasLinhasAplipack());
    Q_Parametros_.setSql(ProducaoAutomatizadaSql::parametros());
    Q_Processo_.setSql(ProducaoAutomatizadaSql::processo());
    montaTela();
    conectaEventos();
    setBorderIcons(true);
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada()
{
    // Normally done when the window closed; a window destroyed without closing stops here.
    fechando_ = true;
    inicioPendente_ = false;
    // After a normal close worker_ and encerrando_ are already empty, so this does nothing.
    // Otherwise it follows the same steps as closeEvent.
    if (worker_) {
        if (!worker_->stopRequested())
            mandaParar(*worker_);
        if (worker_->isStarted())
            encerrando_.push_back(std::move(worker_));
        worker_.reset();
    }
    // Must come before the members go away, because the end of a worker is handled by a method of
    // this window.
    aguardaWorkersEncerrando();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TF_ProducaoAutomatizada::montaTela()
{
    auto *principal = new QVBoxLayout(this);
    auto *centro = new QHBoxLayout;
    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(montaPainelSuperior());
    esquerda->addWidget(montaGrade(), 1);
    centro->addLayout(esquerda, 1);
    centro->addWidget(montaFaixaDireita());
    principal->addLayout(centro, 1);
    // Comes after the grid was built, because montaLegenda also installs the delegate on cxGrid1.
    principal->addWidget(montaLegenda());

    mmMonitorar = new QPlainTextEdit(QStringLiteral("mmMonitorar"), this);
    mmMonitorar->setObjectName(QStringLiteral("mmMonitorar"));
    mmMonitorar->setVisible(false);
    principal->addWidget(mmMonitorar);

    TimerThread = new QTimer(this);
    TimerThread->setObjectName(QStringLiteral("TimerThread"));
    // Only the interval is set here; ControlaProcesso starts and stops the timer together with the
    // station.
    TimerThread->setInterval(intervaloTimerThread);
    esperaBanco_ = new EsperaBancoDados(this);
}

QWidget *TF_ProducaoAutomatizada::montaPainelSuperior()
{
    auto *painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnSuperior"));
    auto *grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 0, 0, 0);

    const QFont fonteControles = tahoma(20);

    DBLookupComboBox1 = new QComboBox(painel);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFont(fonteControles);
    DBLookupComboBox1->setMinimumWidth(320);

    cxDateEdit1 = new QDateEdit(painel);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setFont(fonteControles);
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));

    edtestacao = new QLineEdit(painel);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    edtestacao->setFont(fonteControles);
    edtestacao->setReadOnly(true);

    pnInicio = new QFrame(painel);
    pnInicio->setObjectName(QStringLiteral("pnInicio"));
    // The panel carries the state colour (green, red or grey), and the transparent button above it
    // lets that colour show through.
    pnInicio->setAutoFillBackground(true);
    pnInicio->setMinimumSize(180, 64);
    auto *layoutInicio = new QVBoxLayout(pnInicio);
    layoutInicio->setContentsMargins(0, 0, 0, 0);
    btnInicio = new QPushButton(textoIniciar, pnInicio);
    btnInicio->setObjectName(QStringLiteral("btnInicio"));
    btnInicio->setFont(tahoma(20, true));
    btnInicio->setFlat(true);
    btnInicio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    btnInicio->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; }"));
    layoutInicio->addWidget(btnInicio);

    edtprogresso = new QLineEdit(textoParado, painel);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setFont(tahoma(32));
    edtprogresso->setReadOnly(true);

    Button1 = new QPushButton(QStringLiteral("Ping"), painel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(false);
    SpinEdit1 = new QSpinBox(painel);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setVisible(false);
    Button2 = new QPushButton(QStringLiteral("Button2"), painel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setVisible(false);

    grade->addWidget(rotulo(QStringLiteral("Linha de Produção"), painel), 0, 0);
    grade->addWidget(rotulo(QStringLiteral("Data de Produção"), painel), 0, 1);
    grade->addWidget(rotulo(QStringLiteral("Estação de Trabalho"), painel), 0, 2);
    grade->addWidget(DBLookupComboBox1, 1, 0);
    grade->addWidget(cxDateEdit1, 1, 1);
    grade->addWidget(edtestacao, 1, 2);
    grade->addWidget(pnInicio, 0, 3, 2, 1);
    grade->addWidget(Button1, 0, 4);
    grade->addWidget(SpinEdit1, 1, 4);
    grade->addWidget(Button2, 0, 5);
    grade->addWidget(edtprogresso, 2, 0, 1, 4);
    grade->setColumnStretch(0, 2);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(2, 1);
    return painel;
}

QWidget *TF_ProducaoAutomatizada::montaFaixaDireita()
{
    auto *faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnDireita"));
    auto *layout = new QVBoxLayout(faixa);
    layout->setContentsMargins(0, 0, 0, 0);

    // Captures by reference, which is fine because it is used only within this method. The buttons
    // belong to the strip and are released with it.
    auto botao = [&](const QString &nome, const QString &dica, QStyle::StandardPixmap icone) {
        auto *ferramenta = new QToolButton(faixa);
        ferramenta->setObjectName(nome);
        ferramenta->setAutoRaise(true);
        ferramenta->setToolTip(dica);
        ferramenta->setIcon(style()->standardIcon(icone));
        ferramenta->setIconSize(QSize(32, 32));
        return ferramenta;
    };
    btnatualizar = botao(QStringLiteral("btnatualizar"), QStringLiteral("Atualiza Informações"), QStyle::SP_BrowserReload);
    btnTabelaErros = botao(QStringLiteral("btnTabelaErros"), QStringLiteral("Tabela de Erros PLC/ERP"),
                           QStyle::SP_FileDialogDetailedView);

    btnEstatisticas = botao(QStringLiteral("btnEstatisticas"), QStringLiteral("Estatísticas"), QStyle::SP_FileDialogInfoView);
    btnEstatisticas->setText(QStringLiteral("Estatísticas"));
    btnEstatisticas->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    layout->addWidget(btnatualizar);
    layout->addWidget(btnTabelaErros);
    layout->addWidget(btnEstatisticas);
    layout->addStretch(1);
    return faixa;
}

QWidget *TF_ProducaoAutomatizada::montaGrade()
{
    MainTable = new AutomationLogModel(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    // The model reports its query errors through this callback, so they appear in the same way as
    // the window's own.
    MainTable->setTrataErro([this](const std::exception &erro) { mostraErro(erro); });

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(MainTable);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->verticalHeader()->setVisible(false);
    // The message column takes whatever width is left, which is why it has no entry in the width
    // list below.
    cxGrid1->horizontalHeader()->setSectionResizeMode(AutomationLogModel::Mensagem, QHeaderView::Stretch);
    cxGrid1->horizontalHeader()->setHighlightSections(false);
    cxGrid1->setWordWrap(false);
    const std::pair<int, int> larguras[] = {
        {AutomationLogModel::Registro, 150}, {AutomationLogModel::Serial, 90},  {AutomationLogModel::Produto, 90},
        {AutomationLogModel::Descricao, 150}, {AutomationLogModel::PesoBruto, 90}, {AutomationLogModel::Tara, 70},
        {AutomationLogModel::PesoLiquido, 90}, {AutomationLogModel::Qtd, 50},   {AutomationLogModel::OP, 70},
        {AutomationLogModel::Numero, 90},
    };
    for (const auto &[coluna, largura] : larguras)
        cxGrid1->setColumnWidth(coluna, largura);
    return cxGrid1;
}

QWidget *TF_ProducaoAutomatizada::montaLegenda()
{
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("pnLegenda"));
    auto *layout = new QHBoxLayout(barra);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *legendas = new QLabel(QStringLiteral("Legendas:"), barra);
    legendas->setFont(tahoma(12, true));
    pnERROR_9999 = amostraDeCor(QStringLiteral("pnERROR_9999"), corErroGeral, barra);
    pnERROR_0005 = amostraDeCor(QStringLiteral("pnERROR_0005"), corCaixaJaUtilizada, barra);

    cbMonitorar = new QCheckBox(QStringLiteral("Monitorar"), barra);
    cbMonitorar->setObjectName(QStringLiteral("cbMonitorar"));
    cbMonitorar->setVisible(false);
    cbReiniciaThread = new QCheckBox(QStringLiteral("Reiniciar Processo Automaticamente"), barra);
    cbReiniciaThread->setObjectName(QStringLiteral("cbReiniciaThread"));
    // The box is hidden, so the installation setting decides its state. ControlaProcesso and
    // ExecutarDepoisThread read the box and not the setting, which is looked up just once per
    // window.
    cbReiniciaThread->setChecked(reinicioAutomaticoConfigurado());
    cbReiniciaThread->setVisible(false);

    layout->addWidget(legendas);
    layout->addWidget(pnERROR_9999);
    layout->addWidget(new QLabel(QStringLiteral("Erros gerais"), barra));
    layout->addSpacing(12);
    layout->addWidget(pnERROR_0005);
    layout->addWidget(new QLabel(QStringLiteral("Caixa já utilizada"), barra));
    layout->addSpacing(12);
    auto *f10 = new QLabel(QStringLiteral("F10"), barra);
    f10->setFont(tahoma(12, true));
    layout->addWidget(f10);
    layout->addWidget(new QLabel(QStringLiteral("- Parar Automação Asuan"), barra));
    layout->addStretch(1);
    layout->addWidget(cbMonitorar);
    layout->addWidget(cbReiniciaThread);

    // A view does not take ownership of its delegate, so the grid is given as its parent. The
    // delegate keeps pointers to both panels and reads their palettes each time it paints.
    cxGrid1->setItemDelegate(new GridRowColourDelegate(AutomationLogModel::Mensagem, pnERROR_0005, pnERROR_9999, cxGrid1));
    return barra;
}

void TF_ProducaoAutomatizada::conectaEventos()
{
    // This signal also comes when code changes the index, which is why abreQ_Empresa blocks it
    // while it fills the list. The activated signal below comes only from a choice by the user,
    // even when the same line is chosen again.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, &TF_ProducaoAutomatizada::DBLookupComboBox1Select);
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TF_ProducaoAutomatizada::HabilitaBotaoInicio);
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, &TF_ProducaoAutomatizada::HabilitaBotaoInicio);
    connect(edtprogresso, &QLineEdit::textChanged, this, &TF_ProducaoAutomatizada::edtprogressoChange);
    connect(btnInicio, &QPushButton::clicked, this, &TF_ProducaoAutomatizada::btnInicioClick);
    connect(btnatualizar, &QToolButton::clicked, this, &TF_ProducaoAutomatizada::btnatualizarClick);
    connect(btnTabelaErros, &QToolButton::clicked, this, &TF_ProducaoAutomatizada::btnTabelaErrosClick);
    connect(btnEstatisticas, &QToolButton::clicked, this, &TF_ProducaoAutomatizada::btnEstatisticasClick);
    connect(Button2, &QPushButton::clicked, this, &TF_ProducaoAutomatizada::Button2Click);
    connect(TimerThread, &QTimer::timeout, this, &TF_ProducaoAutomatizada::TimerThreadTimer);
    // The first text was set before the signal was connected, so its colour has to be applied by
    // hand once.
    edtprogressoChange(edtprogresso->text());
}

// ---------------------------------------------------------------------------------------------
// Shared with the worker

QString TF_ProducaoAutomatizada::controleValor() const
{
    // The text is copied under the lock, so the caller holds its own value while another thread
    // may set a new one.
    std::lock_guard lock(controleValorMutex_);
    return controleValor_;
}

void TF_ProducaoAutomatizada::setControleValor(const QString &texto)
{
    std::lock_guard lock(controleValorMutex_);
    controleValor_ = texto;
}

QString TF_ProducaoAutomatizada::esteiraDaLinhaSelecionada() const
{
    // No open query or no current row counts as no supplier.
    if (!Q_Empresa_.isActive() || Q_Empresa_.eof())
        return {};
    // The entry "TODAS" stands for all lines and is run as "Aplipack" when the validation query
    // has rows. Without rows it falls through to the supplier field of its own record, like any
    // single line.
    if (Q_Empresa_.field(QStringLiteral("descricao")).toString() == QLatin1String("TODAS")
        && Q_ValidaTodasLinhasAplipack_.isActive() && !Q_ValidaTodasLinhasAplipack_.isEmpty())
        return QStringLiteral("Aplipack");
    return Q_Empresa_.field(QStringLiteral("fornecedor_esteira_automat")).toString();
}

QStringList TF_ProducaoAutomatizada::linhasMonitor() const
{
    // Empty lines are kept, so an empty box gives a list with one empty text and not an empty
    // list.
    return mmMonitorar->toPlainText().split(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------
// Window events

void TF_ProducaoAutomatizada::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; they must not open the queries again. The flag is set before FormShow, so a show
    // event raised during it is ignored too.
    if (mostrado_ || event->spontaneous())
        return;
    mostrado_ = true;
    FormShow();
}

void TF_ProducaoAutomatizada::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        // Must come first: the window title and the parameter query further down read the current
        // row of this query. An error at any step skips the remaining ones and is shown.
        abreQ_Empresa();
        Q_ValidaTodasLinhasAplipack_.close();
        Q_ValidaTodasLinhasAplipack_.open();
        // The list was just opened and stands on its first row, so the title follows the supplier
        // of the first line and not a choice by the operator.
        const bool asuan = Q_Empresa_.field(QStringLiteral("fornecedor_esteira_automat")).toString()
            == QLatin1String("Asuan");
        setWindowTitle(asuan ? QStringLiteral("Produção Automática - Asuan")
                             : QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial"));
        HabilitaBotaoInicio();
        // The production date starts from the database server's clock, not from that of the
        // workstation.
        cxDateEdit1->setDate(DataHoraServidor().toQDate());
        nomeEstacao_ = NomeEstacao();
        edtestacao->setText(nomeEstacao_);
        abreQ_Parametros();
        edtprogresso->setText(QStringLiteral("Aguardando iniciar o processo..."));
        TimerThread->stop();
        TimerThread->setInterval(intervaloTimerThread);
    } catch (const std::exception &error) {
        mostraErro(error);
    }
    // The call inside the block ran before the station name and the date were filled in, so the
    // button is judged again with the final values. It also covers the case where an error cut the
    // block short. With no line chosen yet, the button stays grey.
    HabilitaBotaoInicio();
}

void TF_ProducaoAutomatizada::closeEvent(QCloseEvent *event)
{
    // While the line runs (or a worker is being built) the window has no system menu and cannot
    // be closed; a close sent by the window manager is refused. The host's unload destroys the
    // window without closing it and still ends everything.
    if (btnInicio->text() == textoParar || criandoWorker_) {
        event->ignore();
        return;
    }
    // Set before the workers are stopped: from now on ExecutarDepoisThread only removes finished
    // workers and neither restarts nor touches the controls.
    fechando_ = true;
    inicioPendente_ = false;
    TimerThread->stop();
    if (worker_) {
        if (!worker_->stopRequested())
            mandaParar(*worker_);
        // A started worker is kept until its terminou arrives. One that never ran will not send
        // it, so it is destroyed at once instead of being waited for.
        if (worker_->isStarted())
            encerrando_.push_back(std::move(worker_));
        worker_.reset();
    }
    aguardaWorkersEncerrando();
    event->accept();
}

void TF_ProducaoAutomatizada::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10) {
        // F10 does the same as the button, so it also starts a stopped station. It obeys the
        // panel's enabled state, and the key is consumed even when nothing happens.
        if (pnInicio->isEnabled())
            btnInicioClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Queries

void TF_ProducaoAutomatizada::abreQ_Empresa()
{
    Q_Empresa_.close();
    Q_Empresa_.open();
    {
        // The first item added to an empty box changes its index from -1 to 0. Unblocked, that
        // signal would move Q_Empresa_ while this loop is walking through it.
        const QSignalBlocker bloqueio(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        // The items are added in record order, so an item's index is also its record number;
        // DBLookupComboBox1Select relies on this.
        for (Q_Empresa_.first(); !Q_Empresa_.eof(); Q_Empresa_.next())
            DBLookupComboBox1->addItem(Q_Empresa_.field(QStringLiteral("descricao")).toString(),
                                       Q_Empresa_.field(QStringLiteral("id_linha_producao")).toDouble());
        // The box shows no choice, which keeps the start button off, although the query is then
        // placed on its first record.
        DBLookupComboBox1->setCurrentIndex(-1);
    }
    Q_Empresa_.first();
    Q_EmpresaAfterScroll();
}

void TF_ProducaoAutomatizada::abreQ_Parametros()
{
    Q_Parametros_.close();
    // Uses the company of the current line record, so Q_Empresa_ must be open and placed before
    // this is called.
    Q_Parametros_.bind(QStringLiteral("codigo_empresa"), Q_Empresa_.field(QStringLiteral("codigo_empresa")));
    Q_Parametros_.open();
}

void TF_ProducaoAutomatizada::abreQ_Processo()
{
    Q_Processo_.close();
    Q_Processo_.bind(QStringLiteral("ID_LINHA_PRODUCAO"), Q_Empresa_.field(QStringLiteral("id_linha_producao")));
    Q_Processo_.open();
}

void TF_ProducaoAutomatizada::DBLookupComboBox1Select(int index)
{
    // An index of -1 means that nothing is selected; the upper check keeps the move within the
    // records of the open query.
    if (index < 0 || !Q_Empresa_.isActive() || index >= Q_Empresa_.recordCount())
        return;
    Q_Empresa_.moveTo(index);
    try {
        Q_EmpresaAfterScroll();
    } catch (const std::exception &error) {
        mostraErro(error);
    }
}

// Called by hand after each move in the line query, so that the process query always belongs to
// the current line.
void TF_ProducaoAutomatizada::Q_EmpresaAfterScroll()
{
    HabilitaBotaoInicio();
    abreQ_Processo();
}

// ---------------------------------------------------------------------------------------------
// Controls

void TF_ProducaoAutomatizada::setCorPainelInicio(const QColor &cor)
{
    QPalette paleta = pnInicio->palette();
    paleta.setColor(QPalette::Window, cor);
    pnInicio->setPalette(paleta);
}

void TF_ProducaoAutomatizada::setBorderIcons(bool systemMenu)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint;
    if (systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Nothing to do when the flags already match, for instance on a second stop.
    if (windowFlags() == flags)
        return;
    // setWindowFlags re-creates a native window: it hides the window (which ends a modal loop)
    // and takes its focus. Once the native window exists its flags change in place.
    if (QWindow *nativa = windowHandle()) {
        // This updates only the widget's own record of its flags; the next call changes the real
        // window. Both are needed, or the comparison above would work with old flags.
        overrideWindowFlags(flags);
        nativa->setFlags(flags);
        return;
    }
    setWindowFlags(flags);
}

void TF_ProducaoAutomatizada::HabilitaBotaoInicio()
{
    // All three values are required. The station name is read-only for the operator, so if it
    // could not be read, the station cannot be started.
    const bool preenchido = !edtestacao->text().isEmpty() && !DBLookupComboBox1->currentText().isEmpty()
        && !cxDateEdit1->text().isEmpty();
    if (!preenchido) {
        setCorPainelInicio(corDesabilitado);
        pnInicio->setEnabled(false);
        return;
    }
    // While the station runs only the colour is refreshed; the panel's enabled state is left as it
    // was.
    if (btnInicio->text() == textoParar) {
        setCorPainelInicio(corExecutando);
    } else {
        setCorPainelInicio(corPronto);
        pnInicio->setEnabled(true);
    }
}

void TF_ProducaoAutomatizada::edtprogressoChange(const QString &texto)
{
    QPalette paleta = edtprogresso->palette();
    // Red appears only for exactly "Parado"; every other status text, including those sent by the
    // worker, is black.
    paleta.setColor(QPalette::Text, texto == textoParado ? QColor(Qt::red) : QColor(Qt::black));
    edtprogresso->setPalette(paleta);
}

void TF_ProducaoAutomatizada::btnatualizarClick()
{
    try {
        const Variant linha = Q_Empresa_.isActive() && !Q_Empresa_.eof()
            ? Q_Empresa_.field(QStringLiteral("id_linha_producao"))
            : Variant(0);
        const QDate dia = cxDateEdit1->date();
        MainTable->abre(DateTime::fromDate(dia.year(), dia.month(), dia.day()), linha.toInt64());
    } catch (const std::exception &error) {
        mostraErro(error);
    }
}

// The grid's query shares the connection with the worker: it runs once the events that came
// meanwhile (a new box reading among them) were handled, and only while no box is under way;
// requests that pile up meanwhile are one refresh, and the worker asks again after its box.
void TF_ProducaoAutomatizada::atualizaGradeAposCaixa()
{
    // exchange sets the flag and returns its old value: the first request queues a refresh, and
    // further ones return here until it has run. Five signals in a row therefore give one query.
    if (std::exchange(atualizacaoGradePendente_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh runs, so that a request arriving during the query queues
            // another one.
            atualizacaoGradePendente_ = false;
            if (worker_ && worker_->caixaEmCurso())
                return;
            btnatualizarClick();
        },
        Qt::QueuedConnection);
}

void TF_ProducaoAutomatizada::Button2Click()
{
    const QString endereco = InstallationSettings::value(QStringLiteral("port_test/address"), QStringLiteral("127.0.0.1"));
    const bool aberta = PortIsOpen(portaTeste, endereco);
    MessageBoxes::show({windowTitle(), aberta ? QStringLiteral("OPEN") : QStringLiteral("NOT OPEN"),
                        QMessageBox::Information, QMessageBox::Ok});
}

RelatorioTabelaErros &TF_ProducaoAutomatizada::relatorioTabelaErros()
{
    // Built on first use and then kept, so the header logo is read once per window and not for
    // every preview.
    if (!relatorioTabelaErros_)
        relatorioTabelaErros_ = std::make_unique<RelatorioTabelaErros>();
    return *relatorioTabelaErros_;
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick()
{
    try {
        relatorioTabelaErros().Exibe(this);
    } catch (const std::exception &error) {
        mostraErro(error);
    }
}

TF_Estatisticas *TF_ProducaoAutomatizada::janelaEstatisticas() const
{
    return estatisticas_.data();
}

void TF_ProducaoAutomatizada::btnEstatisticasClick()
{
    const bool comLinha = Q_Empresa_.isActive() && !Q_Empresa_.eof();
    const double linha = comLinha ? Q_Empresa_.field(QStringLiteral("id_linha_producao")).toDouble() : 0;
    const double empresa = comLinha ? Q_Empresa_.field(QStringLiteral("codigo_empresa")).toDouble() : 1;
    const QString descricao = comLinha ? Q_Empresa_.field(QStringLiteral("descricao")).toString() : QStringLiteral("TODAS");
    // An existing statistics window is reused: it gets the current line and is refreshed, so there
    // is never a second one.
    if (estatisticas_) {
        estatisticas_->setLinha(linha, empresa, descricao);
        estatisticas_->btnAtualizarClick();
    } else {
        FiltroEstatisticas filtro;
        filtro.idLinhaProducao = linha;
        filtro.codigoEmpresa = empresa;
        filtro.descricaoLinha = descricao;
        // The statistics paint refusals as the grid paints their rows.
        const auto cor = [this](int codigo) {
            switch (CorLinhaPorCodigo(codigo)) {
            case CorLinhaGrade::CaixaJaUtilizada:
                return pnERROR_0005->palette().color(QPalette::Window);
            case CorLinhaGrade::ErroGeral:
                return pnERROR_9999->palette().color(QPalette::Window);
            case CorLinhaGrade::Normal:
                break;
            }
            return QColor();
        };
        estatisticas_ = new TF_Estatisticas(filtro, cor, [this](const std::exception &erro) { mostraErro(erro); }, this);
    }
    estatisticas_->show();
    estatisticas_->raise();
    estatisticas_->activateWindow();
}

// Errors go to the library's error window when the host routed them there, otherwise to a
// plain message box.
void TF_ProducaoAutomatizada::mostraErro(const std::exception &error)
{
    // Every handler here passes its errors on to this call, because an exception must not escape
    // into Qt's event loop.
    TrataExcecoes::TrataExcecao(this, error);
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void TF_ProducaoAutomatizada::btnInicioClick()
{
    // The set-up of a worker lets events run (connection waits, message boxes): a second click
    // or F10 meanwhile must not build a second worker.
    if (criandoWorker_)
        return;
    if (btnInicio->text() == textoIniciar) {
        if (!encerrando_.empty()) {
            // The previous worker still holds the line and the peripherals: the new one is
            // created when it has ended.
            inicioPendente_ = true;
            ControlaProcesso(true);
            return;
        }
        // A database that went away while the station stood still: the connection comes back
        // first (a database that does not answer yet fails the set-up with its own message).
        esperaBanco_->cancela();
        esperaBanco_->tentaAgora(origemLog());
        // On failure the caption is still "Iniciar", so the station simply stays stopped.
        if (!criaWorker())
            return;
        ControlaProcesso(true);
    } else {
        // Cleared so that a restart after an error, which checks this flag, does not undo the
        // operator's stop.
        vReiniciaThread = false;
        ControlaProcesso(false);
    }
}

// Switches the whole window between running and stopped. Starting sets the texts, colours and
// timer first and then starts worker_ if it has not run yet; a start with no worker, or with a
// finished one, changes only the window. Stopping tells the worker to end but does not wait for
// it, so the window stays responsive.
void TF_ProducaoAutomatizada::ControlaProcesso(bool iniciar)
{
    if (iniciar) {
        // Takes away the close button for as long as the station runs; closeEvent refuses the
        // other ways to close.
        setBorderIcons(false);
        vErroThread = false;
        vReiniciaThread = cbReiniciaThread->isChecked();
        edtprogresso->setText(QStringLiteral("Aguardando a pesagem..."));
        btnInicio->setText(textoParar);
        setCorPainelInicio(corExecutando);
        TimerThread->start(intervaloTimerThread);
        // isStarted stays true after a run has ended, so a finished worker is not started twice
        // when ExecutarDepoisThread calls this.
        if (worker_ && !worker_->isStarted()) {
            try {
                iniciaWorker();
            } catch (const std::exception &error) {
                mostraErro(error);
                // Undoes the running state that was just set. The worker has not started, so the
                // stop branch destroys it.
                ControlaProcesso(false);
                return;
            }
        }
        DBLookupComboBox1->setEnabled(false);
        cxDateEdit1->setEnabled(false);
        return;
    }

    setBorderIcons(true);
    edtprogresso->setText(textoParado);
    btnInicio->setText(textoIniciar);
    setCorPainelInicio(corPronto);
    TimerThread->stop();
    // A stop also cancels a start that is still waiting for an older worker to end.
    inicioPendente_ = false;
    if (worker_) {
        // Sent on every stop, even when the worker was told to stop before. It comes ahead of
        // DesconectarThread, while the connection can still carry the signal.
        worker_->sinalizaErpParado();
        if (!worker_->stopRequested()) {
            worker_->DesconectarThread();
            mandaParar(*worker_);
        }
        // A worker whose end is being handled stays current until that handler forgets it.
        if (worker_.get() != terminando_) {
            // Destroying a worker waits for its thread, which would freeze the window until the
            // current box is finished. A started worker is therefore set aside until it reports
            // its end; one that never ran can go at once.
            if (worker_->isStarted())
                encerrando_.push_back(std::move(worker_));
            else
                esquece(std::move(worker_));
        }
    }
    habilitaEscolhaDaLinha();
}

// The line list and the date box change the queries a worker reads: they come back once the
// station is stopped and no stopped worker is still finishing its box.
void TF_ProducaoAutomatizada::habilitaEscolhaDaLinha()
{
    // Both conditions count: the caption changes as soon as stop is clicked, while the worker may
    // still be reading these queries for its last box.
    const bool livre = btnInicio->text() == textoIniciar && encerrando_.empty();
    DBLookupComboBox1->setEnabled(livre);
    cxDateEdit1->setEnabled(livre);
}

// Builds a worker for the selected line and makes it current, but does not start it;
// ControlaProcesso does that. Returns false when the set-up failed, after showing the error where
// there is one to show. The former worker_ is replaced only once the new one exists.
bool TF_ProducaoAutomatizada::criaWorker()
{
    // Marks the set-up as under way for btnInicioClick and closeEvent, and is put back on every
    // way out, exceptions included.
    const QScopedValueRollback emCriacao(criandoWorker_, true);
    std::unique_ptr<StationWorker> novo;
    try {
        novo = workerFactory_(*this);
    } catch (const CriacaoThreadAbortada &abortada) {
        // An aborted set-up shows no message here. Only an abort that asks for it also puts the
        // station into its stopped state.
        if (abortada.paraEstacao()) {
            vErroThread = true;
            vReiniciaThread = false;
            ControlaProcesso(false);
        }
        return false;
    } catch (const std::exception &error) {
        mostraErro(error);
        return false;
    }
    if (!novo)
        return false;
    // Queued always, so that the end-of-run handler never runs inside the worker's own emission;
    // a call that arrives after the worker was released finds the guard empty.
    const QPointer<StationWorker> guarda(novo.get());
    connect(
        guarda, &StationWorker::statusText, this,
        [this, guarda](const QString &texto) {
            // A worker that was told to stop may still send texts; only the current one may write
            // to the status box, or "Parado" would be overwritten.
            if (guarda && guarda == worker_.get())
                edtprogresso->setText(texto);
        },
        Qt::QueuedConnection);
    // Not limited to the current worker: a stopped one may still record its last box, and that row
    // belongs in the grid too.
    connect(guarda, &StationWorker::executaBotaoAtualizar, this, &TF_ProducaoAutomatizada::atualizaGradeAposCaixa,
            Qt::QueuedConnection);
    connect(
        guarda, &StationWorker::terminou, this,
        [this, guarda](bool comErro) {
            if (guarda)
                ExecutarDepoisThread(guarda, comErro);
        },
        Qt::QueuedConnection);
    // Safe to replace only now, when the new worker is complete and connected.
    if (worker_)
        esquece(std::move(worker_));
    worker_ = std::move(novo);
    return true;
}

void TF_ProducaoAutomatizada::iniciaWorker()
{
    StationWorker::StartValues valores;
    const Variant utilizaRendimento = BuscaConfiguracao(QStringLiteral("utiliza_rendimento"));
    // A missing setting counts as 0, so the worker never receives a null. An error while reading
    // it goes to ControlaProcesso, which stops the station.
    valores.utilizaRendimento = utilizaRendimento.isEmptyOrNull() ? Variant(0) : utilizaRendimento;
    valores.idioma = 0;
    worker_->start(valores);
}

void TF_ProducaoAutomatizada::mandaParar(StationWorker &worker)
{
    worker.requestStop();
}

// Takes ownership and ends the worker: its signals are cut first, then the object is destroyed
// when this method returns. For a worker that is still running, that destruction would wait for
// its thread, so running ones go through encerrando_ first.
void TF_ProducaoAutomatizada::esquece(std::unique_ptr<StationWorker> worker)
{
    if (worker)
        worker->disconnect();
}

void TF_ProducaoAutomatizada::TimerThreadTimer()
{
    // A run that ended on an error is started again by the wait for the database.
    if (esperaBanco_->aguardando())
        return;
    // A fresh worker, as two clicks would give: stop, then start.
    btnInicioClick();
    btnInicioClick();
}

// Handles the end of a run on the user-interface thread, for two kinds of worker. One found in
// encerrando_ was stopped earlier and is only cleared away, which may release a waiting start. The
// current worker ended by itself, so the window state and a possible restart are decided here.
void TF_ProducaoAutomatizada::ExecutarDepoisThread(StationWorker *terminado, bool comErro)
{
    const auto retirado = std::find_if(encerrando_.begin(), encerrando_.end(),
                                       [terminado](const auto &worker) { return worker.get() == terminado; });
    if (retirado != encerrando_.end()) {
        // A worker told to stop has ended: the window already left it.
        std::unique_ptr<StationWorker> antigo = std::move(*retirado);
        encerrando_.erase(retirado);
        esquece(std::move(antigo));
        if (fechando_)
            return;
        // If the station was started again meanwhile, its texts are left alone and the line stays
        // locked.
        if (btnInicio->text() == textoIniciar) {
            edtprogresso->setText(textoParado);
            habilitaEscolhaDaLinha();
        }
        // With several old workers, only the end of the last one lets the new worker be built.
        if (inicioPendente_ && encerrando_.empty()) {
            inicioPendente_ = false;
            if (criaWorker())
                ControlaProcesso(true);
            else
                ControlaProcesso(false);
        }
        return;
    }
    if (terminado != worker_.get() || fechando_)
        return;

    // Keeps ControlaProcesso from moving this worker to encerrando_. Its end has already been
    // reported, so nothing would ever remove it from that list, and closing the window would wait
    // for it forever.
    terminando_ = terminado;
    edtprogresso->setText(textoParado);
    if (comErro) {
        vErroThread = true;
        vReiniciaThread = cbReiniciaThread->isChecked();
    }
    // Both calls may run. After an error with the restart box checked, the first stops the station
    // and the second makes it look running again, but with no new worker: that one is built when
    // the database answers. With the box unchecked only the first runs and the station stays
    // stopped.
    if (vErroThread)
        ControlaProcesso(false);
    if (vReiniciaThread)
        ControlaProcesso(true);
    terminando_ = nullptr;
    // Released after both calls, because ControlaProcesso still looks at worker_.
    esquece(std::move(worker_));
    // Done even without automatic restart, since the grid is refreshed after the wait as well;
    // reiniciaAposErro then returns without starting anything.
    if (comErro)
        aguardaBancoEReinicia();
}

void TF_ProducaoAutomatizada::aguardaBancoEReinicia()
{
    esperaBanco_->aguarda(origemLog(), [this] {
        // The wait may end much later, so the window's state is checked again and not taken from
        // the time of the error.
        if (fechando_)
            return;
        btnatualizarClick();   // the grid the lost connection could not refresh
        reiniciaAposErro();
    });
}

// Not at the watchdog's next tick: as soon as the database answers.
void TF_ProducaoAutomatizada::reiniciaAposErro()
{
    // Much can change during the wait. Nothing is started when the restart is off, when the
    // operator has stopped the station, when another start has already made a worker, or when an
    // old one has not ended yet.
    if (fechando_ || !vReiniciaThread || btnInicio->text() != textoParar || worker_ || !encerrando_.empty())
        return;
    if (criaWorker())
        ControlaProcesso(true);
    else if (btnInicio->text() == textoParar)
        ControlaProcesso(false);
}

StationLog::Origem TF_ProducaoAutomatizada::origemLog() const
{
    StationLog::Origem origem;
    origem.estacao = nomeEstacao_;
    // Without a current line record the entry names only the station.
    if (Q_Empresa_.isActive() && !Q_Empresa_.eof())
        origem.linha = StationLog::linhaDaOrigem(Q_Empresa_.field(QStringLiteral("id_linha_producao")).toInt(),
                                                 Q_Empresa_.field(QStringLiteral("descricao")).toString());
    return origem;
}

void TF_ProducaoAutomatizada::aguardaWorkersEncerrando()
{
    // The workers' own queued calls keep running while the window waits for their end.
    while (!encerrando_.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}
