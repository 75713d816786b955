#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// The checks of a box, in their fixed order, each only while caixa.vERRO is empty (the pending
// sample also after a refusal of the pre-label's line): identification, gross weight, pieces,
// order and item with dates and tare, piece and weight limits, piece traceability, and the
// destination lot control. Returns with the box ready to be recorded or with caixa.vERRO set.
void VerificaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa);
