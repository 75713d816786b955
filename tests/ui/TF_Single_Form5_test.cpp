/*
 * Checks how a single-record window treats Enter in line edits, a memo and a grid, and that its
 * Sair1 action closes it. A small subclass supplies the controls, and its helper focuses one of
 * them and delivers a key press straight to it. The tests then look at which widget, text position
 * or grid cell the key led to.
 */
#include "ui/TF_Single_Form5.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A single-record window with two edits, a memo and a grid.
class JanelaRegistro : public TF_Single_Form5 {
public:
    // The order of creation matters: Qt's default tab order follows it, which makes segundo the
    // field after primeiro. The window is parent to all the controls and the model, so it deletes
    // them.
    JanelaRegistro()
    {
        primeiro = new QLineEdit(this);
        segundo = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        modelo = new QStandardItemModel(2, 3, this);
        grade = new QTableView(this);
        grade->setModel(modelo);
        for (QWidget *controle : std::initializer_list<QWidget *>{primeiro, segundo, memo, grade})
            contentLayout()->addWidget(controle);
    }

    // sendEvent delivers the key synchronously and leaves ownership with the caller, so the event
    // can live on the stack and the result can be checked on return.
    void pressionaEnter(QWidget *controle, Qt::Key chave = Qt::Key_Return, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        controle->setFocus();
        QKeyEvent tecla(QEvent::KeyPress, chave, modificadores, QStringLiteral("\r"));
        QApplication::sendEvent(controle, &tecla);
    }

    QLineEdit *primeiro;
    QLineEdit *segundo;
    QPlainTextEdit *memo;
    QStandardItemModel *modelo;
    QTableView *grade;
};

TEST(TF_Single_Form5Test, EnterMovesToTheNextFieldAndInsertsALineInAMemo)
{
    JanelaRegistro janela;
    janela.show();
    janela.pressionaEnter(janela.primeiro);
    EXPECT_EQ(janela.focusWidget(), janela.segundo);

    janela.memo->setPlainText(QStringLiteral("a"));
    // setPlainText leaves the caret at the start; without this move the new line would land before
    // the "a".
    janela.memo->moveCursor(QTextCursor::End);
    janela.pressionaEnter(janela.memo);
    EXPECT_EQ(janela.focusWidget(), janela.memo);
    EXPECT_EQ(janela.memo->toPlainText(), QStringLiteral("a\n"));
}

// The keypad's Enter and Enter with Shift are the same key to the window; Ctrl+Enter is not.
TEST(TF_Single_Form5Test, EveryEnterKeyMovesToTheNextField)
{
    struct Caso {
        const char *nome;
        Qt::Key chave;
        Qt::KeyboardModifiers modificadores;
        bool passaAoSeguinte;
    };
    const Caso casos[] = {
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, true},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
    };
    for (const Caso &caso : casos) {
        // A new window for each case keeps the focus moved by one key from affecting the next.
        JanelaRegistro janela;
        janela.show();
        janela.pressionaEnter(janela.primeiro, caso.chave, caso.modificadores);
        EXPECT_EQ(janela.focusWidget(), caso.passaAoSeguinte ? static_cast<QWidget *>(janela.segundo) : janela.primeiro)
            << caso.nome;
    }
}

TEST(TF_Single_Form5Test, EnterInAGridMovesToTheNextColumnAndFromTheLastToTheFirst)
{
    JanelaRegistro janela;
    janela.show();
    // The model has columns 0 to 2, so starting at column 1 reaches the last column with one Enter
    // and wraps with the second. The wrap stays in row 1 instead of changing rows.
    janela.grade->setCurrentIndex(janela.modelo->index(1, 1));
    janela.pressionaEnter(janela.grade);
    EXPECT_EQ(janela.grade->currentIndex(), janela.modelo->index(1, 2));
    janela.pressionaEnter(janela.grade);
    EXPECT_EQ(janela.grade->currentIndex(), janela.modelo->index(1, 0));
}

TEST(TF_Single_Form5Test, SairClosesTheWindow)
{
    JanelaRegistro janela;
    janela.show();
    // Without this precondition, a window that had never been shown would pass the check after the
    // trigger.
    ASSERT_TRUE(janela.isVisible());
    janela.Sair1->trigger();
    EXPECT_FALSE(janela.isVisible());
    // JanelaRegistro sets no title, so the base form's placeholder is what remains.
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("<Inserir um Título>"));
}

} // namespace
