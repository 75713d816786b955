#pragma once

class TThreadLeitura;
struct ValoresCaixa;

// The error path of a box whose vERRO is set: the box-error row of the automation log, the
// error label when the line asks for it and, on a Torfresma line, the "400: " reply. Returns the
// key of the log row. Worker thread; a failure raises and ends the run.
double CaminhoErroCaixa(TThreadLeitura &thread, const ValoresCaixa &caixa);

// The error label of a failed box (the log row key is its box number) in the box's language
// (0: language 14). Worker thread.
void ImpressaoErroCaixa(TThreadLeitura &thread, double idProducaoAutomatica, double idIdioma = 0);
