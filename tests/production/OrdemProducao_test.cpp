// The order, item, process and dates a recorded box takes from the line and its production orders.
#include "production/OrdemProducao.h"

#include "production/MensagensErro.h"

#include "RegistroProducaoFixture.h"

namespace {

class OrdemProducaoTest : public RegistroProducaoTest {};

TEST_F(OrdemProducaoTest, ItemWithoutProcessStoresNoProcess)
{
    sql("update xerma_pcp.item_tabela_pcp set id_processo = null where id_item_tabela_pcp = 6005");
    sql("delete from xerma_pcp.linha_producao_processo where id_linha_producao = 3");
    abreLinha(3);
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_TRUE(loteEntrada(c, "id_processo").isNull());
    EXPECT_EQ(loteEntrada(c, "codigo_almoxarifado").toInt(), 10) << "the line's storage location without a process";
}

// The slaughter date of the lot entry is a day: the item's own, or the server's day when the
// item has none, never with the time of day.
TEST_F(OrdemProducaoTest, SlaughterDateIsRecordedWithoutTheTimeOfDay)
{
    // abateDoItem and esperado are SQL text pasted into the statements, not bound values, so null
    // and trunc(sysdate()) are evaluated by the server.
    struct Caso {
        const char *nome;
        const char *abateDoItem;
        const char *esperado;
        qint64 preEtiqueta;
    };
    // Each case takes its own pre-label, since one that has already produced a box is refused with
    // ERROR_0005.
    for (const Caso &caso : {Caso{"the server's day", "null", "trunc(sysdate())", 3001},
                             Caso{"the item's day", "timestamp '2024-02-01 10:45:00'", "timestamp '2024-02-01 00:00:00'", 3002}}) {
        SCOPED_TRACE(caso.nome);
        sql(QStringLiteral("update xerma_pcp.item_tabela_pcp set data_abate = %1 where id_item_tabela_pcp = 6005")
                .arg(QLatin1String(caso.abateDoItem)));
        const ValoresCaixa c = produz(leitura("123", caso.preEtiqueta, 12, 20500));
        ASSERT_EQ(c.vERRO, "");
        // The comparison runs in the database. In the second case 10:45 must have been cut to
        // 00:00 or the timestamps differ; a null data_abate makes the result null, which reads as
        // false and also fails.
        EXPECT_EQ(valor(QStringLiteral("select data_abate = %1 from xerma_pcp.lote_entrada where id_lote_entrada = %2")
                            .arg(QLatin1String(caso.esperado))
                            .arg(qint64(c.vIdLoteEntrada)))
                      .toBool(),
                  true)
            << loteEntrada(c, "data_abate").toString().toStdString();
    }
}

// The production day starts at hora_inicio_dia: a box before it belongs to the day before.
TEST_F(OrdemProducaoTest, ProductionDateFollowsTheStartOfTheProductionDay)
{
    sql("update xerma_pcp.parametros set hora_inicio_dia = timestamp '2000-01-01 06:00:00' where codigo_empresa = 1");
    struct Caso {
        const char *hora;
        qint64 preEtiqueta;
        int diasAntes;
    };
    // The cases sit on either side of the boundary: 05:59 is one minute short and counts for the
    // day before, while 06:00 itself already opens the new day.
    for (const Caso &caso : {Caso{"05:59", 3001, 1}, Caso{"06:00", 3002, 0}}) {
        SCOPED_TRACE(caso.hora);
        // Distance in days from the current time to the wanted hour of the same date: at 12:00,
        // the 06:00 case gives -21600 / 86400 = -0.25.
        const double deslocamento =
            valor(QStringLiteral("select extract(epoch from (trunc(localtimestamp) + interval '%1') - localtimestamp) / 86400")
                      .arg(QLatin1String(caso.hora)))
                .toDouble();
        // Set before the line is opened and the box produced, so both run under the shifted clock.
        database().setServerClockOffset(deslocamento);
        abreLinha(3);
        const ValoresCaixa c = produz(leitura("123", caso.preEtiqueta, 12, 20500));
        ASSERT_EQ(c.vERRO, "");
        // Either shifted time stays within today's date, so diasAntes alone carries the difference
        // between the cases.
        EXPECT_EQ(valor(QStringLiteral("select data_producao = trunc(sysdate()) - %1 from xerma_pcp.lote_entrada "
                                       "where id_lote_entrada = %2").arg(caso.diasAntes).arg(qint64(c.vIdLoteEntrada)))
                      .toBool(), true);
    }
}

// The company's default order joins the candidates; the one of lowest priority is chosen.
TEST_F(OrdemProducaoTest, DefaultOrderOfTheCompanyIsChosenOnlyWhenItsPriorityIsLowest)
{
    sql("insert into xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, operacao, prioridade,"
        " data_programacao, id_linha_producao, origem) values (5020, 1, 'OP padrão', 'A', 'P', 0, null, 3, 'P')");
    // Gives the order an active item for sequencial_produto 1, the product read as 123, so it can
    // compete for this box.
    sql("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
        " prioridade_producao, id_processo, tipo_unidade_medida, quantidade_produzir, qtd_minima_pecas, qtd_maxima_pecas,"
        " dias_validade) values (6020, 5020, 1, 'A', 1, 1, 'U', 500, 1, 30, 30)");
    sql("update xerma_pcp.parametros set id_tabela_pcp = 5020 where codigo_empresa = 1");
    const ValoresCaixa padrao = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(padrao.vERRO, "");
    EXPECT_EQ(padrao.item.id_tabela_pcp, 5020);
    EXPECT_EQ(padrao.generica, 1) << "an order without a programmed date is generic";

    // Only the priority changes: 5020 stays the company's default and the line is not opened
    // again, so the second box has to take up the new value by itself.
    sql("update xerma_pcp.tabela_pcp set prioridade = 9 where id_tabela_pcp = 5020");
    const ValoresCaixa programada = produz(leitura("123", 3002, 12, 20500));
    ASSERT_EQ(programada.vERRO, "");
    EXPECT_EQ(programada.item.id_tabela_pcp, 5003);
    EXPECT_EQ(programada.generica, 0) << "candidates come by priority: the first row is the programmed order";
}

} // namespace
