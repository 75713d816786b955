/*
 * Runs a serial port's bytes through a PacketFramer and emits the outcome as signals. setComPort
 * ties recebe to the port's readyRead. Each run drains the port and emits the discards before the
 * completed packets.
 */
#include "peripherals/DataPacket.h"

#include "core/Encoding.h"

#include <QSerialPort>

void DataPacket::setComPort(QSerialPort *porta)
{
    disconnect(m_conexao);
    m_framer.limpar();
    m_porta = porta;
    if (porta)
        m_conexao = connect(porta, &QSerialPort::readyRead, this, &DataPacket::recebe);
}

QString DataPacket::StartString() const { return fromWindows1252(m_framer.textoInicio()); }
QString DataPacket::StopString() const { return fromWindows1252(m_framer.textoFim()); }
void DataPacket::setStartString(const QString &texto) { m_framer.setTextoInicio(toWindows1252(texto)); }
void DataPacket::setStopString(const QString &texto) { m_framer.setTextoFim(toWindows1252(texto)); }

void DataPacket::recebe()
{
    if (!m_porta)
        return;
    // The framer's count is never reset, so only its growth during this call is reported: from 2
    // to 4 emits twice.
    const quint64 descartadosAntes = m_framer.pacotesDescartados();
    const QList<QByteArray> pacotes = m_framer.receber(m_porta->readAll());
    for (quint64 i = descartadosAntes; i < m_framer.pacotesDescartados(); ++i)
        emit OnPacoteDescartado();
    for (const QByteArray &pacote : pacotes)
        emit OnPacket(fromWindows1252(pacote));
}
