#pragma once

class TThreadLeitura;
struct ValoresCaixa;

// The box label of a recorded box: fills the label job from the box's values and runs it on the
// label thread, waiting for its end. A failure while the job is prepared sets caixa.vERRO and
// writes the label-failure row. Worker thread.
void ImprimeEtiquetaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa);
