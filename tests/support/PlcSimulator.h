#pragma once

#include "support/PortaLivre.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The Asuan line PLC simulator (tools/plc_sim, an OPC UA server on node-opcua) run for a test:
// started on a free port of the loopback, driven through its command lines, its events
// collected. Stopped (and its server shut down) on destruction.
class PlcSimulator {
public:
    // Starts the simulator with extra options; started() tells whether it listens.
    explicit PlcSimulator(const QStringList &options = {});
    ~PlcSimulator();
    PlcSimulator(const PlcSimulator &) = delete;
    PlcSimulator &operator=(const PlcSimulator &) = delete;

    bool started() const { return started_; }
    quint16 port() const { return port_; }
    QString endpoint() const { return QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port_); }
    // What went wrong at start, with the simulator's own output.
    QString failure() const { return failure_; }

    // One command line (offer, offer-values, set, get, quit).
    void command(const QString &line);
    // Every event line so far ("erp-ready 1", "taken 1 3.2 ...", "heartbeat Linha01 5").
    QStringList events();
    // Waits (running the event loop) until an event from number `from` on satisfies the
    // condition; returns it, or empty.
    QString waitForEvent(const std::function<bool(const QString &)> &condition, int limitMs = 20000,
                         qsizetype from = 0);
    QString waitForEventStartingWith(const QString &prefix, int limitMs = 20000);
    // The current value of a tag as JSON ("1", "\"\"", "null").
    QString value(const QString &tag);
    // How many events start with the prefix.
    int count(const QString &prefix);
    // Stops the server; its clients see the connection go.
    void stop();
    // Holds the server's process still (SIGSTOP): its connections stay open and nothing is
    // answered; what clients send waits in the network until resume() (SIGCONT).
    void pause();
    void resume();
    // Starts a stopped simulator again on the same port, with its tags as at a first start;
    // the events start over. False when it does not listen again.
    bool restart();

    static QString scriptPath();

private:
    bool start(const QStringList &options);
    bool startOn(quint16 port);
    void readOutput();

    QProcess process_;
    QStringList options_;
    QStringList events_;
    QByteArray pending_;
    QString failure_;
    std::unique_ptr<PortaLivre> reservedPort_;   // kept from other test programs while the simulator lives
    quint16 port_ = 0;
    bool started_ = false;
    bool paused_ = false;
};
