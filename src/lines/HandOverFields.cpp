/*
 * Keeps a text, a version and a waiter count per field under one mutex, and wakes the waits
 * through one condition variable on a new text or a stop request. A reader takes the text with its
 * version and hands that version to waitForNewText, so a text set between the two calls ends the
 * wait at once.
 */
#include "lines/HandOverFields.h"

namespace {

bool solicitado(const PedidoParada *parada)
{
    return parada && parada->solicitado();
}

} // namespace

quint64 HandOverFields::set(Field field, const QString &text)
{
    quint64 version = 0;
    {
        std::lock_guard lock(mutex_);
        slots_[field].text = text.left(tamanhoMaximoTexto);
        // The version rises even when the same text comes again, so a repeat still counts as new.
        version = ++slots_[field].version;
    }
    changed_.notify_all();
    return version;
}

QString HandOverFields::value(Field field) const
{
    std::lock_guard lock(mutex_);
    return slots_[field].text;
}

QString HandOverFields::value(Field field, quint64 &version) const
{
    std::lock_guard lock(mutex_);
    version = slots_[field].version;
    return slots_[field].text;
}

quint64 HandOverFields::version(Field field) const
{
    std::lock_guard lock(mutex_);
    return slots_[field].version;
}

void HandOverFields::clear(Field field)
{
    // The version stays and nobody is woken: clearing is not a new text.
    std::lock_guard lock(mutex_);
    slots_[field].text.clear();
}

void HandOverFields::clearAll()
{
    std::lock_guard lock(mutex_);
    for (Slot &slot : slots_)
        slot.text.clear();
}

bool HandOverFields::waitUntil(const std::function<bool()> &ready, std::chrono::milliseconds timeout,
                               const PedidoParada *parada)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return solicitado(parada) || ready(); });
    // Tested again after the wait because a timeout also ends it; a stop wins over a condition
    // that is met.
    return !solicitado(parada) && ready();
}

bool HandOverFields::waitForNewText(Field field, quint64 seenVersion, std::chrono::milliseconds timeout,
                                    const PedidoParada *parada)
{
    std::unique_lock lock(mutex_);
    Slot &slot = slots_[field];
    const auto novoTexto = [&] { return slot.version != seenVersion; };
    // Counted under the lock that wait_for gives up while blocked, so emEspera sees the waiter.
    ++slot.waiters;
    changed_.wait_for(lock, timeout, [&] { return solicitado(parada) || novoTexto(); });
    --slot.waiters;
    return !solicitado(parada) && novoTexto();
}

bool HandOverFields::emEspera(Field field) const
{
    std::lock_guard lock(mutex_);
    return slots_[field].waiters > 0;
}

void HandOverFields::requestStop(PedidoParada &parada)
{
    {
        // Under the lock, so that a wait that has just found no stop cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        parada.solicitado_ = true;
    }
    changed_.notify_all();
}
