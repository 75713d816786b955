// Lot entry recording of the label thread: the lot entry, its withdrawal, the slaughter lots
// and the shelf slot.
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/NumberPattern.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "labels/ValorBind.h"

namespace {

bool ehPostgres(const QString &dataBaseName)
{
    // The dialect is looked up by connection alias, since the statements below are written
    // differently for PostgreSQL.
    return DatabaseConnection::byAlias(dataBaseName).dialect() == SqlDialect::PostgreSQL;
}

// Sets a variable of the lot entry package (session settings on PostgreSQL).
void defineVariavelLoteEntrada(const QString &dataBaseName, const QString &variavel, const Variant &valor)
{
    Query q(dataBaseName);
    // PostgreSQL gets a setter call and the other dialect a direct assignment. mid(2) drops the
    // "v_" prefix, so v_cancelando_impressao becomes set_cancelando_impressao. The name goes into
    // the SQL text itself, so it has to be a fixed identifier with that prefix; only the value is
    // bound.
    if (ehPostgres(dataBaseName))
        q.setSql(QStringLiteral("CALL pkg_lote_entrada.set_%1(:valor)").arg(variavel.mid(2)));
    else
        q.setSql(QStringLiteral(" begin xerma_pcp.pkg_lote_entrada.%1 := :valor; end;").arg(variavel));
    q.bind(QStringLiteral("valor"), valor);
    q.exec();
}

void confirma(const QString &dataBaseName)
{
    // Commits through a statement, for work done outside a Transaction object, as in
    // CancelaLoteEntrada.
    Query q(dataBaseName);
    q.setSql(ehPostgres(dataBaseName) ? QStringLiteral("COMMIT") : QStringLiteral("Begin\n  commit; \nEnd;"));
    q.exec();
}

Variant dataTruncada(DateTime data)
{
    // Drops the time of day, so the columns bound through it hold plain days.
    return Variant(data.date());
}

// "reading%pieces%gramsg" of the automation row; null when it cannot be built.
Variant stringPlc(const TEtiqueta &e)
{
    try {
        // The factor 1000 turns the net weight into grams: 1.25 gives 1250 before the closing "g".
        return Variant(e.PreEtiquetasLeitura + QLatin1Char('%') + FormatFloat(QStringLiteral("00"), e.PreEtiquetaQtdePecas)
                       + QLatin1Char('%') + FormatFloat(QString(), e.pesoLiquido * 1000) + QLatin1Char('g'));
    } catch (...) {
        // A null text is stored instead of raising, so a reading that cannot be formatted does not
        // roll back the whole box.
        return Variant(Variant::null);
    }
}

} // namespace

