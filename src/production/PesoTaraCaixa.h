#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// The weights of a box, kilograms.

// Gross weight from the reading's grams; ERROR_0002 when there is none.
void LePesoBruto(ValoresCaixa &caixa);

// The reading's piece count; ERROR_0010 on an Asuan line when it is empty or "00".
void LePecas(const ContextoProducao &contexto, ValoresCaixa &caixa);

// Weight and piece limits of the chosen item (its product's gross weight gives the defaults).
void DefineLimites(ValoresCaixa &caixa);

// Writes Q_Tara for the box's pieces, product and chosen item, for a caller that opens it
// together with the item's details.
void MontaTara(ContextoProducao &contexto, const ValoresCaixa &caixa);
// The tare of the box and its parts, from the item's packaging (Q_Tara, opened here unless it
// was opened with the details).
void CalculaTara(ContextoProducao &contexto, ValoresCaixa &caixa);

// Piece limits, net weight with the standard-weight rule or the weight limits, and the piece
// traceability balance: ERROR_0011, ERROR_0012, ERROR_0015, ERROR_0008, ERROR_0009, ERROR_0017.
// A piece count that is not a number raises a conversion error.
void VerificaPesoPecas(ContextoProducao &contexto, ValoresCaixa &caixa);
