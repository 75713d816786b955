#pragma once

#include <functional>

struct ContextoProducao;
struct ValoresCaixa;

// The box label of a recorded box: chooses its layout, fills the label job from the box's values
// and runs it on the label thread, waiting for its end. A failure while the job is prepared
// (the layout choice included) sets caixa.vERRO and writes the label-failure row. Worker thread.
void ImprimeEtiquetaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa, const std::function<double()> &escolheLayout);
