// The order item is concluded by the box that completes its quantity.
#include "production/ConclusaoItem.h"

#include "production/MensagensErro.h"

#include "RegistroProducaoFixture.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QStringList>

#include <ostream>

namespace {

// Boxes recorded one after the other for one item, with the item's state after each.
struct Conclusao {
    struct Caixa {
        qint64 preEtiqueta;
        const char *situacao;   // of the item once the box is recorded
        // Streamed into the message of a failed state check, so it has to point at a string even
        // when a case leaves it out.
        const char *porque = "";
    };
    const char *nome;
    QStringList preparo;   // statements run before the boxes
    int idLinha;
    const char *fornecedor;
    int idItem;
    QList<Caixa> caixas;
    // Zero, the default, skips the refusal check; only the case counted in boxes sets it.
    qint64 recusada = 0;   // a further pre-label of the item, refused once the item is concluded
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of Conclusao; without it the parameter of a failing case is printed as raw bytes.
std::ostream &operator<<(std::ostream &os, const Conclusao &caso)
{
    return os << caso.nome;
}

// WithParamInterface only adds the parameter, because the fixture already brings the GoogleTest
// base class; TestWithParam would bring a second one.
class ConclusaoItemTest : public RegistroProducaoTest, public ::testing::WithParamInterface<Conclusao> {};

TEST_P(ConclusaoItemTest, TheBoxThatCompletesTheQuantityConcludesTheItem)
{
    const Conclusao &caso = GetParam();
    for (const QString &comando : caso.preparo)
        sql(comando);
    abreLinha(caso.idLinha, QString::fromLatin1(caso.fornecedor));
    const QString situacao =
        QStringLiteral("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = %1").arg(caso.idItem);
    for (const Conclusao::Caixa &caixa : caso.caixas) {
        SCOPED_TRACE(QStringLiteral("%1, pre-label %2").arg(QLatin1String(caso.nome)).arg(caixa.preEtiqueta).toStdString());
        // A refused box ends the case, since the states after it build on it. Counted in boxes,
        // the eight prepared entries and 3001 make nine of ten, so the item stays A, and 3002
        // makes ten, so it turns C. By weight, 19.58 is below 39 and 39.16 is past it.
        ASSERT_EQ(produz(leitura("123", caixa.preEtiqueta, 12, 20500)).vERRO, "");
        EXPECT_EQ(valor(situacao).toString(), QLatin1String(caixa.situacao)) << caixa.porque;
    }
    if (caso.recusada != 0) {
        EXPECT_EQ(produz(leitura("123", caso.recusada, 12, 20500)).vERRO, MensagensErro::ERROR_0006) << caso.nome;
    }
}

// Each box of product 123 weighs 19.58 kg net.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConclusaoItemTest,
    ::testing::Values(
        Conclusao{"tenth box of an item counted in boxes",
                  {"update xerma_pcp.item_tabela_pcp set quantidade_produzir = 10 where id_item_tabela_pcp = 6005",
                   "insert into xerma_pcp.lote_entrada (id_lote_entrada, sequencial_produto, peso, producao, id_tabela_pcp,"
                   " id_item_tabela_pcp) select 800000 + n, 1, 20, 1, 5003, 6005 from generate_series(1, 8) n"},
                  3, "Torfresma", 6005, {{3001, "A", "the ninth box"}, {3002, "C", "the tenth box"}}, 3003},
        Conclusao{"item counted by weight when the weight is reached",
                  {"update xerma_pcp.item_tabela_pcp set tipo_unidade_medida = 'P', quantidade_produzir = 39"
                   " where id_item_tabela_pcp = 6005"},
                  3, "Torfresma", 6005, {{3001, "A", "19.58 kg"}, {3002, "C", "19.58 + 19.58 reaches 39"}}},
        Conclusao{"an Asuan line never concludes the item",
                  {"update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1 where id_item_tabela_pcp = 6001"},
                  1, "Asuan", 6001, {{1001, "A", "one box of one to produce"}}}),
    [](const ::testing::TestParamInfo<Conclusao> &info) {
        // GoogleTest wants unique names of letters, digits and underscores. A run of other
        // characters becomes one underscore, as in
        // item_counted_by_weight_when_the_weight_is_reached.
        QString nome = QString::fromLatin1(info.param.nome);
        nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return nome.toStdString();
    });

} // namespace
