/*
 * Clicks the window's hidden port test button with a local server first listening, then closed.
 */
#include "StationWindowFixture.h"

#include <QPushButton>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

class PortTestButtonTest : public StationWindowTest {};

TEST_F(PortTestButtonTest, HiddenButtonTestsPort9095OfTheConfiguredAddress)
{
    qputenv("STATION_PORT_TEST_ADDRESS", "127.0.0.1");
    struct Limpa {
        // The destructor clears the variable even when the test skips or an assertion returns
        // early.
        ~Limpa() { qunsetenv("STATION_PORT_TEST_ADDRESS"); }
    } limpa;
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 9095))
        GTEST_SKIP() << "port 9095 is in use on this machine";

    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    auto *botao = janela.controle<QPushButton>("Button2");
    ASSERT_NE(botao, nullptr);
    EXPECT_FALSE(botao->isVisible());
    // click() works on a hidden button too, so no visibility is needed.
    botao->click();
    servidor.close();
    botao->click();
    EXPECT_EQ(mensagens.textos(), (QStringList{"OPEN", "NOT OPEN"}));
}

} // namespace
