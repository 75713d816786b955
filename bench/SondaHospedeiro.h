#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Watches whether the host lets every CPU of this machine run. A virtual machine's host can take
// a CPU away for milliseconds without the guest seeing it as steal time; a box timed across such
// a period measures the host, not the station.
//
// One thread per CPU, pinned to it and (where the system grants it) in the real-time class, wakes
// every millisecond. A wake-up later than `limite` past its time means that CPU ran nothing in
// between; the period is kept as a silence.
class SondaHospedeiro
{
public:
    using Relogio = std::chrono::steady_clock;

    explicit SondaHospedeiro(std::chrono::microseconds limite = std::chrono::milliseconds(2));
    ~SondaHospedeiro();
    SondaHospedeiro(const SondaHospedeiro &) = delete;
    SondaHospedeiro &operator=(const SondaHospedeiro &) = delete;

    // Stops the probes; the silences they saw stay.
    void para();

    // Whether some CPU was silent at any moment between the two instants.
    bool silencioEntre(Relogio::time_point de, Relogio::time_point ate) const;

    // Whether every probe runs in the real-time class. Without it a probe can also wake late
    // because a busy CPU ran another thread first, and silences are over-counted.
    bool tempoReal() const { return tempoReal_; }
    int cpus() const { return int(sondas_.size()); }

private:
    void vigia(int cpu);

    const std::chrono::microseconds limite_;
    std::atomic<bool> parar_ = false;
    std::atomic<bool> tempoReal_ = true;
    mutable std::mutex guarda_;
    std::vector<std::pair<Relogio::time_point, Relogio::time_point>> silencios_;
    std::vector<std::thread> sondas_;
};
