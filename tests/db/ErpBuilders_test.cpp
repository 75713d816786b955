/*
 * Builds rows through the ERP builders in a test database and reads them back with plain queries,
 * once through a select that joins the tables and once through a database function that works out
 * a weight. A builder returns the key of what it made, or a small struct in the case of the order,
 * and later builders take those keys. Rows therefore have to be made in order: line and product
 * first, then the order, then the pre-label.
 */
#include "support/ErpBuilders.h"

#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"

namespace {

class ErpBuildersTest : public ErpDatabaseTest {};

// The builders make rows that join up like the station reads them.
TEST_F(ErpBuildersTest, BuildsALineWithAnOrderAndAPreLabelThatJoinUp)
{
    using namespace ErpBuilders;
    const double linha = criaLinha({.fornecedor = "Torfresma", .porta = 9200});
    const double produto = criaProduto({.codigo = "TST1"});
    // The pre-label needs the order's tabela value, since the join on id_tabela_pcp finds the item
    // only through that key.
    const OrdemCriada ordem = criaOrdemItem({.linha = linha, .produto = produto});
    const double pre = criaPreEtiqueta({.linha = linha, .produto = produto, .tabela = ordem.tabela, .idAlfa = "T000001"});
    const double layout = criaLayout({.zpl = "^XA^FD<<CODIGO_PRODUTO>>^FS^XZ"});

    // Inner joins drop the row as soon as one key does not match, so a single record proves all
    // the links at once.
    Query q("Data_Base", "select l.fornecedor_esteira_automat, l.port_automatizacao, p.codigo_produto, i.situacao, "
                         "pe.id_alfa, u.usuario from xerma_pcp.pre_etiqueta pe "
                         "join xerma_pcp.linha_producao l on l.id_linha_producao = pe.id_linha_producao "
                         "join xerma_ven.produto p on p.sequencial_produto = pe.sequencial_produto "
                         "join xerma_pcp.item_tabela_pcp i on i.id_tabela_pcp = pe.id_tabela_pcp "
                         "join xerma_pcp.usuario_linha_producao u on u.id_linha_producao = l.id_linha_producao "
                         "where pe.id_pre_etiqueta = :pre");
    q.bindReal("pre", pre);
    q.open();
    // ASSERT ends the test here, because the field reads below need a row to stand on.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("fornecedor_esteira_automat").toString(), "Torfresma");
    EXPECT_EQ(q.field("port_automatizacao").toInt(), 9200);
    EXPECT_EQ(q.field("codigo_produto").toString(), "TST1");
    EXPECT_EQ(q.field("situacao").toString(), "A");
    EXPECT_EQ(q.field("id_alfa").toString(), "T000001");
    EXPECT_EQ(q.field("usuario").toString(), BuscaUsuario());
    EXPECT_EQ(BuscaValorCampo("XERMA_VEN.LAYOUT_EXP", "TIPO", "ID_LAYOUT_EXP", Variant(layout)).toString(), "ZPL");
}

TEST_F(ErpBuildersTest, PackagingWeightComesFromTheBuiltProduct)
{
    const double produto = ErpBuilders::criaProduto({.pesoCaixa = 1.25});
    Query q("Data_Base", "select xerma_ven.peso_bruto_produto(:produto, 0, 0, 1, 0) peso from dual");
    q.bindReal("produto", produto);
    q.open();
    EXPECT_DOUBLE_EQ(q.field("peso").toDouble(), 1.25);
}

} // namespace
