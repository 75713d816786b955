#pragma once

// The built host program run as a plant runs it, beside the test program, on the offscreen
// platform; and what the tests read of it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// Runs the built host program beside the test program on the offscreen platform.
struct HostRun {
    int exitCode = -1;
    QStringList steps;   // "erp_host: ..." lines of its output
    QString output;
    QString errors;
};

inline void startHost(QProcess &host, const QStringList &arguments, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    host.setProcessEnvironment(environment);
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("erp_host")), arguments);
}

inline HostRun finishHost(QProcess &host)
{
    HostRun run;
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        run.errors = QStringLiteral("erp_host did not end");
        return run;
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.output = QString::fromLocal8Bit(host.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    for (const QString &line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("erp_host: ")))
            run.steps << line;
    return run;
}

inline HostRun runHost(const QStringList &arguments)
{
    QProcess host;
    startHost(host, arguments);
    return finishHost(host);
}

// The station's own log of the day in a folder (empty while there is none).
inline QString stationLog(const QTemporaryDir &folder)
{
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("estacao_*.log")});
    if (files.isEmpty())
        return {};
    QFile file(QDir(folder.path()).filePath(files.first()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Polls until the condition holds or the host has ended; the time limit only keeps a broken test
// from hanging.
inline bool whileHostRuns(const QProcess &host, const std::function<bool()> &condition)
{
    const QDeadlineTimer limit(60000);
    while (!condition()) {
        if (host.state() == QProcess::NotRunning || limit.hasExpired())
            return condition();
        QThread::msleep(20);
    }
    return true;
}

