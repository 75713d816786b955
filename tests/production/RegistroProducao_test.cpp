#include "production/GravacaoCaixa.h"
#include "production/RegistroProducao.h"

#include "db/DatabaseError.h"
#include "production/VerificacaoCaixa.h"
#include "production/MensagensErro.h"

#include "ProducaoFixture.h"

namespace {

class RegistroProducaoTest : public ProducaoTest {
protected:
    // Checks and records a box; returns its values (vERRO set when it was refused).
    ValoresCaixa produz(const QString &leituraDaCaixa)
    {
        ContextoProducao ctx = contexto();
        ValoresCaixa c = caixa(leituraDaCaixa);
        VerificaEGravaCaixa(ctx, c);
        return c;
    }

    Variant loteEntrada(const ValoresCaixa &c, const char *coluna)
    {
        return valor(QStringLiteral("select %1 from xerma_pcp.lote_entrada where id_lote_entrada = %2")
                         .arg(QLatin1String(coluna))
                         .arg(qint64(c.vIdLoteEntrada)));
    }

    int contaLotes() { return valor("select count(*) from xerma_pcp.lote_entrada where producao = 1").toInt(); }
};

TEST_F(RegistroProducaoTest, GoodBoxBecomesALotEntryAndASuccessRow)
{
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    ASSERT_GT(c.vIdLoteEntrada, 0);

    EXPECT_EQ(c.FTemperatura, "R");
    EXPECT_EQ(c.FTipoLinha, "1");
    EXPECT_EQ(linha().codigo_fabrica, "3") << "the label job reads the line's factory code";
    EXPECT_EQ(loteEntrada(c, "numero_caixa").toString(), c.numeroCaixa);
    EXPECT_EQ(c.numeroCaixa.size(), 8) << "the demo company numbers boxes with 00000000";
    EXPECT_EQ(loteEntrada(c, "peso").toDouble(), 19.58) << "20.5 kg less the box (0.8) and 12 pieces of 0.01";
    EXPECT_EQ(loteEntrada(c, "tara_total").toDouble(), 0.92);
    EXPECT_EQ(loteEntrada(c, "tara_caixa").toDouble(), 0.8);
    EXPECT_EQ(loteEntrada(c, "quantidade").toInt(), 12);
    EXPECT_EQ(loteEntrada(c, "tipo_movimento").toInt(), 100);
    EXPECT_EQ(loteEntrada(c, "especie_movimento").toString(), "PRD");
    EXPECT_EQ(loteEntrada(c, "codigo_almoxarifado").toInt(), 10);
    EXPECT_EQ(loteEntrada(c, "id_tabela_pcp").toInt(), 5003);
    EXPECT_EQ(loteEntrada(c, "id_item_tabela_pcp").toInt(), 6005);
    EXPECT_EQ(loteEntrada(c, "id_linha_producao").toInt(), 3);
    EXPECT_EQ(loteEntrada(c, "codigo_sif").toString(), "1234");
    EXPECT_EQ(loteEntrada(c, "nome_terminal").toString(), "DEMO-STATION");
    EXPECT_EQ(loteEntrada(c, "origem").toString(), "P");
    EXPECT_EQ(loteEntrada(c, "id_processo").toInt(), 1);
    EXPECT_EQ(loteEntrada(c, "id_parametro_lote").toInt(), 1);
    EXPECT_TRUE(loteEntrada(c, "peso_padrao_real").isNull());
    EXPECT_EQ(loteEntrada(c, "producao").toInt(), 1);
    EXPECT_EQ(loteEntrada(c, "estorno").toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("select (data_validade - data_producao) = interval '30 days' from xerma_pcp.lote_entrada "
                                   "where id_lote_entrada = %1").arg(qint64(c.vIdLoteEntrada))).toBool(), true);
    EXPECT_EQ(valor("select data_producao = trunc(sysdate()) from xerma_pcp.lote_entrada").toBool(), true);

    EXPECT_EQ(valor(QStringLiteral("select count(*) from xerma_pcp.producao_automatica where id_pre_etiqueta = 3001 and "
                                   "id_lote_entrada = %1 and mensagem_erro = 'Gerado Lote Entrada' and id_tabela_pcp = 5003 "
                                   "and id_linha_producao = 3 and data_producao = trunc(sysdate())").arg(qint64(c.vIdLoteEntrada)))
                  .toInt(), 1);

