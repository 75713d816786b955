#pragma once

#include <QString>

class QObject;
class QSerialPort;

// The folder of the serial port settings file: the user's temporary folder + "KALOMIRE/",
// created when missing. Ends with a separator.
QString PastaConfiguracaoPortas();

// Stores a serial port's settings (name, rate, data bits, stop bits, parity, flow control) in
// folder + file name; a blank folder means PastaConfiguracaoPortas(). Other objects and any
// failure to write: nothing.
void GravaConfiguracaoPorta(QObject *conexao, const QString &pasta, const QString &nomeArquivo);

// Sets a serial port from a file written by GravaConfiguracaoPorta; settings missing from the
// file stay as they are. Returns whether the file existed.
bool CarregaConfiguracaoPorta(QSerialPort &porta, const QString &pasta, const QString &nomeArquivo);

inline const QString arquivoConfiguracaoPortas = QStringLiteral("PORT.INI");
