#pragma once

class TThreadLeitura;
struct ContextoProducao;
struct ValoresCaixa;

// The record of a box that passed every check: the lot entry with a new box number, the
// completion check of its order item (not on Asuan lines) and the success row of the automation
// log, written together in one transaction: a failure leaves none of them and raises.
void GravaRegistroProducao(ContextoProducao &contexto, ValoresCaixa &caixa);

// The production record, then the box label and, on a Torfresma line, the success reply.
void RegistraProducao(TThreadLeitura &thread, ContextoProducao &contexto, ValoresCaixa &caixa);
