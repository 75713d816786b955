#pragma once

#include <QString>

// The statements of the line statistics. Every one reads one production day of the automation
// log through its index on data_criacao (:inicio included, :fim excluded), for one line or, with
// :id_linha_producao 0, for every line.
namespace EstatisticasSql {

// The start hour of the company's production day, as "HH24:MI".
QString horaInicioDia();

// Log rows of the day by minute ("HH24:MI"), outcome and error code: situacao "P" a produced
// box, "R" a refused box (an error row of a box reading without a lot entry), "O" any other
// error row; the code is characters 7 to 10 of the trimmed message; peso_liquido the produced
// boxes' net weight.
QString registrosPorMinuto();

// Produced boxes of the day by product, item limits and weighed net weight (the weight before
// the standard weight replaced it), with the count of standard-weight boxes and the weight they
// gave away above the standard (peso_padrao_real - peso).
QString caixasPorPeso();

// The shifts worked by the line, or by any line; ordered by their start.
QString turnos();

} // namespace EstatisticasSql
