/*
 * Turns an event into one line of text and sends it both to Qt's message output and to a file for
 * the day. info and aviso differ only in level: each builds the line once, so both outputs carry
 * the same text, then passes it to escreve. The file is opened, appended to and closed for each
 * line under one shared mutex, so events from several threads do not mix.
 */
#include "production/StationLog.h"

#include "core/InstallationSettings.h"
#include "db/Workstation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>

#include <mutex>

namespace StationLog {
namespace {

std::mutex &mutexArquivo()
{
    static std::mutex mutex;
    return mutex;
}

// One line of plain text: line breaks become blanks, and other control characters (what a
// controller may send in a garbled reading) are written as \xNN, so the file stays greppable.
QString textoDaLinha(const QString &evento)
{
    // A carriage return followed by a line feed gives two blanks. A control character such as code
    // 2 becomes \x02, while a tab is kept.
    QString texto;
    texto.reserve(evento.size());
    for (const QChar c : evento) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            texto += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
            texto += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            texto += c;
    }
    return texto;
}

QString linhaDoEvento(const char *nivel, const Origem &origem, const QString &evento)
{
    // Passing all five texts in one arg call fills the markers in a single pass, so a "%1" inside
    // the event text stays as it is.
    return QStringLiteral("%1 %2 linha=%3 estacao=%4 %5")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             QLatin1String(nivel), origem.linha.isEmpty() ? QStringLiteral("-") : origem.linha,
             origem.estacao.isEmpty() ? QStringLiteral("-") : origem.estacao,
             textoDaLinha(evento));
}

void escreve(const QString &linha)
{
    std::lock_guard lock(mutexArquivo());
    // The name is worked out again for each line, so a run that goes past midnight moves on to the
    // new day's file by itself.
    QFile arquivo(arquivoAtual());
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // A failed open drops the line with only a Qt warning; callers are not told.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning("station log: cannot write %s", qPrintable(arquivo.fileName()));
        return;
    }
    arquivo.write(linha.toUtf8() + '\n');
}

} // namespace

QString arquivoAtual()
{
    QString pasta = InstallationSettings::value(QStringLiteral("log/pasta"));
    if (pasta.trimmed().isEmpty())
        pasta = PastaTemporaria();
    return QDir(pasta).filePath(QStringLiteral("estacao_%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

void info(const Origem &origem, const QString &evento)
{
    const QString linha = linhaDoEvento("INFO", origem, evento);
    qInfo().noquote() << linha;
    escreve(linha);
}

void aviso(const Origem &origem, const QString &evento)
{
    const QString linha = linhaDoEvento("AVISO", origem, evento);
    qWarning().noquote() << linha;
    escreve(linha);
}

} // namespace StationLog
