/*
 * Checks the small lookup functions over the company, configuration, sequence, clock and layout
 * data of the database. The suite inserts company 77 once and makes it the current one, and the
 * tests rely on that row and on that setting. Whatever a test changes for the others, such as the
 * clock offset, the configuration rows or the connection itself, it puts back before it ends.
 */
#include "db/DatabaseHelpers.h"

#include "core/StationError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "support/ErpTestDatabase.h"

#include <QBuffer>

#include <cmath>

namespace {

class DatabaseHelpersTest : public ErpDatabaseTest {
protected:
    // The base set-up has to come first, because the statements below need its database. Selecting
    // the company comes after the insert that creates it.
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("insert into xerma_fis.empresa (codigo_empresa, razao_social) values (77, 'Carnes do Vale Ltda')");
        database().execute("BEGIN XERMA.PKG_XERMA.SET_EMPRESA(77); END;");
    }
};

TEST_F(DatabaseHelpersTest, CompanyNameIsUpperCaseAndAllForCodesBelowOne)
{
    EXPECT_EQ(BuscaNomeEmpresa(77), "CARNES DO VALE LTDA");
    EXPECT_EQ(BuscaNomeEmpresa(76), "");
    // No statement runs for these: they work without a connection too.
    database().connection().close();
    EXPECT_EQ(BuscaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(BuscaNomeEmpresa(-1), "<Todas>");
    // The closed connection is needed again by the later tests, and so is the current company,
    // which BuscaEmpresaAtual and the logo lookup read. Both are restored here.
    database().connection().open(database().connectionString());
    database().execute("BEGIN XERMA.PKG_XERMA.SET_EMPRESA(77); END;");
}

TEST_F(DatabaseHelpersTest, CurrentCompanyFollowsSetEmpresa)
{
    EXPECT_EQ(BuscaEmpresaAtual().type(), Variant::Type::Integer);
    EXPECT_EQ(BuscaEmpresaAtual().toInt(), 77);
}

// Goes through the three states of the column in order: no logo, a valid image, and bytes that are
// no image. The first check needs a row whose logo was never set.
TEST_F(DatabaseHelpersTest, LogoOfTheCurrentCompanyOrNothing)
{
    EXPECT_FALSE(BuscaLogotipoEmpresa().has_value());

    // PNG loses nothing, so after the round trip the pixel can be compared for exact equality.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    Query q("Data_Base", "update xerma_fis.empresa set logotipo = :logo where codigo_empresa = 77");
    q.bind("logo", Variant(png));
    q.exec();

    const auto logo = BuscaLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));
    EXPECT_EQ(logo->pixelColor(0, 0), QColor(Qt::red));

    database().execute("update xerma_fis.empresa set logotipo = '\\x00ff'::bytea where codigo_empresa = 77");
    EXPECT_FALSE(BuscaLogotipoEmpresa().has_value()) << "an unreadable image is no logo";
}

TEST_F(DatabaseHelpersTest, UserIsTheConnectionsDatabaseUser)
{
    EXPECT_EQ(BuscaUsuario(), ErpServer::superuser());
}

