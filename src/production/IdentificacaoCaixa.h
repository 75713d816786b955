#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// Identification of a box from its reading: product code and pre-label number, the duplicate
// test, the pre-label with its line, and the pending sample. Sets caixa.vERRO on a refusal; a
// product code or pre-label number that is not a number raises a conversion error.
void IdentificaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa);