    const ValoresCaixa deNovo = produz(leitura("123", 3001, 12, 20500));
    EXPECT_EQ(deNovo.vERRO, MensagensErro::ERROR_0005);
    EXPECT_EQ(contaLotes(), 1);
}

// A box number that cannot be made (the company prints the factory code, the line has none) is
// no number at all in the lot entry, as the ERP's database keeps an empty text.
TEST_F(RegistroProducaoTest, ABoxNumberThatCannotBeMadeIsRecordedAsNone)
{
    sql("update xerma_pcp.parametro_numero_etiqueta set imprime_empresa = 1 where codigo_empresa = 1");
    sql("update xerma_pcp.linha_producao set codigo_fabrica = null where id_linha_producao = 3");
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_EQ(c.numeroCaixa, "");
    EXPECT_TRUE(loteEntrada(c, "numero_caixa").isNull());
}

// The box number is made from the company and factory code of the line as the box's
// pre-label read them, however the line changes before the record.
TEST_F(RegistroProducaoTest, BoxNumberUsesTheLineAsReadWithThePreLabel)
{
    sql("update xerma_pcp.parametro_numero_etiqueta set imprime_empresa = 1 where codigo_empresa = 1");
    ContextoProducao ctx = contexto();
    ValoresCaixa c = caixa(leitura("123", 3001, 12, 20500));
    VerificaCaixa(ctx, c);
    ASSERT_EQ(c.vERRO, "");
    sql("update xerma_pcp.linha_producao set codigo_fabrica = '7' where id_linha_producao = 3");
    sql("update xerma_pcp.parametro_numero_etiqueta set formato_numero_caixa = '000000' where codigo_empresa = 1");
    sql("insert into xerma_fis.empresa (codigo_empresa, razao_social, nome_fantasia, sif) values (2, 'Outra', 'Outra', '99')");
    sql("insert into xerma_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa)"
        " values (2, '0000000000', 0)");
    sql("update xerma_pcp.linha_producao set codigo_empresa = 2 where id_linha_producao = 3");
    GravaRegistroProducao(ctx, c);
    ASSERT_EQ(c.vERRO, "");
    ASSERT_EQ(c.numeroCaixa.size(), 9) << c.numeroCaixa.toStdString();
    EXPECT_TRUE(c.numeroCaixa.endsWith("003")) << c.numeroCaixa.toStdString();
    EXPECT_EQ(loteEntrada(c, "numero_caixa").toString(), c.numeroCaixa);
}

// The slaughter date of the lot entry is a day: the item's own, or the server's day when the
// item has none, never with the time of day.
TEST_F(RegistroProducaoTest, SlaughterDateIsRecordedWithoutTheTimeOfDay)
{
    struct Caso {
        const char *nome;
        const char *abateDoItem;
        const char *esperado;
        qint64 preEtiqueta;
    };
    for (const Caso &caso : {Caso{"the server's day", "null", "trunc(sysdate())", 3001},
                             Caso{"the item's day", "timestamp '2024-02-01 10:45:00'", "timestamp '2024-02-01 00:00:00'", 3002}}) {
        SCOPED_TRACE(caso.nome);
        sql(QStringLiteral("update xerma_pcp.item_tabela_pcp set data_abate = %1 where id_item_tabela_pcp = 6005")
                .arg(QLatin1String(caso.abateDoItem)));
        const ValoresCaixa c = produz(leitura("123", caso.preEtiqueta, 12, 20500));
        ASSERT_EQ(c.vERRO, "");
        EXPECT_EQ(valor(QStringLiteral("select data_abate = %1 from xerma_pcp.lote_entrada where id_lote_entrada = %2")
                            .arg(QLatin1String(caso.esperado))
                            .arg(qint64(c.vIdLoteEntrada)))
                      .toBool(),
                  true)
            << loteEntrada(c, "data_abate").toString().toStdString();
    }
}

// A reading longer than the log's text column (padded with tabs: the database itself would
// cut trailing blanks) still gets its success row, with the reading cut to the column.
TEST_F(RegistroProducaoTest, ALongReadingIsCutToTheLogColumnInTheSuccessRow)
{
    const QString lida = leitura("123", 3001, 12, 20500) + QString(4100, QLatin1Char('\t'));
    ValoresCaixa c;
    ASSERT_NO_THROW(c = produz(lida));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_EQ(valor(QStringLiteral("select string_plc from xerma_pcp.producao_automatica where id_lote_entrada = %1")
                        .arg(qint64(c.vIdLoteEntrada)))
                  .toString(),
              lida.left(4000));
    EXPECT_EQ(contaLotes(), 1);
}

