/*
 * Checks that DataPacket cuts the bytes of its attached port into packets between a start and a
 * stop text. Each test writes to one end of a linked pair, and the event loop brings the bytes to
 * the other end, where finished packets are signalled through OnPacket.
 */
#include "peripherals/DataPacket.h"

#include "support/QtPrinters.h"
#include "support/EsperaEventos.h"
#include "peripherals/PortaSerial.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

TEST(DataPacket, PacketsOfTheAttachedPortOnlyAsWindows1252Text)
{
    PtyPair primeiro, segundo;
    ASSERT_TRUE(primeiro.pronto() && segundo.pronto());
    PortaSerial portaPrimeiro, portaSegundo;
    portaPrimeiro.setPorta(primeiro.b());
    portaSegundo.setPorta(segundo.b());
    ASSERT_TRUE(portaPrimeiro.open(QIODevice::ReadWrite));
    ASSERT_TRUE(portaSegundo.open(QIODevice::ReadWrite));

    DataPacket pacote;
    // This start text is the single byte AB in Windows-1252 but two bytes in UTF-8, so it matches
    // only if converted to the former.
    pacote.setStartString(QString::fromUtf8("«"));
    pacote.setStopString("\r\n");
    EXPECT_EQ(pacote.StartString(), QString::fromUtf8("«"));
    QStringList recebidos;
    QObject::connect(&pacote, &DataPacket::OnPacket, [&](const QString &p) { recebidos << p; });

    pacote.setComPort(&portaPrimeiro);
    escreve(primeiro.a(), "\xab" "a\xe7o\r\n\xab" "metade");
    ASSERT_TRUE(esperaAte([&] { return !recebidos.isEmpty(); }));
    EXPECT_EQ(recebidos, QStringList(QString::fromUtf8("aço")));

    // Moving to another port drops the half packet of the first.
    pacote.setComPort(&portaSegundo);
    // Would complete "metade" if the first port were still being read.
    escreve(primeiro.a(), " perdida\r\n");
    escreve(segundo.a(), "\xab" "nova\r\n");
    ASSERT_TRUE(esperaAte([&] { return recebidos.size() >= 2; }));
    EXPECT_EQ(recebidos, QStringList({QString::fromUtf8("aço"), "nova"}));
}

TEST(DataPacket, OverlongPacketIsDroppedAndReportedOnce)
{
    PtyPair pty;
    ASSERT_TRUE(pty.pronto());
    PortaSerial porta;
    porta.setPorta(pty.b());
    ASSERT_TRUE(porta.open(QIODevice::ReadWrite));
    DataPacket pacote;
    pacote.setStartString("\x02");
    pacote.setStopString("\r");
    pacote.setComPort(&porta);
    QStringList recebidos;
    int descartados = 0;
    QObject::connect(&pacote, &DataPacket::OnPacket, [&](const QString &p) { recebidos << p; });
    QObject::connect(&pacote, &DataPacket::OnPacoteDescartado, [&] { ++descartados; });

    // The overlong packet is three times the limit yet must be counted once, and the "ok" right
    // after its stop text must still arrive.
    escreve(pty.a(), "\x02" + QByteArray(3 * PacketFramer::tamanhoMaximoPacote, 'x') + "\r\x02" "ok\r");
    ASSERT_TRUE(esperaAte([&] { return !recebidos.isEmpty(); }));
    EXPECT_EQ(recebidos, QStringList("ok"));
    EXPECT_EQ(descartados, 1);
}

} // namespace
