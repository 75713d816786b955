/*
 * Runs complete label jobs against layouts made of records and fields, then looks at what they
 * leave behind: bytes at the port, the lot entry, the recorded reason for a withdrawal, operator
 * messages and the temporary print file. A job that prints keeps its lot entry; one that fails
 * loses it and leaves a reason whose numeric prefix tells the kind of failure. Layouts are built
 * in the database first, then a job is started and waited for, and only then are the results read.
 * The last test covers how the print file's name is chosen.
 */
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/Encoding.h"
#include "db/Query.h"
#include "labels/ArquivoImpressao.h"
#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// Fixed-field layouts with their records and fields, printed by jobs that record a lot entry.
class ImprimeEtiquetaFixaTest : public ErpDatabaseTest {
protected:
    // Keys are doubles here, and fixed notation without decimals makes them usable inside SQL
    // texts and messages.
    static QString k(double valor) { return QString::number(valor, 'f', 0); }
    // A box number of this process: print files live in the shared temporary folder.
    static QString caixa(const char *numero)
    {
        // The process id keeps parallel runs apart: in process 1234, FX-1 becomes FX-1-1234, both
        // in the tables and in the print file's name.
        return QStringLiteral("%1-%2").arg(QLatin1String(numero)).arg(QCoreApplication::applicationPid());
    }

    // A fixed-width record "LOTE: " + a trimmed date, and a free record with a number.
    double criaLayoutFixo(const QString &sql, int ativo = 1)
    {
        const double id = ErpBuilders::novaChave();
        // The layout's statement is bound as a value because it contains quotes and parameter
        // names of its own, which must be stored as text and not taken as part of this insert.
        Query layout(QStringLiteral("Data_Base"),
                     QStringLiteral("insert into xerma_ven.layout_exp (id_layout_exp, descricao, tipo, ativo, novo_layout, sql) "
                                    "values (:id, 'FIXO DE TESTE', 'TXT', :ativo, 0, :sql)"));
        layout.bindReal(QStringLiteral("id"), id);
        layout.bindInteger(QStringLiteral("ativo"), ativo);
        layout.bindText(QStringLiteral("sql"), sql);
        layout.exec();
        const double r1 = ErpBuilders::novaChave();
        const double r2 = ErpBuilders::novaChave();
        // r1 is the fixed-width record, marked by the final 1, and r2 the free one, marked by 0.
        // They are numbered 1 and 2, the order in which their texts appear in the printed line.
        database().execute(QStringLiteral("insert into xerma_ven.layout_exp_registro values (%1, %2, 1, 1), (%3, %2, 2, 0)")
                               .arg(k(r1), k(id), k(r2)));
        // With the usual test row these fields give "LOTE: 01/02/241234,50Maçã". LOTE: is padded
        // to its width of 6, which adds the blank. The date has a width of 10 but is trimmed to
        // its 8 characters, so the number follows directly. The value 1234.5 gets two decimals
        // from its format, and NOME is printed as it comes.
        database().execute(QStringLiteral(
            "insert into xerma_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato, tamanho, "
            "conteudo, nome, elimina_espaco_vazio) values "
            "(%1, %2, 1, 'FIXO', NULL, 6, 'LOTE:', 'r', 0), (%3, %2, 2, 'V', 'DD/MM/YY', 10, 'DATA', 'd', 1), "
            "(%4, %5, 1, 'V', '99990D00', NULL, 'VALOR', 'v', 0), (%6, %5, 2, 'V', NULL, NULL, 'NOME', 'n', 0)")
                               .arg(k(ErpBuilders::novaChave()), k(r1), k(ErpBuilders::novaChave()), k(ErpBuilders::novaChave()), k(r2),
                                    k(ErpBuilders::novaChave())));
        return id;
    }

