/*
 * Turns the station's port names into device paths and keeps the chosen name beside the device.
 * Both setters go through CaminhoPortaSerial, so a plain QSerialPort and a PortaSerial get the
 * same device for one name. Only the PortaSerial can give back the name it was set with.
 */
#include "peripherals/PortaSerial.h"

#include "core/InstallationSettings.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The device behind links, so that every name of one device shares its lock.
QString dispositivo(const QString &caminho)
{
    const QString real = QFileInfo(caminho).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the path then stays as given.
    return real.isEmpty() ? caminho : real;
}

} // namespace

QString CaminhoPortaSerial(const QString &nomePorta)
{
    if (nomePorta.startsWith(QLatin1Char('/')))
        return dispositivo(nomePorta);
    static const QRegularExpression nomeCom(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch com = nomeCom.match(nomePorta);
    if (!com.hasMatch())
        return nomePorta;
    // The match ignores case but the key is upper case: com3 reads serial/COM3.
    const QString configurado = InstallationSettings::value(QStringLiteral("serial/") + nomePorta.toUpper());
    if (!configurado.isEmpty())
        return dispositivo(configurado);
    // COM3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
}

void PortaSerial::setPorta(const QString &nomePorta)
{
    m_porta = nomePorta;
    setPortName(CaminhoPortaSerial(nomePorta));
}

QString NomePorta(const QSerialPort &porta)
{
    if (auto *p = qobject_cast<const PortaSerial *>(&porta))
        return p->Porta();
    return porta.portName();
}

void DefineNomePorta(QSerialPort &porta, const QString &nomePorta)
{
    if (auto *p = qobject_cast<PortaSerial *>(&porta))
        p->setPorta(nomePorta);
    else
        porta.setPortName(CaminhoPortaSerial(nomePorta));
}
