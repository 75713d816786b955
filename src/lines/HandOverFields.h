#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// One worker's stop request. Set once, by the user-interface thread through the hand-over
// fields the worker waits on, and seen only by that worker's waits: a later worker of the same
// window has a request of its own, so its start never hides an earlier worker's stop.
class PedidoParada {
public:
    bool solicitado() const { return solicitado_; }

private:
    friend class HandOverFields;
    std::atomic<bool> solicitado_ = false;
};

// The window's hand-over fields: the latest text of each peripheral or line connection, written
// whole by the user-interface thread's events and read by the worker. A waiting worker wakes
// at once on a new text or on its own stop request.
class HandOverFields {
public:
    enum Field {
        RetornoComPortLeitor,            // vRetornoComPortLeitor: reader packet
        RetornoComPortBalanca,           // vRetornoComPortBalanca: serial scale packet
        RetornossClientBalanca,          // vRetornossClientBalanca: network scale text
        RetornossClientAutomatizacao,    // vRetornossClientAutomatizacao: Aplipack controller text
        RetornossServerAutomatizacao,    // vRetornossServerAutomatizacao: Torfresma controller text
        FieldCount
    };

    // A text held for hand-over is at most this long: a box reading is a few dozen characters,
    // and the automation log keeps up to 4000 of them. The sources cut longer texts (and say so).
    static constexpr qsizetype tamanhoMaximoTexto = 4000;

    // Replaces the field's text (cut to tamanhoMaximoTexto); returns the version it was set as.
    quint64 set(Field field, const QString &text);
    QString value(Field field) const;
    // How many times the field was set; a waiter compares it to see a new text.
    quint64 version(Field field) const;
    // The text with the version it was set as, read together.
    QString value(Field field, quint64 &version) const;
    void clear(Field field);
    void clearAll();

    // Blocks until the field was set again since `seenVersion`, the stop is requested (when a
    // request is given) or the time runs out. Returns whether a new text came.
    bool waitForNewText(Field field, quint64 seenVersion, std::chrono::milliseconds timeout,
                        const PedidoParada *parada = nullptr);
    // The same for any condition; `ready` runs under the lock and must not call this object.
    bool waitUntil(const std::function<bool()> &ready, std::chrono::milliseconds timeout,
                   const PedidoParada *parada = nullptr);
    // Whether a worker is blocked right now waiting for a new text of the field: a text set from
    // now on is seen by that wait.
    bool emEspera(Field field) const;

    // Sets the request and wakes every wait, so that the waits of its worker end.
    void requestStop(PedidoParada &parada);

private:
    struct Slot {
        QString text;
        quint64 version = 0;
        int waiters = 0;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, FieldCount> slots_;
};
