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

    void pressionaEnter(QWidget *controle)
    {
        controle->setFocus();
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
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
    janela.memo->moveCursor(QTextCursor::End);
    janela.pressionaEnter(janela.memo);
    EXPECT_EQ(janela.focusWidget(), janela.memo);
    EXPECT_EQ(janela.memo->toPlainText(), QStringLiteral("a\n"));
}

TEST(TF_Single_Form5Test, EnterInAGridMovesToTheNextColumnAndFromTheLastToTheFirst)
{
    JanelaRegistro janela;
    janela.show();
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
    ASSERT_TRUE(janela.isVisible());
    janela.Sair1->trigger();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("<Inserir um Título>"));
}

} // namespace
