/*
 * Previews a report in a modal window and lets the operator page, zoom, print or save it as PDF.
 * Execute hands the report to the viewer and shows the window; FormShow then puts the focus in the
 * page field, and that focus event starts the rendering. The page field is also the keyboard
 * centre: an event filter on it turns keys into scrolling and page changes, and leaving it jumps
 * to the typed page. Page and status changes come back through the viewer's signals, which refresh
 * the field and the status line.
 */
#include "ui/TF_Preview.h"

#include "core/StationError.h"
#include "ui/MessageBoxes.h"
#include "ui/ReportOutput.h"
#include "ui/ReportViewer.h"
#include "ui/TNumEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Order matters: AdrockComboBox1Change compares the choice with the first three entries by index
// and reads the others as a number followed by a percent sign. FormShow selects entry 0. A new
// named entry needs its own branch there.
const QStringList TF_Preview::itensZoom = {
    QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
    QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
    QStringLiteral("100%"), QStringLiteral("150%"),
};

TF_Preview::TF_Preview(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    ppViewer1 = new ReportViewer(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Needs ToolBar1, the parent of its buttons and fields, and creates the NumEdit1 and
    // AdrockComboBox1 used further down. montaMenu likewise needs ppViewer1 to exist.
    montaBarra();

    auto *painelStatus = new QFrame(this);
    painelStatus->setFrameShape(QFrame::StyledPanel);
    auto *layoutStatus = new QHBoxLayout(painelStatus);
    layoutStatus->setContentsMargins(6, 2, 6, 2);
    L_Status = new QLabel(QStringLiteral("..."), painelStatus);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    layoutStatus->addWidget(L_Status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(painelStatus);

    montaMenu();

    connect(ppViewer1, &ReportViewer::pageChanged, this, &TF_Preview::ppViewer1PageChange);
    connect(ppViewer1, &ReportViewer::statusChanged, this, &TF_Preview::ppViewer1StatusChange);
    connect(AdrockComboBox1, &QComboBox::activated, this, &TF_Preview::AdrockComboBox1Change);   // the operator's choice, also of the entry shown
    // Focus changes and keys of the field reach eventFilter from here on; without this the report
    // would not be rendered on first focus.
    NumEdit1->installEventFilter(this);
}

QToolButton *TF_Preview::botao(const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setFixedSize(87, 50);
    // Clicking a button leaves the focus in the page field, so it doesn't set off NumEdit1Exit and
    // the scrolling keys go on working.
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b);
    return b;
}

QWidget *TF_Preview::comLegenda(const QString &legenda, QWidget *controle)
{
    auto *grupo = new QWidget(ToolBar1);
    auto *layout = new QVBoxLayout(grupo);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(legenda, grupo));
    // Adding the control to this layout moves it from the tool bar into the group, so caption and
    // control sit in the bar as one widget.
    layout->addWidget(controle);
    ToolBar1->addWidget(grupo);
    return grupo;
}

