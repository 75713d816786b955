#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The tag writes of an Asuan line, in the order they were queued, on a thread of their own:
// the worker queues them and goes on, and the controller sees them as soon as the server takes
// them, whatever the window is busy with. The stop procedure queues its own write and waits
// until everything queued before it has been written.
class EscritaTagsAsuan {
public:
    EscritaTagsAsuan();
    // Writes what is still queued, then ends the thread.
    ~EscritaTagsAsuan();
    EscritaTagsAsuan(const EscritaTagsAsuan &) = delete;
    EscritaTagsAsuan &operator=(const EscritaTagsAsuan &) = delete;

    void enfileira(std::function<void()> escrita);
    // Returns once every write queued so far has been done.
    void aguardaFila();

private:
    void executa();

    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::function<void()>> fila_;
    bool escrevendo_ = false;
    bool encerrar_ = false;
    std::thread thread_;
};