    // A constant field added to the layout's first record.
    void acrescentaConstante(double layout, int ordem, int tamanho, const QString &conteudo)
    {
        // The record's key is looked up through its position in the layout, so the caller needs
        // only the layout's key. %2 is used twice: a field at position 3 is also named c3. The
        // content and the layout's key go into one arg call, which replaces both at once, so a
        // marker inside the content would not be taken for a placeholder.
        database().execute(QStringLiteral("insert into xerma_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro,"
                                          " ordem, tipo, formato, tamanho, conteudo, nome, elimina_espaco_vazio)"
                                          " select %1, id_layout_exp_registro, %2, 'FIXO', NULL, %3, '%4', 'c%2', 0"
                                          " from xerma_ven.layout_exp_registro where ordem = 1 and id_layout_exp = %5")
                               .arg(k(ErpBuilders::novaChave()))
                               .arg(ordem)
                               .arg(tamanho)
                               .arg(conteudo, k(layout)));
    }

    // The port file's bytes, empty when nothing was written.
    static QByteArray impresso(const QString &porta)
    {
        QFile arquivo(porta);
        // A file that is missing and one that is empty give the same result here; tests that must
        // tell them apart check QFile::exists instead.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }
    // The two data rows of the test statement, each printed as the line given.
    static QByteArray duasLinhas(const QString &linha) { return toWindows1252(linha + linha + QStringLiteral("\r\n")); }

    // Builds a job that would normally succeed: it prints and records a lot entry under
    // numeroCaixa. Tests change single fields of the copy they get back when they need something
    // different.
    static TEtiqueta jobComLote(const QString &porta, double layout, const QString &numeroCaixa)
    {
        TEtiqueta job;
        job.imprimeTesteira = true;
        job.geraLoteEntrada = true;
        job.portaImpressora = porta;
        job.idLayoutImpressao = layout;
        job.numeroCaixa = numeroCaixa;
        job.sequencialProduto = 1;
        job.pesoLiquido = 10.5;
        job.qtdPC = 12;
        job.dataProducao = DateTime::now();
        job.dataImpressa = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        job.idLinhaProducao = 3;
        return job;
    }

    static TEtiqueta executa(const TEtiqueta &job)
    {
        // The call returns a state object while the job may still be running, so etiquetaFinal is
        // read only after processoTerminado has become true.
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        // An ASSERT cannot be used in a function that returns a value, so a job that does not
        // finish is reported here and the function still goes on.
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return estado->etiquetaFinal();
    }

    Variant motivo(const QString &numeroCaixa)
    {
        // The reason stored when a box is withdrawn. In the tests below it starts with 02 when the
        // layout's statement finds no row, 03 when the label cannot be produced and 04 when the
        // port cannot be opened.
        return database().value(QStringLiteral("select motivo from xerma_pcp.lote_entrada_nao_impresso where numero_caixa = '%1'")
                                    .arg(numeroCaixa));
    }
    Variant lotes(const QString &numeroCaixa)
    {
        // One means that the job's lot entry is still there, zero that it was withdrawn or never
        // made.
        return database().value(QStringLiteral("select count(*) from xerma_pcp.lote_entrada where numero_caixa = '%1'").arg(numeroCaixa));
    }

    // The condition on :NUMERO_CAIXA filters nothing out for a job with a box number; it makes the
    // statement use the parameter. The series supplies two identical rows, which is why duasLinhas
    // repeats its line.
    const QString dados = QStringLiteral("SELECT CAST('2024-02-01' AS TIMESTAMP) \"DATA\", 1234.5 \"VALOR\", 'Maçã' \"NOME\" "
                                         "FROM generate_series(1, 2) WHERE :NUMERO_CAIXA IS NOT NULL");
};

// Every record of a fixed layout becomes a line at the port, in Windows-1252, and the job's lot
// entry stays; what a line holds follows its record's fields.
TEST_F(ImprimeEtiquetaFixaTest, RecordsBecomeLinesJoinedAtThePortInWindows1252AndTheLotEntryStays)
{
    struct Caso {
        const char *nome;
        const char *caixa;
        // Runs after the layout has been created and before the job starts, so a case can alter
        // the stored fields.
        std::function<void(double layout)> preparo;
        QString linha;   // each of the two data rows printed as this line
    };
    const Caso casos[] = {
        {"the layout's own fields", "FX-1", [](double) {}, QStringLiteral("LOTE: 01/02/241234,50Maçã")},
        // A constant of a fixed-width record is printed as it is written, markers and all:
        // joined, not formatted, it must reach the database as it is.
        {"a constant keeps its own text in a fixed-width record", "FX-7",
         [&](double layout) {
             // The layout's key is joined on with + because arg would replace the very markers
             // this case wants to store. The constant has six characters and a width of 7, so one
             // blank follows it in the printed line.
             database().execute(QStringLiteral("update xerma_ven.layout_exp_campo set conteudo = '%1%2%3', tamanho = 7"
                                               " where tipo = 'FIXO' and id_layout_exp_registro in (select id_layout_exp_registro"
                                               " from xerma_ven.layout_exp_registro where id_layout_exp = ")
                                + k(layout) + QLatin1Char(')'));
         },
         QStringLiteral("%1%2%3 01/02/241234,50Maçã")},
        // An empty constant is no text at all, as the ERP's database reads an empty literal: in a
        // fixed-width record it adds nothing between its neighbours.
        {"an empty constant adds nothing to a fixed-width record", "FX-8",
         [&](double layout) {
             // The width of 4 must not turn into four blanks: FIM has to come straight after the
             // date.
             acrescentaConstante(layout, 3, 4, QString());
             acrescentaConstante(layout, 4, 3, QStringLiteral("FIM"));
         },
         QStringLiteral("LOTE: 01/02/24FIM1234,50Maçã")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Created anew for each case and before the job starts, so that the messages seen belong
        // to this case alone.
        MensagensDeTeste mensagens;
        QTemporaryDir pasta;
        const QString porta = pasta.filePath(QStringLiteral("lp0"));
        const double layout = criaLayoutFixo(dados);
        c.preparo(layout);
        const TEtiqueta final = executa(jobComLote(porta, layout, caixa(c.caixa)));

        EXPECT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
        EXPECT_EQ(impresso(porta), duasLinhas(c.linha));
        EXPECT_TRUE(final.retornoValidacaoTesteira);
        EXPECT_EQ(lotes(caixa(c.caixa)).toInt(), 1);
        // The print file is only a step on the way to the port and must be gone once the job has
        // ended.
        EXPECT_FALSE(QFile::exists(PastaArquivosImpressao() + QStringLiteral("etiqueta_") + caixa(c.caixa)));
    }
}

// The layout's data statement is read together with the layout's fields: one the database
// refuses still withdraws the box with the database's own error and prints nothing.
TEST_F(ImprimeEtiquetaFixaTest, ADataStatementTheDatabaseRefusesWithdrawsTheBoxWithItsError)
{
    MensagensDeTeste mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("lp0"));
    // The statement is well formed but fails when it is run, because of the division by zero. That
    // error text has to survive into the stored reason, where it is looked for below.
    const double layout = criaLayoutFixo(QStringLiteral("SELECT CURRENT_DATE \"DATA\", 1 / 0 \"VALOR\", 'x' \"NOME\" "
                                                         "FROM dual WHERE :NUMERO_CAIXA IS NOT NULL"));
    const TEtiqueta final = executa(jobComLote(porta, layout, caixa("FX-6")));

    EXPECT_FALSE(final.retornoValidacaoTesteira);
    // The port file is not even created, so the failure comes before anything is sent.
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_EQ(lotes(caixa("FX-6")).toInt(), 0);
    const QString motivoGravado = motivo(caixa("FX-6")).toString();
    EXPECT_TRUE(motivoGravado.startsWith(QStringLiteral("03-Erro ao Imprimir Etiqueta."))) << motivoGravado.toStdString();
    EXPECT_TRUE(motivoGravado.contains(QLatin1String("division by zero"))) << motivoGravado.toStdString();
    ASSERT_EQ(mensagens.vistas().size(), 1);
    // Printing errors are shown in size 9, while the messages about a missing row or an inactive
    // layout use 20.
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 9);
}

