#pragma once

#include <QString>

// The station's own log for plant IT: one line per event (worker run started or ended, an error
// that ended a run with its own text, a line connection opened, lost or refused), with the time,
// the line and the station. Lines go to "estacao_<yyyyMMdd>.log" in the folder of the
// installation setting "log/pasta" (default: the temporary folder) and to qInfo/qWarning.
namespace StationLog {

// Where an event happened.
struct Origem {
    QString linha;     // the production line, as id and description
    QString estacao;   // the station name
};

// The line of an origin: its id and description.
inline QString linhaDaOrigem(int idLinhaProducao, const QString &descricao)
{
    return QStringLiteral("%1 %2").arg(idLinhaProducao).arg(descricao);
}

void info(const Origem &origem, const QString &evento);
void aviso(const Origem &origem, const QString &evento);

// The file written today.
QString arquivoAtual();

} // namespace StationLog
