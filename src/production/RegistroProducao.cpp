/*
 * Records an accepted box as a lot entry, logs the success and then delivers the box.
 * GravaRegistroProducao works in two steps: the first reads the lot id, movement species, server
 * time and box number, and leaves all but the time in ValoresCaixa; the second binds them into the
 * insert, so the order cannot be swapped. Statements that do not need each other's results are
 * opened together to save round trips. EntregaCaixaProduzida prints the label and, on Torfresma
 * lines, answers the station.
 */
#include "production/RegistroProducao.h"

#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "labels/GeraNumeroCaixa.h"
#include "labels/ValorBind.h"
#include "production/ConclusaoItem.h"
#include "production/ContextoProducao.h"
#include "production/EtiquetaCaixa.h"
#include "production/LayoutItem.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/ValoresCaixa.h"

#include <exception>

namespace {

// The column and value lists pair by position, and fixed values such as the 0 of estorno and the 1
// of producao sit among the binds, so a new column must go at the same place in both. For
// peso_padrao_real and id_processo the statement itself turns 0 into null, which is why they are
// bound as plain numbers.
QString sqlInsereLoteEntrada()
{
    return QStringLiteral(
        "insert into xerma_pcp.lote_entrada\n"
        "  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,\n"
        "   especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno, segunda_via,\n"
        "   liberado, reprocessamento, reimpressao, producao, codigo_almoxarifado, tara_embalagem, tara_caixa,\n"
        "   data_etiqueta, usuario_criacao, id_idioma, data_impressa, sexo, origem, nome_terminal,\n"
        "   id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao, codigo_sif,\n"
        "   utiliza_processo_producao, peso_recipiente, qtde_vara, tara_total_vara, id_ordem_venda,\n"
        "   data_abate, peso_padrao_real, id_processo)\n"
        "values\n"
        "  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,\n"
        "   :especie_movimento, :data_validade, :quantidade, :tipo_embalagem, :tara_total, 0, 0,\n"
        "   0, :reprocessamento, :reimpressao, 1, :codigo_almoxarifado, :tara_embalagem, :tara_caixa,\n"
        "   :data_etiqueta, user, :id_idioma, :data_impressa, :sexo, :origem, :nome_terminal,\n"
        "   :id_tabela_pcp, :id_item_tabela_pcp, :id_parametro_lote, :id_linha_producao, :codigo_sif,\n"
        "   0, 0, 0, 0, :id_ordem_venda,\n"
        "   :data_abate, decode(:peso_padrao_real,0,null,:peso_padrao_real), decode(:id_processo,0,null,:id_processo))");
}

// Zero stands for a code that was not set, and it is stored as null so that the column does not
// point to a record 0.
Variant ouNulo(double valor)
{
    return valor == 0 ? Variant(Variant::null) : Variant(valor);
}

// Closed or empty parameters give null, so the column is left unset and not filled with a 0.
Variant parametro(const Query &parametros, const char *nome)
{
    return parametros.isActive() && !parametros.eof() ? parametros.field(QLatin1String(nome)) : Variant(Variant::null);
}

// The lot entry of the box, its data_etiqueta the server's clock read for the record.
void montaLoteEntrada(Query &q, ContextoProducao &contexto, const ValoresCaixa &caixa, const DateTime &dataEtiqueta)
{
    const Variant ordemVenda = caixa.item.id_ordem_venda;
    q.setSql(sqlInsereLoteEntrada());
    q.bindReal(QStringLiteral("id_lote_entrada"), caixa.vIdLoteEntrada);
    q.bind(QStringLiteral("numero_caixa"), textoOuNulo(caixa.numeroCaixa));
    q.bind(QStringLiteral("data_producao"), caixa.data_producao);
    q.bindReal(QStringLiteral("sequencial_produto"), Variant(caixa.FSequencialProduto).toDouble());
    // This is the net weight left by VerificaPesoPecas. Under the standard-weight rule it is the
    // item's net weight, with the weighed value in peso_padrao_real.
    q.bindReal(QStringLiteral("peso"), caixa.Peso_Gravar);
    q.bind(QStringLiteral("tipo_movimento"), parametro(contexto.Q_Parametros, "producao"));
    q.bind(QStringLiteral("especie_movimento"), textoOuNulo(caixa.v_especieMovimento));
    q.bind(QStringLiteral("data_validade"), caixa.data_Validade);
    q.bindReal(QStringLiteral("quantidade"), Variant(caixa.FPecas.trimmed()).toDouble());
    q.bindText(QStringLiteral("tipo_embalagem"), QStringLiteral("1"));
    // The total includes trolley and hook; the two packaging tares bound below are stored as parts
    // for reference and are not added to it.
    q.bindReal(QStringLiteral("tara_total"), caixa.tara.p_tara);
    q.bindInteger(QStringLiteral("reprocessamento"), caixa.reprocessa ? 1 : 0);
    q.bindInteger(QStringLiteral("reimpressao"), caixa.reimpressao ? 1 : 0);
    q.bind(QStringLiteral("codigo_almoxarifado"), ouNulo(caixa.codigo_almoxarifado));
    q.bindReal(QStringLiteral("tara_embalagem"), caixa.tara.tara_embalagem);
    q.bindReal(QStringLiteral("tara_caixa"), caixa.tara.peso_embalagem_externa);
    q.bindDateTime(QStringLiteral("data_etiqueta"), dataEtiqueta);
    q.bindReal(QStringLiteral("id_idioma"), caixa.idioma_padrao);
    q.bind(QStringLiteral("data_impressa"), caixa.data_impressa);
    q.bind(QStringLiteral("sexo"), textoOuNulo(caixa.sexo));
    q.bind(QStringLiteral("origem"), textoOuNulo(caixa.Origem));
    q.bind(QStringLiteral("nome_terminal"), textoOuNulo(contexto.nomeEstacao));
    q.bindReal(QStringLiteral("id_tabela_pcp"), caixa.item.id_tabela_pcp);
    q.bindReal(QStringLiteral("id_item_tabela_pcp"), caixa.item.id_item_tabela_pcp);
    q.bind(QStringLiteral("id_parametro_lote"), ouNulo(caixa.parametro_lote));
    q.bindInteger(QStringLiteral("id_linha_producao"), contexto.linha.vLinhaProducao);
    q.bind(QStringLiteral("codigo_sif"), parametro(contexto.Q_Parametros, "sif"));
    // A sales order made only of blanks counts as none and is stored as null.
    q.bind(QStringLiteral("id_ordem_venda"),
           ordemVenda.isEmptyOrNull() || ordemVenda.toString().trimmed().isEmpty() ? Variant(Variant::null) : ordemVenda);
    q.bind(QStringLiteral("data_abate"), diaOuNulo(caixa.data_abate));
    q.bindReal(QStringLiteral("peso_padrao_real"), caixa.vPesoPadraoReal);
    q.bindReal(QStringLiteral("id_processo"), caixa.vIdProcesso);
}

LinhaProducaoAutomatica linhaSucesso(const ContextoProducao &contexto, const ValoresCaixa &caixa)
{
    LinhaProducaoAutomatica linha;
    linha.idLinhaProducao = Variant(contexto.linha.vLinhaProducao);
    // The number is converted strictly here, while the error rows turn an unreadable one into
    // null.
    linha.idPreEtiqueta = Variant(Variant(caixa.FNumeroCaixa.trimmed()).toDouble());
    linha.idLoteEntrada = Variant(caixa.vIdLoteEntrada);
    linha.dataProducao = caixa.data_producao;
    linha.stringPlc = textoOuNulo(caixa.FRetorno);
    // The success text goes into the error column, and the station's log shows it there as the
    // row's message.
    linha.mensagemErro = Variant(QStringLiteral("Gerado Lote Entrada"));
    linha.idTabelaPcp = ouNulo(caixa.item.id_tabela_pcp);
    return linha;
}

// The reads that come before the record run together: the lot entry id, the movement species,
// the server's clock for data_etiqueta and the box number. The number is made from the company
// and factory code of the line read with the box's pre-label; a number that cannot be made is
// no number, as a failure of its own statements leaves it.
DateTime leValoresDoRegistro(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    // The sequence moves on even when the record later fails, so lot entry ids can have gaps.
    Query lote(QStringLiteral("Data_Base"), QStringLiteral(" select xerma_pcp.sq_lote_entrada.nextval id_lote_entrada from dual"));
    Query especie;
    MontaBuscaValorCampo(especie, QStringLiteral("XERMA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                         QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), parametro(contexto.Q_Parametros, "producao"));
    Query relogio;
    MontaDataHoraServidor(relogio);
    Query parametrosNumero;
    Query sequenciaNumero;
    MontaNumeroCaixa(parametrosNumero, sequenciaNumero, caixa.codigo_empresa_linha);
    try {
        // A failure of the joint opening is not reported here. Each query left inactive is opened
        // again on its own below, so an error is met by the statement that causes it.
        Query::openTogether({lote, especie, relogio, parametrosNumero, sequenciaNumero});
    } catch (const std::exception &) {
        // Below, each read meets its own outcome.
    }
    // These three are required: an exception from one of them leaves this function before the
    // box's values are changed or anything is inserted.
    for (Query *q : {&lote, &especie, &relogio})
        if (!q->isActive())
            q->open();
    try {
        if (!parametrosNumero.isActive())
            parametrosNumero.open();
        if (!sequenciaNumero.isActive())
            sequenciaNumero.open();
        caixa.numeroCaixa = NumeroCaixaLido(parametrosNumero, sequenciaNumero, contexto.linha.codigo_fabrica);
    } catch (const std::exception &) {
        // The box number is optional, so its failure only clears the field and the record goes on
        // without it.
        caixa.numeroCaixa.clear();
    }
    caixa.vIdLoteEntrada = lote.field(QStringLiteral("id_lote_entrada")).toDouble();
    caixa.v_especieMovimento = ValorCampoLido(especie).toString();
    return DataHoraLida(relogio);
}

// The lot entry, the item's quantities (not on Asuan lines) and the success row's key go in
// one round trip; the item completion and the success row follow.
void gravaRegistro(ContextoProducao &contexto, ValoresCaixa &caixa, const DateTime &dataEtiqueta)
{
    // The insert uses the query kept in the context, not a local one, so it is closed again once
    // it has run.
    Query &loteEntrada = contexto.consultas.Q_InsereLoteEntrada;
    montaLoteEntrada(loteEntrada, contexto, caixa, dataEtiqueta);
    Query novoId;
    MontaNovoIdProducaoAutomatica(novoId);
    if (contexto.vEsteira != QLatin1String("Asuan")) {
        Query quantidades;
        MontaQuantidadeProduzida(quantidades, caixa);
        Query::openTogether({loteEntrada, quantidades, novoId});
        // The completion works from the quantities query, so it must come after the joint opening
        // and while that query is still in scope.
        ConcluiItemProduzido(quantidades);
    } else {
        Query::openTogether({loteEntrada, novoId});
    }
    loteEntrada.close();
    // The log row comes last because it needs both the key just read and the lot entry it refers
    // to.
    InsereProducaoAutomatica(NovoIdLido(novoId), linhaSucesso(contexto, caixa));
}

} // namespace

void GravaRegistroProducao(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    // The server's clock is read once and handed on, so data_etiqueta does not depend on the
    // station's own clock.
    const DateTime dataEtiqueta = leValoresDoRegistro(contexto, caixa);
    gravaRegistro(contexto, caixa, dataEtiqueta);
}

void EntregaCaixaProduzida(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    // The layout is passed as a function, so it is looked up only if the printing asks for it. It
    // captures the arguments by reference and must not be kept after the call.
    ImprimeEtiquetaCaixa(contexto, caixa, [&] { return LayoutDoItem(contexto, caixa); });
    // The answer follows the printing, so an exception raised while printing leaves the station
    // without a success reply.
    if (contexto.vEsteira == QLatin1String("Torfresma"))
        contexto.estacao.respostaSucessoTorfresma();
}
