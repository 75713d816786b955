#pragma once

#include "statistics/GraficosEstatisticas.h"
#include "statistics/TabelasEstatisticas.h"
#include "ui/Report.h"

#include <QGraphicsScene>

#include <memory>
#include <optional>
#include <vector>

// The printable statistics of a day: a header with the line, the day and its totals, then one
// section per chart or table (the hours, the refusals, a histogram per product, the giveaway,
// the shifts). A4 paper; the charts are drawn as vectors.
class RelatorioEstatisticas {
public:
    RelatorioEstatisticas();
    RelatorioEstatisticas(const RelatorioEstatisticas &) = delete;
    RelatorioEstatisticas &operator=(const RelatorioEstatisticas &) = delete;
    ~RelatorioEstatisticas();

    // Lays the figures of a day into the report's sections.
    void monta(const EstatisticasDia &e, const CorDoCodigo &cor);

    Report relatorio;
    static const QString titulo;

    // One section: a title, a chart (in its own scene) and a table, either may be missing.
    struct Secao {
        QString titulo;
        std::unique_ptr<QGraphicsScene> cena;
        std::optional<TabelaEstatisticas> tabela;
    };
    const std::vector<Secao> &secoes() const { return secoes_; }

private:
    void montaCabecalho();
    void montaRodape();
    void adiciona(QString tituloSecao, QChart *grafico, std::optional<TabelaEstatisticas> tabela);

    ReportText *periodo_ = nullptr;
    ReportText *resumo_ = nullptr;
    std::vector<Secao> secoes_;
    CorDoCodigo cor_;
};
