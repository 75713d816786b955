/*
 * Checks that a serial port's settings survive a round trip through an INI file.
 * GravaConfiguracaoPorta writes them to a given folder, or to the KALOMIRE folder under the
 * temporary one when none is given, and CarregaConfiguracaoPorta puts them onto another port.
 * Values that are missing or cannot be used leave that port's own settings in place.
 */
#include "peripherals/ConfiguracaoPorta.h"

#include "support/QtPrinters.h"
#include "support/MensagensRegistradas.h"
#include "peripherals/PortaSerial.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ConfiguracaoPorta, FolderIsTheMakersFolderInTheTemporaryFolder)
{
    PastaTemporariaDeTeste temporaria;
    const QString pasta = PastaConfiguracaoPortas();
    // The path ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(pasta, temporaria.caminho() + "/KALOMIRE/");
    EXPECT_TRUE(QDir(pasta).exists());
}

TEST(ConfiguracaoPorta, EverySettingIsStoredAndRestored)
{
    PastaTemporariaDeTeste temporaria;
    PortaSerial gravada;
    gravada.setPorta("COM7");
    // The values from here on differ from QSerialPort's defaults, so one that is lost in the file
    // shows up.
    gravada.setBaudRate(19200);
    gravada.setDataBits(QSerialPort::Data7);
    gravada.setStopBits(QSerialPort::OneAndHalfStop);
    gravada.setParity(QSerialPort::MarkParity);
    gravada.setFlowControl(QSerialPort::SoftwareControl);
    GravaConfiguracaoPorta(&gravada, "", "PORT.INI");

    PortaSerial lida;
    ASSERT_TRUE(CarregaConfiguracaoPorta(lida, PastaConfiguracaoPortas(), "PORT.INI"));
    EXPECT_EQ(lida.Porta(), "COM7");
    EXPECT_EQ(lida.baudRate(), 19200);
    EXPECT_EQ(lida.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(lida.stopBits(), QSerialPort::OneAndHalfStop);
    EXPECT_EQ(lida.parity(), QSerialPort::MarkParity);
    EXPECT_EQ(lida.flowControl(), QSerialPort::SoftwareControl);
}

TEST(ConfiguracaoPorta, GivenFolderIsUsedAndOtherObjectsStoreNothing)
{
    QTemporaryDir pasta;
    PortaSerial porta;
    porta.setPorta("COM2");
    GravaConfiguracaoPorta(&porta, pasta.path(), "OUTRA.INI");
    EXPECT_TRUE(QFile::exists(pasta.filePath("OUTRA.INI")));

    QTimer outroObjeto;
    // An object that is not a serial port, or a null one, is passed over without creating a file.
    GravaConfiguracaoPorta(&outroObjeto, pasta.path(), "NADA.INI");
    GravaConfiguracaoPorta(nullptr, pasta.path(), "NADA.INI");
    EXPECT_FALSE(QFile::exists(pasta.filePath("NADA.INI")));
}

TEST(ConfiguracaoPorta, MissingOrDamagedSettingsLeaveThePortAsItWas)
{
    QTemporaryDir pasta;
    PortaSerial porta;
    porta.setPorta("COM1");
    porta.setBaudRate(4800);
    EXPECT_FALSE(CarregaConfiguracaoPorta(porta, pasta.path(), "PORT.INI"));

    QFile arquivo(pasta.filePath("PORT.INI"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Each line is judged alone: "rapido", 12 and 3 are ignored, so 4800, 8 and 1 remain, while
    // the parity is taken. Loading still returns true, as false is the result for a missing file.
    arquivo.write("[ComPort]\nBaudRate=rapido\nDataBits=12\nParity=Even\nStopBits=3\n");
    arquivo.close();
    EXPECT_TRUE(CarregaConfiguracaoPorta(porta, pasta.path(), "PORT.INI"));
    EXPECT_EQ(porta.Porta(), "COM1");
    EXPECT_EQ(porta.baudRate(), 4800);
    EXPECT_EQ(porta.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(porta.stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(porta.parity(), QSerialPort::EvenParity);
}

} // namespace
