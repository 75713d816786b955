/*
 * Builds the SQL texts of the station window and runs none of them. The line queries are put
 * together from shared fragments, so the line list and the single-line read return the same
 * columns, and each of the three line queries applies the same restriction to the connected user.
 * Values enter through bind names, except the row count that mainTable writes into its text. The
 * shared filters begin with "and", so each must follow an existing where condition.
 */
#include "production/ProducaoAutomatizadaSql.h"

namespace ProducaoAutomatizadaSql {
namespace {

// The lines of the connected user: their company is allowed, they are active and automated.
const char *const linhasDoUsuario =
    "   and lp.codigo_empresa in (select ep.codigo_empresa from xerma.empresas_permitidas ep)\n"
    "   and lp.ativa = 1\n"
    "   and lp.utiliza_esteira_automatizada = 1\n"
    "   and exists (select 1\n"
    "                 from xerma_pcp.usuario_linha_producao ulp\n"
    "                where ulp.id_linha_producao = lp.id_linha_producao\n"
    "                  and ulp.usuario = trim(user))\n";

// The line columns of the station's line list, of lines alias lp.
const char *const colunasLinha =
    "select lp.id_linha_producao, lp.codigo_empresa, lp.descricao,\n"
    "       lp.codigo_almoxarifado_producao, lp.fornecedor_esteira_automat,\n"
    "       lp.utiliza_esteira_automatizada, lp.id_layout_pre_etq_produto, lp.layout_pre_etq_quantidade,\n"
    "       lp.tipo_processo, lp.codigo_fabrica, lp.desativar_controle_pc_produz,\n"
    "       lp.permite_selecionar_op, lp.lote_abate_etiqueta_op_destino, lp.informar_qtde_pecas,\n"
    "       lp.possui_etapas_producao, lp.localiza_op_said_prod_codbarra, lp.identifica_produto_produzir,\n"
    "       lp.permite_alt_dt_impres_sd_prd, lp.id_layout_etq_entrada_desossa, lp.id_layout_pre_etq_erro,\n"
    "       lp.imprime_etiqueta_erro, lp.timeout_pesagem, lp.host_automatizacao, lp.port_automatizacao\n";

// Both branches of MainTable keep the chosen day and line; line 0 keeps every line.
const char *const diaELinha =
    "     and trunc(pa.data_criacao) = :data_criacao\n"
    "     and nvl(pa.id_linha_producao, 0) = decode(:id_linha_producao, 0, nvl(pa.id_linha_producao, 0), :id_linha_producao)\n";

} // namespace

QString empresa()
{
    // The union pairs columns by position, so a column added to colunasLinha needs its counterpart
    // at the same place in the fixed row. The condition 1 = 1 is there for the shared filter's
    // "and" to follow. The order by covers the whole union, so "TODAS" is sorted among the line
    // descriptions and has no fixed place.
    return QStringLiteral(
        "select 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,\n"
        "       null codigo_almoxarifado_producao, null fornecedor_esteira_automat,\n"
        "       1 utiliza_esteira_automatizada, null id_layout_pre_etq_produto, null layout_pre_etq_quantidade,\n"
        "       null tipo_processo, null codigo_fabrica, null desativar_controle_pc_produz,\n"
        "       null permite_selecionar_op, null lote_abate_etiqueta_op_destino, null informar_qtde_pecas,\n"
        "       null possui_etapas_producao, null localiza_op_said_prod_codbarra, null identifica_produto_produzir,\n"
        "       null permite_alt_dt_impres_sd_prd, null id_layout_etq_entrada_desossa, null id_layout_pre_etq_erro,\n"
        "       1 imprime_etiqueta_erro, 7000 timeout_pesagem, null host_automatizacao, null port_automatizacao\n"
        "  from dual\n"
        "union\n")
        + QLatin1String(colunasLinha) + QStringLiteral(
        "  from xerma_pcp.linha_producao lp\n"
        " where 1 = 1\n")
        + QLatin1String(linhasDoUsuario) + QStringLiteral(" order by descricao");
}

// The user filter is applied again next to the id, so a line that was deactivated or withdrawn
// from the user returns no row even though its id exists.
QString linhaProducao()
{
    return QLatin1String(colunasLinha) + QStringLiteral(
        "  from xerma_pcp.linha_producao lp\n"
        " where lp.id_linha_producao = :id_linha_producao\n")
        + QLatin1String(linhasDoUsuario);
}

QString validaTodasLinhasAplipack()
{
    // The supplier must match 'Aplipack' exactly, upper and lower case included. The rows carry
    // only identity, timeout, host and port, so they cannot stand in for a row of linhaProducao.
    return QStringLiteral(
        "select lp.id_linha_producao, lp.codigo_empresa, lp.descricao, lp.timeout_pesagem,\n"
        "       lp.host_automatizacao, lp.port_automatizacao\n"
        "  from xerma_pcp.linha_producao lp\n"
        " where lp.fornecedor_esteira_automat = 'Aplipack'\n")
        + QLatin1String(linhasDoUsuario) + QStringLiteral(" order by lp.descricao");
}

// The three tables are joined without outer joins, so a company lacking its row in one of them
// gets no row at all, not a row with nulls. Only habilitado_ue tolerates absence: its subquery
// falls back to 0. Both times come as HH24:MI text, hora_transacao from the server's clock.
QString parametros()
{
    // The three movement types stay null when not set (an empty text is null to the ERP).
    return QStringLiteral(
        "select t.producao, t.reprocessamento, t.reclassificacao,\n"
        "       t.miudos, t.desossa,\n"
        "       to_char(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia,\n"
        "       to_char(sysdate, 'HH24:MI') hora_transacao,\n"
        "       t.atualiza_tara_embalagem, t.informar_layout_reprocesso,\n"
        "       t.impressao_automatica_producao, t.impressao_automatica_miudos, t.impressao_automatica_tendal,\n"
        "       t.sql_carne_com_osso, t.utiliza_estocagem_producao, t.utiliza_estocagem_miudos,\n"
        "       t.tipo_mov_industrializado, t.tara_carretilha, t.tara_gancheira, t.desmontar_pallet_ler_etq_exp,\n"
        "       nvl((select pc.habilitado_ue from xerma_pec.parametros pc\n"
        "             where pc.codigo_empresa = t.codigo_empresa), 0) habilitado_ue,\n"
        "       t.imprime_lote_abate_testeira, t.utiliza_controle_paradas, t.id_motivo_estorno,\n"
        "       p.imprime_empresa, e.sif\n"
        "  from xerma_pcp.parametros t, xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e\n"
        " where p.codigo_empresa = t.codigo_empresa\n"
        "   and e.codigo_empresa = t.codigo_empresa\n"
        "   and t.codigo_empresa = :codigo_empresa");
}

QString processo()
{
    // The decodes read anything other than 'A', null included, as 'Manual'. POSSUI_PROCESSO_IRMAO
    // counts the line's processes with the same AGRUPAR, the row itself included and whatever
    // their exit weighing: a process alone in its group gives 1, one of three gives 3, and a null
    // AGRUPAR gives 0 because null equals nothing.
    return QStringLiteral(
        "SELECT LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO,\n"
        "       P.DESCRICAO DESCRICAO_PROCESSO, LP.SEQUENCIA,\n"
        "       LP.PESAGEM_ENTRADA, DECODE(LP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,\n"
        "       LP.PESAGEM_SAIDA, DECODE(LP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,\n"
        "       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO,\n"
        "       (SELECT COUNT(*) FROM XERMA_PCP.LINHA_PRODUCAO_PROCESSO IRMAO\n"
        "         WHERE IRMAO.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
        "           AND IRMAO.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO\n"
        "  FROM XERMA_PCP.PROCESSO P, XERMA_PCP.LINHA_PRODUCAO_PROCESSO LP\n"
        " WHERE P.ID_PROCESSO = LP.ID_PROCESSO\n"
        "   AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
        "   AND LP.PESAGEM_SAIDA = 'M'\n"
        " ORDER BY LP.SEQUENCIA");
}

// To page back, the caller passes the lowest key of the last window as :ate_id: after a window
// ending at key 401, the next one starts at 400 or the nearest key below it. Paging by key keeps
// windows from shifting when new rows arrive. The bound :data_criacao must carry no time of day,
// since it is compared with a truncated date.
QString mainTable(int linhasPorJanela)
{
    // The product's production tare wins unless it is 0, and then the lot entry's total is used.
    // The lot entry holds the net weight, so the window's gross is net plus this tare: 20 kg with
    // a tara_total of 1.5 shows 21.5. Both places marked %1 are filled by the one arg call.
    const QString tara = QStringLiteral("decode(pr.tara_producao, 0, le.tara_total, pr.tara_producao)");
    return QStringLiteral(
        "select * from (\n"
        "  select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta,\n"
        "         pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, le.data_etiqueta,\n"
        "         nvl(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,\n"
        "         le.peso + %1 peso, %1 tara,\n"
        "         nvl(le.peso, pe.peso_liquido) peso_liquido,\n"
        "         pr.codigo_produto, pr.descricao descproduto, le.quantidade qtd_pecas\n"
        "    from xerma_pcp.producao_automatica pa\n"
        "    left join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
        "    left join xerma_pcp.pre_etiqueta pe on pe.id_pre_etiqueta = pa.id_pre_etiqueta\n"
        "    left join xerma_ven.produto pr on pr.sequencial_produto = pe.sequencial_produto\n"
        "   where pa.origem_automatica = 1\n"
        "     and pa.id_pre_etiqueta is not null\n")
               .arg(tara)
        + QLatin1String(diaELinha)
        + QStringLiteral(
            "  union all\n"
            "  select pa.id_producao_automatica, null id_pre_etiqueta,\n"
            "         pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, null data_etiqueta,\n"
            "         null op, null numero_caixa, null peso, null tara, null peso_liquido,\n"
            "         null codigo_produto, null descproduto, null qtd_pecas\n"
            "    from xerma_pcp.producao_automatica pa\n"
            "   where pa.id_pre_etiqueta is null\n")
        + QLatin1String(diaELinha)
        + QStringLiteral(") registros\n"
                         " where registros.id_producao_automatica < :ate_id\n"
                         " order by registros.id_producao_automatica desc\n"
                         " fetch first %1 rows only")
              .arg(linhasPorJanela);
}

} // namespace ProducaoAutomatizadaSql
