#pragma once

#include "peripherals/ParametrizacaoPeriferico.h"

#include <QString>

class DataPacket;
class QObject;
class QSerialPort;
class QTcpSocket;

// Opening and closing the station's peripheral connections from its peripheral settings.
// A connection is a serial port (QSerialPort, usually a PortaSerial), a TCP client (QTcpSocket,
// usually a ClienteSocket, which keeps its address for the reports)
// or a TCP server (QTcpServer). Problems are shown to the operator as warnings and swallowed.
// Run on the user-interface thread, during set-up: the waits block it.

// Closes an open serial port (storing its settings in PORT.INI first) or an active TCP client or
// server. Anything else: nothing.
void FechaConexao(QObject *conexao);

// Whether the device of a port name can be opened now for exclusive use: a port that does not
// exist, or that this or another program holds, counts as missing.
bool PortaSerialExiste(const QString &nomePorta);

// Sets up the scale: a serial port from the settings (or from PORT.INI when the station has
// none) and opens it; or a TCP client that starts connecting to the network scale. Returns
// whether a serial port was opened.
bool ConfiguraPortaBalanca(QObject *conexao, const TParametrizacaoPeriferico &parametro);

// Sets up and opens the box reader's port and attaches the framer with the reader's start and
// stop texts. Returns whether the port was opened.
bool ConfiguraPortaLeitor(QSerialPort *porta, DataPacket *pacote, const TParametrizacaoPeriferico &parametro);

// Gives a TCP client 300 ms to connect; warns and returns false when it is not connected.
bool VerificaConexaoSocket(QTcpSocket *cliente);

// The operator's texts.
QString MensagemPortaInexistente(const QString &nomePorta);
QString MensagemFalhaAberturaSocket(const QString &endereco, quint16 porta, const QString &erro);
inline const QString mensagemDispositivoDesconhecido =
    QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
