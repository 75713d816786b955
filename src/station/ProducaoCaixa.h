#pragma once

class TThreadLeitura;
struct ValoresCaixa;

// The production steps of one box whose reading passed the line checks: identification,
// line context and production order, pieces and weights, lot control, the production record,
// the box label and the success reply. Returns with the box recorded or with caixa.vERRO set;
// a raised error ends the worker's run. Worker thread.
void ProcessaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa);
