#pragma once

#include "core/Variant.h"
#include "labels/TEtiqueta.h"

#include <QString>

struct ValoresCaixa;

// What the box label job takes from the station besides the box's own values.
struct DadosEstacaoCaixa {
    int imprimeEmpresa = 0;             // imprime_empresa of the station parameters
    QString sif;                        // sif of the station parameters
    QString reprocessamento;            // movement type of reprocessing (empty: none)
    QString reclassificacao;            // movement type of reclassification (empty: none)
    QString codigoFabrica;              // factory code of the box's line
    Variant utilizaRendimento;          // configuration utiliza_rendimento
    QString portaImpressora;            // the station's first printer port
    QString nomeTerminal;               // the station name shown in the window
    double idLinhaProducao = 0;         // the box's line
};

// The label job of a recorded box: one label with the box's number, no validation and no
// recording (the worker recorded the box), printed tare and species as the box was recorded.
TEtiqueta MontaEtiquetaCaixa(const ValoresCaixa &caixa, const DadosEstacaoCaixa &estacao);

// Rounds to 3 decimals with halves away from zero, as the printed tare is rounded.
double ArredondaTara(double valor);
