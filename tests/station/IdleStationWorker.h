#pragma once

#include "station/StationWorker.h"

// A worker that opens nothing and processes no box: it runs until it is told to stop. The
// window tests give it to the window in place of the reading worker.
class IdleStationWorker : public StationWorker {
    Q_OBJECT
public:
    explicit IdleStationWorker(const QString &esteira = {}, QObject *parent = nullptr);

    void start(const StartValues &values) override;
    bool isStarted() const override { return started_; }
    bool isRunning() const override { return started_ && !ended_; }
    QString esteira() const override { return esteira_; }
    void sinalizaErpParado() override {}
    void DesconectarThread() override {}
    void requestStop() override;
    bool stopRequested() const override { return stopRequested_; }

    const StartValues &startValues() const { return startValues_; }

private:
    void termina();

    QString esteira_;
    StartValues startValues_;
    bool started_ = false;
    bool stopRequested_ = false;
    bool ended_ = false;
};
