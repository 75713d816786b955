#pragma once

#include <sql.h>

#include <QString>

// The station library, loaded at run time from the host's folder, and its three exports.
class StationLibrary {
public:
    explicit StationLibrary(const QString &path);
    ~StationLibrary();
    StationLibrary(const StationLibrary &) = delete;
    StationLibrary &operator=(const StationLibrary &) = delete;

    void DBSync(SQLHDBC handle) const;
    void Ex_F_ProducaoAutomatizada(bool modal) const;
    void LibExit() const;
    // The installation check: each item reaches the callback (status 0 OK, 1 warning, 2 failure).
    void Ex_VerificaEstacao(SQLHDBC handle, void (*item)(void *, int, const char *, const char *), void *context) const;

private:
    void *symbol(const char *name) const;

    void *library_ = nullptr;
    void (*dbSync_)(void *, SQLHDBC, void *) = nullptr;
    void (*exFProducaoAutomatizada_)(void *, bool) = nullptr;
    void (*libExit_)() = nullptr;
};
