#pragma once

#include "core/Variant.h"

// A keyed scratch set of values (XERMA.CLAUSULA_IN) that a query names instead of a long IN-list.

// Empties the set of a key.
void LimpaClausulaIn(int chave);

// Adds one value to the set of a key: numbers go to NUMERO, date-times to DATA, texts to
// CARACTER; any other kind raises "Tipo de dado inválido!" and inserts nothing.
void InsereClausulaIn(int chave, const Variant &dados);
