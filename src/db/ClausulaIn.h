#pragma once

#include "core/Variant.h"

class Query;

// A keyed scratch set of values (XERMA.CLAUSULA_IN) that a query names instead of a long IN-list.

// Empties the set of a key.
void LimpaClausulaIn(int chave);

// Adds one value to the set of a key: numbers go to NUMERO, date-times to DATA, texts to
// CARACTER; any other kind raises "Tipo de dado inválido!" and inserts nothing.
void InsereClausulaIn(int chave, const Variant &dados);

// The same statements written into `q`, for a caller that runs them together with others.
void MontaLimpaClausulaIn(Query &q, int chave);
void MontaInsereClausulaIn(Query &q, int chave, const Variant &dados);
