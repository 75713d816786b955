/*
 * Plays the given sound file, or the one named in the installation settings, falls back to the
 * system beep, and tells the caller which of the two was used.
 */
#include "ui/SomErro.h"

#include "core/InstallationSettings.h"

#include <QApplication>
#include <QFileInfo>

#ifdef STATION_HAS_MULTIMEDIA
#include <QSoundEffect>
#include <QUrl>
#endif

SomErro TocaSomErro()
{
    return TocaSomErro(InstallationSettings::value(QStringLiteral("sound/error_file")));
}

SomErro TocaSomErro(const QString &arquivo)
{
#ifdef STATION_HAS_MULTIMEDIA
    // An empty path, a missing file or a folder goes on to the beep.
    if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile()) {
        // One effect for the process, kept so the sound plays to its end.
        static QSoundEffect *efeito = new QSoundEffect(qApp);
        efeito->setSource(QUrl::fromLocalFile(arquivo));
        efeito->play();
        return SomErro::Arquivo;
    }
#else
    Q_UNUSED(arquivo);
#endif
    QApplication::beep();
    return SomErro::Bipe;
}
