#pragma once

#include "peripherals/PacketFramer.h"

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

// Cuts the packets of a serial port's stream between a start text and a stop text and hands
// each one over as text (Windows-1252). Neither text is part of the packet. A packet too long
// to be one (PacketFramer::tamanhoMaximoPacote) is dropped and reported once.
class DataPacket : public QObject {
    Q_OBJECT
public:
    explicit DataPacket(QObject *parent = nullptr) : QObject(parent) {}

    QSerialPort *ComPort() const { return m_porta; }
    // Listens to this port from now on (nullptr: to none). Whatever was buffered is dropped.
    void setComPort(QSerialPort *porta);

    QString StartString() const;
    QString StopString() const;
    void setStartString(const QString &texto);
    void setStopString(const QString &texto);

signals:
    void OnPacket(const QString &pacote);
    void OnPacoteDescartado();

private:
    void recebe();

    QPointer<QSerialPort> m_porta;
    QMetaObject::Connection m_conexao;
    PacketFramer m_framer;
};
