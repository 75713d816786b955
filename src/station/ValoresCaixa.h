#pragma once

#include "core/Variant.h"

#include <QString>

// The values of the box in hand, reset at the start of every cycle (LimpaVariaveis). The box
// steps read and fill them; the error path and the log rows take them as they stand.
struct ValoresCaixa {
    QString vERRO;               // the cycle's coded error; empty while the box is good
    QString FRetorno;            // the box reading
    QString FCodigoProduto;
    QString FNumeroCaixa;        // the pre-label number, positions 10-19 of the reading
    QString FTemperatura;
    QString FTipoLinha;
    QString FPecas;
    QString FPeso;
    QString FPesoUN;
    QString FSequencialProduto;
    QString numero_op;           // the chosen production order
    Variant data_producao = Variant(Variant::null);
    Variant data_Validade = Variant(Variant::null);
    Variant data_abate = Variant(Variant::null);
    double vIdLoteEntrada = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    bool layout_padrao = true;

    void LimpaVariaveis() { *this = ValoresCaixa(); }
};

// What the worker keeps from box to box about the line of the last identified pre-label.
struct EstadoLinhaCaixa {
    int vLinhaProducao = 0;        // the line of the last identified pre-label (0: none)
    int vImprimiEtiquetaErro = 0;  // 1: an error label is printed for a failed box
    int vLimite = 0;               // the serial weighing window, milliseconds
};
