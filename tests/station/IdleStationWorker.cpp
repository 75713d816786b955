/*
 * Keeps a worker's life as flags without doing any work: once both start and requestStop have been
 * called, in either order, terminou(false) is emitted from the event loop.
 */
#include "station/IdleStationWorker.h"

#include <QMetaObject>

IdleStationWorker::IdleStationWorker(const QString &esteira, QObject *parent)
    : StationWorker(parent)
    , esteira_(esteira)
{
}

void IdleStationWorker::start(const StartValues &values)
{
    if (started_)
        return;
    startValues_ = values;
    started_ = true;
    // A stop requested before the start was only remembered; it takes effect here.
    if (stopRequested_)
        termina();
}

void IdleStationWorker::requestStop()
{
    if (stopRequested_)
        return;
    stopRequested_ = true;
    if (started_)
        termina();
}

void IdleStationWorker::termina()
{
    // Ends as a thread would: after the caller's procedure has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ended_)
                return;
            ended_ = true;
            emit terminou(false);
        },
        Qt::QueuedConnection);
}
