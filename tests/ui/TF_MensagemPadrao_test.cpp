#include "ui/TF_MensagemPadrao.h"

#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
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

// An answer that comes while the window is still being shown (its show handler lets events through
// before the modal loop runs) still ends the window with that answer.
TEST(TF_MensagemPadraoTest, AnAnswerGivenWhileTheWindowIsBeingShownEndsItWithThatAnswer)
{
    struct Caso {
        const char *nome;
        std::function<void(TF_MensagemPadrao &)> responde;
        int resultado;
    };
    const Caso casos[] = {
        {"Ok", [](TF_MensagemPadrao &janela) { janela.btnOk->click(); }, QDialog::Accepted},
        {"Esc", [](TF_MensagemPadrao &janela) { janela.reject(); }, QDialog::Rejected},
        {"Não", [](TF_MensagemPadrao &janela) { janela.btnNao->click(); }, QMessageBox::No},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TF_MensagemPadrao janela;
        const int nivelAntes = QThread::currentThread()->loopLevel();
        bool antesDoLaco = false;
        // Posted now, it is delivered by the first events let through: those of the show handler.
        QMetaObject::invokeMethod(
            &janela,
            [&] {
                antesDoLaco = QThread::currentThread()->loopLevel() == nivelAntes;
                caso.responde(janela);
            },
            Qt::QueuedConnection);
        // Only so that a broken window does not hang the test: shown again and closed from its loop.
        constexpr int esgotada = -2;
        QTimer::singleShot(20000, &janela, [&janela] {
            janela.show();
            janela.done(esgotada);
        });
        const int resultado = janela.exec();

        EXPECT_TRUE(antesDoLaco) << "the answer came from the modal loop, not while being shown";
        EXPECT_EQ(resultado, caso.resultado);
        EXPECT_FALSE(janela.isVisible());
    }
}

} // namespace
