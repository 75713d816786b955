#pragma once

#include "core/DateTime.h"

// Load time and release of the library.
//
// A shared library cannot build Qt widgets while it is being loaded: there may be no
// application object yet, and the host creates its own only later or never. So "load time"
// runs on the host's user-interface thread at the first export called (normally DBSync),
// right after the application object is ensured, and runs once until LibExit.
namespace LibraryLifetime {

// The application object: the host's when it has one, otherwise one of the library's own.
// Returns true when the library created it.
bool GaranteAplicacao();
bool AplicacaoDaBiblioteca();

// The load-time steps, once: library-mode start, error window, data module, short date format.
void CarregaBiblioteca();
bool Carregada();

// Unhandled errors from now on go to the error window's translator.
void RoteiaExcecoesParaTranslate();

// The release: error window, data module, library-mode finish, then the library's own
// application object, if any.
void DescarregaBiblioteca();

// The server clock is usable for a modal station: within 0.125 day (3 hours) of the local one.
bool RelogiosConferem(DateTime servidor, DateTime local);

} // namespace LibraryLifetime