TEST_F(ImprimeEtiquetaFixaTest, NoDataRowWithdrawsTheLotEntryWithItsParametersAndSendsNothing)
{
    MensagensDeTeste mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("lp0"));
    // The box number always starts with FX-2, so comparing it with 'nenhuma' yields no row.
    const double layout = criaLayoutFixo(QStringLiteral("SELECT CURRENT_DATE \"DATA\", 1 \"VALOR\", 'x' \"NOME\" "
                                                         "FROM dual WHERE :NUMERO_CAIXA = 'nenhuma'"));
    executa(jobComLote(porta, layout, caixa("FX-2")));

    // Each parameter is followed by a carriage return, and the total comes last. The stored reason
    // is this text with 02- in front.
    const QString esperado = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: "
                                            "NUMERO_CAIXA = %2\rTotal parametros: 1")
                                 .arg(k(layout), caixa("FX-2"));
    EXPECT_EQ(motivo(caixa("FX-2")).toString(), QStringLiteral("02-") + esperado);
    EXPECT_EQ(lotes(caixa("FX-2")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(porta));
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 20);
}

// Each parameter is listed once, with its value, as the layout's SQL first writes its name.
TEST_F(ImprimeEtiquetaFixaTest, NoDataRowListsTheParametersAsTheSqlWritesThem)
{
    MensagensDeTeste mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("lp0"));
    // The box number appears twice in different capitals but is one parameter, so it is listed
    // once, under its first spelling. Cracha is a second parameter that the job leaves unset, so
    // it is listed with nothing after the equals sign. The total is therefore 2.
    const double layout = criaLayoutFixo(QStringLiteral("SELECT CURRENT_DATE \"DATA\", 1 \"VALOR\", 'x' \"NOME\" FROM dual "
                                                         "WHERE :numero_Caixa = 'nenhuma' AND :NUMERO_CAIXA IS NOT NULL "
                                                         "AND :Cracha IS NULL"));
    executa(jobComLote(porta, layout, caixa("FX-9")));

    const QString esperado = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: "
                                            "numero_Caixa = %2\rCracha = \rTotal parametros: 2")
                                 .arg(k(layout), caixa("FX-9"));
    EXPECT_EQ(motivo(caixa("FX-9")).toString(), QStringLiteral("02-") + esperado);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    // The operator sees the text without the 02- prefix, which belongs only to the stored reason.
    EXPECT_EQ(mensagens.vistas()[0].texto, esperado);
}

