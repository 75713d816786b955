/*
 * Runs the simulator as a child node process: commands go to its standard input as lines, and its
 * standard output is split into the event list that waiting, counting and value queries search.
 * Output joins that list only when one of these calls, or stop(), reads it. A start succeeds only
 * once a "listening" event has been seen.
 */
#include "support/PlcSimulator.h"

#include "support/PortaLivre.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <signal.h>

namespace {

constexpr int startAttempts = 3;

} // namespace

QString PlcSimulator::scriptPath()
{
    return QStringLiteral(PLC_SIM_SCRIPT);
}

PlcSimulator::PlcSimulator(const QStringList &options)
{
    // A port taken between choosing and listening makes the simulator fail: choose again.
    for (int attempt = 0; attempt < startAttempts && !started_; ++attempt)
        started_ = start(options);
}

PlcSimulator::~PlcSimulator()
{
    stop();
}

bool PlcSimulator::start(const QStringList &options)
{
    options_ = options;
    // The new port is chosen before the old reservation is released, so a retry gets a different
    // number.
    reservedPort_ = std::make_unique<PortaLivre>();
    return startOn(reservedPort_->numero());
}

bool PlcSimulator::restart()
{
    // The port reservation is kept across the stop, so the same number can be used again.
    stop();
    failure_.clear();
    started_ = startOn(port_);
    return started_;
}

bool PlcSimulator::startOn(quint16 port)
{
    port_ = port;
    // Event positions taken before a restart no longer apply after this.
    events_.clear();
    pending_.clear();
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("node"),
                   QStringList{scriptPath(), QStringLiteral("--port"), QString::number(port_)} + options_);
    if (!process_.waitForStarted(10000)) {
        failure_ = QStringLiteral("node did not start: ") + process_.errorString();
        return false;
    }
    // An empty result means the process ended or the minute ran out; either way it is killed and
    // its output becomes the failure text.
    if (!waitForEventStartingWith(QStringLiteral("listening"), 60000).isEmpty())
        return true;
    process_.kill();
    process_.waitForFinished(5000);
    failure_ = QString::fromUtf8(process_.readAllStandardError()) + events_.join(QLatin1Char('\n'));
    return false;
}

// Splits complete lines off and leaves an unfinished one for the next read: "taken 1\nhear" adds
// "taken 1" and keeps "hear".
void PlcSimulator::readOutput()
{
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        events_ << QString::fromUtf8(pending_.left(end)).trimmed();
        pending_.remove(0, end + 1);
    }
}

void PlcSimulator::command(const QString &line)
{
    process_.write(line.toUtf8() + '\n');
    process_.waitForBytesWritten(5000);
}

QStringList PlcSimulator::events()
{
    readOutput();
    return events_;
}

QString PlcSimulator::waitForEvent(const std::function<bool(const QString &)> &condition, int limitMs,
                                   qsizetype from)
{
    const QDeadlineTimer deadline(limitMs);
    std::size_t seen = std::size_t(from);
    for (;;) {
        // Reading comes before the exit check, so the last lines of a process that has just ended
        // are still examined.
        readOutput();
        for (; seen < std::size_t(events_.size()); ++seen)
            if (condition(events_[qsizetype(seen)]))
                return events_[qsizetype(seen)];
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process_.waitForReadyRead(5);
    }
}

QString PlcSimulator::waitForEventStartingWith(const QString &prefix, int limitMs)
{
    return waitForEvent([&](const QString &event) { return event.startsWith(prefix); }, limitMs);
}

QString PlcSimulator::value(const QString &tag)
{
    // Only events after this position count, so an earlier answer for the same tag is not
    // returned.
    const qsizetype before = events().size();
    command(QStringLiteral("get ") + tag);
    // The closing space keeps a tag from matching a longer one that begins with it.
    const QString prefix = QStringLiteral("value ") + tag + QLatin1Char(' ');
    const QString answer =
        waitForEvent([&](const QString &event) { return event.startsWith(prefix); }, 20000, before);
    // Without an answer in time this is an empty string.
    return answer.mid(prefix.size());
}

int PlcSimulator::count(const QString &prefix)
{
    int total = 0;
    for (const QString &event : events())
        total += event.startsWith(prefix) ? 1 : 0;
    return total;
}

void PlcSimulator::pause()
{
    if (process_.state() != QProcess::NotRunning && ::kill(pid_t(process_.processId()), SIGSTOP) == 0)
        paused_ = true;
}

void PlcSimulator::resume()
{
    if (paused_ && process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGCONT);
    paused_ = false;
}

void PlcSimulator::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    resume();   // a held process takes no SIGTERM
    // Both the end of input and SIGTERM ask for an orderly end; SIGKILL follows only after 15
    // seconds.
    process_.closeWriteChannel();
    process_.terminate();   // the simulator shuts its server down on SIGTERM
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Events printed during shutdown stay readable after the stop.
    readOutput();
}
