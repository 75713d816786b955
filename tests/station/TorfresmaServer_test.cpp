#include "station/HandOverFields.h"
#include "station/TorfresmaServer.h"

#include "EsperaCondicao.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

namespace {

TEST(TorfresmaServerTest, ControllerHostNameIsResolvedInTheBackgroundAndDecidesTheConnections)
{
    HandOverFields campos;
    TorfresmaServer servidor(campos, {QStringLiteral("3 LINHA 3 - TORFRESMA"), QStringLiteral("DEMO-STATION")});
    servidor.setHostPermitido(QStringLiteral("localhost"));
    // The window goes on while the name is resolved.
    EXPECT_TRUE(servidor.resolvendoHost());
    servidor.abre(0);

    // A controller that connects at once is decided when the name is known; what it sent is kept.
    const QString leitura = QStringLiteral("0000000010000003001R1012%10250g");
    QTcpSocket controlador;
    controlador.connectToHost(QHostAddress::LocalHost, servidor.porta());
    controlador.write(leitura.toLatin1());
    ASSERT_TRUE(esperaCondicao([&] { return campos.version(HandOverFields::RetornossServerAutomatizacao) > 0; }));
    EXPECT_FALSE(servidor.resolvendoHost());
    EXPECT_EQ(campos.value(HandOverFields::RetornossServerAutomatizacao), leitura);
    EXPECT_EQ(servidor.conexoes(), 1);
    EXPECT_TRUE(servidor.envia("200"));
}

} // namespace
