// The order item is concluded by the box that completes its quantity.
#include "production/ConclusaoItem.h"

#include "production/MensagensErro.h"

#include "RegistroProducaoFixture.h"

namespace {

class ConclusaoItemTest : public RegistroProducaoTest {};

TEST_F(ConclusaoItemTest, TenthBoxConcludesAnItemCountedInBoxes)
{
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 10 where id_item_tabela_pcp = 6005");
    sql("insert into xerma_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, producao, id_tabela_pcp,"
        " id_item_tabela_pcp) select 800000 + n, 1, 20, 1, 5003, 6005 from generate_series(1, 8) n");
    ASSERT_EQ(produz(leitura("123", 3001, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "A");
    ASSERT_EQ(produz(leitura("123", 3002, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "C");
    EXPECT_EQ(produz(leitura("123", 3003, 12, 20500)).vERRO, MensagensErro::ERROR_0006);
}

TEST_F(ConclusaoItemTest, ItemCountedByWeightConcludesWhenTheWeightIsReached)
{
    sql("update xerma_pcp.item_tabela_pcp set tipo_unidade_medida = 'P', quantidade_produzir = 39 where id_item_tabela_pcp = 6005");
    ASSERT_EQ(produz(leitura("123", 3001, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "A");
    ASSERT_EQ(produz(leitura("123", 3002, 12, 20500)).vERRO, "") << "19.58 + 19.58 reaches 39";
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "C");
}

TEST_F(ConclusaoItemTest, AsuanLineNeverConcludesTheItem)
{
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1 where id_item_tabela_pcp = 6001");
    abreLinha(1, "Asuan");
    ASSERT_EQ(produz(leitura("123", 1001, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6001").toString(), "A");
}

} // namespace
