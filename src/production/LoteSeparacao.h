#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// Destination lot control of a weighed box: for destinations with separation lots, the order's
// planned weight (ERROR_0021, ERROR_0022), the box's lot (continued or renewed), the sample
// rules (ERROR_0020, ERROR_0018) and the weighing result written back to the pre-label.
void ControlaLoteSeparacao(ContextoProducao &contexto, ValoresCaixa &caixa);