TEST_F(RegistroProducaoTest, StandardWeightRecordsTheProductsNetWeightAndKeepsTheWeighedOne)
{
    sql("update xerma_ven.produto set permite_peso_padrao = 1, tipo_peso_padrao = 'V', peso_liquido = 10,"
        " variacao_peso_padrao_minimo = 0.5, variacao_peso_padrao_maximo = 0.5 where sequencial_produto = 1");
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 11420));   // net 10.5
    ASSERT_EQ(c.vERRO, "");
    EXPECT_EQ(loteEntrada(c, "peso").toDouble(), 10.0);
    EXPECT_EQ(loteEntrada(c, "peso_padrao_real").toDouble(), 10.5);

    EXPECT_EQ(produz(leitura("123", 3002, 12, 11430)).vERRO, MensagensErro::ERROR_0015) << "net 10.51";
}

TEST_F(RegistroProducaoTest, ItemWithoutProcessStoresNoProcess)
{
    sql("update xerma_pcp.item_tabela_pcp set id_processo = null where id_item_tabela_pcp = 6005");
    sql("delete from xerma_pcp.linha_producao_processo where id_linha_producao = 3");
    abreLinha(3);
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_TRUE(loteEntrada(c, "id_processo").isNull());
    EXPECT_EQ(loteEntrada(c, "codigo_almoxarifado").toInt(), 10) << "the line's storage location without a process";
}

TEST_F(RegistroProducaoTest, PlasticPackagingTareIsTheBaseLessPackagingWithoutPlastic)
{
    // Product 321 packs in a 0.5 kg box with a 0.02 kg plastic bag; the item's packaging tare is 0.6.
    sql("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
        " prioridade_producao, id_processo, tipo_unidade_medida, quantidade_produzir, qtd_minima_pecas, qtd_maxima_pecas,"
        " tara_embalagem, dias_validade) values (6100, 5003, 4, 'A', 3, 1, 'U', 500, 1, 30, 0.6, 30)");
    sql("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp, data_criacao)"
        " values (3100, 3, 4, 5003, localtimestamp)");
    const ValoresCaixa c = produz(leitura("321", 3100, 10, 14000));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_DOUBLE_EQ(c.tara.p_tara, 0.12);
    EXPECT_DOUBLE_EQ(c.tara.taraAgregada, 0.5);
    EXPECT_DOUBLE_EQ(c.tara.peso_embalagem_agregado, 0.02);
    EXPECT_EQ(loteEntrada(c, "tara_total").toDouble(), 0.12);
    EXPECT_EQ(loteEntrada(c, "peso").toDouble(), 13.88);
}

TEST_F(RegistroProducaoTest, HookedCarcassProductAddsTheStationsTrolleyAndHookTares)
{
    sql("update xerma_ven.produto set tipo_classificacao = 'CCO', utiliza_gancheira = 1 where sequencial_produto = 1");
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_DOUBLE_EQ(c.tara.p_pesoCarretilha, 0.5);
    EXPECT_DOUBLE_EQ(c.tara.p_pesoGancheira, 0.3);
    EXPECT_EQ(loteEntrada(c, "tara_total").toDouble(), 1.72);
}

TEST_F(RegistroProducaoTest, TenthBoxConcludesAnItemCountedInBoxes)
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

