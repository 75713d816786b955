#include "ui/TF_MensagemPadrao.h"

#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

struct MensagemVista {
    QString texto;
    int tamanhoFonte = 0;
    bool naInterface = false;
    bool soOk = false;
    std::optional<SomErro> som;
};

// Records the standard message instead of waiting for the operator; shows it for a moment so
// that its show handler (the error sound) runs.
MessageBoxes::ScopedAnswerer registra(QList<MensagemVista> &vistas)
{
    return MessageBoxes::ScopedAnswerer({}, [&vistas](QDialog &dialogo) {
        auto &janela = dynamic_cast<TF_MensagemPadrao &>(dialogo);
        janela.show();
        janela.hide();
        vistas << MensagemVista{janela.lblMsg->text(), janela.lblMsg->font().pointSize(),
                                QThread::currentThread() == qApp->thread(),
                                !janela.btnSim->isVisibleTo(&janela) && !janela.btnNao->isVisibleTo(&janela)
                                    && janela.btnOk->isVisibleTo(&janela),
                                janela.somTocado()};
        return int(QDialog::Accepted);
    });
}

TEST(ExibeMensagemPadraoTest, ShowsTheTrimmedTextWithItsFontSizeAndOnlyOk)
{
    QList<MensagemVista> vistas;
    auto answerer = registra(vistas);
    ExibeMensagemPadrao(QStringLiteral("  \r\n Etiqueta não impressa \n\t "), 24, false);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Etiqueta não impressa"));
    EXPECT_EQ(vistas[0].tamanhoFonte, 24);
    EXPECT_TRUE(vistas[0].soOk);
    EXPECT_FALSE(vistas[0].som.has_value());
}

TEST(ExibeMensagemPadraoTest, ErrorSoundWithoutItsFileBeepsAndStillShows)
{
    qputenv("STATION_SOUND_ERROR_FILE", "/nonexistent/Erro.wav");
    QList<MensagemVista> vistas;
    auto answerer = registra(vistas);
    ExibeMensagemPadrao(QStringLiteral("Falha"), 19, true);
    qunsetenv("STATION_SOUND_ERROR_FILE");
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas[0].som, SomErro::Bipe);
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Falha"));
}

TEST(ExibeMensagemPadraoTest, WorkerThreadReachesTheUserInterfaceThread)
{
    QList<MensagemVista> vistas;
    auto answerer = registra(vistas);
    std::atomic<bool> terminou = false;
    std::thread trabalhador([&] {
        ExibeMensagemPadrao(QStringLiteral(" do trabalhador "), 19, false);
        terminou = true;
    });
    while (!terminou)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    trabalhador.join();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].naInterface);
    EXPECT_EQ(vistas[0].texto, QStringLiteral("do trabalhador"));
}

} // namespace