// Records the box and its dependent rows in one transaction, then refreshes the window's list. On
// failure it shows the message, calls CancelaLoteEntrada and leaves with AbortoSilencioso. A label
// that was not validated records nothing and raises nothing.
void TGeraEtiquetaTesteira::GeraLoteEntrada()
{
    if (!validouEtq)
        return;
    // Tells the handler on which side of the commit the failure happened: before it the rollback
    // has removed everything, after it the entry exists and has to be withdrawn.
    bool gravado = false;
    try {
        // The entry, what it does to a reprocessed box, the internal labels and the automation
        // row: one transaction, so a failure leaves none of them.
        Transaction transacao(dataBaseNameThread);
        const TEtiqueta &e = etiqueta;
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral(" INSERT INTO /*PRG #8214*/ xerma_pcp.lote_entrada "));
        q.add(QStringLiteral(" (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento, "));
        q.add(QStringLiteral("  especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, "));
        q.add(QStringLiteral("  reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, "));
        q.add(QStringLiteral("  id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, "));
        q.add(QStringLiteral("  codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, nome_terminal, "));
        q.add(QStringLiteral("  peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, "));
        q.add(QStringLiteral("  ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM) "));
        q.add(QStringLiteral(" VALUES "));
        q.add(QStringLiteral(" (:id_lote_entrada, :numero_caixa, trunc(:data_producao), :sequencial_produto, :peso, :tipo_movimento, "));
        q.add(QStringLiteral("  :especie_movimento, :id_parametro_lote, trunc(:data_validade), :quantidade, :tipo_embalagem, :tara_total, "));
        q.add(QStringLiteral("  :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma, "));
        q.add(QStringLiteral("  :id_item_tabela_pcp, trunc(:data_impressa), :data_abate, :id_lote_anterior, :data_congelamento, :sexo, "));
        q.add(QStringLiteral("  :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :id_pallet, :nome_terminal, "));
        q.add(QStringLiteral("  :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA, "));
        q.add(QStringLiteral("  :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM) "));

        // A failure before this cycle's entry exists must not withdraw the previous cycle's box,
        // nor undo what an earlier cycle did to the reprocessed box.
        etiqueta.idLoteEntradaGerado = Variant();
        loteAnteriorMarcado_ = false;
        saidaLoteAnteriorLancada_ = false;
        // The id is drawn before the insert because the dependent rows and a later withdrawal need
        // it. Sequence numbers do not come back on a rollback, so gaps in the ids are normal.
        const double id = ProximoValorSequencia(QStringLiteral("xerma_pcp.sq_lote_entrada"));
        // Kept on the label for vinculaEtiquetasInternas, gravaProducaoAutomatica, GravaLoteAbate
        // and CancelaLoteEntrada, which all find the entry through this field.
        etiqueta.idLoteEntradaGerado = Variant(id);
        q.bindReal(QStringLiteral("id_lote_entrada"), id);
        q.bind(QStringLiteral("numero_caixa"), textoOuNulo(e.numeroCaixa));
        q.bind(QStringLiteral("data_producao"), dataTruncada(e.dataProducao));
        q.bindReal(QStringLiteral("sequencial_produto"), e.sequencialProduto);
        q.bindReal(QStringLiteral("peso"), e.pesoLiquido);
        q.bindReal(QStringLiteral("tipo_movimento"), e.tipoMovimento);
        q.bind(QStringLiteral("especie_movimento"), textoOuNulo(e.especieMovimento));
        q.bindReal(QStringLiteral("id_parametro_lote"), e.idParametroLote);
        q.bind(QStringLiteral("data_validade"), dataTruncada(e.dataValidade));
        q.bindInteger(QStringLiteral("quantidade"), e.qtdPC);
        q.bind(QStringLiteral("tipo_embalagem"), numeroOuNulo(e.tipoEmbalagem));
        q.bindReal(QStringLiteral("tara_total"), e.tara);
        q.bindInteger(QStringLiteral("reimpressao"), e.reimpressao);
        q.bindInteger(QStringLiteral("producao"), e.producao);
        q.bindInteger(QStringLiteral("reprocessamento"), e.reprocessamento);
        q.bindReal(QStringLiteral("tara_embalagem"), e.taraEmbalagem);
        q.bindReal(QStringLiteral("tara_caixa"), e.taraCaixa);
        q.bind(QStringLiteral("id_tabela_pcp"), numeroOuNulo(e.idTabelaPcp));
        // An empty language id is replaced by an explicit null before it is bound.
        q.bind(QStringLiteral("id_idioma"), e.idIdioma.isEmpty() ? Variant(Variant::null) : e.idIdioma);
        q.bind(QStringLiteral("id_item_tabela_pcp"), numeroOuNulo(e.idItemTabelaPcp));
        q.bind(QStringLiteral("data_impressa"), dataTruncada(e.dataImpressa));
        q.bind(QStringLiteral("data_abate"), diaOuNulo(e.dataAbate));
        q.bind(QStringLiteral("id_lote_anterior"), numeroOuNulo(e.idLoteAnteriorRep));
        q.bind(QStringLiteral("data_congelamento"), diaOuNulo(e.dataCongelamento));
        q.bind(QStringLiteral("sexo"), textoOuNulo(e.sexo));
        q.bind(QStringLiteral("codigo_sif"), textoOuNulo(e.codigoSif));
        q.bind(QStringLiteral("id_local_producao"), numeroOuNulo(e.idLocalProducao));
        q.bindReal(QStringLiteral("id_linha_producao"), e.idLinhaProducao);
        q.bind(QStringLiteral("id_ordem_venda"), numeroOuNulo(e.idOrdemVenda));
        q.bind(QStringLiteral("id_pallet"), numeroOuNulo(e.idPallet));
        q.bind(QStringLiteral("nome_terminal"), textoOuNulo(e.nomeTerminal));
        q.bind(QStringLiteral("peso_padrao_real"), chaveOuNulo(e.pesoPadraoReal));
        q.bind(QStringLiteral("ID_PROCESSO"), chaveOuNulo(e.idProcesso));
        q.bind(QStringLiteral("AGRUPARPROCESSO"), textoOuNulo(e.agruparProcesso));
        // The flag is stored as a number, 1 for true and 0 for false.
        q.bindReal(QStringLiteral("UTILIZA_PROCESSO_PRODUCAO"), e.utilizaProcessoProducao ? 1 : 0);
        q.bindReal(QStringLiteral("QTDE_VARA"), e.qtdeVara);
        q.bind(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), chaveOuNulo(e.idRecipienteIndustrial));
        q.bindReal(QStringLiteral("TARA_TOTAL_VARA"), e.taraTotalVara);
        q.bindReal(QStringLiteral("PESO_RECIPIENTE"), e.pesoRecipiente);
        q.bind(QStringLiteral("ID_RECEPCAO_ORIGEM"), chaveOuNulo(e.idRecepcaoOrigem));
        q.bind(QStringLiteral("ID_RASTREIO_ORIGEM"), chaveOuNulo(e.idRastreioOrigem));
        q.exec();

        // Runs after the insert but in the same transaction, so the old box is not left cancelled
        // without its replacement. Values other than 1 leave the old box untouched.
        if (e.reprocessamento == 1)
            reprocessaLoteAnterior();
        // Needs the new id, and shares the transaction so that no internal label stays linked to
        // an entry that was rolled back.
        vinculaEtiquetasInternas();
        if (e.geraProducaoAutomatica)
            gravaProducaoAutomatica();
        transacao.commit();
        // Set after the commit returns, so a commit that raises still counts as not recorded.
        gravado = true;
        // The window's list is read on the user-interface thread: only once the connection is free.
        reabreEtiquetasInternas();
    } catch (const std::exception &erro) {
        // The Transaction object went out of scope before this handler began, so the rollback is
        // already done. The state must be cleared before CancelaLoteEntrada reads it; otherwise
        // the withdrawal would try to undo changes that no longer exist.
        if (!gravado)
            esqueceCicloDesfeito();
        const QString mensagem = QString::fromStdString(erro.what());
        exibeMensagem(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + mensagem, 12);
        // After a rollback the id is empty and the withdrawal works with a null id, which matches
        // no row. After a commit it deletes the recorded entry. The prefix "05-" tells this
        // caller's reason from the "06-" of GravaLoteAbate.
        CancelaLoteEntrada(QStringLiteral("05-") + mensagem);
        // The user has already seen the message, so the original error is replaced by this type,
        // which carries no text from here.
        throw AbortoSilencioso();
    }
}

