#include "HistoricoLinha.h"

#include "support/ErpTestDatabase.h"

void preencheHistoricoLinha3(ErpTestDatabase &banco, int caixas)
{
    if (caixas <= 0)
        return;
    // `h` is evaluated once although three inserts read it, so lot numbers agree between the
    // tables. Days run from 1 to 30: n = 29 is dated 30 days ago and n = 30 one day ago. Pre-label
    // ids restart at 2000001 on each call, so call this once per database.
    banco.execute(QStringLiteral(
        "with h as (select n, localtimestamp(0) - make_interval(days => 1 + n % 30) dia,"
        "                  nextval('xerma_pcp.sq_lote_entrada') lote,"
        "                  to_char(nextval('xerma_pcp.sq_numero_caixa'), 'FM00000000') numero"
        "             from generate_series(1, %1) n),"
        " pe as (insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp,"
        "                                            amostra, data_criacao)"
        "        select 2000000 + n, 3, 1, 5003, 'N', dia from h),"
        " le as (insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade,"
        "                                            data_producao, data_validade, producao)"
        "        select lote, numero, 1, 20.5, 12, dia, dia + interval '30 days', 1 from h)"
        " insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,"
        "                                            id_lote_entrada, data_producao, data_criacao, mensagem_erro)"
        " select nextval('xerma_pcp.sq_producao_automatica'), 3, 2000000 + n, lote, dia, dia, 'Gerado Lote Entrada' from h")
                      .arg(caixas));
    // PostgreSQL refuses vacuum inside a transaction block, so it cannot join the statement above.
    banco.execute(QStringLiteral("vacuum analyze"));
}
