#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// Checks a box and records it in one transaction on the shared connection, held for its whole
// length. The transaction begins with the row lock of the box's pre-label, so the same pre-label
// offered to another station at the same moment waits here and then meets its duplicate test.
// A box refused by a check commits only what the checks wrote (a sample's lot and pre-label);
// a good box commits its lot control, lot entry, item completion and success row together.
// On a failure nothing of the box stays and the failure is raised.
void VerificaEGravaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa);