// The reprocessed box: marked reprocessed and cancelled, with the stock exit of the old box.
void TGeraEtiquetaTesteira::reprocessaLoteAnterior()
{
    Query anterior(dataBaseNameThread);
    anterior.setSql(QStringLiteral("select l.id_lote_entrada, l.sequencial_produto, "));
    // The warehouse comes from the box itself, or from the product's material when the box has
    // none.
    anterior.add(QStringLiteral("       nvl(l.codigo_almoxarifado,m.codigo_almoxarifado) codigo_almoxarifado, "));
    anterior.add(QStringLiteral("       l.numero_caixa, l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento "));
    anterior.add(QStringLiteral("  from xerma_mat.material m, xerma_ven.produto p, xerma_pcp.lote_entrada l "));
    anterior.add(QStringLiteral(" where l.sequencial_produto = p.sequencial_produto "));
    anterior.add(QStringLiteral("   and p.codigo_material = m.codigo_material "));
    anterior.add(QStringLiteral("   and l.id_lote_entrada = :id_lote_entrada "));
    anterior.bind(QStringLiteral("id_lote_entrada"), numeroOuNulo(etiqueta.idLoteAnteriorRep));
    anterior.open();
    // Without a matching row, for instance when the label has no previous lot, nothing is marked
    // and both flags stay false, so a withdrawal has nothing to restore.
    if (anterior.isEmpty())
        return;

    Query marca(dataBaseNameThread);
    marca.setSql(QStringLiteral("update xerma_pcp.lote_entrada set REPROCESSAMENTO = 1, CANCELADO = 1 "
                                " where id_lote_entrada = :id_lote_entrada"));
    marca.bind(QStringLiteral("id_lote_entrada"), anterior.field(QStringLiteral("id_lote_entrada")));
    marca.exec();
    // Each flag is set right after its own statement succeeds, so the marking and the stock exit
    // can be undone independently.
    loteAnteriorMarcado_ = true;

    Query saida(dataBaseNameThread);
    // The name :id stands at two places in the call, and the single bind below serves both.
    saida.setSql(QStringLiteral(" begin xerma_pcp.pkg_conta_corrente_lote.incluir(:id, NULL, NULL, NULL, NULL, NULL, "
                                ":sequencial_produto, :codigo_almoxarifado, :numero_caixa, :data_producao, :peso, :id, "
                                ":tipo_movimento, :especie_movimento, NULL, 'S', 0); end;"));
    saida.bind(QStringLiteral("id"), anterior.field(QStringLiteral("id_lote_entrada")));
    // These parameters carry the same names as the columns of the query above, so one list drives
    // both the read and the bind. Renaming a column alias or a parameter on one side breaks the
    // pair.
    for (const char *campo : {"sequencial_produto", "codigo_almoxarifado", "numero_caixa", "data_producao", "peso",
                              "tipo_movimento", "especie_movimento"})
        saida.bind(QLatin1String(campo), anterior.field(QLatin1String(campo)));
    saida.exec();
    saidaLoteAnteriorLancada_ = true;
}

