#include "statistics/EstatisticasSql.h"

namespace EstatisticasSql {
namespace {

// The rows of the automated station in the day, for the line or for every line.
const QString filtroDoDia = QStringLiteral(
    " where pa.data_criacao >= :inicio and pa.data_criacao < :fim"
    "   and pa.origem_automatica = 1"
    "   and coalesce(pa.id_linha_producao, 0) = decode(:id_linha_producao, 0, coalesce(pa.id_linha_producao, 0), :id_linha_producao)");

} // namespace

QString horaInicioDia()
{
    return QStringLiteral("select to_char(p.hora_inicio_dia, 'HH24:MI') hora_inicio_dia"
                          " from xerma_pcp.parametros p where p.codigo_empresa = :codigo_empresa");
}

QString registrosPorMinuto()
{
    const QString situacao = QStringLiteral(
        "case when pa.mensagem_erro = 'Gerado Lote Entrada' then 'P'"
        " when pa.id_lote_entrada is null and pa.string_plc is not null then 'R' else 'O' end");
    const QString codigo = QStringLiteral(
        "case when pa.mensagem_erro = 'Gerado Lote Entrada' then null else substr(trim(pa.mensagem_erro), 7, 4) end");
    return QStringLiteral("select to_char(pa.data_criacao, 'HH24:MI') minuto, ") + situacao
        + QStringLiteral(" situacao, ") + codigo
        + QStringLiteral(" codigo, min(pa.mensagem_erro) mensagem, count(*) caixas, sum(le.peso) peso_liquido"
                         " from xerma_pcp.producao_automatica pa"
                         " left outer join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada")
        + filtroDoDia
        + QStringLiteral("   and (pa.mensagem_erro = 'Gerado Lote Entrada' or pa.mensagem_erro like '%ERROR%')"
                         " group by to_char(pa.data_criacao, 'HH24:MI'), ")
        + situacao + QStringLiteral(", ") + codigo;
}

QString caixasPorPeso()
{
    // The boxes are counted by product, item and weight first; the product and item columns are
    // joined to those counts.
    return QStringLiteral(
               "select c.sequencial_produto, pr.codigo_produto, pr.descricao,"
               " case when coalesce(pr.permite_peso_padrao, 0) = 1 and pr.tipo_peso_padrao = 'V' then 1 else 0 end peso_padrao,"
               " coalesce(pr.peso_bruto, 0) peso_bruto, coalesce(pr.peso_liquido, 0) peso_liquido_produto,"
               " coalesce(pr.variacao_peso_padrao_minimo, 0) variacao_minima,"
               " coalesce(pr.variacao_peso_padrao_maximo, 0) variacao_maxima,"
               " coalesce(it.limite_minimo_peso, 0) limite_minimo_peso, coalesce(it.limite_maximo_peso, 0) limite_maximo_peso,"
               " c.peso_pesado, c.caixas, c.caixas_padrao, c.excedente"
               " from (select le.sequencial_produto, le.id_item_tabela_pcp,"
               " coalesce(le.peso_padrao_real, le.peso) peso_pesado, count(*) caixas,"
               " count(le.peso_padrao_real) caixas_padrao, sum(le.peso_padrao_real - le.peso) excedente"
               " from xerma_pcp.producao_automatica pa"
               " join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada")
        + filtroDoDia
        + QStringLiteral("   and pa.mensagem_erro = 'Gerado Lote Entrada'"
                         " group by le.sequencial_produto, le.id_item_tabela_pcp, coalesce(le.peso_padrao_real, le.peso)) c"
                         " join xerma_ven.produto pr on pr.sequencial_produto = c.sequencial_produto"
                         " left outer join xerma_pcp.item_tabela_pcp it on it.id_item_tabela_pcp = c.id_item_tabela_pcp"
                         " order by pr.codigo_produto");
}

QString turnos()
{
    return QStringLiteral("select t.id_turno, t.descricao, t.hora_inicio, t.hora_fim from xerma_pcp.turno t"
                          " where exists (select 1 from xerma_pcp.linha_producao_turno lt"
                          " where lt.id_turno = t.id_turno"
                          " and lt.id_linha_producao = decode(:id_linha_producao, 0, lt.id_linha_producao, :id_linha_producao))"
                          " order by t.hora_inicio, t.id_turno");
}

} // namespace EstatisticasSql
