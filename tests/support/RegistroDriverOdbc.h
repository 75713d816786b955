#pragma once

// Points the ODBC driver manager at the project's driver registration (scripts/odbc), whose
// PostgreSQL driver writes no log files, unless ODBCSYSINI already names one. Called once at the
// start of a test program, before its first connection; the programs it starts inherit it.
void usaRegistroDriverSemLog();