void TGeraEtiquetaTesteira::vinculaEtiquetasInternas()
{
    Query *internas = etiqueta.Q_EtiquetaInterna;
    // No list, or one that is not open, means there are no internal labels to link.
    if (!internas || !internas->isActive())
        return;
    // Walks the window's own query and leaves its cursor past the last row;
    // reabreEtiquetasInternas reopens it after the commit.
    for (internas->first(); !internas->eof(); internas->next()) {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("UPDATE XERMA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :id_lote_entrada "
                                " WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA"));
        // The id is the one GeraLoteEntrada has just inserted, so this method must not run before
        // that insert.
        q.bind(QStringLiteral("id_lote_entrada"), etiqueta.idLoteEntradaGerado);
        q.bindReal(QStringLiteral("ID_ETIQUETA_INTERNA"), internas->field(QStringLiteral("ID")).toDouble());
        q.exec();
    }
}

void TGeraEtiquetaTesteira::reabreEtiquetasInternas()
{
    Query *internas = etiqueta.Q_EtiquetaInterna;
    // Same condition as in vinculaEtiquetasInternas, so a list that was closed is not opened here.
    if (!internas || !internas->isActive())
        return;
    sincroniza([internas] {
        internas->close();
        internas->open();
    });
}

// The cycle's transaction was rolled back: its entry and what it did to the reprocessed box
// are gone, and a withdrawal has nothing of them to undo.
void TGeraEtiquetaTesteira::esqueceCicloDesfeito()
{
    // With this field empty and both flags false, CancelaLoteEntrada binds a null id and skips the
    // two steps that restore the reprocessed box.
    etiqueta.idLoteEntradaGerado = Variant();
    loteAnteriorMarcado_ = false;
    saidaLoteAnteriorLancada_ = false;
}

