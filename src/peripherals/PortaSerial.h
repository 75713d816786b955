#pragma once

#include <QSerialPort>
#include <QString>

// The device path of a port name of the station's settings. "COMn" is looked up in the
// installation settings (key "serial/COMn", e.g. serial/COM3=/dev/pts/7) and defaults to
// /dev/ttyS{n-1}; a name starting with '/' is already a device path; any other name is left to
// the serial library (e.g. "ttyUSB0").
QString CaminhoPortaSerial(const QString &nomePorta);

// The station's name of any serial port (a PortaSerial's own name, else the device) and its
// setter.
QString NomePorta(const QSerialPort &porta);
void DefineNomePorta(QSerialPort &porta, const QString &nomePorta);

// A serial port that keeps the name the station knows it by (COM1, a path, ...) beside the
// device it opens.
class PortaSerial : public QSerialPort {
    Q_OBJECT
public:
    explicit PortaSerial(QObject *parent = nullptr) : QSerialPort(parent) {}

    const QString &Porta() const { return m_porta; }
    void setPorta(const QString &nomePorta);

private:
    QString m_porta;
};
