/*
 * Loads the station library at run time and forwards calls to its exports through typed function
 * pointers. The constructor resolves three exports at once and throws HostError if one is absent;
 * the installation check is looked up when called.
 */
#include "StationLibrary.h"

#include "HostConnection.h"

#include <dlfcn.h>

// Kept mapped after dlclose: Qt holds the library's meta-objects and static objects until the
// process ends, so code that really went away would crash it then.
StationLibrary::StationLibrary(const QString &path)
{
    // RTLD_NOW makes unresolved functions fail here, not at a first call in mid-run. RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    library_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library_)
        throw HostError(QStringLiteral("Could not load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    // The compiler cannot check these casts: the pointer types in the header must match the
    // library's exports exactly.
    dbSync_ = reinterpret_cast<decltype(dbSync_)>(symbol("DBSync"));
    exFProducaoAutomatizada_ = reinterpret_cast<decltype(exFProducaoAutomatizada_)>(symbol("Ex_F_ProducaoAutomatizada"));
    libExit_ = reinterpret_cast<decltype(libExit_)>(symbol("LibExit"));
}

StationLibrary::~StationLibrary()
{
    if (library_)
        dlclose(library_);
}

void *StationLibrary::symbol(const char *name) const
{
    void *found = dlsym(library_, name);
    if (!found)
        throw HostError(QStringLiteral("The station library has no export %1").arg(QString::fromLatin1(name)));
    return found;
}

// Passes the raw handle only; HostConnection still disconnects and frees it in its destructor.
void StationLibrary::DBSync(SQLHDBC handle) const
{
    dbSync_(nullptr, handle, nullptr);
}

void StationLibrary::Ex_F_ProducaoAutomatizada(bool modal) const
{
    exFProducaoAutomatizada_(nullptr, modal);
}

void StationLibrary::LibExit() const
{
    libExit_();
}

// Resolved here, so a library without this export can still open the station; only the check then
// throws.
void StationLibrary::Ex_VerificaEstacao(SQLHDBC handle, void (*item)(void *, int, const char *, const char *), void *context) const
{
    using Check = void (*)(SQLHDBC, void (*)(void *, int, const char *, const char *), void *);
    reinterpret_cast<Check>(symbol("Ex_VerificaEstacao"))(handle, item, context);
}
