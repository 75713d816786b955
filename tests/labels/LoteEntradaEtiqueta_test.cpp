/*
 * Runs label jobs against a test database and checks which rows they leave behind: the box in
 * lote_entrada, its stock movements, its automation row, its shelf slot, its slaughter-lot
 * bookings and its withdrawal record. A test takes a baseline job, changes the fields it is about,
 * runs the job to its end and then queries the tables. The database outlives a test, so tests use
 * box numbers and keys of their own, and settings they change for a while are put back by guard
 * objects. Reprocessing tests first record an old box and then check that a new one replaces it
 * completely or leaves it alone.
 */
#include "labels/TGeraEtiquetaTesteira.h"

#include "db/Query.h"
#include "support/ImpressoraDeTeste.h"
#include "support/ErpBuilders.h"
#include "support/EsperaCondicao.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class LoteEntradaEtiquetaTest : public ErpDatabaseTest {
protected:
    // Baseline for the tests here: a job that records one box and its automation row. The values
    // reappear in expectations, so changing one breaks tests elsewhere: 10.5 becomes "10500g" in
    // the automation string, and 12 is the expected quantity.
    static TEtiqueta jobQueGrava(const QString &numeroCaixa)
    {
        TEtiqueta job;
        job.geraLoteEntrada = true;
        job.geraProducaoAutomatica = true;
        job.numeroCaixa = numeroCaixa;
        job.sequencialProduto = 1;
        job.pesoLiquido = 10.5;
        job.qtdPC = 12;
        job.PreEtiquetasLeitura = QStringLiteral("ABC");
        job.PreEtiquetaQtdePecas = 12;
        job.idTabelaPcp = Variant(5003.0);
        job.idItemTabelaPcp = Variant(6005.0);
        job.idLinhaProducao = 3;
        job.dataProducao = DateTime::now();
        job.dataImpressa = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        return job;
    }

    // CriarEtq returns a state object while the job may still be running, so the result is read
    // after polling for its end. The returned job carries what the run filled in, such as
    // idLoteEntradaGerado and iteracaoEtiquetas, which the job passed in does not show.
    static TEtiqueta executa(const TEtiqueta &job)
    {
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return estado->etiquetaFinal();
    }

    // Zero covers two cases that look the same here: a box that was never recorded and one that
    // was recorded and then withdrawn. Tests that must tell them apart also look at
    // lote_entrada_nao_impresso.
    int lotes(const QString &numeroCaixa)
    {
        return database().value(QStringLiteral("select count(*) from xerma_pcp.lote_entrada where numero_caixa = '%1'").arg(numeroCaixa)).toInt();
    }

    // A box recorded by a job, with its entry movement of today; the box's key.
    Variant caixaComEntradaDeHoje(const QString &numeroCaixa)
    {
        const TEtiqueta gravada = executa(jobQueGrava(numeroCaixa));
        // The entry movement is inserted by hand because recording a box through jobQueGrava
        // writes none: the tests later read exactly "E" for such a box. Its date is the current
        // one because a withdrawal looks for movements of today.
        database().execute(QStringLiteral("insert into xerma_pcp.conta_corrente_lote (id_lote_entrada, sequencial_produto, "
                                          "entrada_saida, data_criacao) values (%1, 1, 'E', xerma.sysdate())")
                               .arg(texto(gravada.idLoteEntradaGerado)));
        return gravada.idLoteEntradaGerado;
    }
    // Fixed notation without decimals keeps a key usable inside SQL text. The default format of
    // QString::number has six significant digits, so 1234567 would come out as 1.23457e+06 and
    // match no row.
    static QString texto(const Variant &chave) { return QString::number(chave.toDouble(), 'f', 0); }

    // A job that records a new box in place of the old one.
    static TEtiqueta jobDeReprocessamento(const QString &numeroCaixa, const Variant &antigo)
    {
        TEtiqueta job = jobQueGrava(numeroCaixa);
        // These two fields turn a recording job into a replacement: the flag, and the key of the
        // box being replaced. Once the new box is recorded, the old one reads "1/1" in
        // marcasDoLote and gains an "S" movement.
        job.reprocessamento = 1;
        job.idLoteAnteriorRep = antigo;
        return job;
    }

    // "reprocessamento/cancelado" of a box.
    QString marcasDoLote(const Variant &chave)
    {
        // "0/0" is a box still in use and "1/1" one that was replaced and cancelled. In SQL,
        // joining with || gives null as soon as one side is null, so a match also proves that both
        // columns are filled.
        return database().value(QStringLiteral("select reprocessamento || '/' || cancelado from xerma_pcp.lote_entrada "
                                               "where id_lote_entrada = %1").arg(texto(chave))).toString();
    }

    // The box's movements in order, "E" for an entry and "S" for an exit.
    QString movimentosDoLote(const Variant &chave)
    {
        // The order by inside string_agg makes the text follow the movement keys; without it the
        // database may return the letters in any order, and "ES" could not be told from "SE".
        return database().value(QStringLiteral("select string_agg(entrada_saida, '' order by id_conta_corrente_lote) "
                                               "from xerma_pcp.conta_corrente_lote where id_lote_entrada = %1").arg(texto(chave)))
            .toString();
    }

    // Reads one column of the box with this number, so the number has to be unique in the table
    // for the answer to be definite. The column name goes into the SQL as it stands, since a bound
    // value cannot name a column.
    Variant coluna(const QString &coluna, const QString &numeroCaixa)
    {
        return database().value(QStringLiteral("select %1 from xerma_pcp.lote_entrada where numero_caixa = '%2'").arg(coluna, numeroCaixa));
    }
};

