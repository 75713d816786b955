#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// The record of a box that passed every check: the lot entry with a new box number, the
// completion check of its order item (not on Asuan lines) and the success row of the automation
// log. Runs inside the box's transaction (VerificaEGravaCaixa); a failure raises.
void GravaRegistroProducao(ContextoProducao &contexto, ValoresCaixa &caixa);

// After the box's transaction committed: the box label and, on a Torfresma line, the success reply.
void EntregaCaixaProduzida(ContextoProducao &contexto, ValoresCaixa &caixa);
