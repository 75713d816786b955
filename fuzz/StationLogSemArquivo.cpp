// The station log of the fuzzers: events are dropped. A fuzzer refuses millions of readings, and
// the log's own writing is not what it exercises.
#include "production/StationLog.h"

namespace StationLog {

void info(const Origem &, const QString &) {}
void aviso(const Origem &, const QString &) {}
QString arquivoAtual() { return {}; }

} // namespace StationLog
