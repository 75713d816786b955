/*
 * Runs queued functions one at a time, in order, on a single thread. One mutex guards the queue
 * and both flags, and one condition variable serves the writer and the callers waiting for it.
 */
#include "lines/EscritaTagsAsuan.h"

EscritaTagsAsuan::EscritaTagsAsuan() : thread_([this] { executa(); }) {}

EscritaTagsAsuan::~EscritaTagsAsuan()
{
    {
        std::lock_guard lock(mutex_);
        encerrar_ = true;
    }
    mudou_.notify_all();
    thread_.join();
}

void EscritaTagsAsuan::enfileira(std::function<void()> escrita)
{
    {
        std::lock_guard lock(mutex_);
        fila_.push_back(std::move(escrita));
    }
    mudou_.notify_all();
}

void EscritaTagsAsuan::aguardaFila()
{
    std::unique_lock lock(mutex_);
    mudou_.wait(lock, [this] { return fila_.empty() && !escrevendo_; });
}

void EscritaTagsAsuan::executa()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        mudou_.wait(lock, [this] { return !fila_.empty() || encerrar_; });
        if (fila_.empty())
            return;   // told to end and nothing left
        std::function<void()> escrita = std::move(fila_.front());
        fila_.pop_front();
        escrevendo_ = true;
        // The lock is released so enfileira can go on during a slow write; escrevendo_ stops
        // aguardaFila from taking the emptied queue as finished.
        lock.unlock();
        escrita();
        lock.lock();
        escrevendo_ = false;
        mudou_.notify_all();
    }
}
