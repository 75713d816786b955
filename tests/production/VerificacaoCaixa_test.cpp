/*
 * Checks which rule refuses a box, and what the log row of a refused box holds. The RecusaTest
 * cases are rows of data: statements that prepare the database, a reading and the expected
 * message, run by a single test body through VerificaCaixa. A second group of cases starts from a
 * shared set of traced pieces and moves the number left up or down. The LinhaErroTest tests go one
 * step further and write the refused box with GravaProducaoAutomatica, then read the row by the
 * key it returns.
 */
#include "production/VerificacaoCaixa.h"

#include "production/RegistroProducao.h"
#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"

#include "RecusaFixture.h"

#include <QStringList>

namespace {

using namespace MensagensErro;

// Together with linhaComControlePecas this turns on the rule for traced pieces. Without the two,
// 12 pieces pass although nothing was entered for the order; with them the same 12 pieces give
// ERROR_0017.
const QString destinoComControlePecas =
    QStringLiteral("update xerma_pec.destino_abate set utiliza_controle_peca = 1 where id_destino_abate = 1");
// The column is a negative switch: 0 leaves the control of pieces working on the line.
const QString linhaComControlePecas =
    QStringLiteral("update xerma_pcp.linha_producao set desativar_controle_pc_produz = 0 where id_linha_producao = 3");

// One body for both groups of cases. In the weight cases the reading is in grams and the tare for
// 12 pieces is 0.92 kg: 14919 leaves 13.999 kg and is refused, 14920 leaves exactly 14 kg and
// passes, 34921 leaves 34.001 kg and is refused. With item limits of 19 to 21 kg, 22000 leaves
// 21.08 kg. The standard weight case allows up to 19 + 0.5 = 19.5 kg, and 20430 leaves 19.51 kg.
TEST_P(RecusaTest, BoxIsRefusedWithTheFirstFailingRule)
{
    const Recusa &recusa = GetParam();
    // The statements run in the order of the list, which matters where one inserts rows that a
    // later one refers to.
    for (const QString &sql : recusa.preparo)
        database().execute(sql);
    abreLinha(recusa.idLinha, QString::fromLatin1(recusa.fornecedor));
    ContextoProducao ctx = contexto();
    ValoresCaixa c = caixa(recusa.leitura);
    VerificaCaixa(ctx, c);
    // A case that expects acceptance gives QString(), which compares equal to any empty text.
    EXPECT_EQ(c.vERRO, recusa.esperado);
    // The check alone must record nothing, even for an accepted box. Lot entries inserted by a
    // case do not set producao, so they stay out of this count.
    EXPECT_EQ(valor("select count(*) from xerma_pcp.lote_entrada where producao = 1").toInt(), 0);
}

// In the order in which the checks after the identification run (the identification's own cases
// are beside its tests); where two rules fail, the earlier one's message wins.
INSTANTIATE_TEST_SUITE_P(
    OrdemDasVerificacoes, RecusaTest,
    ::testing::Values(
        Recusa{"no weight", {}, leitura("123", 3002, 12, 0), ERROR_0002},
        Recusa{"weight not a number", {}, QStringLiteral("0000001230000003002R1012%12a45g"), ERROR_0002},
        Recusa{"no pieces on an Asuan line", {}, leitura("123", 1001, 0, 20500), ERROR_0010, 1, "Asuan"},
        Recusa{"pieces in letters", {}, QStringLiteral("0000001230000003002R10AB%20500g"), ERROR_0010},
        Recusa{"pieces in blanks", {}, QStringLiteral("0000001230000003002R10  %20500g"), ERROR_0010},
        Recusa{"no pieces elsewhere is fine", {"update xerma_pcp.item_tabela_pcp set qtd_minima_pecas = 0"},
               leitura("123", 3002, 0, 20500), QString()},
        Recusa{"no active item", {"update xerma_pcp.item_tabela_pcp set situacao = 'P' where id_item_tabela_pcp = 6005"},
               leitura("123", 3002, 12, 20500), ERROR_0006},
        Recusa{"order of another origin than the line's", {"update xerma_pcp.tabela_pcp set origem = 'E' where id_tabela_pcp = 5003"},
               leitura("123", 3002, 12, 20500), ERROR_0006},
        Recusa{"pieces below the item's minimum", {"update xerma_pcp.item_tabela_pcp set qtd_minima_pecas = 5"},
               leitura("123", 3002, 4, 20500), ERROR_0011},
        Recusa{"item allows no pieces", {"update xerma_pcp.item_tabela_pcp set qtd_minima_pecas = 0, qtd_maxima_pecas = 0"},
               leitura("123", 3002, 1, 20500), ERROR_0012},
        Recusa{"piece limits come before weight limits", {"update xerma_pcp.item_tabela_pcp set qtd_maxima_pecas = 5"},
               leitura("123", 3002, 6, 500), ERROR_0012},
        // Product 123: gross 20 kg, so net 14 to 34 kg; the box tare is 0.8 + 12 x 0.01.
        Recusa{"net weight below the default minimum", {}, leitura("123", 3002, 12, 14919), ERROR_0008},
        Recusa{"net weight at the default minimum", {}, leitura("123", 3002, 12, 14920), QString()},
        Recusa{"net weight above the default maximum", {}, leitura("123", 3002, 12, 34921), ERROR_0009},
        Recusa{"item limits replace the defaults",
               {"update xerma_pcp.item_tabela_pcp set limite_minimo_peso = 19, limite_maximo_peso = 21"},
               leitura("123", 3002, 12, 22000), ERROR_0009},
        Recusa{"standard weight out of its window",
               {"update xerma_ven.produto set permite_peso_padrao = 1, tipo_peso_padrao = 'V', peso_liquido = 19,"
                " variacao_peso_padrao_minimo = 0.5, variacao_peso_padrao_maximo = 0.5 where sequencial_produto = 1"},
               leitura("123", 3002, 12, 20430), ERROR_0015},
        Recusa{"pieces beyond the traced raw material", {destinoComControlePecas, linhaComControlePecas}, leitura("123", 3002, 12, 20500), ERROR_0017}));


// Pieces left to produce for item 6005 (factor 10): two deboning weighings of its order entered
// 20 pieces and a box of 5 pieces of the product is recorded, so 15 are left before each case.
const QStringList pecasRastreadas = {
    destinoComControlePecas, linhaComControlePecas,
    "update xerma_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 10 where id_item_tabela_pcp = 6005",
    "insert into xerma_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) values (801, 5003, 3)",
    "insert into xerma_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto) values (1, 801, 1), (2, 801, 2)",
    "insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, data_producao,"
    " data_validade, id_tabela_pcp, id_item_tabela_pcp) values (9601, '90000001', 1, 10, 5, current_date, current_date + 30, 5003, 6005)"};

// One carcass of item 6005, weighed on a slaughter line for the order's programmed day and
// classified for export.
const QStringList carcacaDoItem = {
    "insert into xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)"
    " values (901, 1, 'LINHA DE ABATE', 'M')",
    "insert into xerma_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_abate) values (902, 1, current_date)",
    "insert into xerma_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, codigo_empresa) values (903, 902, 1)",
    "insert into xerma_pec.registro_abate (id_registro_abate, id_lote_abate, codigo_empresa, cracha, data_abate,"
    " resultado_classificacao) values (904, 903, 1, '0001', current_date, 'EX')",
    "insert into xerma_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, id_lote_abate, id_item_tabela_pcp,"
    " id_linha_producao) values (905, 904, 903, 6005, 901)"};
// It matches the domestic destinations in market and type, so a query that joined the destinations
// without care would return the same carcass twice.
const QString segundoDestinoDomestico = QStringLiteral(
    "insert into xerma_pec.destino_abate (id_destino_abate, sigla, mercado_interno, tipo_destino, modelo_rastreabilidade)"
    " values (906, 'MI2', 1, 'D', 'N')");

// The shared statements come first because the additions build on them: an extra weighing, for
// example, belongs to order 801, which is inserted there.
QStringList comPecasRastreadas(const QStringList &preparo)
{
    return pecasRastreadas + preparo;
}

// Each case sits at a limit counted from the 15 pieces left. Six pieces of the composition family
// leave 9, so 10 are refused. With the entry of item 6006, 6 are refused, so its single piece
// takes off at least 10, a head's worth, and not 1. With the carcass, 30 entered less 5 produced
// leave 25, so 26 are refused. Counted once for each of two destinations it would leave 35 and let
// the 26 pass, which is what the last case would catch.
INSTANTIATE_TEST_SUITE_P(
    PecasRastreadas, RecusaTest,
    ::testing::Values(
        Recusa{"pieces up to what is left", comPecasRastreadas({}), leitura("123", 3002, 15, 20500), QString()},
        Recusa{"one piece more than is left", comPecasRastreadas({}), leitura("123", 3002, 16, 20500), ERROR_0017},
        Recusa{"a deboning weighing without a product is a head that entered too",
               comPecasRastreadas({"insert into xerma_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao,"
                                   " sequencial_produto) values (3, 801, null)"}),
               leitura("123", 3002, 16, 20500), QString()},
        Recusa{"composition family entries count as produced",
               comPecasRastreadas({"insert into xerma_pcp.familia_composicao_produto (id_familia_composicao_produto,"
                                   " sequencial_produto, id_grupo) values (1, 1, 2)",
                                   "insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso,"
                                   " quantidade, data_producao, data_validade, id_tabela_pcp) values (9602, '90000002', 4, 10, 6,"
                                   " current_date, current_date + 30, 5003)"}),
               leitura("123", 3002, 10, 20500), ERROR_0017},
        Recusa{"an item of the same group with factor 0 counts its pieces one for one",
               comPecasRastreadas({"update xerma_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 0 where id_item_tabela_pcp = 6006",
                                   "insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso,"
                                   " quantidade, data_producao, data_validade, id_tabela_pcp, id_item_tabela_pcp) values (9603,"
                                   " '90000003', 3, 10, 1, current_date, current_date + 30, 5003, 6006)"}),
               leitura("123", 3002, 6, 20500), ERROR_0017},
        // A carcass of the item (no sales order) classified on a line of type 'M' for the order's
        // slaughter day is one head more: 10 pieces, so 25 are left. It counts once, however many
        // domestic destinations of type 'D' there are.
        Recusa{"a carcass of the item is a head that entered", comPecasRastreadas(carcacaDoItem),
               leitura("123", 3002, 25, 20500), QString()},
        Recusa{"a carcass of the item counts once with one domestic destination", comPecasRastreadas(carcacaDoItem),
               leitura("123", 3002, 26, 20500), ERROR_0017},
        Recusa{"a carcass of the item counts once with two domestic destinations",
               comPecasRastreadas(carcacaDoItem + QStringList{segundoDestinoDomestico}), leitura("123", 3002, 26, 20500),
               ERROR_0017}));

} // namespace

