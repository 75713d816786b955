/*
 * Measures how late a timed sleep ends on each CPU and keeps the gaps. The constructor starts one
 * loop per permitted CPU; the loops append to one list under a mutex that queries also take.
 * Stopping sets a flag and joins the threads, and may be repeated, as the destructor does.
 */
#include "SondaHospedeiro.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace {

constexpr auto periodo = std::chrono::milliseconds(1);

timespec comoTimespec(SondaHospedeiro::Relogio::time_point instante)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(instante.time_since_epoch()).count();
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

} // namespace

SondaHospedeiro::SondaHospedeiro(std::chrono::microseconds limite) : limite_(limite)
{
    cpu_set_t permitidas;
    CPU_ZERO(&permitidas);
    // Starts from the process's own mask, because a thread cannot be pinned to a CPU it is not
    // allowed.
    sched_getaffinity(0, sizeof permitidas, &permitidas);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &permitidas))
            sondas_.emplace_back([this, cpu] { vigia(cpu); });
}

SondaHospedeiro::~SondaHospedeiro()
{
    para();
}

void SondaHospedeiro::para()
{
    parar_ = true;
    for (std::thread &sonda : sondas_)
        if (sonda.joinable())
            sonda.join();
}

bool SondaHospedeiro::silencioEntre(Relogio::time_point de, Relogio::time_point ate) const
{
    const std::lock_guard trava(guarda_);
    // Touching ends do not overlap: a silence from 10 to 14 ms meets 12 to 20 but not 14 to 20.
    for (const auto &[inicio, fim] : silencios_)
        if (inicio < ate && fim > de)
            return true;
    return false;
}

void SondaHospedeiro::vigia(int cpu)
{
    cpu_set_t so;
    CPU_ZERO(&so);
    CPU_SET(cpu, &so);
    pthread_setaffinity_np(pthread_self(), sizeof so, &so);
    const sched_param prioridade{1};
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &prioridade) != 0)
        tempoReal_ = false;

    Relogio::time_point anterior = Relogio::now();
    Relogio::time_point proximo = anterior;
    while (!parar_) {
        // Absolute targets keep small delays from adding up.
        proximo += periodo;
        const timespec alvo = comoTimespec(proximo);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &alvo, nullptr);
        const Relogio::time_point agora = Relogio::now();
        if (agora - proximo > limite_) {
            const std::lock_guard trava(guarda_);
            // Starts at the previous wake-up, the last moment this CPU was seen running. With a 2
            // ms limit, due at 10 and awake at 13, it keeps 9 to 13.
            silencios_.emplace_back(anterior, agora);
        }
        if (agora - proximo > periodo)
            proximo = agora;   // no burst of catch-up wake-ups after a silence
        anterior = agora;
    }
}
