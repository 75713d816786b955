#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace {

// A window that refuses to close while it is told to.
class JanelaQueRecusa : public QWidget {
public:
    bool recusa = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (recusa)
            event->ignore();
        else
            event->accept();
    }
};

TEST(MessageBoxesExecWindow, WaitsUntilTheWindowHasClosed)
{
    JanelaQueRecusa janela;
    QStringList passos;
    QTimer::singleShot(0, &janela, [&] {
        // Its native window re-created by a change of flags: hidden and shown again at once.
        janela.setWindowFlags(janela.windowFlags() | Qt::WindowStaysOnTopHint);
        janela.show();
        QTimer::singleShot(0, &janela, [&] {
            passos << QStringLiteral("recriada");
            janela.recusa = true;
            janela.close();
            QTimer::singleShot(0, &janela, [&] {
                passos << QStringLiteral("fechamento recusado");
                janela.recusa = false;
                janela.close();
            });
        });
    });

    MessageBoxes::execWindow(janela);
    EXPECT_EQ(passos, (QStringList{QStringLiteral("recriada"), QStringLiteral("fechamento recusado")}));
    EXPECT_FALSE(janela.isVisible());
}

} // namespace
