#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

// Lets the event loop run until the condition holds or a generous time has passed; returns the
// condition's last value. The time limit only keeps a broken test from hanging.
inline bool esperaCondicao(const std::function<bool()> &condicao, int limiteMs = 20000)
{
    const QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return condicao();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
