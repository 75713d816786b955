#pragma once

#include "statistics/EstatisticasDia.h"

#include <QStringList>

#include <vector>

// The tables of a day's figures as texts, shared by the window and the printed report.
struct TabelaEstatisticas {
    QString titulo;
    QStringList colunas;
    std::vector<double> larguras;   // relative widths of the columns
    std::vector<QStringList> linhas;
    std::vector<int> codigos;       // per row: the error code that colours it, 0 for none
};

namespace TabelasEstatisticas {

TabelaEstatisticas recusas(const EstatisticasDia &e);
TabelaEstatisticas excedentes(const EstatisticasDia &e);
TabelaEstatisticas turnos(const EstatisticasDia &e);

// "Produzidas: 120   Recusadas: 8   Peso líquido: 2.400,000 kg"
QString resumo(const EstatisticasDia &e);
// "LINHA A - dia 01/03/2024, de 01/03/2024 06:00 a 02/03/2024 06:00"
QString periodo(const EstatisticasDia &e);

} // namespace TabelasEstatisticas
