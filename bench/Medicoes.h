#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// A whole number from the environment, or the default when the variable is not set.
inline int ambienteInt(const char *nome, int padrao)
{
    return qEnvironmentVariableIsSet(nome) ? qEnvironmentVariableIntValue(nome) : padrao;
}

// The p-th percentile (0..1) of the measures, nearest rank.
inline double percentil(std::vector<double> valores, double p)
{
    if (valores.empty())
        return 0;
    std::sort(valores.begin(), valores.end());
    const std::size_t i = std::min(valores.size() - 1, std::size_t(p * double(valores.size() - 1) + 0.5));
    return valores[i];
}

// CPU seconds this process has used so far, user and system.
inline double segundosCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for a while; it sleeps while nothing happens.
inline void dorme(int ms)
{
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// Runs the event loop (sleeping while nothing happens) until the condition holds, looked at every
// few milliseconds, or until the time is up; whether it holds.
inline bool processaAte(const std::function<bool()> &condicao, int limiteMs, int periodoMs = 5)
{
    QEventLoop laco;
    QTimer verificacao;
    QObject::connect(&verificacao, &QTimer::timeout, &laco, [&] {
        if (condicao())
            laco.quit();
    });
    QTimer::singleShot(limiteMs, &laco, &QEventLoop::quit);
    verificacao.start(periodoMs);
    if (!condicao())
        laco.exec();
    return condicao();
}
