/*
 * Checks how a station's port name becomes a device path and how a PortaSerial keeps that name
 * beside the device. Configured names follow the map, and names it cannot resolve pass through
 * unchanged.
 */
#include "peripherals/PortaSerial.h"

#include "support/QtPrinters.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

TEST(PortaSerial, StationNamesMapToDevices)
{
    PtyPair pty;
    ASSERT_TRUE(pty.pronto());
    MapaPortasCom mapa{{3, pty.b()}};
    qunsetenv("STATION_SERIAL_COM4");   // not configured: the default device
    qunsetenv("STATION_SERIAL_COM12");
    // A path that does not exist keeps settings on the machine from changing the results.
    qputenv("STATION_SETTINGS", "/nonexistent/station.ini");

    // An unconfigured COM port gets the device one number lower: COM4 is /dev/ttyS3.
    const std::pair<QString, QString> casos[] = {
        {"COM3", pty.dispositivoB()},      // configured, links resolved
        {"com3", pty.dispositivoB()},
        {"COM4", "/dev/ttyS3"},
        {"COM12", "/dev/ttyS11"},
        {"COM7", "/nonexistent/station-test-com7"},
        {pty.b(), pty.dispositivoB()},     // a path is a device path
        {"/dev/ttyUSB9", "/dev/ttyUSB9"},
        {"ttyUSB0", "ttyUSB0"},            // left to the serial library
        {"COM0", "COM0"},
        {"", ""},
    };
    for (const auto &[nome, caminho] : casos)
        EXPECT_EQ(CaminhoPortaSerial(nome), caminho) << nome.toStdString();
    qunsetenv("STATION_SETTINGS");
}

TEST(PortaSerial, KeepsTheStationsNameBesideTheDevice)
{
    MapaPortasCom mapa{{2, "/dev/ttyUSB1"}};
    PortaSerial porta;
    porta.setPorta("COM2");
    EXPECT_EQ(porta.Porta(), "COM2");
    EXPECT_EQ(NomePorta(porta), "COM2");
    EXPECT_EQ(porta.portName(), "ttyUSB1");   // the serial library drops /dev/

    // A plain QSerialPort has no place for the station's name, so only the device name comes back.
    QSerialPort simples;
    DefineNomePorta(simples, "COM2");
    EXPECT_EQ(NomePorta(simples), "ttyUSB1");
}

} // namespace
