/*
 * Derives the station's name and temporary folder from environment variables, falling back to the
 * system's own values; both are read again on each call.
 */
#include "db/Workstation.h"

#include <QDir>

#include <unistd.h>

namespace {

// The computer's name as a 16-character buffer holds it.
QString computerName()
{
    char buffer[16] = {};
    // The last byte is left out and stays zero, so the name is terminated even when cut to 15
    // bytes.
    gethostname(buffer, sizeof(buffer) - 1);
    return QString::fromLocal8Bit(buffer);
}

bool clientNameUsable(const QString &clientName)
{
    // Trimming serves only these tests; the caller uses the name untrimmed.
    const QString trimmed = clientName.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("Console") || trimmed == QLatin1String("MS Sans Serif") ||
        trimmed.size() < 4)
        return false;
    return !clientName.contains(QLatin1Char('?')) && !clientName.contains(QChar(0x00FF));
}

} // namespace

QString NomeEstacao()
{
    const QString clientName = qEnvironmentVariable("ClientName");
    return (clientNameUsable(clientName) ? clientName : computerName()).toUpper();
}

QString PastaTemporaria()
{
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp/");
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