TEST_F(ImprimeEtiquetaFixaTest, APortThatCannotBeOpenedWithdrawsWithFailedPrintingAndRemovesThePrintFile)
{
    MensagensDeTeste mensagens;
    // The folder does not exist, so the data is read normally and the failure happens only when
    // the port is opened.
    const QString porta = QStringLiteral("/nonexistent/lp0");
    executa(jobComLote(porta, criaLayoutFixo(dados), caixa("FX-3")));

    EXPECT_EQ(motivo(caixa("FX-3")).toString(), QStringLiteral("04-Falha na impressão"));
    EXPECT_EQ(lotes(caixa("FX-3")).toInt(), 0);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    // The operator is told which port failed, while the stored reason above stays general.
    EXPECT_EQ(mensagens.vistas()[0].texto, QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta));
    EXPECT_FALSE(QFile::exists(PastaArquivosImpressao() + QStringLiteral("etiqueta_") + caixa("FX-3")));
}

// The layout's date of use is recorded in every outcome, also when the withdrawal of a box
// whose label failed cannot be done.
TEST_F(ImprimeEtiquetaFixaTest, AWithdrawalThatFailsStillRecordsTheLayoutsUse)
{
    MensagensDeTeste mensagens;
    // The layout is sound and has rows to print. The job fails at the port, and the trigger then
    // makes the removal of the lot entry fail as well.
    const double layout = criaLayoutFixo(dados);
    // The trigger's text is a literal: outside one, "delete" would be adapted to "DELETE FROM".
    database().execute(QStringLiteral(
        "create function public.recusa_retirada() returns trigger language plpgsql as"
        " $$ begin raise exception 'retirada recusada'; end $$;"
        "do $$ begin execute 'create trigger recusa_retirada before delete on xerma_pcp.lote_entrada"
        " for each row execute function public.recusa_retirada()'; end $$"));
    executa(jobComLote(QStringLiteral("/nonexistent/lp0"), layout, caixa("FX-9")));
    // Dropped as soon as the job has ended, because the trigger would block the withdrawal in any
    // later test that uses the same database.
    database().execute(QStringLiteral("drop trigger recusa_retirada on xerma_pcp.lote_entrada;"
                                      "drop function public.recusa_retirada()"));

    EXPECT_EQ(lotes(caixa("FX-9")).toInt(), 1) << "the withdrawal failed";
    EXPECT_FALSE(database().value(QStringLiteral("select data_utilizacao from xerma_ven.layout_exp where id_layout_exp = %1")
                                      .arg(k(layout))).isNull());
}

