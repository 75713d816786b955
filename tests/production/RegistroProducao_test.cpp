/*
 * Runs boxes through the check and the record against the demo database, then reads back what the
 * tables hold. A test changes the rows its case needs, composes a reading with leitura and passes
 * it to produz, or calls the steps itself when something has to happen between them or when it
 * must look at the box after an exception. The ValoresCaixa that comes back carries
 * vIdLoteEntrada, the key by which the lot entry and its row in producao_automatica are found
 * again. A refusal shows in vERRO, while a database failure arrives as a DatabaseError.
 */
#include "production/GravacaoCaixa.h"
#include "production/RegistroProducao.h"

#include "db/DatabaseError.h"
#include "production/VerificacaoCaixa.h"
#include "production/MensagensErro.h"

#include "RegistroProducaoFixture.h"

namespace {

// One accepted box is followed column by column into the lot entry and the log, then the same
// reading is sent again to show that its pre-label is used up.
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
    // The doubles are compared exactly, so the weights must come back as the decimals written
    // here; a remainder left by binary arithmetic would fail the test.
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
    // The database works out the difference itself, so the 30 days hold on whatever day the test
    // runs.
    EXPECT_EQ(valor(QStringLiteral("select (data_validade - data_producao) = interval '30 days' from xerma_pcp.lote_entrada "
                                   "where id_lote_entrada = %1").arg(qint64(c.vIdLoteEntrada))).toBool(), true);
    EXPECT_EQ(valor("select data_producao = trunc(sysdate()) from xerma_pcp.lote_entrada").toBool(), true);

    // All the expected values stand in the where clause: a row with one wrong value makes the
    // count 0, and a second success row makes it 2.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from xerma_pcp.producao_automatica where id_pre_etiqueta = 3001 and "
                                   "id_lote_entrada = %1 and mensagem_erro = 'Gerado Lote Entrada' and id_tabela_pcp = 5003 "
                                   "and id_linha_producao = 3 and data_producao = trunc(sysdate())").arg(qint64(c.vIdLoteEntrada)))
                  .toInt(), 1);

    // The second run gets a new ValoresCaixa and context, so the refusal can come only from what
    // the first box left in the database.
    const ValoresCaixa deNovo = produz(leitura("123", 3001, 12, 20500));
    EXPECT_EQ(deNovo.vERRO, MensagensErro::ERROR_0005);
    EXPECT_EQ(contaLotes(), 1);
}

// A box number that cannot be made (the company prints the factory code, the line has none) is
// no number at all in the lot entry, as the ERP's database keeps an empty text.
TEST_F(RegistroProducaoTest, ABoxNumberThatCannotBeMadeIsRecordedAsNone)
{
    sql("update xerma_pcp.parametro_numero_etiqueta set imprime_empresa = 1 where codigo_empresa = 1");
    // SetUp has already opened the line's queries with factory code 3, so the missing code must
    // reach the box through what is read while it is processed.
    sql("update xerma_pcp.linha_producao set codigo_fabrica = null where id_linha_producao = 3");
    const ValoresCaixa c = produz(leitura("123", 3001, 12, 20500));
    // A missing number is no refusal: the box is still accepted and recorded.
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
    // Check and record are called apart, with the same ctx and c, so that the line can be changed
    // between them.
    VerificaCaixa(ctx, c);
    ASSERT_EQ(c.vERRO, "");
    sql("update xerma_pcp.linha_producao set codigo_fabrica = '7' where id_linha_producao = 3");
    sql("update xerma_pcp.parametro_numero_etiqueta set formato_numero_caixa = '000000' where codigo_empresa = 1");
    // Company 2 gets a ten-digit format without the company print, so a number wrongly made from
    // it would be told by its length and its ending.
    sql("insert into xerma_fis.empresa (codigo_empresa, razao_social, nome_fantasia, sif) values (2, 'Outra', 'Outra', '99')");
    sql("insert into xerma_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa)"
        " values (2, '0000000000', 0)");
    sql("update xerma_pcp.linha_producao set codigo_empresa = 2 where id_linha_producao = 3");
    GravaRegistroProducao(ctx, c);
    ASSERT_EQ(c.vERRO, "");
    // Nine characters are the six digits of company 1's format as changed after the check, plus
    // 003 for factory code 3. The earlier eight-digit format would give 11, and company 2's format
    // 10. Factory code 7 would show in the ending.
    ASSERT_EQ(c.numeroCaixa.size(), 9) << c.numeroCaixa.toStdString();
    EXPECT_TRUE(c.numeroCaixa.endsWith("003")) << c.numeroCaixa.toStdString();
    EXPECT_EQ(loteEntrada(c, "numero_caixa").toString(), c.numeroCaixa);
}

// A reading longer than the log's text column (padded with tabs: the database itself would
// cut trailing blanks) still gets its success row, with the reading cut to the column.
TEST_F(RegistroProducaoTest, ALongReadingIsCutToTheLogColumnInTheSuccessRow)
{
    // The 4100 tabs alone exceed the 4000 characters kept, whatever the length of the reading in
    // front of them.
    const QString lida = leitura("123", 3001, 12, 20500) + QString(4100, QLatin1Char('\t'));
    // Declared outside the macro, which runs its statement in a block of its own, so that the
    // values can still be read afterwards.
    ValoresCaixa c;
    ASSERT_NO_THROW(c = produz(lida));
    ASSERT_EQ(c.vERRO, "");
    EXPECT_EQ(valor(QStringLiteral("select string_plc from xerma_pcp.producao_automatica where id_lote_entrada = %1")
                        .arg(qint64(c.vIdLoteEntrada)))
                  .toString(),
              lida.left(4000));
    EXPECT_EQ(contaLotes(), 1);
}

// The success row is written after the lot entry has been worked out, so its failure must take
// back the lot entry, the item's state and the id held in memory.
TEST_F(RegistroProducaoTest, FailedSuccessRowLeavesNothingOfTheBox)
{
    // One is all that is left to produce, and this box reaches it. A change of the item's situacao
    // made by the record would therefore show below if it outlived the failure.
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 1 where id_item_tabela_pcp = 6005");
    // The trigger stops rows with the success message and lets other log rows through.
    sql("create function public.recusa_sucesso() returns trigger language plpgsql as $$ begin "
        "if new.mensagem_erro = 'Gerado Lote Entrada' then raise exception 'log indisponível'; end if; return new; end $$");
    sql("create trigger recusa_sucesso before insert on xerma_pcp.producao_automatica "
        "for each row execute function public.recusa_sucesso()");
    ContextoProducao ctx = contexto();
    // The box is built here and not in produz, because an exception would leave produz without
    // returning the values to look at.
    ValoresCaixa c = caixa(leitura("123", 3001, 12, 20500));
    EXPECT_THROW(VerificaEGravaCaixa(ctx, c), DatabaseError);
    // The failure travels as an exception, so it must not also look like a refusal by a rule.
    EXPECT_EQ(c.vERRO, "");
    EXPECT_EQ(c.vIdLoteEntrada, 0) << "the run's error row must not name a lot entry that is gone";
    EXPECT_EQ(contaLotes(), 0);
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6005").toString(), "A");

    // Once the log takes rows again, the same box is produced: nothing marked it as done.
    sql("drop trigger recusa_sucesso on xerma_pcp.producao_automatica");
    EXPECT_EQ(produz(leitura("123", 3001, 12, 20500)).vERRO, "");
    EXPECT_EQ(contaLotes(), 1);
}

} // namespace
