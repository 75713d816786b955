#pragma once

#include "statistics/EstatisticasDia.h"

#include <QColor>

#include <functional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

// The colour of an error code as the production grid paints it; invalid for the grid's normal
// style.
using CorDoCodigo = std::function<QColor(int codigoErro)>;

// The charts of a day's figures; the caller owns each chart.
namespace GraficosEstatisticas {

// Produced and refused boxes per hour of the day, the hours labelled by their start.
QChart *caixasPorHora(const EstatisticasDia &e);
// Refusals by error code, each slice in the code's grid colour with its count and share.
QChart *recusasPorCodigo(const EstatisticasDia &e, const CorDoCodigo &cor);
// The weighed net weights of a product's boxes against its limits.
QChart *pesoDoProduto(const PesoProduto &p);

QString textoHora(int minutoDoDia);
QString textoKg(double kg);
QString textoPercentual(double fracao);

} // namespace GraficosEstatisticas
