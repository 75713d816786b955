#pragma once

#include <sql.h>

// The library's entry points, called by the host in this order: DBSync once with its open
// database connection, Ex_F_ProducaoAutomatizada as often as the user opens the station,
// LibExit once before the library is unloaded. All run on the host's user-interface thread.
// Errors never cross into the host: they are shown through the error window.
#define STATION_EXPORT extern "C" __attribute__((visibility("default")))

// Hands over the host's open ODBC connection (the second argument; the others are ignored).
STATION_EXPORT void DBSync(void *ignorado1, SQLHDBC handle, void *ignorado2);

// Opens a station window; modal (after the clock check) or modeless.
STATION_EXPORT void Ex_F_ProducaoAutomatizada(void *ignorado, bool modal);

// Releases the error window and the data module.
STATION_EXPORT void LibExit();

// Checks the station's installation on the host's open connection instead of opening the
// station: each checked item reaches the callback with its status (0 OK, 1 warning, 2 failure),
// its name and a hint, in UTF-8. Nothing is shown; call LibExit afterwards.
using LinhaVerificacaoFunction = void (*)(void *contexto, int situacao, const char *item, const char *dica);
STATION_EXPORT void Ex_VerificaEstacao(SQLHDBC handle, LinhaVerificacaoFunction linha, void *contexto);

// The exports' types, for hosts that look them up at run time.
using DBSyncFunction = void (*)(void *, SQLHDBC, void *);
using Ex_F_ProducaoAutomatizadaFunction = void (*)(void *, bool);
using LibExitFunction = void (*)();
using Ex_VerificaEstacaoFunction = void (*)(SQLHDBC, LinhaVerificacaoFunction, void *);