// Checks the columns of a plainly recorded box, both those the job fills and those that must stay
// null because the job gives no value for them, and then the automation row written with it.
TEST_F(LoteEntradaEtiquetaTest, TheLotEntryKeepsNullsForZeroKeysAndTheAutomationRowHasTheLineString)
{
    const TEtiqueta final = executa(jobQueGrava(QStringLiteral("LE-1")));

    EXPECT_FALSE(final.idLoteEntradaGerado.isEmptyOrNull());
    EXPECT_EQ(coluna(QStringLiteral("producao"), QStringLiteral("LE-1")).toInt(), 1);
    EXPECT_TRUE(coluna(QStringLiteral("id_processo"), QStringLiteral("LE-1")).isNull());
    EXPECT_TRUE(coluna(QStringLiteral("peso_padrao_real"), QStringLiteral("LE-1")).isNull());
    EXPECT_EQ(coluna(QStringLiteral("quantidade"), QStringLiteral("LE-1")).toInt(), 12);
    const QString id = QString::number(final.idLoteEntradaGerado.toDouble(), 'f', 0);
    // The first part joins the reading "ABC", the 12 pieces and the weight, 10.5 written as 10500
    // grams, with percent signs between them. A null in one of the three columns would make the
    // whole text null, so the comparison covers that too.
    EXPECT_EQ(database().value(QStringLiteral("select string_plc || '|' || mensagem_erro || '|' || origem_automatica "
                                              "from xerma_pcp.producao_automatica where id_lote_entrada = %1").arg(id))
                  .toString(),
              QStringLiteral("ABC%12%10500g|Gerado Lote Entrada (Saída de Produção)|0"));
}

