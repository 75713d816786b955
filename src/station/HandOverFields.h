#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The window's hand-over fields: the latest text of each peripheral or line connection, written
// whole by the user-interface thread's events and read by the worker. A waiting worker wakes
// at once on a new text or a stop request.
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

    void set(Field field, const QString &text);
    QString value(Field field) const;
    // How many times the field was set; a waiter compares it to see a new text.
    quint64 version(Field field) const;
    void clear(Field field);
    void clearAll();

    // Blocks until the field was set again since `seenVersion`, a stop is requested or the time
    // runs out. Returns whether a new text came.
    bool waitForNewText(Field field, quint64 seenVersion, std::chrono::milliseconds timeout);
    // The same for any condition; `ready` runs under the lock and must not call this object.
    bool waitUntil(const std::function<bool()> &ready, std::chrono::milliseconds timeout);

    void requestStop();
    void resetStop();
    bool stopRequested() const;

private:
    struct Slot {
        QString text;
        quint64 version = 0;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, FieldCount> slots_;
    bool stopRequested_ = false;
};
