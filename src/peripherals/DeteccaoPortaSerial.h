#pragma once

#include "peripherals/ParametrizacaoPeriferico.h"

#include <QString>

class QSerialPort;

// Finding the scale's serial port by listening for its strings.

// Reopens the port under a name and listens about 124 ms for text. Returns what came (Windows-1252),
// or empty text when nothing came or the port could not be opened. The port stays open when it
// opened.
QString TestaPortaSerial(QSerialPort *porta, const QString &nomePorta);

// When the item asks for detection: listens on the port's current name, then on COM1 to COM20,
// and stores a port found under another name than the item's as the item's port. Warns when no
// port answered. Database errors propagate.
void DetectaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, QSerialPort *porta);

// Stores a port name as the scale item's port in the ERP; a blank name stores nothing.
void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &nomePorta);

inline const QString mensagemBalancaNaoLocalizada = QStringLiteral(
    "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!");
