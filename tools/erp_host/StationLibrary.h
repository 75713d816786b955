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

private:
    void *symbol(const char *name) const;

    void *library_ = nullptr;
    void (*dbSync_)(void *, SQLHDBC, void *) = nullptr;
    void (*exFProducaoAutomatizada_)(void *, bool) = nullptr;
    void (*libExit_)() = nullptr;
};