// Writes the automation row for the entry just inserted. It has no transaction or error handling
// of its own: an error passes to GeraLoteEntrada, which rolls back the box together with this row.
void TGeraEtiquetaTesteira::gravaProducaoAutomatica()
{
    Query chave(dataBaseNameThread);
    // The key is read first with a separate query, then bound to the insert like the other values.
    chave.setSql(QStringLiteral(" select xerma_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"));
    chave.open();

    const TEtiqueta &e = etiqueta;
    Query q(dataBaseNameThread);
    q.setSql(QStringLiteral(" insert into xerma_pcp.producao_automatica "));
    q.add(QStringLiteral(" (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, "));
    q.add(QStringLiteral("  data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica) "));
    q.add(QStringLiteral(" values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, "));
    // Creation time and user are taken from the database session, not from the station.
    q.add(QStringLiteral("  :data_producao, sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp, :origem_automatica) "));
    q.bind(QStringLiteral("id_producao_automatica"), chave.field(QStringLiteral("id_producao_automatica")));
    q.bindReal(QStringLiteral("id_linha_producao"), e.idLinhaProducao);
    q.bindReal(QStringLiteral("id_pre_etiqueta"), e.PreEtiquetaID);
    // Set by GeraLoteEntrada before the call; the row links the pre-label to this entry.
    q.bind(QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado);
    q.bindDateTime(QStringLiteral("data_producao"), e.dataProducao.date());
    q.bind(QStringLiteral("string_plc"), stringPlc(e));
    // Despite the column's name, the row gets a fixed text saying that the entry was generated.
    q.bindText(QStringLiteral("mensagem_erro"), QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
    q.bind(QStringLiteral("id_tabela_pcp"), numeroOuNulo(e.idTabelaPcp));
    q.bindReal(QStringLiteral("origem_automatica"), 0);
    q.exec();
}

// Withdraws what the cycle recorded, in steps that depend on the label's settings and on the two
// flags, and commits once at the end. Its callers here reach it after their own transaction has
// ended, so these statements are not covered by a Transaction object. An error in one step leaves
// the method before the later steps and the commit.
void TGeraEtiquetaTesteira::CancelaLoteEntrada(const QString &motivo)
{
    // An empty id becomes an explicit null. In SQL a comparison with null is not true, so the
    // update and the delete below then touch no row.
    const Variant novoLote = etiqueta.idLoteEntradaGerado.isEmpty() ? Variant(Variant::null) : etiqueta.idLoteEntradaGerado;
    bool alterou = false;
    // The shelf slot is released before the entry is deleted, so it does not keep pointing at a
    // row that is about to go.
    if (etiqueta.atualizaPrateleira) {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral(" UPDATE /*PRG #8214*/ xerma_pcp.item_prateleira "));
        q.add(QStringLiteral("    SET id_lote_entrada = null "));
        q.add(QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada "));
        q.bind(QStringLiteral("id_lote_entrada"), novoLote);
        q.exec();
        alterou = true;
    }
    if (etiqueta.geraLoteEntrada) {
        // Raised before the delete and lowered on both ways out. The value belongs to the database
        // session and not to the statement, so leaving it at 1 would also mark later, unrelated
        // work on the same connection as a cancelled print.
        defineVariavelLoteEntrada(dataBaseNameThread, QStringLiteral("v_cancelando_impressao"), Variant(1.0));
        try {
            // Inside the try, so a failure to set the reason lowers the cancelling flag as well.
            // The reason must be in place before the delete runs.
            defineVariavelLoteEntrada(dataBaseNameThread, QStringLiteral("v_motivo_nao_impressao"), Variant(motivo));
            Query q(dataBaseNameThread);
            q.setSql(QStringLiteral("delete xerma_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada"));
            q.bind(QStringLiteral("id_lote_entrada"), novoLote);
            q.exec();
        } catch (...) {
            defineVariavelLoteEntrada(dataBaseNameThread, QStringLiteral("v_cancelando_impressao"), Variant(0.0));
            // The caller still gets the original error once the flag is lowered.
            throw;
        }
        defineVariavelLoteEntrada(dataBaseNameThread, QStringLiteral("v_cancelando_impressao"), Variant(0.0));
        alterou = true;
    }
    // Only what this cycle did to the reprocessed box is undone, and only once.
    if (loteAnteriorMarcado_) {
        // Reached when the marking was committed, as when GravaLoteAbate fails after
        // GeraLoteEntrada has succeeded. After a rollback esqueceCicloDesfeito has already cleared
        // the flag.
        Query restaura(dataBaseNameThread);
        restaura.setSql(QStringLiteral("update xerma_pcp.lote_entrada set REPROCESSAMENTO = 0, CANCELADO = 0 "
                                       " where id_lote_entrada = :id_lote_entrada"));
        // The old box is found again through the label, so idLoteAnteriorRep must not change
        // between the marking and the withdrawal.
        restaura.bind(QStringLiteral("id_lote_entrada"), numeroOuNulo(etiqueta.idLoteAnteriorRep));
        restaura.exec();
        // Cleared once the update has run, so a second withdrawal in the same cycle does not
        // restore the box again.
        loteAnteriorMarcado_ = false;
        alterou = true;
    }
    if (saidaLoteAnteriorLancada_) {
        Query movimento(dataBaseNameThread);
        // Removes one movement of the old box: the highest id among those created today by the
        // database's clock. With movements 50 and 53 from today, 53 goes and 50 stays. The upper
        // limit of 0.99999 of a day is about 23:59:59, and movements of other days are outside the
        // range.
        movimento.setSql(QStringLiteral("delete xerma_pcp.conta_corrente_lote cc "));
        movimento.add(QStringLiteral(" where cc.id_conta_corrente_lote = (select max(cc2.id_conta_corrente_lote) "));
        movimento.add(QStringLiteral("                                      from xerma_pcp.conta_corrente_lote cc2 "));
        movimento.add(QStringLiteral("                                     where cc2.id_lote_entrada = :id_lote_entrada "));
        movimento.add(QStringLiteral("                                       and cc2.data_criacao BETWEEN trunc(SYSDATE) AND (trunc(SYSDATE)+0.99999))"));
        movimento.bind(QStringLiteral("id_lote_entrada"), numeroOuNulo(etiqueta.idLoteAnteriorRep));
        movimento.exec();
        saidaLoteAnteriorLancada_ = false;
        alterou = true;
    }
    // Without any step done there is nothing to commit, and no statement is sent.
    if (alterou)
        confirma(dataBaseNameThread);
}

// Records the slaughter lots of the box, adding to an existing row or inserting a new one. It
// relies on idLoteEntradaGerado, so it has to follow GeraLoteEntrada in the same cycle.
void TGeraEtiquetaTesteira::GravaLoteAbate()
{
    if (!validouEtq || !etiqueta.listaLoteAbate)
        return;
    // The move empties the label's pointer, so a second call returns at the test above instead of
    // adding the pieces twice. The list is used up even if the recording fails.
    const std::shared_ptr<TListaLoteAbate> lista = std::move(etiqueta.listaLoteAbate);
    try {
        Transaction transacao(dataBaseNameThread);   // every slaughter lot of the box, or none
        for (const TLoteAbate &lote : *lista) {
            // Drawn for each lot before it is known whether an insert is needed, so lots that only
            // update a row leave gaps in the sequence.
            const double id = ProximoValorSequencia(QStringLiteral("XERMA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
            Query soma(dataBaseNameThread);
            // Update first, insert when no row was hit. If lot 7 is listed twice with 3 and 2
            // pieces and has no row yet, the first pass inserts 3 and the second raises the same
            // row to 5.
            soma.setSql(QStringLiteral("update xerma_pcp.lote_entrada_lote_abate "
                                       "   set quantidade_peca = quantidade_peca + :QUANTIDADE_PECA "
                                       " where id_lote_entrada = :ID_LOTE_ENTRADA and id_lote_abate = :ID_LOTE_ABATE"));
            soma.bind(QStringLiteral("QUANTIDADE_PECA"), numeroOuNulo(lote.quantidadePeca));
            soma.bind(QStringLiteral("ID_LOTE_ENTRADA"), etiqueta.idLoteEntradaGerado);
            soma.bind(QStringLiteral("ID_LOTE_ABATE"), numeroOuNulo(lote.idLoteAbate));
            soma.exec();
            // Any affected row means the pieces were added, so the insert is skipped.
            if (soma.rowsAffected() != 0)
                continue;
            Query insere(dataBaseNameThread);
            insere.setSql(QStringLiteral("insert into xerma_pcp.lote_entrada_lote_abate "
                                         " (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate) "
                                         " values (:QUANTIDADE_PECA, :ID_LOTE_ENTRADA_LOTE_ABATE, :ID_LOTE_ENTRADA, :ID_LOTE_ABATE)"));
            insere.bind(QStringLiteral("QUANTIDADE_PECA"), numeroOuNulo(lote.quantidadePeca));
            insere.bindReal(QStringLiteral("ID_LOTE_ENTRADA_LOTE_ABATE"), id);
            insere.bind(QStringLiteral("ID_LOTE_ENTRADA"), etiqueta.idLoteEntradaGerado);
            insere.bind(QStringLiteral("ID_LOTE_ABATE"), numeroOuNulo(lote.idLoteAbate));
            insere.exec();
        }
        transacao.commit();
    } catch (const std::exception &erro) {
        const QString mensagem = QString::fromStdString(erro.what());
        exibeMensagem(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + mensagem, 12);
        // The rollback covers the slaughter lots alone, since GeraLoteEntrada committed the box
        // earlier. The id and the flags are therefore kept, unlike in that method's own failure
        // before the commit, so that the withdrawal can delete the entry and restore the
        // reprocessed box.
        CancelaLoteEntrada(QStringLiteral("06-") + mensagem);
        throw AbortoSilencioso();
    }
}
