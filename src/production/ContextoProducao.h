#pragma once

#include "core/Variant.h"
#include "production/StationLog.h"

#include <QString>

#include <functional>

class Query;
struct ConsultasThreadLeitura;
struct EstadoLinhaCaixa;

// What the steps of a box ask of the worker that runs them (worker thread).
struct ServicosEstacao {
    std::function<QString()> portaImpressora;         // the station's label printer port
    std::function<void()> respostaSucessoTorfresma;   // the success reply to a Torfresma controller
};

// What the production steps of a box use besides the box's own values: the worker's
// statements, what it keeps between boxes, its line's controller, and the window's queries
// that the worker reads while the station runs (the window leaves them alone then).
struct ContextoProducao {
    ConsultasThreadLeitura &consultas;
    EstadoLinhaCaixa &linha;
    QString vEsteira;        // "Asuan", "Aplipack", "Torfresma" or empty
    Query &Q_Empresa;        // current row: the line selected in the window
    Query &Q_Parametros;     // the company's production parameters (reopened per box)
    Query &Q_Processo;       // current row: the process selected in the window
    QString nomeEstacao;     // the station name shown in the window
    StationLog::Origem origem;   // where the worker's station-log lines come from
    QString nomeTerminal;        // the station name as the window holds it (the box label's terminal)
    Variant utilizaRendimento;   // the run's start value, for a line whose configuration has none
    ServicosEstacao estacao;
};
