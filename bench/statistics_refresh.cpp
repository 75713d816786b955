// What a refresh of the statistics window costs on a day of 20,000 boxes (5% of them refused,
// a quarter of standard weight, three shifts), with 20,000 and with 200,000 rows in the
// automation log (1 and 10 such days): the three statements of a refresh read together, and the
// whole refresh of the window (reading, charts, tables); median and worst of 20 runs after a
// warm-up. Prints the plans of the two log statements at 200,000 rows.
// Needs the private PostgreSQL cluster of the tests (scripts/pg-start.sh, scripts/erp-db.sh).

#include "db/Query.h"
#include "statistics/EstatisticasSql.h"
#include "statistics/TF_Estatisticas.h"
#include "support/ErpTestDatabase.h"
#include "support/RegistroDriverOdbc.h"
#include "Medicoes.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

// Tied to the 4.32 s spacing in acrescentaDias: 20,000 x 4.32 s = 86,400 s, so the boxes fill a
// day exactly. With another count here and the same spacing, days would overlap or leave a gap.
constexpr int caixasPorDia = 20000;
// The same date is written as a literal in the SQL of acrescentaDias; if only one of them changes,
// the measured days no longer match the stored boxes.
const QDate primeiroDia(2024, 4, 1);

void mede(const char *nome, const std::function<void()> &executa)
{
    constexpr int vezes = 20;
    // Three untimed runs, so that first-run costs stay out of the figures.
    for (int i = 0; i < 3; ++i)
        executa();
    std::vector<double> duracoesMs;
    for (int i = 0; i < vezes; ++i) {
        const Relogio::time_point inicio = Relogio::now();
        executa();
        duracoesMs.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
    // With only 20 samples the top percentile (1.0) is reported as the worst run.
    std::printf("  %-40s median %8.2f ms   worst %8.2f ms\n", nome, percentil(duracoesMs, 0.5), percentil(duracoesMs, 1.0));
}

// Two lines with three shifts, two products (one of standard weight) with their items.
void preparaLinhas(ErpTestDatabase &banco)
{
    // The order matters to the ids: links and items name lines, shifts, products and the table
    // that earlier statements insert. acrescentaDias and main repeat these 8001 and 8002 ids. The
    // third shift crosses midnight, so the three together cover 06:00 to 06:00.
    for (const char *sql : {
             "update xerma_pcp.parametros set hora_inicio_dia = timestamp '2000-01-01 06:00:00' where codigo_empresa = 1",
             "insert into xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
             " utiliza_esteira_automatizada) values (8001, 1, 'LINHA BENCH 1', 1, 1), (8002, 1, 'LINHA BENCH 2', 1, 1)",
             "insert into xerma_pcp.turno (id_turno, descricao, hora_inicio, hora_fim) values"
             " (8001, 'MANHA', '06:00', '14:00'), (8002, 'TARDE', '14:00', '22:00'), (8003, 'NOITE', '22:00', '06:00')",
             "insert into xerma_pcp.linha_producao_turno (id_linha_producao, id_turno)"
             " select l, t from generate_series(8001, 8002) l, generate_series(8001, 8003) t",
             "insert into xerma_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido,"
             " permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo) values"
             " (8001, 'BENCH1', 'PRODUTO BENCH 1', 20, 20, 0, null, 0, 0),"
             " (8002, 'BENCH2', 'PRODUTO BENCH 2', 10, 10, 1, 'V', 0.5, 0.5)",
             "insert into xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, origem)"
             " values (8001, 1, 'OP BENCH', 'A', 'P')",
             "insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
             " limite_minimo_peso, limite_maximo_peso) values (8001, 8001, 8001, 'A', 18, 22), (8002, 8001, 8002, 'A', 0, 0)",
         })
        banco.execute(QString::fromUtf8(sql));
}

// Days of boxes from the first day on: every 4.32 s a box, alternately on the two lines; one in
// twenty refused, one in four of the standard-weight product.
void acrescentaDias(ErpTestDatabase &banco, int de, int ate)
{
    const QString caixas = QStringLiteral(
        "select %1::bigint * %2 + g n, timestamp '2024-04-01 06:00:00' + (%1 * interval '1 day')"
        " + (g * interval '4.32 seconds') quando, 8001 + g %% 2 linha, g %% 20 = 0 recusada, g %% 4 = 0 padrao"
        " from generate_series(0, %2 - 1) g");
    for (int d = de; d < ate; ++d) {
        // QString::arg does not turn a doubled percent sign into one; the replace does that after
        // the numbers are in.
        const QString dia = caixas.arg(d).arg(caixasPorDia).replace(QStringLiteral("%%"), QStringLiteral("%"));
        // Only accepted boxes get a lot entry. Normal weights run from 18.000 to 22.000, the
        // limits of item 8001 (n = 5 gives 18.005). Standard boxes store 10 and a real weight from
        // 9.500 to 10.500, the 0.5 variation of product 8002; for the others the real weight is
        // null.
        banco.execute(QStringLiteral(
                          "insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto,"
                          " peso, quantidade, producao, id_item_tabela_pcp, id_linha_producao, peso_padrao_real)"
                          " select 10000000 + n, n::text, quando, case when padrao then 8002 else 8001 end,"
                          " case when padrao then 10 else 18 + (n %% 4001) / 1000.0 end, 1, 1,"
                          " case when padrao then 8002 else 8001 end, linha,"
                          " case when padrao then 9.5 + (n %% 1001) / 1000.0 end from (%1) c where not recusada")
                          .arg(dia)
                          .replace(QStringLiteral("%%"), QStringLiteral("%")));
        // Every box gets a log row, built from the same subquery so that its time, line and lot
        // entry id agree with the insert above. Refused boxes have a null lot entry: n = 60 logs
        // ERROR_0005, n = 20 ERROR_0009. In the PLC text, arg also sees %20 as a place marker; it
        // survives because a single arg call fills only the lowest one, %1. A second chained arg
        // would overwrite it.
        banco.execute(QStringLiteral(
                          "insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,"
                          " id_lote_entrada, data_criacao, string_plc, mensagem_erro, origem_automatica)"
                          " select 10000000 + n, linha, n, case when recusada then null else 10000000 + n end, quando,"
                          " '000000001' || lpad(n::text, 10, '0') || 'R10%%20000g',"
                          " case when not recusada then 'Gerado Lote Entrada'"
                          " when n %% 3 = 0 then 'ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)'"
                          " else 'ERROR_0009: Peso acima do permitido' end, 1 from (%1) c")
                          .arg(dia)
                          .replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    // Refreshes the planner's statistics after each bulk load, so that timings and plans do not
    // depend on when autovacuum runs.
    banco.execute(QStringLiteral("analyze xerma_pcp.producao_automatica"));
    banco.execute(QStringLiteral("analyze xerma_pcp.lote_entrada"));
}

void mostraPlano(const char *nome, const QString &sql, const QDate &dia)
{
    // The analyze option really executes the statement, so the plan shows actual row counts; costs
    // and per-node times are left out.
    Query q(QStringLiteral("Data_Base"), QStringLiteral("explain (analyze, costs off, timing off) ") + sql);
    // Starts at 06:00, the hour at which acrescentaDias begins each day.
    q.bindDateTime(QStringLiteral("inicio"), DateTime::fromParts(dia.year(), dia.month(), dia.day(), 6, 0, 0));
    q.bindDateTime(QStringLiteral("fim"), DateTime::fromParts(dia.year(), dia.month(), dia.day(), 6, 0, 0) + 1.0);
    // The plans are for one line only; the case of every line is timed but not explained.
    q.bindReal(QStringLiteral("id_linha_producao"), 8001);
    q.open();
    std::printf("  plan of %s:\n", nome);
    // PostgreSQL returns the plan as one text column, one row per plan line.
    for (q.first(); !q.eof(); q.next())
        std::printf("    %s\n", qPrintable(q.value(0).toString()));
}

void medeDia(const QDate &dia, double linha)
{
    FiltroEstatisticas filtro;
    // Zero stands for every line.
    filtro.idLinhaProducao = linha;
    filtro.dia = dia;
    LeituraEstatisticas leitura;
    mede(linha == 0 ? "read, every line" : "read, one line", [&] { leitura.le(filtro); });
    // Built and sized outside the timed function, so only the refresh counts, not the creation of
    // the window.
    TF_Estatisticas janela(filtro, {}, {});
    janela.resize(1280, 900);
    mede(linha == 0 ? "window refresh, every line" : "window refresh, one line", [&] { janela.btnAtualizarClick(); });
}

} // namespace

int main(int argc, char **argv)
{
    usaRegistroDriverSemLog();
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ErpTestDatabase banco;
    preparaLinhas(banco);

    // The upper bound is exclusive: this loads day 0 only.
    acrescentaDias(banco, 0, 1);
    std::printf("20,000 rows in the automation log (one day of %d boxes):\n", caixasPorDia);
    medeDia(primeiroDia, 8001);
    medeDia(primeiroDia, 0);

    // Adds days 1 to 9 to the day already loaded; starting at 0 again would insert the same ids
    // twice.
    acrescentaDias(banco, 1, 10);
    std::printf("200,000 rows in the automation log (ten such days), the last day:\n");
    // Day index 9 is 10 April, the last one loaded. It holds as many boxes as the first day, so a
    // difference from the first round comes from the larger tables, not from more boxes in the
    // day.
    const QDate ultimo = primeiroDia.addDays(9);
    medeDia(ultimo, 8001);
    medeDia(ultimo, 0);
    mostraPlano("the log by minute", EstatisticasSql::registrosPorMinuto(), ultimo);
    mostraPlano("the produced boxes by weight", EstatisticasSql::caixasPorPeso(), ultimo);
    return 0;
}
