/*
 * Gives a window its ways of closing and turns Enter into a step to the next field. While the
 * window is shown, it filters the events of the whole application, so eventFilter sees a key press
 * before the focused control does. A plain Enter goes on to FormKeyPress, whose result decides
 * whether the control still receives the key. The tool button, the menu entry and Esc all end in
 * B_SairClick.
 */
#include "ui/TF_Single_Form5.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    ToolBar1->addWidget(B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // Esc works without the menu being open because the action belongs to the window as well.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    // FormCreate is not virtual, so this runs the version of this class even when a derived window
    // is being constructed.
    FormCreate();
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Going through the button means a disabled B_Sair also blocks Esc and the menu entry.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate()
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow() {}

bool TF_Single_Form5::FormKeyPress(QWidget *controleAtivo)
{
    if (qobject_cast<QPlainTextEdit *>(controleAtivo) || qobject_cast<QTextEdit *>(controleAtivo))
        return false;
    if (auto *grade = qobject_cast<QAbstractItemView *>(controleAtivo)) {
        const QAbstractItemModel *modelo = grade->model();
        const QModelIndex atual = grade->currentIndex();
        if (modelo && atual.isValid()) {
            // Wraps within the row: with 4 columns, column 2 goes to 3 and column 3 back to 0. The
            // row never changes.
            const int coluna = atual.column() + 1 < modelo->columnCount(atual.parent()) ? atual.column() + 1 : 0;
            grade->setCurrentIndex(modelo->index(atual.row(), coluna, atual.parent()));
        }
        // The grid still receives Enter after the column has moved.
        return false;
    }
    focusNextChild();
    return true;
}

// The window sees the keys of its controls first.
bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        // focusWidget() is this window's own focus control, so keys sent to controls of other
        // windows fail the comparison below.
        QWidget *controleAtivo = focusWidget() ? focusWidget() : this;
        // The keypad's Enter and Shift+Enter are Enter too.
        const bool enter = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
                           && (tecla->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
        // Only the first delivery (to the focused control), not its propagation to the parents.
        if (enter && watched == controleAtivo)
            return FormKeyPress(controleAtivo);
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    // Show events can repeat, but Qt keeps a filter installed only once per object, so the single
    // removal in hideEvent is enough.
    qApp->installEventFilter(this);
    TF_Global_Form5::showEvent(event);
    FormShow();
}

void TF_Single_Form5::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    TF_Global_Form5::hideEvent(event);
}
