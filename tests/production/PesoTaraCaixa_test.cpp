// The weights and tare of a recorded box.
#include "production/PesoTaraCaixa.h"

#include "production/MensagensErro.h"

#include "RegistroProducaoFixture.h"

namespace {

class PesoTaraCaixaTest : public RegistroProducaoTest {};

TEST_F(PesoTaraCaixaTest, StandardWeightRecordsTheProductsNetWeightAndKeepsTheWeighedOne)
{
    // A standard weight of 10 with 0.5 allowed either way accepts net weights from 9.5 to 10.5.
    sql("update xerma_ven.produto set permite_peso_padrao = 1, tipo_peso_padrao = 'V', peso_liquido = 10,"
        " variacao_peso_padrao_minimo = 0.5, variacao_peso_padrao_maximo = 0.5 where sequencial_produto = 1");
    // 11.42 gross less a tare of 0.92 lands exactly on the upper limit, which has to be accepted.
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 11420));   // net 10.5
    ASSERT_EQ(c.vERRO, "");
    EXPECT_EQ(loteEntrada(c, "peso").toDouble(), 10.0);
    EXPECT_EQ(loteEntrada(c, "peso_padrao_real").toDouble(), 10.5);

    // A fresh pre-label, so that the weight is the only ground for refusal: 11.43 - 0.92 is 0.01
    // over the limit.
    EXPECT_EQ(produz(leitura("123", 3002, 12, 11430)).vERRO, MensagensErro::ERROR_0015) << "net 10.51";
}

// The tare is the item's 0.6 less the box without its plastic, 0.5 - 0.02 = 0.48, which leaves
// 0.12; the net weight is then 14.00 - 0.12 = 13.88.
TEST_F(PesoTaraCaixaTest, PlasticPackagingTareIsTheBaseLessPackagingWithoutPlastic)
{
    // Product 321 packs in a 0.5 kg box with a 0.02 kg plastic bag; the item's packaging tare is 0.6.
    sql("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
        " prioridade_producao, id_processo, tipo_unidade_medida, quantidade_produzir, qtd_minima_pecas, qtd_maxima_pecas,"
        " tara_embalagem, dias_validade) values (6100, 5003, 4, 'A', 3, 1, 'U', 500, 1, 30, 0.6, 30)");
    sql("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp, data_criacao)"
        " values (3100, 3, 4, 5003, localtimestamp)");
    const ValoresCaixa c = produz(leitura("321", 3100, 10, 14000));
    ASSERT_EQ(c.vERRO, "");
    // EXPECT_DOUBLE_EQ allows for the last-digit rounding that a subtraction such as 0.6 - 0.48
    // can leave in a double.
    EXPECT_DOUBLE_EQ(c.tara.p_tara, 0.12);
    EXPECT_DOUBLE_EQ(c.tara.taraAgregada, 0.5);
    EXPECT_DOUBLE_EQ(c.tara.peso_embalagem_agregado, 0.02);
    EXPECT_EQ(loteEntrada(c, "tara_total").toDouble(), 0.12);
    EXPECT_EQ(loteEntrada(c, "peso").toDouble(), 13.88);
}

// The same product and 12 pieces carry a tare of 0.92 without hooks, as the standard weight test
// shows; trolley 0.5 and hook 0.3 bring it to 1.72.
TEST_F(PesoTaraCaixaTest, HookedCarcassProductAddsTheStationsTrolleyAndHookTares)
{
    sql("update xerma_ven.produto set tipo_classificacao = 'CCO', utiliza_gancheira = 1 where sequencial_produto = 1");
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_DOUBLE_EQ(c.tara.p_pesoCarretilha, 0.5);
    EXPECT_DOUBLE_EQ(c.tara.p_pesoGancheira, 0.3);
    EXPECT_EQ(loteEntrada(c, "tara_total").toDouble(), 1.72);
}

} // namespace