// A fixed layout's statement gets the expiry date as a date: the day, at midnight.
TEST_F(ImprimeEtiquetaFixaTest, AFixedLayoutGetsTheExpiryDateWithoutTheTimeOfDay)
{
    MensagensDeTeste mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("lp0"));
    // The expiry date is printed through NOME with its hours, minutes and seconds, so a time of
    // day that slipped through would be visible in the label.
    const double layout = criaLayoutFixo(QStringLiteral(
        "SELECT CAST('2024-02-01' AS TIMESTAMP) \"DATA\", 1234.5 \"VALOR\", "
        "TO_CHAR(CAST(:DATA_VALIDADE AS TIMESTAMP), 'DD/MM/YYYY HH24:MI:SS') \"NOME\" "
        "FROM generate_series(1, 2) WHERE :NUMERO_CAIXA IS NOT NULL"));
    TEtiqueta job = jobComLote(porta, layout, caixa("FX-10"));
    // 14:35:20 must disappear: the line shows 04/04/2024 00:00:00, placed directly after the
    // 1234,50 of the field before it.
    job.dataValidade = DateTime::fromParts(2024, 4, 4, 14, 35, 20);
    executa(job);

    ASSERT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
    EXPECT_EQ(impresso(porta), duasLinhas(QStringLiteral("LOTE: 01/02/241234,5004/04/2024 00:00:00")));
}

// The slaughter record of the badge is found by its slaughter day, whatever time of day the
// job's slaughter date carries.
TEST_F(ImprimeEtiquetaFixaTest, TheSlaughterRecordOfTheBadgeIsMarkedPrintedByItsDay)
{
    MensagensDeTeste mensagens;
    QTemporaryDir pasta;
    const double registro = ErpBuilders::novaChave();
    // The record starts as not printed and carries midnight as its time, while the job below gives
    // 09:15 on the same day.
    database().execute(QStringLiteral("insert into xerma_pec.registro_abate (id_registro_abate, codigo_empresa, cracha, data_abate, "
                                      "imprimiu) values (%1, 1, '4711', timestamp '2024-02-01 00:00:00', 0)").arg(k(registro)));
    TEtiqueta job = jobComLote(pasta.filePath(QStringLiteral("lp0")), criaLayoutFixo(dados), caixa("FX-11"));
    job.setaImpressaoClassificacaoFinalRastreabilidade = true;
    // The record holds only 4711, so the part from the hyphen on must not prevent the match.
    job.cracha = QStringLiteral("4711-02");
    job.dataAbate = Variant(DateTime::fromParts(2024, 2, 1, 9, 15, 0));
    job.codigoEmpresa = Variant(1.0);
    executa(job);

    ASSERT_TRUE(mensagens.vistas().isEmpty()) << mensagens.vistas().value(0).texto.toStdString();
    // The flag was inserted as 0, so a 1 can only come from the job having found this record.
    EXPECT_EQ(database().value(QStringLiteral("select imprimiu from xerma_pec.registro_abate where id_registro_abate = %1")
                                   .arg(k(registro))).toInt(), 1);
}

