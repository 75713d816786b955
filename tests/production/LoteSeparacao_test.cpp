#include "production/LoteSeparacao.h"

#include "core/FormatSettings.h"
#include "production/GravacaoCaixa.h"
#include "production/RegistroProducao.h"
#include "production/VerificacaoCaixa.h"
#include "production/MensagensErro.h"
#include "support/FormatSettingsGuard.h"

#include "ProducaoFixture.h"

namespace {

// Product 789 of order 5003 (item 6006) goes to the export destination 2, which keeps boxes in
// separation lots of up to 200 kg; pre-labels 3011-3015. A box of 20.5 kg gross is 19.58 net.
class LoteSeparacaoTest : public ProducaoTest {
protected:
    ValoresCaixa produz(qint64 preEtiqueta, int gramasBrutos = 20500)
    {
        ContextoProducao ctx = contexto();
        ValoresCaixa c = caixa(leitura("789", preEtiqueta, 12, gramasBrutos));
        VerificaEGravaCaixa(ctx, c);
        return c;
    }

    Variant preEtiqueta(qint64 id, const char *coluna)
    {
        return valor(QStringLiteral("select %1 from xerma_pcp.pre_etiqueta where id_pre_etiqueta = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    Variant loteDa(qint64 id, const char *coluna)
    {
        return valor(QStringLiteral("select l.%1 from xerma_pcp.lote_separacao l, xerma_pcp.pre_etiqueta p"
                                    " where l.id_lote_separacao = p.id_lote_separacao and p.id_pre_etiqueta = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    void destino(const QString &ajustes) { sql("update xerma_pec.destino_abate set " + ajustes + " where id_destino_abate = 2"); }

    void coleta(qint64 id)
    {
        sql(QStringLiteral("update xerma_pcp.pre_etiqueta set data_coleta_amostra = localtimestamp where id_pre_etiqueta = %1").arg(id));
    }

    // Moves the server clock to a time of today (HH:MM; null for real time) and opens the line
    // again as of then.
    void relogioAs(const char *hora)
    {
        const double deslocamento = !hora ? 0
            : valor(QStringLiteral("select extract(epoch from (trunc(localtimestamp) + interval '%1') - localtimestamp) / 86400")
                        .arg(QLatin1String(hora)))
                  .toDouble();
        database().setServerClockOffset(deslocamento);
        abreLinha(3);
    }
};

TEST_F(LoteSeparacaoTest, FirstBoxOpensTheNextLotOfTheDayAndTheNextBoxesJoinIt)
{
    // Another product already has lot 4 today: lot sequences run over all products of a date.
    sql("insert into xerma_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto,"
        " sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao)"
        " values (700, 1, trunc(sysdate()), 1, 4, 200, 0, 0, 'A')");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(loteDa(3011, "sequencia_lote").toInt(), 5);
    EXPECT_EQ(loteDa(3011, "peso_produzido").toDouble(), 19.58);
    EXPECT_EQ(loteDa(3011, "peso_limite_lote").toDouble(), 200);
    EXPECT_EQ(loteDa(3011, "situacao").toString(), "A");
    EXPECT_EQ(loteDa(3011, "codigo_empresa").toInt(), 1);
    EXPECT_EQ(preEtiqueta(3011, "sequencia_etiqueta").toInt(), 1);
    EXPECT_EQ(preEtiqueta(3011, "peso_liquido").toDouble(), 19.58);
    EXPECT_EQ(preEtiqueta(3011, "tara").toDouble(), 0.92);
    EXPECT_EQ(preEtiqueta(3011, "pecas").toInt(), 12);
    EXPECT_EQ(preEtiqueta(3011, "amostra").toString(), "N");

    ASSERT_EQ(produz(3012).vERRO, "");
    EXPECT_EQ(loteDa(3012, "id_lote_separacao"), loteDa(3011, "id_lote_separacao"));
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2);
    EXPECT_EQ(loteDa(3012, "peso_produzido").toDouble(), 39.16);
}

// The item's own production date may carry a time of day: the lots of that date are found by
// the day alone.
TEST_F(LoteSeparacaoTest, AProductionDateWithATimeOfDayFindsTheLotsOfItsDay)
{
    sql("update xerma_pcp.item_tabela_pcp set data_producao = trunc(sysdate()) + interval '7 hours 30 minutes'"
        " where id_item_tabela_pcp = 6006");
    sql("insert into xerma_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto,"
        " sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao)"
        " values (700, 1, trunc(sysdate()), 1, 4, 200, 0, 0, 'A')");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(loteDa(3011, "sequencia_lote").toInt(), 5);
    ASSERT_EQ(produz(3012).vERRO, "");
    EXPECT_EQ(loteDa(3012, "id_lote_separacao"), loteDa(3011, "id_lote_separacao"));
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2);
}

TEST_F(LoteSeparacaoTest, PauseLongerThanTheStopTimeRenewsTheLot)
{
    destino("tempo_parada_lote = 0.001");   // about a minute and a half
    ASSERT_EQ(produz(3011).vERRO, "");
    sql("update xerma_pcp.pre_etiqueta set data_criacao = data_criacao - interval '3 minutes' where id_pre_etiqueta = 3011");
    ASSERT_EQ(produz(3012).vERRO, "");
    EXPECT_NE(loteDa(3012, "id_lote_separacao"), loteDa(3011, "id_lote_separacao"));
    EXPECT_EQ(loteDa(3011, "situacao").toString(), "F");
    EXPECT_EQ(loteDa(3012, "sequencia_lote").toInt(), loteDa(3011, "sequencia_lote").toInt() + 1);
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 1);
}

TEST_F(LoteSeparacaoTest, FullLotWithAllSamplesTakenRenews)
{
    destino("qtde_maxima_kg_lote = 30");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(loteDa(3011, "peso_limite_lote").toDouble(), 30);
    ASSERT_EQ(produz(3012).vERRO, "") << "19.58 + 19.58 is over 30: a new lot";
    EXPECT_NE(loteDa(3012, "id_lote_separacao"), loteDa(3011, "id_lote_separacao"));
}

// Weights are compared to the gram: three boxes of 15.05 kg fill a 45.15 kg lot exactly, though
// 30.1 + 15.05 is a hair above 45.15 in binary fractions.
TEST_F(LoteSeparacaoTest, ABoxThatFillsTheLotExactlyStaysInIt)
{
    destino("qtde_maxima_kg_lote = 45.15");
    for (qint64 preEtiqueta : {3011, 3012, 3013})
        ASSERT_EQ(produz(preEtiqueta, 15970).vERRO, "") << preEtiqueta;
    EXPECT_EQ(loteDa(3013, "id_lote_separacao"), loteDa(3011, "id_lote_separacao"));
    EXPECT_EQ(preEtiqueta(3013, "sequencia_etiqueta").toInt(), 3);
    EXPECT_EQ(loteDa(3013, "peso_produzido").toDouble(), 45.15);
}

TEST_F(LoteSeparacaoTest, FirstBoxOfALotIsTakenAsSample)
{
    destino("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1");
    const ValoresCaixa c = produz(3011);
    EXPECT_EQ(c.vERRO, MensagensErro::ERROR_0020);
    EXPECT_EQ(c.vIdLoteEntrada, 0);
    EXPECT_EQ(preEtiqueta(3011, "amostra").toString(), "S");
    EXPECT_EQ(preEtiqueta(3011, "amostra_automatica").toInt(), 1);
    EXPECT_FALSE(preEtiqueta(3011, "user_separacao_amostra").isNull());
    EXPECT_FALSE(preEtiqueta(3011, "data_separacao_amostra").isNull());
    EXPECT_EQ(loteDa(3011, "total_amostras").toInt(), 1);

    // Until collected the box is a pending sample.
    EXPECT_EQ(produz(3011).vERRO, MensagensErro::ERROR_0018);
}

TEST_F(LoteSeparacaoTest, WithoutLastOrRandomRulesABoxAfterTheFirstIsRefused)
{
    destino("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1");
    ASSERT_EQ(produz(3011).vERRO, MensagensErro::ERROR_0020);
    sql("update xerma_pcp.pre_etiqueta set data_coleta_amostra = localtimestamp where id_pre_etiqueta = 3011");
    EXPECT_EQ(produz(3012).vERRO, MensagensErro::ERROR_0018);
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2) << "the pre-label is still updated";
}

// Two random samples over a 40 kg lot: the first once the lot holds 40 kg, the next at 80 kg.
TEST_F(LoteSeparacaoTest, RandomSamplesAreSpreadOverTheLotsWeight)
{
    destino("utiliza_coleta_lote = 1, coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 2, qtde_maxima_kg_lote = 40");
    EXPECT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(produz(3012).vERRO, "") << "the lot held 19.58 kg";
    EXPECT_EQ(produz(3013).vERRO, "") << "the lot held 39.16 kg";
    EXPECT_EQ(produz(3014).vERRO, MensagensErro::ERROR_0020) << "the lot held 58.74 kg";
    EXPECT_EQ(produz(3015).vERRO, "") << "the lot held 78.32 kg: the second sample waits for 80";
    EXPECT_EQ(loteDa(3015, "id_lote_separacao"), loteDa(3011, "id_lote_separacao")) << "samples are missing: no new lot";
    EXPECT_EQ(preEtiqueta(3014, "amostra").toString(), "S");
}

// A sample box already weighed into its lot: once collected it comes back, keeps its lot and
// label sequence and adds to the lot only what its weight changed.
TEST_F(LoteSeparacaoTest, ACollectedSampleKeepsItsLotAndCountsOnce)
{
    destino("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 1");
    ASSERT_EQ(produz(3011).vERRO, MensagensErro::ERROR_0020);
    const Variant lote = loteDa(3011, "id_lote_separacao");
    coleta(3011);

    const ValoresCaixa volta = produz(3011, 21000);
    ASSERT_EQ(volta.vERRO, "") << "a collected sample is produced, not taken again";
    EXPECT_NE(volta.vIdLoteEntrada, 0);
    EXPECT_EQ(loteDa(3011, "id_lote_separacao"), lote);
    EXPECT_EQ(preEtiqueta(3011, "sequencia_etiqueta").toInt(), 1);
    EXPECT_EQ(preEtiqueta(3011, "peso_liquido").toDouble(), 20.08);
    EXPECT_EQ(loteDa(3011, "peso_produzido").toDouble(), 20.08) << "19.58 weighed before, 20.08 now";

    ASSERT_EQ(produz(3012).vERRO, "");
    EXPECT_EQ(loteDa(3012, "id_lote_separacao"), lote);
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2);
    EXPECT_EQ(loteDa(3012, "peso_produzido").toDouble(), 39.66);
}

// The random rule of the next box sees the lot's weight with the collected sample counted once.
TEST_F(LoteSeparacaoTest, RandomRuleAfterACollectedSampleWorksOnTheLotsOwnWeight)
{
    destino("utiliza_coleta_lote = 1, coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 2, qtde_maxima_kg_lote = 40");
    for (qint64 preEtiqueta : {3011, 3012, 3013})
        ASSERT_EQ(produz(preEtiqueta).vERRO, "") << preEtiqueta;
    ASSERT_EQ(produz(3014).vERRO, MensagensErro::ERROR_0020) << "the lot held 58.74 kg";
    coleta(3014);
    ASSERT_EQ(produz(3014).vERRO, "");
    EXPECT_EQ(preEtiqueta(3014, "sequencia_etiqueta").toInt(), 4);
    EXPECT_EQ(loteDa(3014, "peso_produzido").toDouble(), 78.32);
    EXPECT_EQ(produz(3015).vERRO, "") << "the lot held 78.32 kg: the second sample waits for 80";
    EXPECT_EQ(preEtiqueta(3015, "sequencia_etiqueta").toInt(), 5);
    EXPECT_EQ(loteDa(3015, "peso_produzido").toDouble(), 97.9);
}

// A box refused by the sample rules after it was placed in its lot stays there when weighed again.
TEST_F(LoteSeparacaoTest, ABoxRefusedAfterItsLotWasSetIsCountedOnceWhenWeighedAgain)
{
    destino("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1");
    ASSERT_EQ(produz(3011).vERRO, MensagensErro::ERROR_0020);
    coleta(3011);
    ASSERT_EQ(produz(3012).vERRO, MensagensErro::ERROR_0018);
    ASSERT_EQ(loteDa(3012, "peso_produzido").toDouble(), 39.16);
    struct Pesagem {
        int gramasBrutos;
        double pesoDoLote;
    };
    for (const Pesagem &pesagem : {Pesagem{20500, 39.16}, Pesagem{19500, 38.16}}) {
        SCOPED_TRACE(pesagem.gramasBrutos);
        EXPECT_EQ(produz(3012, pesagem.gramasBrutos).vERRO, MensagensErro::ERROR_0018);
        EXPECT_EQ(loteDa(3012, "id_lote_separacao").toInt(), loteDa(3011, "id_lote_separacao").toInt());
        EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2);
        EXPECT_EQ(loteDa(3012, "peso_produzido").toDouble(), pesagem.pesoDoLote);
    }
}

// The lots of a production day that is not the calendar day of the server: a box before the
// start of the day belongs to yesterday's lot, an item produced for another day to that day's.
TEST_F(LoteSeparacaoTest, BoxesOfAProductionDayThatIsNotTodayContinueTheirLot)
{
    struct Caso {
        const char *nome;
        const char *horaInicioDia;   // the company's start of the day
        const char *hora;            // server clock, null for real time
        const char *dataProducao;    // the item's own production date
        int diasAntes;               // production day, days before the server's calendar day
        qint64 primeira, segunda;    // pre-labels
    };
    for (const Caso &caso : {Caso{"before the start of the day", "timestamp '2000-01-01 06:00:00'", "05:30", "null", 1, 3011, 3012},
                             Caso{"item produced for another day", "null", nullptr, "trunc(sysdate()) + 2", -2, 3013, 3014}}) {
        SCOPED_TRACE(caso.nome);
        sql(QStringLiteral("update xerma_pcp.parametros set hora_inicio_dia = %1 where codigo_empresa = 1").arg(QLatin1String(caso.horaInicioDia)));
        relogioAs(caso.hora);
        sql(QStringLiteral("update xerma_pcp.item_tabela_pcp set data_producao = %1 where id_item_tabela_pcp = 6006")
                .arg(QLatin1String(caso.dataProducao)));
        ASSERT_EQ(produz(caso.primeira).vERRO, "");
        ASSERT_EQ(produz(caso.segunda).vERRO, "");
        EXPECT_EQ(loteDa(caso.segunda, "id_lote_separacao").toInt(), loteDa(caso.primeira, "id_lote_separacao").toInt());
        EXPECT_EQ(preEtiqueta(caso.segunda, "sequencia_etiqueta").toInt(), 2);
        EXPECT_EQ(loteDa(caso.segunda, "peso_produzido").toDouble(), 39.16);
        EXPECT_EQ(loteDa(caso.segunda, "sequencia_lote").toInt(), 1);
        EXPECT_EQ(valor(QStringLiteral("select data_lote = trunc(sysdate()) - %1 from xerma_pcp.lote_separacao"
                                       " where id_lote_separacao = %2")
                            .arg(caso.diasAntes)
                            .arg(loteDa(caso.segunda, "id_lote_separacao").toString()))
                      .toBool(),
                  true);
    }
}

// With first-box collection only the first box of yesterday's lot is a sample.
TEST_F(LoteSeparacaoTest, BeforeTheStartOfTheDayOnlyTheFirstBoxOfTheLotIsASample)
{
    sql("update xerma_pcp.parametros set hora_inicio_dia = timestamp '2000-01-01 06:00:00' where codigo_empresa = 1");
    destino("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 1");
    relogioAs("05:30");
    ASSERT_EQ(produz(3011).vERRO, MensagensErro::ERROR_0020);
    EXPECT_EQ(produz(3012).vERRO, "") << "the second box of the lot";
    EXPECT_EQ(loteDa(3012, "id_lote_separacao").toInt(), loteDa(3011, "id_lote_separacao").toInt());
    EXPECT_EQ(preEtiqueta(3012, "sequencia_etiqueta").toInt(), 2);
}

TEST_F(LoteSeparacaoTest, OrderWeightControlRefusesWhatTheOrderCannotTake)
{
    destino("controle_lote_por_op = 1");
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 30 where id_item_tabela_pcp = 6006");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(loteDa(3011, "peso_limite_lote").toDouble(), 30) << "the order's planned weight limits its lot";
    EXPECT_EQ(produz(3012).vERRO, MensagensErro::ERROR_0021);
}

// The order's own row of the active orders: what its boxes in a lot weigh against the
// destination's lot weight, whatever the item still has to produce.
TEST_F(LoteSeparacaoTest, OrderWeightControlRefusesABoxBeyondTheDestinationsLotWeight)
{
    // A sample is due in every lot (not yet taken), so the first box is not the lot's last one.
    destino("controle_lote_por_op = 1, qtde_maxima_kg_lote = 30, utiliza_coleta_lote = 0, qtde_caixa_coleta_lote = 1");
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1000 where id_item_tabela_pcp = 6006");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(produz(3012).vERRO, MensagensErro::ERROR_0021) << "19.58 kg in a lot leave 10.42 kg of the 30";
}

TEST_F(LoteSeparacaoTest, OrderWeightControlNamesAnotherUnfinishedOrder)
{
    const FormatSettingsGuard formatosDaFabrica{FormatSettings{}};
    destino("controle_lote_por_op = 1, qtde_maxima_kg_lote = 500");
    // Order 5030 of the same product, line, destination and date: 30 kg of its pre-labels are in a
    // lot, so 470 kg of the destination's lot weight are still to be weighed.
    sql("insert into xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, operacao, prioridade,"
        " data_programacao, id_linha_producao, origem) values (5030, 1, 'Outra OP', 'A', 'P', 5, trunc(sysdate()), 3, 'P')");
    sql("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
        " id_processo, id_ordem_venda, tipo_unidade_medida, quantidade_produzir) values (6030, 5030, 3, 'A', 1, 7001, 'P', 1100)");
    sql("insert into xerma_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto,"
        " sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao)"
        " values (701, 1, trunc(sysdate()), 3, 1, 1100, 30, 0, 'A')");
    sql("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp,"
        " id_lote_separacao, sequencia_etiqueta, peso_liquido, data_criacao) values (3500, 3, 3, 5030, 701, 1, 30, localtimestamp)");
    const ValoresCaixa c = produz(3011);
    EXPECT_EQ(c.vERRO, "ERROR_0022: Operação não permitida! A O.P ( 5030 ), falta pesar 470,00 Kg, é necessário concluir a mesma!");
    EXPECT_TRUE(preEtiqueta(3011, "id_lote_separacao").isNull()) << "a refused order check leaves the pre-label as it was";
}

TEST_F(LoteSeparacaoTest, DestinationWithoutLotsLeavesThePreLabelAlone)
{
    destino("utiliza_separacao_lote = 0");
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_TRUE(preEtiqueta(3011, "id_lote_separacao").isNull());
    EXPECT_TRUE(preEtiqueta(3011, "peso_liquido").isNull());
}

} // namespace
