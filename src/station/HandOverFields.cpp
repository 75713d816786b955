/*
 * Keeps one text and one counter per field behind a single mutex. set stores a text, raises the
 * counter and wakes the waiters, which compare counters rather than texts, so the same text sent
 * twice still counts as new. A stop request stays in force until resetStop, and until then a wait
 * returns false at once.
 */
#include "station/HandOverFields.h"

void HandOverFields::set(Field field, const QString &text)
{
    {
        std::lock_guard lock(mutex_);
        slots_[field].text = text;
        ++slots_[field].version;
    }
    changed_.notify_all();
}

QString HandOverFields::value(Field field) const
{
    std::lock_guard lock(mutex_);
    return slots_[field].text;
}

quint64 HandOverFields::version(Field field) const
{
    std::lock_guard lock(mutex_);
    return slots_[field].version;
}

void HandOverFields::clear(Field field)
{
    std::lock_guard lock(mutex_);
    // The version stays, so clearing a field never looks like a new text.
    slots_[field].text.clear();
}

void HandOverFields::clearAll()
{
    std::lock_guard lock(mutex_);
    for (Slot &slot : slots_)
        slot.text.clear();
}

bool HandOverFields::waitUntil(const std::function<bool()> &ready, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return stopRequested_ || ready(); });
    // A stop wins even when the condition holds too.
    return !stopRequested_ && ready();
}

bool HandOverFields::waitForNewText(Field field, quint64 seenVersion, std::chrono::milliseconds timeout)
{
    // Reads the slot directly: version() would lock the mutex this thread already holds.
    return waitUntil([&] { return slots_[field].version != seenVersion; }, timeout);
}

void HandOverFields::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    changed_.notify_all();
}

void HandOverFields::resetStop()
{
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
}

bool HandOverFields::stopRequested() const
{
    std::lock_guard lock(mutex_);
    return stopRequested_;
}
