#pragma once

#include "core/Variant.h"

#include <QString>

class Query;
struct ValoresCaixa;

// One row of the automation log (xerma_pcp.producao_automatica). A value left empty or null is
// written as NULL; data_criacao and usuario_criacao are the server's.
struct LinhaProducaoAutomatica {
    Variant idLinhaProducao;
    Variant idPreEtiqueta;
    Variant idLoteEntrada;
    Variant dataProducao;
    Variant stringPlc;
    Variant mensagemErro;
    Variant idTabelaPcp;
};

// A new key from xerma_pcp.sq_producao_automatica.
double NovoIdProducaoAutomatica();
// The same read in halves, for a caller that opens it together with other queries.
void MontaNovoIdProducaoAutomatica(Query &q);
double NovoIdLido(const Query &q);

// Inserts the row under that key; a reading longer than its column is cut to the column.
void InsereProducaoAutomatica(double idProducaoAutomatica, const LinhaProducaoAutomatica &linha);

// The row of a box that failed a check: the line (null when 0), the pre-label number (null when
// empty or when the box does not exist), the lot entry, date and order when known, the reading
// and the coded error. The production date goes as text in the process's date format.
LinhaProducaoAutomatica LinhaErroCaixa(const ValoresCaixa &caixa, int vLinhaProducao);

// The row of a run ended by an error: as the box-error row, with the line as it stands and the
// cycle's coded error as it stands (possibly empty).
LinhaProducaoAutomatica LinhaThreadInterrompida(const ValoresCaixa &caixa, int vLinhaProducao);

// Writes a row under a new key and returns the key.
double GravaProducaoAutomatica(const LinhaProducaoAutomatica &linha);