TEST_F(ImprimeEtiquetaFixaTest, AnInactiveLayoutShowsBothMessagesAndWithdrawsAsAPrintingError)
{
    MensagensDeTeste mensagens;
    const double layout = criaLayoutFixo(dados, 0);
    // /dev/null accepts whatever is written to it, so the failure can only come from the inactive
    // layout.
    executa(jobComLote(QStringLiteral("/dev/null"), layout, caixa("FX-4")));

    const QList<MensagemOperador> vistas = mensagens.vistas();
    // The order matters: the specific message about the layout comes first, followed by the
    // general printing error. Only the general one is stored as the reason, with 03- in front.
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_EQ(vistas[0].texto, QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!").arg(k(layout)));
    EXPECT_EQ(vistas[0].tamanhoFonte, 20);
    EXPECT_TRUE(vistas[1].texto.startsWith(QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !")));
    EXPECT_EQ(vistas[1].tamanhoFonte, 9);
    EXPECT_TRUE(motivo(caixa("FX-4")).toString().startsWith(QStringLiteral("03-Erro ao Imprimir Etiqueta.")));
}

TEST_F(ImprimeEtiquetaFixaTest, AUnicodeFieldSendsAllValuesAsOneTextInUtf8AndKeepsNoPrintFile)
{
    MensagensDeTeste mensagens;
    const double id = ErpBuilders::novaChave();
    Query layout(QStringLiteral("Data_Base"),
                 QStringLiteral("insert into xerma_ven.layout_exp (id_layout_exp, descricao, tipo, ativo, novo_layout, sql) "
                                "values (:id, 'UNICODE', 'TXT', 1, 0, :sql)"));
    layout.bindReal(QStringLiteral("id"), id);
    // NOME holds the bytes 41 0E 42 00, which read as little-endian UTF-16 give U+0E41 and B. The
    // other two values are ordinary text that encloses it.
    layout.bindText(QStringLiteral("sql"), QStringLiteral("SELECT '^XA^FD' \"INICIO\", '410E4200' \"NOME\", '^FS^XZ' \"FIM\" "
                                                          "FROM dual WHERE :NUMERO_CAIXA IS NOT NULL"));
    layout.exec();
    const double registro = ErpBuilders::novaChave();
    database().execute(QStringLiteral("insert into xerma_ven.layout_exp_registro values (%1, %2, 1, 0)").arg(k(registro), k(id)));
    // The type U on the middle field is what sets this layout apart. The remaining columns, such
    // as width and format, are left out of the insert.
    database().execute(QStringLiteral(
        "insert into xerma_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo) values "
        "(%1, %2, 1, 'V', 'INICIO'), (%3, %2, 2, 'U', 'NOME'), (%4, %2, 3, 'V', 'FIM')")
                           .arg(k(ErpBuilders::novaChave()), k(registro), k(ErpBuilders::novaChave()), k(ErpBuilders::novaChave())));
    ImpressoraRedeDeTeste impressora;
    TEtiqueta job = jobComLote(impressora.porta(), id, caixa("UN-1"));
    // No lot entry is wanted here, so the test looks only at the printed text, the result flag,
    // the messages and the print file.
    job.geraLoteEntrada = false;
    const TEtiqueta final = executa(job);

    // The three values arrive as a single document with one line ending. U+0E41 has no place in
    // Windows-1252, the encoding the other layouts are printed in, so the text must be sent as
    // UTF-8.
    EXPECT_EQ(impressora.documentos(1), QList<QByteArray>{QStringLiteral("^XA^FD\u0E41B^FS^XZ\r\n").toUtf8()});
    EXPECT_TRUE(final.retornoValidacaoTesteira);
    EXPECT_TRUE(mensagens.vistas().isEmpty());
    EXPECT_FALSE(QFile::exists(PastaArquivosImpressao() + QStringLiteral("etiqueta_") + caixa("UN-1")));
}

TEST(ArquivoImpressaoTest, AnExistingPrintFileMovesTheNextToATimestampedName)
{
    // The current time in milliseconds keeps the number apart from those of earlier runs, so the
    // first name should still be free.
    const QString numero = QStringLiteral("TS-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const std::optional<QString> primeiro = EscolheArquivoImpressao(numero);
    ASSERT_TRUE(primeiro);
    // The file has to exist before the second name is requested, because its presence is what
    // forces a different one.
    GravaArquivoImpressao(*primeiro, {QStringLiteral("A")});
    const std::optional<QString> segundo = EscolheArquivoImpressao(numero);
    ASSERT_TRUE(segundo);
    EXPECT_NE(*segundo, *primeiro);
    // The longer name keeps the box number and adds six digits and three pairs of digits,
    // separated by underscores, at the very end.
    EXPECT_TRUE(segundo->contains(QRegularExpression(QStringLiteral("etiqueta_TS-\\d+\\d{6}_\\d{2}_\\d{2}_\\d{2}$"))));
    // Only the first name was written to by this test, so only that file is removed.
    QFile::remove(*primeiro);
}

} // namespace