// The date columns of the box and of its automation row hold the day only, whatever time of
// day the job's dates carry: the ERP compares them with dates.
TEST_F(LoteEntradaEtiquetaTest, DateColumnsHoldTheDayWithoutTheTimeOfDay)
{
    // An afternoon time is chosen so that a time of day left in a column shows up as 14:35:20
    // instead of 00:00:00.
    const DateTime tarde = DateTime::fromParts(2024, 3, 5, 14, 35, 20);
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-D"));
    job.dataProducao = tarde;
    job.dataImpressa = tarde;
    // Adding a number to a DateTime adds days: 5 March plus 30 is 4 April, as March has 31 days.
    // The slaughter date two days earlier and the freezing date one day later give 3 and 6 March.
    job.dataValidade = tarde + 30;
    job.dataAbate = Variant(tarde - 2);
    job.dataCongelamento = Variant(tarde + 1);
    const TEtiqueta final = executa(job);
    const QString id = texto(final.idLoteEntradaGerado);

    // The format includes hours, minutes and seconds on purpose; with the day alone the test would
    // pass even if the time were stored. arg returns a new string, so this template can be filled
    // again for each column.
    const QString lote = QStringLiteral("select to_char(%1, 'YYYY-MM-DD HH24:MI:SS') from xerma_pcp.lote_entrada where id_lote_entrada = %2");
    const struct {
        const char *coluna;
        const char *esperado;
    } casos[] = {
        {"data_producao", "2024-03-05 00:00:00"},   {"data_impressa", "2024-03-05 00:00:00"},
        {"data_validade", "2024-04-04 00:00:00"},   {"data_abate", "2024-03-03 00:00:00"},
        {"data_congelamento", "2024-03-06 00:00:00"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(database().value(lote.arg(QLatin1String(caso.coluna), id)).toString().toStdString(), caso.esperado) << caso.coluna;
    EXPECT_EQ(database().value(QStringLiteral("select to_char(data_producao, 'YYYY-MM-DD HH24:MI:SS') from xerma_pcp.producao_automatica "
                                              "where id_lote_entrada = %1").arg(id))
                  .toString()
                  .toStdString(),
              "2024-03-05 00:00:00")
        << "the automation row";
}

// Text values the job leaves empty, a box number that could not be made among them, are no
// text at all in the lot entry, as the ERP's database keeps an empty text.
TEST_F(LoteEntradaEtiquetaTest, EmptyTextsOfTheJobAreStoredAsNull)
{
    // The company prints the factory code and the job's line has none: no box number can be
    // made. The suite shares its database: the company's setting comes back whatever the outcome.
    struct NumeroComFabrica {
        // The constructor switches the setting on and the destructor switches it off, so it is
        // restored even when the ASSERT below leaves the test early.
        NumeroComFabrica() { imprimeEmpresa(1); }
        ~NumeroComFabrica() { imprimeEmpresa(0); }
        static void imprimeEmpresa(int valor)
        {
            database().execute(QStringLiteral("update xerma_pcp.parametro_numero_etiqueta set imprime_empresa = %1 "
                                              "where codigo_empresa = 1").arg(valor));
        }
    } const numeroComFabrica;
    TEtiqueta job = jobQueGrava(QString());
    job.idLinhaProducao = ErpBuilders::criaLinha();
    // An empty text wrapped in a Variant is a different case from a value that was never set; both
    // have to end as null in the table.
    job.sexo = Variant(QString());
    const TEtiqueta final = executa(job);
    // Stops here if no box was recorded, because the queries below would then find no row and say
    // nothing about how empty texts are stored.
    ASSERT_FALSE(final.idLoteEntradaGerado.isEmptyOrNull());
    for (const char *coluna : {"numero_caixa", "especie_movimento", "codigo_sif", "nome_terminal", "agruparprocesso", "sexo"})
        EXPECT_TRUE(database().value(QStringLiteral("select %1 from xerma_pcp.lote_entrada where id_lote_entrada = %2")
                                         .arg(QLatin1String(coluna), texto(final.idLoteEntradaGerado)))
                        .isNull())
            << coluna;
}

// Two labels are printed from one job that carries one slaughter lot with 7 pieces. The booking
// belongs to the job and not to the label, so a second label must not add to it.
TEST_F(LoteEntradaEtiquetaTest, SlaughterLotsOfAJobAreBookedOnlyOnce)
{
    database().execute(QStringLiteral("insert into xerma_pec.lote_abate (id_lote_abate, codigo_empresa) values (880001, 1)"));
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-2"));
    job.atualizaLoteAbate = 1;
    job.qtdEtiquetas = 2;
    job.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{{Variant(880001.0), Variant(7.0)}});
    executa(job);
    // One row with 7 pieces reads "1/7"; booking again for the second label would give "2/14".
    EXPECT_EQ(database().value(QStringLiteral("select count(*) || '/' || sum(quantidade_peca) from xerma_pcp.lote_entrada_lote_abate "
                                              "where id_lote_abate = 880001"))
                  .toString(),
              QStringLiteral("1/7"));
}

// The failure comes at the first of three labels. The job must stop there, so the operator sees
// one message instead of three and the label counter stays at 1.
TEST_F(LoteEntradaEtiquetaTest, AFailedRecordingShowsItsMessageAndEndsTheJob)
{
    MensagensDeTeste mensagens;
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-3"));
    job.sequencialProduto = 987654;   // no such product
    job.qtdEtiquetas = 3;
    const TEtiqueta final = executa(job);
    // An ASSERT rather than an EXPECT, because the next lines read element 0 of the list.
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_TRUE(mensagens.vistas()[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")));
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 12);
    EXPECT_EQ(final.iteracaoEtiquetas, 1);
}

// The window's internal-label list cannot be read again once its labels were linked: the job
// withdraws the box as for any recording failure.
TEST_F(LoteEntradaEtiquetaTest, AnInternalLabelListThatCannotBeReadAgainWithdrawsTheBox)
{
    MensagensDeTeste mensagens;
    database().execute(QStringLiteral("create table public.internas_teste (id numeric(12))"));
    database().execute(QStringLiteral("insert into public.internas_teste values (1)"));
    // The query is opened while the table exists, so the job starts with a usable list. Dropping
    // the table afterwards makes a later reopening fail.
    Query internas(QStringLiteral("Data_Base"), QStringLiteral("select id \"ID\" from public.internas_teste"));
    internas.open();
    database().execute(QStringLiteral("drop table public.internas_teste"));
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-9"));
    // The job holds a plain pointer to the query, so the query must outlive the run. That holds
    // here because executa waits for the job to end before the test goes on.
    job.Q_EtiquetaInterna = &internas;

    executa(job);

    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_TRUE(mensagens.vistas()[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")));
    EXPECT_EQ(lotes(QStringLiteral("LE-9")), 0) << "withdrawn";
    // The box had been recorded before the failure, so its removal leaves a withdrawal record with
    // a reason. A box whose own recording fails leaves none, as the test of failing writes checks.
    EXPECT_TRUE(database().value(QStringLiteral("select motivo from xerma_pcp.lote_entrada_nao_impresso where numero_caixa = 'LE-9'"))
                    .toString()
                    .startsWith(QStringLiteral("05-")));
}

// The second label's entry cannot be numbered: the first box, already recorded, stays.
TEST_F(LoteEntradaEtiquetaTest, ASecondLabelThatCannotBeRecordedLeavesTheFirstBox)
{
    // The suite shares its database: the sequence gets its limit back whatever the outcome.
    struct LimiteDaSequencia {
        explicit LimiteDaSequencia(qint64 maximo)
        {
            database().execute(QStringLiteral("alter sequence xerma_pcp.sq_lote_entrada maxvalue %1").arg(maximo));
        }
        ~LimiteDaSequencia() { database().execute(QStringLiteral("alter sequence xerma_pcp.sq_lote_entrada no maxvalue")); }
    };
    // Taking a number tells where the sequence stands. If it returns 100, the limit becomes 101:
    // the first label gets 101 and the second finds the sequence exhausted.
    const qint64 ultimo = database().value(QStringLiteral("select nextval('xerma_pcp.sq_lote_entrada')")).toInt64();
    const LimiteDaSequencia limite(ultimo + 1);
    MensagensDeTeste mensagens;
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-4"));
    job.qtdEtiquetas = 2;
    const TEtiqueta final = executa(job);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_TRUE(mensagens.vistas()[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")));
    // The counter stands at 2 because the second label was begun before it failed.
    EXPECT_EQ(final.iteracaoEtiquetas, 2);
    EXPECT_EQ(lotes(QStringLiteral("LE-4")), 1);
}

// Three boxes of one product are recorded in turn on two shelves with two slots each. The first
// two fill shelf 880011, and the third has to move on to shelf 880012.
TEST_F(LoteEntradaEtiquetaTest, BoxesTakeTheNextFreeSlotOfTheProductShelves)
{
    const QString produto = QStringLiteral("880010");
    database().execute(QStringLiteral("insert into xerma_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) "
                                      "values (%1, '%1', 'PRATELEIRA', 1000)").arg(produto));
    // The insert names no columns, so its values depend on the column order of the table.
    database().execute(QStringLiteral("insert into xerma_pcp.prateleira values (880011, 1, 1, %1), (880012, 1, 2, %1)").arg(produto));
    database().execute(QStringLiteral("insert into xerma_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) values "
                                      "(880021, 880011, 1), (880022, 880011, 2), (880023, 880012, 1), (880024, 880012, 2)"));
    for (const char *caixa : {"PR-1", "PR-2", "PR-3"}) {
        TEtiqueta job = jobQueGrava(QLatin1String(caixa));
        job.sequencialProduto = produto.toDouble();
        job.atualizaPrateleira = true;
        job.tipoPrateleira = QStringLiteral("P");
        executa(job);
    }
    // The order after the highest taken one, first shelf by corridor and number, until some shelf's
    // last slot is taken; then the lowest free order of each shelf.
    EXPECT_EQ(database().value(QStringLiteral(
                  "select string_agg(l.numero_caixa, ',' order by i.id_item_prateleira) from xerma_pcp.item_prateleira i "
                  "join xerma_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada where i.id_prateleira in (880011, 880012)"))
                  .toString(),
              QStringLiteral("PR-1,PR-2,PR-3"));
}

// Prints a second copy of a box already recorded, first to a printer that accepts it and then to
// one that refuses, and follows the box's mark through both runs.
TEST_F(LoteEntradaEtiquetaTest, ASecondCopyMarksItsBoxAndUnmarksItWhenPrintingFails)
{
    MensagensDeTeste mensagens;
    ImpressoraRedeDeTeste impressora;
    const TEtiqueta original = executa(jobQueGrava(QStringLiteral("SV-1")));
    // The layout's SQL names its column CAIXA, and that name is the placeholder between the double
    // angle brackets in the ZPL. The box number SV-1 therefore arrives at the printer as
    // ^XASV-1^XZ.
    const double layout = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT :NUMERO_CAIXA \"CAIXA\" FROM dual"), .zpl = QStringLiteral("^XA<<CAIXA>>^XZ")});
    TEtiqueta segunda;
    segunda.imprimeTesteira = true;
    segunda.seta2ViaImpressa = true;
    segunda.idMotivoSegundaVia = Variant(3.0);
    // The copy points at the recorded box by its key, and the mark is set on that row instead of a
    // new box being made.
    segunda.idLoteEntrada = original.idLoteEntradaGerado;
    segunda.numeroCaixa = QStringLiteral("SV-1");
    segunda.nomeTerminal = QStringLiteral("ESTACAO");
    segunda.idLayoutImpressao = layout;
    segunda.portaImpressora = impressora.porta();
    executa(segunda);
    EXPECT_EQ(coluna(QStringLiteral("segunda_via"), QStringLiteral("SV-1")).toInt(), 1);
    EXPECT_EQ(impressora.documentos(1), QList<QByteArray>{"^XASV-1^XZ\r\n"});

    const ImpressoraRecusada recusada;
    segunda.portaImpressora = recusada.porta();
    executa(segunda);
    // The mark left by the successful copy is cleared as well: after the failed run the column is
    // 0 and does not go back to 1.
    EXPECT_EQ(coluna(QStringLiteral("segunda_via"), QStringLiteral("SV-1")).toInt(), 0);
    const QString id = QString::number(original.idLoteEntradaGerado.toDouble(), 'f', 0);
    // Both attempts stay on record with reason 3 and the station name, the failed one too;
    // clearing the mark does not delete its row.
    EXPECT_EQ(database().value(QStringLiteral("select count(*) || '/' || min(id_motivo_segunda_via) || '/' || min(estacao) "
                                              "from xerma_pcp.segunda_via where id_lote_entrada = %1").arg(id))
                  .toString(),
              QStringLiteral("2/3/ESTACAO"));
}

// Replaces the same old box twice. The first replacement stays recorded although its label cannot
// be printed; the second is withdrawn by hand, which shows what a withdrawal gives back.
TEST_F(LoteEntradaEtiquetaTest, AReprocessingBoxIsUndoneWhenItsLabelIsWithdrawn)
{
    MensagensDeTeste mensagens;
    const Variant antigo = caixaComEntradaDeHoje(QStringLiteral("RP-OLD"));

    TEtiqueta job = jobDeReprocessamento(QStringLiteral("RP-NEW"), antigo);
    job.imprimeTesteira = true;
    job.idLayoutImpressao = 987654321;   // no such layout: the label cannot be printed and the job ends
    executa(job);
    EXPECT_EQ(marcasDoLote(antigo), QStringLiteral("1/1"));
    EXPECT_EQ(movimentosDoLote(antigo), QStringLiteral("ES"));

    // Withdrawing the new box (a fixed layout without data) restores the old one and deletes
    // only the most recent movement of today.
    TEtiqueta retirado = jobDeReprocessamento(QStringLiteral("RP-NEW2"), antigo);
    // The recording and withdrawal methods are called directly on an object built here, without
    // CriarEtq, so the test decides when the withdrawal happens.
    TGeraEtiquetaTesteira thread(retirado, false);
    thread.validouEtq = true;
    thread.GeraLoteEntrada();
    thread.CancelaLoteEntrada(QStringLiteral("02-teste"));
    EXPECT_EQ(marcasDoLote(antigo), QStringLiteral("0/0"));
    // Recording the second replacement adds another exit, giving "ESS", and the withdrawal deletes
    // the latest one. "E" here would mean it had deleted the exit of the first replacement too.
    EXPECT_EQ(movimentosDoLote(antigo), QStringLiteral("ES"));
    EXPECT_EQ(lotes(QStringLiteral("RP-NEW2")), 0);
    EXPECT_EQ(database().value(QStringLiteral("select motivo from xerma_pcp.lote_entrada_nao_impresso where numero_caixa = 'RP-NEW2'"))
                  .toString(),
              QStringLiteral("02-teste"));

    // A second withdrawal of the same box has nothing more to undo.
    thread.CancelaLoteEntrada(QStringLiteral("04-Falha na impressão"));
    // Had the second call undone something again, the remaining exit would be gone and this would
    // read "E".
    EXPECT_EQ(movimentosDoLote(antigo), QStringLiteral("ES"));
}

// The new box cannot be recorded, so the old one was never touched: its withdrawal leaves the
// old box and its movements as they were.
TEST_F(LoteEntradaEtiquetaTest, AReprocessingBoxThatWasNeverRecordedLeavesTheOldBoxAlone)
{
    MensagensDeTeste mensagens;
    const Variant antigo = caixaComEntradaDeHoje(QStringLiteral("RP-OLD3"));

    TEtiqueta job = jobDeReprocessamento(QStringLiteral("RP-NEW3"), antigo);
    job.sequencialProduto = 987654;   // no such product: the new box cannot be recorded
    executa(job);

    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_EQ(lotes(QStringLiteral("RP-NEW3")), 0);
    // "0/0" and a lone "E" are the state caixaComEntradaDeHoje left. A withdrawal run without a
    // recorded box could have deleted that entry, since it is the most recent movement of today.
    EXPECT_EQ(marcasDoLote(antigo), QStringLiteral("0/0"));
    EXPECT_EQ(movimentosDoLote(antigo), QStringLiteral("E"));
}

// Each write of a job that records a box fails in turn: nothing of the new box stays, the old
// box it reprocesses is as it was, and no withdrawal is recorded for a box that never existed.
TEST_F(LoteEntradaEtiquetaTest, AWriteThatFailsLeavesNothingOfTheJobsBox)
{
    MensagensDeTeste mensagens;
    const Variant antigo = caixaComEntradaDeHoje(QStringLiteral("TX-OLD"));
    database().execute(QStringLiteral("insert into xerma_pcp.etiqueta_interna (id_etiqueta_interna) values (880101)"));
    Query internas(QStringLiteral("Data_Base"),
                   QStringLiteral("select id_etiqueta_interna \"ID\" from xerma_pcp.etiqueta_interna where id_etiqueta_interna = 880101"));
    internas.open();
    // Puts everything the job may touch into one text, for example "0 | 0/0 | E | livre | 4 | 0":
    // new boxes, marks and movements of the old box, link of the internal label, automation rows,
    // withdrawals. The automation count covers the whole table, including rows of earlier tests,
    // so the text is compared with an earlier one and not with a constant.
    const auto estado = [&] {
        return database()
            .value(QStringLiteral("select concat_ws(' | ', (select count(*) from xerma_pcp.lote_entrada where numero_caixa = 'TX-NEW'),"
                                  " (select reprocessamento || '/' || cancelado from xerma_pcp.lote_entrada where id_lote_entrada = %1),"
                                  " (select string_agg(entrada_saida, '' order by id_conta_corrente_lote) from xerma_pcp.conta_corrente_lote"
                                  "   where id_lote_entrada = %1),"
                                  " (select coalesce(id_lote_entrada::text, 'livre') from xerma_pcp.etiqueta_interna where id_etiqueta_interna = 880101),"
                                  " (select count(*) from xerma_pcp.producao_automatica),"
                                  " (select count(*) from xerma_pcp.lote_entrada_nao_impresso where numero_caixa = 'TX-NEW'))")
                       .arg(texto(antigo)))
            .toString()
            .toStdString();
    };
    // A trigger that raises an error before a row is written makes PostgreSQL reject that
    // statement, which lets the test fail a chosen write without changing the job.
    database().execute(QStringLiteral("create function public.falha_gravacao() returns trigger language plpgsql as $$ begin "
                                      "raise exception 'gravação recusada'; end $$"));
    struct Escrita {
        const char *operacao;
        const char *tabela;
    };
    // The list covers the new box, the update of a box row, the exit movement, the link of the
    // internal label and the automation row. A write added to this recording needs an entry here,
    // and the message count below then changes with it.
    for (const Escrita &escrita : {Escrita{"insert", "xerma_pcp.lote_entrada"}, Escrita{"update", "xerma_pcp.lote_entrada"},
                                   Escrita{"insert", "xerma_pcp.conta_corrente_lote"}, Escrita{"update", "xerma_pcp.etiqueta_interna"},
                                   Escrita{"insert", "xerma_pcp.producao_automatica"}}) {
        SCOPED_TRACE(std::string(escrita.operacao) + " " + escrita.tabela);
        const std::string antes = estado();
        database().execute(QStringLiteral("create trigger falha_gravacao before %1 on %2 for each row execute function public.falha_gravacao()")
                               .arg(QLatin1String(escrita.operacao), QLatin1String(escrita.tabela)));
        TEtiqueta job = jobDeReprocessamento(QStringLiteral("TX-NEW"), antigo);
        job.Q_EtiquetaInterna = &internas;
        const TEtiqueta final = executa(job);
        // The trigger goes before the next round starts, so that one write fails at a time; left
        // in place, it would stop later rounds before they reached their own table.
        database().execute(QStringLiteral("drop trigger falha_gravacao on %1").arg(QLatin1String(escrita.tabela)));
        EXPECT_TRUE(final.idLoteEntradaGerado.isEmptyOrNull());
        EXPECT_EQ(estado(), antes);
    }
    EXPECT_EQ(mensagens.vistas().size(), 5) << "each failure is shown";

    // The same job without a trigger must succeed. This shows that the failures above came from
    // the triggers, and that five failed attempts do not block the box number or the old box.
    TEtiqueta job = jobDeReprocessamento(QStringLiteral("TX-NEW"), antigo);
    job.Q_EtiquetaInterna = &internas;
    const TEtiqueta final = executa(job);
    EXPECT_EQ(lotes(QStringLiteral("TX-NEW")), 1);
    EXPECT_EQ(marcasDoLote(antigo), QStringLiteral("1/1"));
    EXPECT_EQ(movimentosDoLote(antigo), QStringLiteral("ES"));
    EXPECT_EQ(database().value(QStringLiteral("select id_lote_entrada from xerma_pcp.etiqueta_interna where id_etiqueta_interna = 880101"))
                  .toDouble(),
              final.idLoteEntradaGerado.toDouble());
}

// A slaughter lot that cannot be booked takes back the ones booked before it.
TEST_F(LoteEntradaEtiquetaTest, SlaughterLotsAreBookedAllOrNone)
{
    MensagensDeTeste mensagens;
    database().execute(QStringLiteral("insert into xerma_pec.lote_abate (id_lote_abate, codigo_empresa) values (880201, 1)"));
    TEtiqueta job = jobQueGrava(QStringLiteral("LA-1"));
    job.atualizaLoteAbate = 1;
    // The order matters: the valid lot comes first and is booked before the unknown one fails. The
    // other way round there might be no booking to take back.
    job.listaLoteAbate = std::make_shared<TListaLoteAbate>(
        TListaLoteAbate{{Variant(880201.0), Variant(3.0)}, {Variant(987654.0), Variant(4.0)}});   // no such slaughter lot
    executa(job);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_EQ(lotes(QStringLiteral("LA-1")), 0) << "withdrawn";
    // The 3 pieces booked for the valid lot are gone together with the box.
    EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma_pcp.lote_entrada_lote_abate where id_lote_abate = 880201")).toInt(), 0);
}


} // namespace
