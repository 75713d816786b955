#pragma once

#include "production/StationLog.h"

#include <QString>

class TrocaTagsAsuan;
struct ValoresCaixa;

// The tag names of an Asuan line, from the station's row of xerma_pcp.parametro_balanca
// (Q_ParametrosPLC), and the heartbeat tag of this station.
struct TagsAsuan {
    QString TagServer;   // plc_tag_server
    QString TagIdent;    // plc_tag_identificador: reading available
    QString TagRead;     // plc_tag_read_item1: the character tags are TagRead[0] .. TagRead[31]
    QString TagWrite;    // plc_tag_write_item1: ERP ready
    QString heartBitLinha01 = QStringLiteral("HeartBit_Linha01");
    QString heartBitLinha02 = QStringLiteral("HeartBit_Linha02");

    QString tagLeitura(int indice) const { return TagRead + QLatin1Char('[') + QString::number(indice) + QLatin1Char(']'); }
};

// Which heartbeat tags this station writes: the installation settings "asuan/estacao_linha01"
// and "asuan/estacao_linha02" name the stations of line 1 and line 2 (one station may be both).
struct HeartBeatAsuan {
    bool linha01 = false;
    bool linha02 = false;
    bool algum() const { return linha01 || linha02; }
};
HeartBeatAsuan HeartBeatDaEstacao(const QString &nomeEstacao);

// Reads the tag names of the company and station; raises when there is no row or the query fails.
TagsAsuan BuscaTagsAsuan(int codigoEmpresa, const QString &nomeEstacao);

// The set-up of an Asuan worker, on the user-interface thread: load the tag client and the tag
// names, connect to the tag server and add the tags, with the coded errors and log rows of each
// failure. Raises CriacaoThreadAbortada after the ERROR_9995 warning when there is no
// connection (the worker is not started).
struct ContextoConfiguracaoAsuan {
    int idLinhaSelecionada = 0;   // the line selected in the window
    int codigoEmpresa = 0;
    QString nomeEstacao;
    int vLinhaProducao = 0;       // the worker's box line (0 at set-up)
    StationLog::Origem origem;
};
TagsAsuan ConectaServidorTagsAsuan(TrocaTagsAsuan &tags, const ContextoConfiguracaoAsuan &contexto,
                                   ValoresCaixa &caixa);
