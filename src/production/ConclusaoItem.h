#pragma once

class Query;
struct ValoresCaixa;

// Concludes the box's order item (situacao 'C') once what its lot entries hold reaches the
// quantity to produce: the number of boxes for items counted in units ("U"), their summed
// weight otherwise.
void VerificaQuantidadeProduzida(const ValoresCaixa &caixa);

// The same in halves, for a caller that opens the quantities together with other queries:
// MontaQuantidadeProduzida writes the query of the item's quantities into `q`;
// ConcluiItemProduzido concludes the item when the opened query says it is produced.
void MontaQuantidadeProduzida(Query &q, const ValoresCaixa &caixa);
void ConcluiItemProduzido(const Query &quantidades);