TEST_F(RegistroProducaoTest, ItemCountedByWeightConcludesWhenTheWeightIsReached)
{
    sql("update xerma_pcp.item_tabela_pcp set tipo_unidade_medida = 'P', quantidade_produzir = 39 where id_item_tabela_pcp = 6005");
    ASSERT_EQ(produz(leitura("123", 3001, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "A");
    ASSERT_EQ(produz(leitura("123", 3002, 12, 20500)).vERRO, "") << "19.58 + 19.58 reaches 39";
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "C");
}

TEST_F(RegistroProducaoTest, AsuanLineNeverConcludesTheItem)
{
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1 where id_item_tabela_pcp = 6001");
    abreLinha(1, "Asuan");
    ASSERT_EQ(produz(leitura("123", 1001, 12, 20500)).vERRO, "");
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6001").toString(), "A");
}

TEST_F(RegistroProducaoTest, FailedSuccessRowLeavesNothingOfTheBox)
{
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1 where id_item_tabela_pcp = 6005");
    sql("create function public.recusa_sucesso() returns trigger language plpgsql as $$ begin "
        "if new.mensagem_erro = 'Gerado Lote Entrada' then raise exception 'log indisponível'; end if; return new; end $$");
    sql("create trigger recusa_sucesso before insert on xerma_pcp.producao_automatica "
        "for each row execute function public.recusa_sucesso()");
    ContextoProducao ctx = contexto();
    ValoresCaixa c = caixa(leitura("123", 3001, 12, 20500));
    EXPECT_THROW(VerificaEGravaCaixa(ctx, c), DatabaseError);
    EXPECT_EQ(c.vERRO, "");
    EXPECT_EQ(c.vIdLoteEntrada, 0) << "the run's error row must not name a lot entry that is gone";
    EXPECT_EQ(contaLotes(), 0);
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "A");

    // Once the log takes rows again, the same box is produced: nothing marked it as done.
    sql("drop trigger recusa_sucesso on xerma_pcp.producao_automatica");
    EXPECT_EQ(produz(leitura("123", 3001, 12, 20500)).vERRO, "");
    EXPECT_EQ(contaLotes(), 1);
}

// The production day starts at hora_inicio_dia: a box before it belongs to the day before.
TEST_F(RegistroProducaoTest, ProductionDateFollowsTheStartOfTheProductionDay)
{
    sql("update xerma_pcp.parametros set hora_inicio_dia = timestamp '2000-01-01 06:00:00' where codigo_empresa = 1");
    struct Caso {
        const char *hora;
        qint64 preEtiqueta;
        int diasAntes;
    };
    for (const Caso &caso : {Caso{"05:59", 3001, 1}, Caso{"06:00", 3002, 0}}) {
        SCOPED_TRACE(caso.hora);
        const double deslocamento =
            valor(QStringLiteral("select extract(epoch from (trunc(localtimestamp) + interval '%1') - localtimestamp) / 86400")
                      .arg(QLatin1String(caso.hora)))
                .toDouble();
        database().setServerClockOffset(deslocamento);
        abreLinha(3);
        const ValoresCaixa c = produz(leitura("123", caso.preEtiqueta, 12, 20500));
        ASSERT_EQ(c.vERRO, "");
        EXPECT_EQ(valor(QStringLiteral("select data_producao = trunc(sysdate()) - %1 from xerma_pcp.lote_entrada "
                                       "where id_lote_entrada = %2").arg(caso.diasAntes).arg(qint64(c.vIdLoteEntrada)))
                      .toBool(), true);
    }
}

// The company's default order joins the candidates; the one of lowest priority is chosen.
TEST_F(RegistroProducaoTest, DefaultOrderOfTheCompanyIsChosenOnlyWhenItsPriorityIsLowest)
{
    sql("insert into xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, operacao, prioridade,"
        " data_programacao, id_linha_producao, origem) values (5020, 1, 'OP padrão', 'A', 'P', 0, null, 3, 'P')");
    sql("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
        " prioridade_producao, id_processo, tipo_unidade_medida, quantidade_produzir, qtd_minima_pecas, qtd_maxima_pecas,"
        " dias_validade) values (6020, 5020, 1, 'A', 1, 1, 'U', 500, 1, 30, 30)");
    sql("update xerma_pcp.parametros set id_tabela_pcp = 5020 where codigo_empresa = 1");
    const ValoresCaixa padrao = produz(leitura("123", 3001, 12, 20500));
    ASSERT_EQ(padrao.vERRO, "");
    EXPECT_EQ(padrao.item.id_tabela_pcp, 5020);
    EXPECT_EQ(padrao.generica, 1) << "an order without a programmed date is generic";

    sql("update xerma_pcp.tabela_pcp set prioridade = 9 where id_tabela_pcp = 5020");
    const ValoresCaixa programada = produz(leitura("123", 3002, 12, 20500));
    ASSERT_EQ(programada.vERRO, "");
    EXPECT_EQ(programada.item.id_tabela_pcp, 5003);
    EXPECT_EQ(programada.generica, 0) << "candidates come by priority: the first row is the programmed order";
}

} // namespace
