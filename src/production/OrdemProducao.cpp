/*
 * Finds the production order and item a box belongs to and fills the box with the values it will
 * be weighed and labelled by. The line's process type is read first, because it decides whether an
 * order is searched for at all; then come the server clock, the candidate orders, the choice among
 * them and the item's details. Results go into caixa, while contexto holds the queries and two
 * values that outlast the box: utiliza_rendimento and the storage location of the last order
 * chosen. A failure is a text in caixa.vERRO, which stops the later steps.
 */
#include "production/OrdemProducao.h"

#include "db/ClausulaIn.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/OrdemProducaoSql.h"
#include "production/PesoTaraCaixa.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"

#include <deque>
#include <exception>
#include <functional>
#include <vector>

namespace {

// Must equal the number written into the text of OrdemProducaoSql::ordemProducao ("chave = 9"). If
// only one of them changes, the order query reads a set that escolheOrdem did not fill.
constexpr int chaveOrdens = 9;

Variant campo(const Query &q, const char *nome)
{
    return q.field(QLatin1String(nome));
}

// Text made only of blanks counts as absent, but the text "0" counts as a value, so a caller that
// must reject zero compares the number itself, as escolheOrdem does.
bool temValor(const Variant &valor)
{
    return !valor.isEmptyOrNull() && !valor.toString().trimmed().isEmpty();
}

// The lot entry's origin of a line's process type; other types leave the origin as it was.
QString origemDoTipoProcesso(const QString &tipoProcesso, const QString &origem)
{
    // "D" is the one type that changes letter on its way to the origin. A type such as "RE"
    // matches no case, so the box keeps the origin it came in with.
    if (tipoProcesso == QLatin1String("D"))
        return QStringLiteral("P");
    if (tipoProcesso == QLatin1String("E") || tipoProcesso == QLatin1String("M") || tipoProcesso == QLatin1String("I")
        || tipoProcesso == QLatin1String("T"))
        return tipoProcesso;
    return origem;
}

// A: process type, origin, storage location; the per-box flags and utiliza_rendimento.
void contextoDaLinha(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    // Q_LinhaProducao must already be open on the line's row, as nothing here opens it. For a line
    // of type "D", Operacao and v_origem both become "D" while Origem becomes "P"; later tests
    // choose between the raw type and the mapped origin.
    const Query &linha = contexto.consultas.Q_LinhaProducao;
    caixa.Operacao = campo(linha, "tipo_processo").toString();
    caixa.v_origem = caixa.Operacao;
    caixa.Origem = origemDoTipoProcesso(caixa.Operacao, caixa.Origem);

    // Without a current process row the numbers become 0, and process 0 makes the order queries
    // accept any process. isActive is tested first so that eof is not asked of a closed query.
    const Query &processo = contexto.Q_Processo;
    const bool temProcesso = processo.isActive() && !processo.eof();
    caixa.processo.id_processo = temProcesso ? campo(processo, "ID_PROCESSO").toDouble() : 0;
    caixa.processo.agrupar = temProcesso ? campo(processo, "AGRUPAR") : Variant(Variant::null);
    caixa.processo.possui_processo_irmao = temProcesso ? campo(processo, "POSSUI_PROCESSO_IRMAO").toDouble() : 0;
    caixa.processo.codigo_almoxarifado = temProcesso ? campo(processo, "CODIGO_ALMOXARIFADO").toDouble() : 0;

    const Variant almoxarifadoLinha = campo(linha, "codigo_almoxarifado_producao");
    // The process's location wins, then the line's, then the one left by the last order chosen.
    // With process 0, a blank line value and a last order at 12, the box gets 12. The box's own
    // order is not known yet at this point.
    if (caixa.processo.codigo_almoxarifado > 0)
        caixa.codigo_almoxarifado = caixa.processo.codigo_almoxarifado;
    else if (temValor(almoxarifadoLinha))
        caixa.codigo_almoxarifado = almoxarifadoLinha.toDouble();
    else
        caixa.codigo_almoxarifado = contexto.linha.codigo_almoxarifado_op;   // the previous box's order row

    caixa.producao = caixa.reprocessa = caixa.reimpressao = false;
    // Looked up once and kept with the line. A missing setting is stored as 0 rather than null,
    // otherwise every following box would query it again.
    if (contexto.linha.utiliza_rendimento.isEmptyOrNull()) {
        const Variant valor = BuscaConfiguracao(QStringLiteral("utiliza_rendimento"));
        contexto.linha.utiliza_rendimento = valor.isEmptyOrNull() ? Variant(0) : valor;
    }
}

// The server's clock, read once for the box (its order and its dates fall on the same day),
// and, unless the box is reprocessed, the company's parameters as of now (hora_transacao is the
// server's time), in one round trip.
DateTime leRelogioEParametros(ContextoProducao &contexto, const ValoresCaixa &caixa)
{
    Query relogio;
    MontaDataHoraServidor(relogio);
    // Reprocessed boxes skip the order choice, so only the clock is opened and Q_Parametros stays
    // as it was.
    if (caixa.Operacao == QLatin1String("RE")) {
        relogio.open();
        return DataHoraLida(relogio);
    }
    // Only the company is bound here, so the query's SQL must have been set beforehand; closing it
    // first makes the next open fetch hora_transacao afresh.
    Query &parametros = contexto.Q_Parametros;
    const Variant empresa = campo(contexto.Q_Empresa, "codigo_empresa");
    parametros.close();
    parametros.bind(QStringLiteral("codigo_empresa"), empresa);
    Query::openTogether({relogio, parametros});
    return DataHoraLida(relogio);
}

// Returns a date without its time, since ordemProducaoDefault compares data_programacao with it by
// equality. With the day starting at "06:00", a box at 05:30 on the 10th belongs to the 9th, and
// one at 06:00 to the 10th. Without a parameters row the calendar day is used.
DateTime dataDeProducao(const Query &parametros, const DateTime &agora)
{
    const DateTime hoje = agora.date();
    if (parametros.isEmpty())
        return hoje;
    const bool antes = AntesDoInicioDoDia(campo(parametros, "hora_inicio_dia").toString(),
                                          campo(parametros, "hora_transacao").toString());
    return antes ? hoje - 1 : hoje;
}

// B2-B4: the candidate orders, in Q_OrdemProducaoDefault or Q_Prioridade_OP.
Query &candidatos(ContextoProducao &contexto, ValoresCaixa &caixa, const DateTime &data)
{
    // Returns a reference to one of the context's own queries, left open for escolheOrdem to walk
    // through. The result may be empty; that case ends as ERROR_0006 there.
    ConsultasThreadLeitura &q = contexto.consultas;
    // "0" is the code that the default query's product condition accepts as any product.
    const QString codigo = caixa.FCodigoProduto.isEmpty() ? QStringLiteral("0") : caixa.FCodigoProduto;
    Query &padrao = q.Q_OrdemProducaoDefault;
    padrao.close();
    padrao.setSql(OrdemProducaoSql::ordemProducaoDefault());
    padrao.bind(QStringLiteral("codigo_empresa"), campo(contexto.Q_Empresa, "codigo_empresa"));
    padrao.bindText(QStringLiteral("codigo_produto"), codigo);
    padrao.bindDateTime(QStringLiteral("data"), data);
    padrao.bindInteger(QStringLiteral("id_linha_producao"), contexto.linha.vLinhaProducao);
    padrao.bindReal(QStringLiteral("id_processo"), caixa.processo.id_processo);
    padrao.open();
    // Operation "I" goes on to the priority query even when the default query found orders.
    if (!padrao.isEmpty() && temValor(campo(padrao, "id_tabela_pcp")) && caixa.Operacao != QLatin1String("I")) {
        caixa.generica = campo(padrao, "generica").toDouble();
        return padrao;
    }

    Query &prioridade = q.Q_Prioridade_OP;
    // Reopens the same query for the code given and tells whether its first row carries an order,
    // so a second call replaces the rows of the first.
    auto abrePrioridade = [&](const QString &codigoProduto) {
        prioridade.close();
        prioridade.setSql(OrdemProducaoSql::prioridadeOP());
        prioridade.bindText(QStringLiteral("codigo_produto"), codigoProduto);
        prioridade.bindInteger(QStringLiteral("id_linha_producao"), contexto.linha.vLinhaProducao);
        prioridade.bindReal(QStringLiteral("id_processo"), caixa.processo.id_processo);
        prioridade.open();
        return !prioridade.isEmpty() && temValor(campo(prioridade, "id_tabela_pcp"));
    };
    // The code is tried as read and, only if that finds nothing, without its surrounding blanks.
    // When both tries fail, generica keeps its earlier value and the query returned is the one
    // from the second try.
    if (abrePrioridade(caixa.FCodigoProduto) || abrePrioridade(caixa.FCodigoProduto.trimmed()))
        caixa.generica = campo(prioridade, "generica").toDouble();
    return prioridade;
}

// B5-B7: the candidates' orders into the scratch set, then the one of lowest priority, all in
// one round trip.
void escolheOrdem(ContextoProducao &contexto, ValoresCaixa &caixa, Query &ordens)
{
    // The first element clears the key's set and each order adds one insert behind it. A deque
    // grows at the end without moving the queries it already holds.
    std::deque<Query> conjunto(1);
    MontaLimpaClausulaIn(conjunto.front(), chaveOrdens);
    for (ordens.first(); !ordens.eof(); ordens.next()) {
        // The id arrives as nine-digit text from to_char, with a blank kept for the sign: "
        // 000000123" is trimmed and stored as the number 123.
        const QString id = campo(ordens, "id_tabela_pcp").toString().trimmed();
        if (!id.isEmpty())
            MontaInsereClausulaIn(conjunto.emplace_back(), chaveOrdens, Variant(Variant(id).toDouble()));
    }
    ordens.first();

    Query &ordem = contexto.consultas.Q_OrdemProducao;
    ordem.close();
    ordem.setSql(OrdemProducaoSql::ordemProducao());
    ordem.bindText(QStringLiteral("codigo_produto"), caixa.FCodigoProduto);
    // The sequence matters: clear, inserts, then the order query, which selects from the set those
    // statements leave behind.
    std::vector<std::reference_wrapper<Query>> juntas(conjunto.begin(), conjunto.end());
    juntas.emplace_back(ordem);
    Query::openTogether(juntas);
    ordem.first();
    // The rows come sorted by priority, so the first is the choice. No row at all counts as id 0,
    // which covers both an empty candidate list and orders that the query itself filtered out.
    const double idTabela = ordem.isEmpty() ? 0 : campo(ordem, "ID_TABELA_PCP").toDouble();
    if (idTabela == 0) {
        caixa.vERRO = MensagensErro::ERROR_0006;
        caixa.item.id_tabela_pcp = 0;
        return;
    }
    caixa.item.id_tabela_pcp = idTabela;
    caixa.item.id_item_tabela_pcp = campo(ordem, "ID_ITEM_TABELA_PCP").toDouble();
    // Kept with the line rather than the box: contextoDaLinha falls back on it for a following box
    // whose process and line name no location.
    contexto.linha.codigo_almoxarifado_op = campo(ordem, "codigo_almoxarifado").toDouble();
}

// D: the dates of the box.
void datas(const Query &detalhes, const Query &parametros, const DateTime &agora, ValoresCaixa &caixa)
{
    // Works from fallback to specific: the company's production day is set first and the item's
    // own date replaces it when present. Must run before validade, which counts from the p_data
    // set at the end.
    caixa.tipo_movimento = parametros.isEmpty() ? 0 : campo(parametros, "producao").toDouble();
    const bool antes = !parametros.isEmpty()
        && AntesDoInicioDoDia(campo(parametros, "hora_inicio_dia").toString(), campo(parametros, "hora_transacao").toString());
    caixa.data_producao = Variant(antes ? agora.date() - 1 : agora.date());
    const Variant producaoItem = campo(detalhes, "data_producao");
    if (!producaoItem.isEmptyOrNull())
        caixa.data_producao = producaoItem;
    // The fallback here is the full server time, not just the day, unlike the production date
    // above.
    const Variant abateItem = campo(detalhes, "data_abate");
    caixa.data_abate = abateItem.isEmptyOrNull() ? Variant(agora) : abateItem;
    // The printed date takes the item's label date, then the item's production date, then the
    // production day worked out above.
    const Variant etiquetaItem = campo(detalhes, "data_etiqueta");
    if (!etiquetaItem.isEmptyOrNull())
        caixa.data_impressa = etiquetaItem;
    else if (!producaoItem.isEmptyOrNull())
        caixa.data_impressa = producaoItem;
    else
        caixa.data_impressa = caixa.data_producao;
    caixa.p_data = caixa.data_producao;
}

// C6: the validity date.
void validade(const Query &detalhes, ValoresCaixa &caixa)
{
    const DateTime base = caixa.p_data.toDateTime();
    const double dias = campo(detalhes, "dias_validade").toDouble();
    // Here the item's own validity date is ignored: the days are added to the production date, so
    // 30 days from the 1st fall on the 31st.
    if (caixa.Operacao == QLatin1String("RE") || caixa.Origem == QLatin1String("T")) {
        caixa.data_Validade = Variant(base + dias);
        return;
    }
    // The query adds the raw days, so an item without days gives a null date here, while dias has
    // been turned into 0. Such an item passes both tests and takes its days from the product's
    // record.
    const Variant doItem = campo(detalhes, "data_validade");
    if (!doItem.isEmptyOrNull())
        caixa.data_Validade = doItem;
    else if (dias > 0)
        caixa.data_Validade = Variant(base + dias);
    else
        caixa.data_Validade = Variant(base
            + BuscaValorCampo(QStringLiteral("XERMA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                              QStringLiteral("CODIGO_PRODUTO"), Variant(caixa.FCodigoProduto)).toDouble());
}

// C9: piece traceability control of the item's destination; a failed read leaves it off.
void controlePecas(ContextoProducao &contexto, const Query &detalhes, ValoresCaixa &caixa)
{
    // Set to off first, so the early return for orders other than operation "P" and a destination
    // without rows both leave it off.
    caixa.utilizaControlePC = false;
    if (detalhes.isEmpty() || campo(detalhes, "OPERACAO").toString() != QLatin1String("P"))
        return;
    // Any standard exception while reading the destination is absorbed, so the box goes on without
    // piece control instead of failing.
    try {
        Query destino;
        const Variant ordemVenda = campo(detalhes, "ID_ORDEM_VENDA");
        // An item sold under a sales order uses that order's destination; otherwise the
        // domestic-market destination decides. Either way the line can still switch the control
        // off.
        if (temValor(ordemVenda)) {
            destino.setSql(OrdemProducaoSql::destinoOrdemVenda());
            destino.bind(QStringLiteral("ID_ORDEM_VENDA"), ordemVenda);
        } else {
            destino.setSql(OrdemProducaoSql::destinoMercadoInterno());
        }
        destino.open();
        if (!destino.isEmpty())
            caixa.utilizaControlePC = campo(destino, "UTILIZA_CONTROLE_PECA").toInt() == 1
                && campo(contexto.consultas.Q_LinhaProducao, "DESATIVAR_CONTROLE_PC_PRODUZ").toInt() == 0;
    } catch (const std::exception &) {
        caixa.utilizaControlePC = false;
    }
}

void valoresDoItem(const Query &detalhes, ValoresCaixa &caixa)
{
    ItemOrdemCaixa &item = caixa.item;
    item.encontrado = true;
    item.id_ordem_venda = campo(detalhes, "id_ordem_venda");
    item.qtd_minima_pecas = campo(detalhes, "qtd_minima_pecas").toDouble();
    item.qtd_maxima_pecas = campo(detalhes, "qtd_maxima_pecas").toDouble();
    item.limite_minimo_peso = campo(detalhes, "limite_minimo_peso").toDouble();
    item.limite_maximo_peso = campo(detalhes, "limite_maximo_peso").toDouble();
    item.tipo_unidade_medida = campo(detalhes, "tipo_unidade_medida").toString();
    item.data_abate = campo(detalhes, "data_abate");
    item.dias_congelamento = campo(detalhes, "dias_congelamento").toDouble();
    item.sexo = campo(detalhes, "sexo").toString();
    item.sequencial_produto = campo(detalhes, "sequencial_produto").toDouble();
    item.codigo_produto = campo(detalhes, "codigo_produto").toString();
    item.quantidade_produzir = campo(detalhes, "quantidade_produzir").toDouble();
    item.peso_bruto = campo(detalhes, "peso_bruto").toDouble();
    item.peso_liquido = campo(detalhes, "peso_liquido").toDouble();
    item.permite_peso_padrao = campo(detalhes, "permite_peso_padrao").toInt();
    item.tipo_peso_padrao = campo(detalhes, "tipo_peso_padrao").toString();
    item.variacao_peso_padrao_minimo = campo(detalhes, "variacao_peso_padrao_minimo").toDouble();
    item.variacao_peso_padrao_maximo = campo(detalhes, "variacao_peso_padrao_maximo").toDouble();
    item.tipo_classificacao = campo(detalhes, "tipo_classificacao").toString();
    item.tara_carretilha = campo(detalhes, "tara_carretilha").toDouble();
    item.utiliza_gancheira = campo(detalhes, "utiliza_gancheira").toInt();
    item.tara_gancheira = campo(detalhes, "tara_gancheira").toDouble();
}

// C: the details of the chosen order and item.
void detalhesDoItem(ContextoProducao &contexto, const DateTime &agora, ValoresCaixa &caixa)
{
    Query &detalhes = contexto.consultas.Q_DetalhesProduto;
    detalhes.close();
    detalhes.setSql(OrdemProducaoSql::detalhesProduto());
    detalhes.bindReal(QStringLiteral("ordem_producao"), caixa.item.id_tabela_pcp);
    detalhes.bindReal(QStringLiteral("id_item_tabela_pcp"), caixa.item.id_item_tabela_pcp);
    detalhes.bindText(QStringLiteral("codigo_produto"), caixa.FCodigoProduto);
    detalhes.bindText(QStringLiteral("origem"), caixa.Origem);
    // Q_Aux is a shared work query, so it is closed as soon as its values have been taken.
    Query &estado = contexto.consultas.Q_Aux;
    estado.close();
    estado.setSql(OrdemProducaoSql::situacaoItem());
    estado.bindInteger(QStringLiteral("id_item_tabela_pcp"), qint64(caixa.item.id_item_tabela_pcp));
    // The tare's query needs only the pieces, the product and the item: it goes with them, and
    // is left unread only when the item turns out concluded or without details.
    Query &tara = contexto.consultas.Q_Tara;
    // Prepares Q_Tara before the joint opening; CalculaTara uses the result further down, once the
    // item's values are in the box.
    MontaTara(contexto, caixa);
    Query::openTogether({detalhes, estado, tara});
    caixa.numero_op = Variant(caixa.item.id_tabela_pcp).toString();

    // Tested before the details, so a concluded item reports ERROR_0016 even when the details are
    // empty too. A missing state row is no error and gives process 0.
    if (!estado.isEmpty() && campo(estado, "situacao").toString() == QLatin1String("C")) {
        caixa.vERRO = MensagensErro::ERROR_0016;
        estado.close();
        tara.close();
        return;
    }
    caixa.vIdProcesso = estado.isEmpty() ? 0 : campo(estado, "id_processo").toDouble();
    estado.close();

    if (detalhes.isEmpty()) {
        // The order's origin differs from the line's: without the product's data the box
        // cannot be weighed against anything, so it has no usable order.
        caixa.vERRO = MensagensErro::ERROR_0006;
        tara.close();
        return;
    }
    caixa.idioma_padrao = campo(detalhes, "id_idioma").toDouble();
    caixa.FSequencialProduto = campo(detalhes, "sequencial_produto").toString();
    valoresDoItem(detalhes, caixa);
    // The lot fields are written only under these conditions; in the other cases the box keeps
    // what it had.
    if (caixa.Operacao != QLatin1String("RE") && caixa.v_origem != QLatin1String("T")
        && temValor(campo(detalhes, "id_parametro_lote"))) {
        caixa.parametro_lote = campo(detalhes, "id_parametro_lote").toDouble();
        caixa.operacao_lote = campo(detalhes, "operacao_lote").toString();
        caixa.numero_lote = campo(detalhes, "numero_lote").toString();
    }
    // Receives nothing but the box, so the item's values must be copied into it first.
    DefineLimites(caixa);
    datas(detalhes, contexto.Q_Parametros, agora, caixa);
    validade(detalhes, caixa);
    caixa.sexo = campo(detalhes, "sexo").toString();
    CalculaTara(contexto, caixa);
    controlePecas(contexto, detalhes, caixa);
}

} // namespace

// Comparing text works because both times have the same width: "05:59" sorts before "06:00", but
// "9:30" would sort after "10:00". An empty start time means no shift of the day, and the exact
// start time already counts as the new day.
bool AntesDoInicioDoDia(const QString &horaInicioDia, const QString &horaTransacao)
{
    return !horaInicioDia.isEmpty() && horaTransacao < horaInicioDia;
}

// Expects vERRO empty on entry, since it is never cleared here and any text in it skips the
// details. For a reprocessed box the caller must also have filled the order and item ids, because
// the choice is skipped.
void ResolveOrdemProducao(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    contextoDaLinha(contexto, caixa);
    const DateTime agora = leRelogioEParametros(contexto, caixa);
    if (caixa.Operacao != QLatin1String("RE")) {
        const DateTime data = dataDeProducao(contexto.Q_Parametros, agora);
        Query &ordens = candidatos(contexto, caixa, data);
        escolheOrdem(contexto, caixa, ordens);
    }
    if (caixa.vERRO.isEmpty())
        detalhesDoItem(contexto, agora, caixa);
}