namespace {

// Takes a refused box on to its error row: VerificaCaixa sets vERRO, LinhaErroCaixa builds the row
// from the box and the line state, and GravaProducaoAutomatica writes it and returns its key.
class LinhaErroTest : public ProducaoTest {};

// A refused box whose order and date were already worked out is logged with them; one refused
// before that has neither.
TEST_F(LinhaErroTest, ErrorRowCarriesTheProductionDateAndOrderWhenKnown)
{
    // Two days back and at half past seven, so that neither today's date nor the right day cut to
    // midnight would pass for the item's date.
    sql("update xerma_pcp.item_tabela_pcp set data_producao = trunc(sysdate()) - 2 + interval '7 hours 30 minutes'"
        " where id_item_tabela_pcp = 6005");
    ContextoProducao ctx = contexto();
    // 5000 g less the 0.92 kg tare is 4.08 kg, under the 14 kg minimum. The weight limits are
    // checked after the order has been found, so this box already has its order and date.
    ValoresCaixa pesada = caixa(leitura("123", 3002, 12, 5000));
    VerificaCaixa(ctx, pesada);
    ASSERT_EQ(pesada.vERRO, ERROR_0008);
    const double idPesada = GravaProducaoAutomatica(LinhaErroCaixa(pesada, linha().vLinhaProducao));

    // No pre-label has this number, so the box is refused before an order can be looked up.
    ValoresCaixa semOrdem = caixa(leitura("123", 99999, 12, 20500));
    VerificaCaixa(ctx, semOrdem);
    ASSERT_EQ(semOrdem.vERRO, ERROR_0004);
    // The line state belongs to the fixture and has already served the first box, so this row also
    // shows whether anything of that box is carried over.
    const double idSemOrdem = GravaProducaoAutomatica(LinhaErroCaixa(semOrdem, linha().vLinhaProducao));

    // The first placeholder takes a column or a whole condition, the second the key of the row.
    // With a condition the database compares the dates itself and returns a boolean.
    const QString linhaLog = QStringLiteral("select %1 from xerma_pcp.producao_automatica where id_producao_automatica = %2");
    // The key is held as a double; as qint64 it enters the statement in plain digits, where a
    // large double could be written with an exponent.
    EXPECT_EQ(valor(linhaLog.arg("data_producao = trunc(sysdate()) - 2 + interval '7 hours 30 minutes'").arg(qint64(idPesada)))
                  .toBool(), true);
    EXPECT_EQ(valor(linhaLog.arg("id_tabela_pcp").arg(qint64(idPesada))).toInt(), 5003);
    EXPECT_EQ(valor(linhaLog.arg("id_pre_etiqueta").arg(qint64(idPesada))).toInt(), 3002);
    EXPECT_TRUE(valor(linhaLog.arg("data_producao").arg(qint64(idSemOrdem))).isNull());
    EXPECT_TRUE(valor(linhaLog.arg("id_tabela_pcp").arg(qint64(idSemOrdem))).isNull());
    // The reading did contain a number, 99999, but the row must not name a pre-label that was not
    // found.
    EXPECT_TRUE(valor(linhaLog.arg("id_pre_etiqueta").arg(qint64(idSemOrdem))).isNull());
    EXPECT_TRUE(valor(linhaLog.arg("id_linha_producao").arg(qint64(idSemOrdem))).isNull());
}

// A reading longer than the log's text column (padded with tabs: the database itself would cut
// trailing blanks) is cut to the column in the error row, so that the row is still written.
TEST_F(LinhaErroTest, ALongReadingIsCutToTheLogColumnInTheErrorRow)
{
    ContextoProducao ctx = contexto();
    // The unknown pre-label brings the refusal, so the length of the reading is not what stops the
    // box.
    ValoresCaixa c = caixa(leitura("123", 99999, 12, 20500) + QString(4100, QLatin1Char('\t')));
    VerificaCaixa(ctx, c);
    ASSERT_EQ(c.vERRO, ERROR_0004);
    // Declared before the macro, because a variable declared inside its statement would be gone
    // when the row is looked up.
    double id = 0;
    ASSERT_NO_THROW(id = GravaProducaoAutomatica(LinhaErroCaixa(c, linha().vLinhaProducao)));
    // A refused box has no lot entry, so the row is found by the key that the write returned.
    EXPECT_EQ(valor(QStringLiteral("select string_plc from xerma_pcp.producao_automatica where id_producao_automatica = %1")
                        .arg(qint64(id)))
                  .toString(),
              c.FRetorno.left(4000));
}

} // namespace