void TF_Preview::montaBarra()
{
    B_Sair = botao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Imprime = botao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_GravaPdf = botao(QStringLiteral("B_GravaPdf"), QStringLiteral("&PDF"),
                       QStringLiteral("Gravar o relatório em arquivo PDF"));
    ToolBar1->addSeparator();
    SpeedButton3 = botao(QStringLiteral("SpeedButton3"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    SpeedButton4 = botao(QStringLiteral("SpeedButton4"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    SpeedButton5 = botao(QStringLiteral("SpeedButton5"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    SpeedButton6 = botao(QStringLiteral("SpeedButton6"), QStringLiteral(">|"), QStringLiteral("Última página"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    NumEdit1 = new TNumEdit(ToolBar1);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(80);
    comLegenda(QStringLiteral("Paginação"), NumEdit1);

    AdrockComboBox1 = new QComboBox(ToolBar1);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->addItems(itensZoom);
    comLegenda(QStringLiteral("Zoom"), AdrockComboBox1);

    connect(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this, &TF_Preview::B_ImprimeClick);
    connect(B_GravaPdf, &QToolButton::clicked, this, &TF_Preview::B_GravaPdfClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Preview::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Preview::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Preview::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_Preview::SpeedButton6Click);
}

void TF_Preview::montaMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Builds a menu entry whose handler is a slot of this class, and returns the action for the
    // matching member. The same action goes into the menu and the window, so both routes run the
    // same slot.
    auto item = [this](const QString &nome, const QString &texto, const QKeySequence &atalho, auto handler) {
        QAction *acao = PopupMenu1->addAction(texto);
        acao->setObjectName(nome);
        acao->setShortcut(atalho);
        addAction(acao);   // the shortcut works anywhere in the window
        connect(acao, &QAction::triggered, this, handler);
        return acao;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TF_Preview::B_ImprimeClick);
    GravaPdf1 = item(QStringLiteral("GravaPdf1"), QStringLiteral("Gravar em PDF ..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                     &TF_Preview::B_GravaPdfClick);
    PopupMenu1->addSeparator();
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G), &TF_Preview::Irparapgina1Click);
    Zoom1 = item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                 &TF_Preview::Zoom1Click);
    PopupMenu1->addSeparator();
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), &TF_Preview::B_SairClick);

    // The requested point is relative to the widget that was clicked, so each target maps it with
    // its own mapToGlobal; using the window's for the viewer would misplace the menu.
    for (QWidget *alvo : {static_cast<QWidget *>(this), static_cast<QWidget *>(ppViewer1)}) {
        alvo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(alvo, &QWidget::customContextMenuRequested, this,
                [this, alvo](const QPoint &ponto) { PopupMenu1->popup(alvo->mapToGlobal(ponto)); });
    }
}

void TF_Preview::Execute(Report &report)
{
    // Must come before the window is shown, because showing it leads to the rendering. The viewer
    // is given the address, so the report has to outlive this modal call.
    ppViewer1->setReport(&report);
    setWindowState(windowState() | Qt::WindowMaximized);
    MessageBoxes::execDialog(*this);
}

// ---------------------------------------------------------------------------------------------
// Showing and rendering

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the zoom choice and avoids rendering the report again.
    if (!event->spontaneous())
        FormShow();
}

void TF_Preview::FormShow()
{
    // Cleared before setFocus, since the focus event may call NumEdit1Enter at once and a true
    // flag would suppress the rendering. Setting the index from code doesn't emit activated, so no
    // zoom is sent to the viewer here.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    NumEdit1->setFocus();
    activateWindow();
}

void TF_Preview::NumEdit1Enter()
{
    // The field gains the focus many times while the window is open, but renders on the first
    // since FormShow. The flag is set before print() so that a focus event arriving during it
    // can't start a second run.
    if (Executed)
        return;
    Executed = true;
    ppViewer1->print();
}

void TF_Preview::NumEdit1Exit()
{
    // Runs on Enter and when the focus leaves the field. Once the report is rendered, the field is
    // overwritten with the page the viewer is on, so it doesn't keep a number that differs from
    // the page shown.
    ppViewer1->gotoPage(int(NumEdit1->Value()));
    if (ppViewer1->isRendered())
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1PageChange()
{
    // Keeps the field in step however the page was changed: by buttons, by keys or by a typed
    // number.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->status());
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            NumEdit1Enter();
            break;
        case QEvent::FocusOut: {
            const auto razao = static_cast<QFocusEvent *>(event)->reason();
            // Switching to another window or opening a popup such as the context menu doesn't
            // count as leaving the field, so a half-typed number stays and no jump is made.
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
                NumEdit1Exit();
            break;
        }
        case QEvent::KeyPress:
            // A key that was used stops here and reaches neither the field nor the dialog; other
            // keys, such as digits, go on to the field. Focus events are merely observed and
            // passed on.
            if (NumEdit1KeyDown(*static_cast<QKeyEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keys of the page field that move through the report; true when the key was used.
bool TF_Preview::NumEdit1KeyDown(const QKeyEvent &event)
{
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    // An exact comparison: Ctrl together with Shift doesn't count, so Ctrl+Shift+End scrolls
    // within the page instead of going to the last one.
    const bool soCtrl = event.modifiers() == Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        // Moves ten single steps, and the scroll bar limits the value. With a step of 20 and a
        // position of 150, the target of -50 becomes a minimum of 0; the next press goes to the
        // bottom of the previous page, so reading continues upwards. At the top of page 1 the key
        // is used up without effect.
        if (vertical->value() > vertical->minimum()) {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        } else if (ppViewer1->absolutePageNo() > 1) {
            ppViewer1->priorPage();
            vertical->setValue(vertical->maximum());
        }
        return true;
    case Qt::Key_PageDown:
        // The mirror of PageUp: with a step of 20, a position of 900 and a maximum of 1000, the
        // target of 1100 stops at 1000, and the next press opens the following page at its top.
        if (vertical->value() < vertical->maximum()) {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        } else if (ppViewer1->absolutePageNo() < ppViewer1->pageCount()) {
            ppViewer1->nextPage();
            vertical->setValue(vertical->minimum());
        }
        return true;
    case Qt::Key_End:
        if (soCtrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(vertical->maximum());
        return true;
    case Qt::Key_Home:
        if (soCtrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(vertical->minimum());
        return true;
    case Qt::Key_Left:
        // The arrows scroll the page, so they don't move the cursor within the typed number.
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        return true;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        return true;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        return true;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons, menu and zoom

void TF_Preview::AdrockComboBox1Change()
{
    const QString escolha = AdrockComboBox1->currentText();
    // The named entries are tested first because they hold no number to parse. "75%" loses its
    // sign and becomes 75; "Tamanho Normal" and "100%" both give 100.
    if (escolha == itensZoom[0])
        ppViewer1->setZoomSetting(ReportViewer::Zoom::PageWidth);
    else if (escolha == itensZoom[1])
        ppViewer1->setZoomSetting(ReportViewer::Zoom::WholePage);
    else if (escolha == itensZoom[2])
        ppViewer1->setZoomPercentage(100);
    else
        ppViewer1->setZoomPercentage(QString(escolha).remove(QLatin1Char('%')).toInt());
    // Gives the keys back to the page field after a choice. Executed is already set by then, so
    // this doesn't render again.
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick()
{
    if (!ppViewer1->report())
        return;
    // A StationError is shown as a warning and the preview stays open, so the operator can try
    // again; other exceptions are not caught here.
    try {
        ReportOutput::imprime(*ppViewer1->report(), this);
    } catch (const StationError &erro) {
        MessageBoxes::advertencia(erro.message());
    }
}

void TF_Preview::B_GravaPdfClick()
{
    if (!ppViewer1->report())
        return;
    try {
        ReportOutput::gravaPdfComo(*ppViewer1->report(), this);
    } catch (const StationError &erro) {
        MessageBoxes::advertencia(erro.message());
    }
}

void TF_Preview::B_SairClick()
{
    // Ends the modal loop that Execute is waiting in. The button, the menu entry and Escape all
    // come through here.
    close();
}

void TF_Preview::SpeedButton3Click()
{
    // The page buttons don't touch the page field themselves; it follows through pageChanged.
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

void TF_Preview::Irparapgina1Click()
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
    // The old number is selected so that typing replaces it; Enter then makes the jump through
    // NumEdit1Exit.
    NumEdit1->selectAll();
}

void TF_Preview::Zoom1Click()
{
    // Taking the focus from the page field runs NumEdit1Exit first, so a number typed there is
    // applied before the zoom is chosen.
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}
