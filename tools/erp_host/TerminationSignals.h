#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the user-interface thread, so that a service
// manager (or Ctrl+C) ends the host as the operator would: the station is stopped and closed and
// the library is released. One instance per program.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested();

private:
    void readPipe();

    QSocketNotifier *notifier_ = nullptr;
};
