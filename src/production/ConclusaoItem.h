#pragma once

struct ValoresCaixa;

// Concludes the box's order item (situacao 'C') once what its lot entries hold reaches the
// quantity to produce: the number of boxes for items counted in units ("U"), their summed
// weight otherwise.
void VerificaQuantidadeProduzida(const ValoresCaixa &caixa);
