#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

// Runs the event loop until the condition holds or the time limit (a safety net, not a timing
// check) runs out. Returns the condition.
inline bool esperaAte(const std::function<bool()> &condicao, int limiteMs = 10000)
{
    const QDeadlineTimer prazo(limiteMs);
    while (!condicao() && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return condicao();
}