// No matching row gives null, whether the key or the extra condition excludes it. An unknown
// column is an error and throws, so a misspelt name is not mistaken for a missing value.
TEST_F(DatabaseHelpersTest, ValueByKeyWithAndWithoutCondition)
{
    const Variant name = BuscaValorCampo("XERMA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Variant(77));
    EXPECT_EQ(name.toString(), "Carnes do Vale Ltda");
    EXPECT_TRUE(BuscaValorCampo("XERMA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Variant(77),
                                "RAZAO_SOCIAL like 'X%'")
                    .isNull());
    EXPECT_TRUE(BuscaValorCampo("XERMA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", Variant(9999)).isNull());
    EXPECT_THROW(BuscaValorCampo("XERMA_FIS.EMPRESA", "NAO_EXISTE", "CODIGO_EMPRESA", Variant(77)), DatabaseError);
}

TEST_F(DatabaseHelpersTest, ConfigurationColumnOrNullWhenTheTableIsEmpty)
{
    database().execute("update xerma.config_xerma set utiliza_rendimento = 1");
    EXPECT_EQ(BuscaConfiguracao("utiliza_rendimento").toInt(), 1);
    // A PostgreSQL temporary table lives only as long as its session, so the rows must be copied
    // back over the same connection.
    database().execute("create temporary table config_backup as select * from xerma.config_xerma");
    database().execute("delete from xerma.config_xerma");
    // An EXPECT lets the test go on after a failure, so the rows are still put back below.
    EXPECT_TRUE(BuscaConfiguracao("utiliza_rendimento").isNull());
    database().execute("insert into xerma.config_xerma select * from config_backup");
}

// Each call uses up a number, so two calls in a row differ by one. The spaces around the first
// name and its upper case still lead to the same sequence.
TEST_F(DatabaseHelpersTest, SequenceValuesAreConsumedAndTrimmedNamesUsed)
{
    const double first = ProximoValorSequencia("  XERMA_PCP.SQ_NUMERO_CAIXA  ");
    const double second = ProximoValorSequencia("xerma_pcp.sq_numero_caixa");
    EXPECT_EQ(second, first + 1);
    for (const char *name : {"xerma_pcp.sq_lote_entrada", "xerma_pcp.sq_producao_automatica", "XERMA_PCP.SQ_LOTE_SEPARACAO",
                             "XERMA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"})
        EXPECT_GT(ProximoValorSequencia(name), 0) << name;
}

// The message carries the name without its surrounding spaces but in the case in which it was
// passed.
TEST_F(DatabaseHelpersTest, MissingSequenceRaisesItsOwnText)
{
    try {
        ProximoValorSequencia(" XERMA_PCP.SQ_NAO_EXISTE ");
        FAIL() << "no error";
    } catch (const StationError &error) {
        EXPECT_EQ(error.message(), QString::fromUtf8("Sequence XERMA_PCP.SQ_NAO_EXISTE não existe!"));
    }
}

// Offsets are in days: -0.125 is three hours back. The tolerance of 1/24/60 is one minute, which
// leaves room for slow statements but not for an offset that is ignored.
TEST_F(DatabaseHelpersTest, ServerClockFollowsTheDatabaseOffset)
{
    database().setServerClockOffset(0);
    const double drift = DataHoraServidor() - DateTime::now();
    EXPECT_LT(std::abs(drift), 1.0 / 24 / 60) << "server and local clocks on one machine";
    database().setServerClockOffset(-0.125);
    EXPECT_NEAR(DataHoraServidor() - DateTime::now(), -0.125, 1.0 / 24 / 60);
    // Later tests compare with the clock as well, so the offset returns to zero.
    database().setServerClockOffset(0);
}

// Like the ERP's clock, SYSDATE cuts the fraction of a second off (never a second ahead of the
// real time) and is the time of each statement, also inside one transaction.
TEST_F(DatabaseHelpersTest, ServerClockIsTheStatementsTimeCutToTheSecond)
{
    database().setServerClockOffset(0);
    // Statements until one runs in the second half of a second, where rounding would show.
    bool segundaMetade = false;
    // Each statement sleeps ten milliseconds, so the loop soon meets a second half. The limit of
    // 1000 only keeps it from running forever.
    for (int vez = 0; vez < 1000 && !segundaMetade; ++vez) {
        // Both comparisons together demand the statement's time cut to the second. At 14:05:09.7 a
        // cut clock shows 09 and passes, while a rounded one shows 10, ahead of the real time, and
        // fails. In PostgreSQL extract(microseconds) includes the whole seconds, so the remainder
        // by 1000000 leaves just the fraction.
        Query relogio("Data_Base", "select case when SYSDATE <= statement_timestamp()::timestamp"
                                   "             and SYSDATE > statement_timestamp()::timestamp - interval '1 second'"
                                   "            then 1 else 0 end certo,"
                                   "       case when extract(microseconds from statement_timestamp())::integer % 1000000"
                                   "                 >= 500000 then 1 else 0 end segunda_metade,"
                                   "       pg_sleep(0.01) pausa"
                                   "  from dual");
        relogio.open();
        ASSERT_EQ(relogio.field("certo").toInt(), 1) << "statement " << vez;
        segundaMetade = relogio.field("segunda_metade").toInt() == 1;
    }
    // Fails if the loop ran out without meeting a second half, since cutting and rounding would
    // then look alike.
    EXPECT_TRUE(segundaMetade);

    Transaction transacao;
    // Builds a new query at each call, so the clock is read by a separate statement every time.
    const auto leRelogio = [] {
        Query relogio("Data_Base", "select SYSDATE agora from dual");
        relogio.open();
        return relogio.field("agora").toDateTime();
    };
    const DateTime antes = leRelogio();
    Query("Data_Base", "select pg_sleep(1.05) from dual").open();
    // More than 1.05 seconds lie between the readings, so their cut values differ by at least one
    // second. Half a second, as a fraction of a day, is a clear threshold; a clock fixed at the
    // start of the transaction would give zero.
    EXPECT_GT(leRelogio() - antes, 0.5 / 86400) << "a later statement of the same transaction";
    transacao.commit();
}

TEST_F(DatabaseHelpersTest, LayoutUseIsStamped)
{
    Query layouts("Data_Base", "select min(id_layout_exp) id from xerma_ven.layout_exp");
    layouts.open();
    ASSERT_FALSE(layouts.field("id").isNull()) << "the demo data has layouts";
    const double id = layouts.field("id").toDouble();
    // Clearing the column first means that a date found afterwards can only come from the call
    // under test.
    database().execute(QStringLiteral("update xerma_ven.layout_exp set data_utilizacao = null where id_layout_exp = %1").arg(id));

    SetaDataUtilizacaoLayout("DATA_BASE", id);

    Query stamped("Data_Base", "select data_utilizacao from xerma_ven.layout_exp where id_layout_exp = :id");
    stamped.bindReal("id", id);
    stamped.open();
    // Compared with the server's clock, not the local one, and within a minute because the two are
    // read at different moments.
    EXPECT_NEAR(stamped.field("data_utilizacao").toDateTime() - DataHoraServidor(), 0, 1.0 / 24 / 60);
}

} // namespace
