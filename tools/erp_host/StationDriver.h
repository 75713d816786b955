#pragma once

#include "HostOptions.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Acts on the station window through its own controls, as the operator would: selects the
// line, presses "Iniciar", takes a picture, closes the window.
class StationDriver : public QObject {
    Q_OBJECT
public:
    explicit StationDriver(const HostOptions &options, QObject *parent = nullptr);

    // Starts acting once the window is there (call before a modal station blocks).
    void begin();

    // The open station window, if any.
    static QWidget *stationWindow();

    // Ends the station as the operator does: "Parar" while the line runs, then closes the
    // window, trying again until it closes; when it does not close in time, ends every event loop.
    void closeStation();

signals:
    void failed(const QString &message);

private:
    void waitForWindow();
    void act(QWidget *window);
    bool selectLine(QWidget *window);
    void checkRestart(QWidget *window);
    void pressStart(QWidget *window);
    void refreshGrid(QWidget *window);
    void waitForGridThenGrab(int attemptsLeft);
    void openStatisticsThenGrab();
    void waitForStatisticsThenGrab(int attemptsLeft);
    void fail(const QString &message);
    void tryToClose();

    HostOptions options_;
    QPointer<QWidget> window_;
    int windowAttempts_ = 0;
    int closeAttemptsLeft_ = 0;
};
