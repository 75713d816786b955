/*
 * Checks that PortIsOpen tells a listening loopback port from a closed one and from port 0.
 */
#include "lines/PortIsOpen.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

TEST(PortIsOpen, TrueForAListeningPortAndFalseForAClosedOne)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    // Read before close(), after which serverPort() returns 0.
    const int porta = servidor.serverPort();
    EXPECT_TRUE(PortIsOpen(porta, QStringLiteral("127.0.0.1")));

    servidor.close();
    EXPECT_FALSE(PortIsOpen(porta, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(PortIsOpen(0, QStringLiteral("127.0.0.1")));
}

} // namespace
