#pragma once

struct ContextoProducao;
struct ValoresCaixa;

// The label layout of the box's item: the order item's own (its reprocessing layout on "RP"
// lines when the company asks for it), else the layout of the product's material, 0 when that
// one is inactive.
double LayoutDoItem(ContextoProducao &contexto, const ValoresCaixa &caixa);
