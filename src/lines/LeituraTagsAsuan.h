#pragma once

#include "production/StationLog.h"

#include <QString>

#include <utility>

class HandOverFields;
class PedidoParada;
class TrocaTagsAsuan;
struct ValoresCaixa;

// One poll of an Asuan line (worker thread): reads the reading-available tag and, when it holds
// "1", the 32 character tags, each a character code (an empty text adds nothing). A reading
// equal to the last one taken is a repeat and gives nothing. When nothing is taken the poll
// waits for a change of the reading-available tag, at most periodoMs, or a stop.
// A tag that cannot be read sets ERROR_9996 (reading-available) or ERROR_9997 (a character,
// with the reading built so far as the result). Failures after the connection was closed for
// a stop give nothing. While the connection to the tag server is lost, only the first poll
// sets ERROR_9996: one error row (and label) for the whole outage, and one station-log line
// when it is lost and one when it is back.
class LeituraTagsAsuan {
public:
    static constexpr int periodoMs = 100;

    LeituraTagsAsuan(TrocaTagsAsuan &tags, HandOverFields &campos, const PedidoParada &parada,
                     StationLog::Origem origem);

    QString le(ValoresCaixa &caixa, const QString &FStringAnterior);
    // The connection came back since the last call: the controller has to see the station
    // ready again.
    bool conexaoRestabelecida() { return std::exchange(restabelecida_, false); }

private:
    QString leCaracteres(ValoresCaixa &caixa);
    void aguardaMudanca();
    bool parando() const;
    void registraFalha(const QString &causa);
    void registraConexaoPerdida(ValoresCaixa &caixa, const QString &causa);

    TrocaTagsAsuan &tags_;
    HandOverFields &campos_;
    const PedidoParada &parada_;   // the worker's own stop request
    StationLog::Origem origem_;
    bool emFalha_ = false;   // the last poll could not read the tags (logged once)
    bool semConexao_ = false;   // the connection is lost since an earlier poll
    bool restabelecida_ = false;
};
