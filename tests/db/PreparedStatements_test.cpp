/*
 * Runs the same statements several times and checks that they answer alike as plain text on early
 * runs and as server-side prepared statements later. The helpers insere and campo build a new
 * Query for each call, so what is remembered between runs belongs to the connection and goes by
 * the SQL text. Whether something was prepared is seen from preparedStatementCount or from the
 * server's pg_prepared_statements view. The table public.pesagem is made once for the suite and
 * emptied before each test, and tests on the shared connection compare counts with an earlier
 * reading, not with zero.
 */
#include "db/DatabaseConnection.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "support/ErpTestDatabase.h"

namespace {

class PreparedStatementsTest : public ErpDatabaseTest {
protected:
    // This static function hides the one of the base class, so that one has to be called by hand,
    // and first, because database() is used straight after it.
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("create table public.pesagem (id numeric(10) primary key, peso numeric(12,3), "
                           "pesado timestamp(0), nome varchar(20))");
    }

    // Emptying the table lets each test use ids such as 1 again without breaking the primary key.
    void SetUp() override { database().execute("delete from public.pesagem"); }

    static DatabaseConnection &conexao() { return DatabaseConnection::byAlias("Data_Base"); }

    // The text is the same for every row, so repeated calls are runs of one statement. An id that
    // is already there raises DatabaseError.
    static void insere(int id, const Variant &peso, const Variant &nome)
    {
        Query q("Data_Base", "insert into public.pesagem (id, peso, pesado, nome) values (:id, :peso, :pesado, :nome)");
        q.bind("id", id);
        q.bind("peso", peso);
        // The seconds come from the id, so a test can work out the expected time from the id
        // alone: row 5 gets 06:00:05. The remainder keeps them below 60 for larger ids.
        q.bindDateTime("pesado", DateTime::fromParts(2026, 12, 15, 6, 0, id % 60));
        q.bind("nome", nome);
        q.exec();
    }

    // A column name cannot be a bound value, so it goes into the text and each column makes a
    // statement of its own: campo("nome", 1) and campo("nome", 2) share one, campo("peso", 1) is
    // another. A row that does not exist gives a default Variant instead of an error.
    static Variant campo(const char *coluna, int id)
    {
        Query q("Data_Base", QStringLiteral("select %1 from public.pesagem where id = :id").arg(QLatin1String(coluna)));
        q.bind("id", id);
        q.open();
        return q.eof() ? Variant() : q.value(0);
    }
};

// Every kind of value keeps its meaning once the statement runs prepared: decimals are not
// cut to integers, texts that look like numbers stay texts, nulls stay null.
TEST_F(PreparedStatementsTest, ValuesKeepTheirMeaningOnEveryRun)
{
    // Read before this test runs anything, since earlier tests may have left statements prepared
    // on the same connection.
    const qsizetype antes = conexao().preparedStatementCount();
    struct Caso {
        int id;
        Variant peso;
        Variant nome;
        double pesoLido;
    };
    // One insert text gets a double, then an integer at id 3, then a null name at id 4 between two
    // texts, so a type settled on one run meets a different value on the next. Read as a number,
    // "007" would come back as "7".
    const Caso casos[] = {
        {1, Variant(12.5), Variant(QStringLiteral("um")), 12.5},
        {2, Variant(1.25), Variant(QStringLiteral("007")), 1.25},
        {3, Variant(3), Variant(QStringLiteral("o'neil; drop")), 3.0},
        {4, Variant(0.001), Variant(Variant::null), 0.001},
        {5, Variant(7.75), Variant(QStringLiteral("cinco")), 7.75},
    };
    for (const Caso &caso : casos)
        insere(caso.id, caso.peso, caso.nome);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.id);
        EXPECT_DOUBLE_EQ(campo("peso", caso.id).toDouble(), caso.pesoLido);
        const Variant nome = campo("nome", caso.id);
        if (caso.nome.isNull()) {
            EXPECT_TRUE(nome.isNull());
        } else {
            EXPECT_EQ(nome.toString(), caso.nome.toString());
        }
        EXPECT_EQ(campo("pesado", caso.id).toDateTime(), DateTime::fromParts(2026, 12, 15, 6, 0, caso.id));
    }
    for (const double peso : {1.25, 0.5, 2.75}) {
        // No column stands beside these parameters to give them a type. If :peso were taken as an
        // integer, like the 2 next to it, 1.25 could not give 2.5.
        Query q("Data_Base", "select :peso * 2 as dobro, :quantidade + 1 as seguinte from dual");
        q.bindReal("peso", peso);
        q.bindInteger("quantidade", 9);
        q.open();
        EXPECT_DOUBLE_EQ(q.field("dobro").toDouble(), peso * 2);
        EXPECT_EQ(q.field("seguinte").toInt(), 10);
    }
    EXPECT_GT(conexao().preparedStatementCount(), antes) << "statements that ran again were prepared";
}

// A real value finds the same rows on every run, also one that needs all seventeen digits
// (0.1 + 0.2) or an exponent, and once prepared a numeric key is looked up through its index.
TEST_F(PreparedStatementsTest, RealValuesFindTheirRowsOnEveryRunAndNumericKeysUseTheirIndex)
{
    // The key is numeric and valor is double precision, yet both are bound with bindReal, so the
    // same kind of value has to suit two column types.
    database().execute("create table if not exists public.leitura (id numeric(12) primary key, valor double precision)");
    database().execute("delete from public.leitura");
    // The server adds in float8 and gets the same bits as 0.1 + 0.2 in C++, which is
    // 0.30000000000000004. A value sent with fifteen digits would arrive as 0.3 and match no row.
    database().execute("insert into public.leitura values (100500, 0.1::float8 + 0.2::float8), (7, 1e20), (8, 1e-7)");
    const std::pair<double, double> casos[] = {{100500, 0.1 + 0.2}, {7, 1e20}, {8, 1e-7}};
    for (const auto &[id, valor] : casos) {
        for (int vez = 0; vez < 3; ++vez) {
            Query q("Data_Base", "select count(*) from public.leitura where id = :id and valor = :valor");
            q.bindReal("id", id);
            q.bindReal("valor", valor);
            q.open();
            EXPECT_EQ(q.value(0).toInt(), 1) << "id " << id << ", run " << vez + 1;
        }
    }

    // The connection chooses the name of a prepared statement, so the test asks the server for it.
    // It is found by a piece of its text, which must be kept as written in the query above.
    Query nome("Data_Base", "select name from pg_prepared_statements where statement like '%from public.leitura where id%'");
    nome.open();
    ASSERT_FALSE(nome.eof()) << "the lookup was prepared";
    // With three rows the planner would prefer a sequential scan whatever the types, so that is
    // turned off. An index then appears only if the key is compared as numeric: a double parameter
    // would have the column cast to double, which the key's index cannot serve. The destructor
    // restores the setting even when a query below throws, so later tests plan as usual.
    struct SemVarreduraSequencial {
        SemVarreduraSequencial() { Query("Data_Base", "set enable_seqscan = off").exec(); }
        ~SemVarreduraSequencial() { Query("Data_Base", "reset enable_seqscan").exec(); }
    } semVarredura;
    // EXPLAIN without ANALYZE plans the statement and does not run it, so 0.3 need not match a
    // stored value.
    Query plano("Data_Base", QStringLiteral("explain execute %1(100500, 0.3)").arg(nome.value(0).toString()));
    plano.open();
    QString texto;
    // The plan comes as one row for each of its lines, so they are joined before the search.
    for (plano.first(); !plano.eof(); plano.next())
        texto += plano.value(0).toString() + QLatin1Char('\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Index"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Seq Scan"))) << texto.toStdString();
}

TEST_F(PreparedStatementsTest, AStatementTheServerWillNotPrepareStillRuns)
{
    // Its value's type cannot be told from where it stands, so only the text form runs.
    for (int vez = 0; vez < 3; ++vez) {
        Query q("Data_Base", "select :valor is null as vazio from dual");
        q.bindText("valor", QStringLiteral("x"));
        q.open();
        EXPECT_FALSE(q.field("vazio").toBool());
    }
}

// Alone or with others, a query reports the same columns and reads its values by their own
// type on every run, also when a later row is null where the first was not.
TEST_F(PreparedStatementsTest, AQueryHasTheSameColumnsOnEveryRun)
{
    insere(1, Variant(1.5), Variant(QStringLiteral("um")));
    insere(2, Variant(Variant::null), Variant(Variant::null));
    insere(3, Variant(3.25), Variant(QStringLiteral("três")));
    const char *texto = "select id, peso, pesado, nome from public.pesagem where id = :id";
    // Name, type number and type name go into one string per column, so a change in any of them
    // between a text run and a prepared run shows up.
    auto descricao = [](const Query &q) {
        QStringList colunas;
        for (const ColumnInfo &coluna : q.columns())
            colunas << QStringLiteral("%1 %2 %3").arg(coluna.name).arg(coluna.sqlType).arg(coluna.typeName);
        return colunas;
    };
    QStringList primeira;
    // While sozinha reads ids 1, 2, 3, 2, junto reads 4 - id, that is 3, 2, 1, 2. Both thus meet
    // the row of nulls after a filled one, and again on the last run.
    for (const int id : {1, 2, 3, 2}) {
        SCOPED_TRACE(id);
        Query sozinha("Data_Base", texto);
        sozinha.bind("id", id);
        Query junto("Data_Base", texto);
        junto.bind("id", 4 - id);
        Query relogio("Data_Base", "select sysdate as agora from dual");
        sozinha.open();
        // The clock query goes first in the batch, so junto has to pick its own columns from a
        // later result and not from the single column agora.
        Query::openTogether({relogio, junto});
        if (primeira.isEmpty())
            primeira = descricao(sozinha);
        EXPECT_EQ(descricao(sozinha), primeira);
        EXPECT_EQ(descricao(junto), primeira);
        EXPECT_EQ(relogio.columns().size(), 1u);
        for (Query *q : {&sozinha, &junto}) {
            // The checks follow the id read back, because the two queries hold different rows
            // whenever id is not 2.
            const int lido = q->field("id").toInt();
            EXPECT_EQ(q->field("peso").isNull(), lido == 2);
            EXPECT_EQ(q->field("nome").isNull(), lido == 2);
            EXPECT_EQ(q->field("pesado").toDateTime(), DateTime::fromParts(2026, 12, 15, 6, 0, lido));
            if (lido == 3) {
                EXPECT_DOUBLE_EQ(q->field("peso").toDouble(), 3.25);
                EXPECT_EQ(q->field("nome").toString(), QString::fromUtf8("três"));
            }
        }
        EXPECT_EQ(relogio.field("agora").type(), Variant::Type::DateTime);
    }
}

TEST_F(PreparedStatementsTest, StatementsRunAgainAfterTheSessionDroppedWhatWasPrepared)
{
    insere(1, Variant(1.5), Variant(QStringLiteral("um")));
    insere(2, Variant(2.5), Variant(QStringLiteral("dois")));
    ASSERT_EQ(campo("nome", 1).toString(), "um");
    ASSERT_EQ(campo("nome", 2).toString(), "dois");
    // This drops the statements on the server, where running one by its old name would now be an
    // error. The select and the insert have each run twice by now, and both must still work
    // afterwards.
    database().execute("DEALLOCATE ALL");
    EXPECT_EQ(campo("nome", 1).toString(), "um");
    insere(3, Variant(3.5), Variant(QStringLiteral("três")));
    EXPECT_EQ(campo("nome", 3).toString(), QString::fromUtf8("três"));
}

// A handle lent by the host goes back without what the station prepared in its session, so
// the next module that adopts it prepares its statements again.
TEST_F(PreparedStatementsTest, AHandleGivenBackLeavesNothingPreparedInTheHostsSession)
{
    DatabaseConnection hospedeiro(QStringLiteral("HOSPEDEIRO"));
    hospedeiro.open(database().connectionString());
    // The condition holds on every call (1 > 0, 2 > 0), so it changes the text without changing
    // the count. The lambda is mutable because it keeps vez between calls.
    auto preparadasNoHospedeiro = [vez = 0]() mutable {
        // a new text each time, so that the host's own count is never prepared
        Query q("HOSPEDEIRO", QStringLiteral("select count(*) quantas from pg_prepared_statements where %1 > 0").arg(++vez));
        q.open();
        return q.field("quantas").toInt();
    };
    insere(1, Variant(1.5), Variant(QStringLiteral("um")));

    // The first pass gives the handle back with detach and the second with close, and either one
    // must empty the session. The host's count query after close also shows that the lent handle
    // is still open.
    for (int modulo = 0; modulo < 2; ++modulo) {
        SCOPED_TRACE(modulo);
        // Queries find their connection by alias, so HOSPEDEIRO and ESTACAO can work on one server
        // session under two names.
        DatabaseConnection estacao(QStringLiteral("ESTACAO"));
        estacao.attach(hospedeiro.handle());
        for (int vez = 0; vez < 3; ++vez) {
            Query q("ESTACAO", "select nome from public.pesagem where id = :id");
            q.bindInteger("id", 1);
            q.open();
            EXPECT_EQ(q.field("nome").toString(), "um");
        }
        // Without this check, a station that prepared nothing at all would also pass the test for
        // zero below.
        EXPECT_GT(estacao.preparedStatementCount(), 0);
        if (modulo == 0)
            estacao.detach();
        else
            estacao.close();
        EXPECT_EQ(preparadasNoHospedeiro(), 0);
    }
}

TEST_F(PreparedStatementsTest, APreparedStatementInsideATransactionIsUndoneWithIt)
{
    insere(1, Variant(1.5), Variant(QStringLiteral("um")));
    insere(2, Variant(2.5), Variant(QStringLiteral("dois")));
    {
        // No commit follows, so leaving the block undoes row 3 although its own insert went well.
        // The insert text has already run twice outside, and the repeated id 1 must raise its
        // error here like any other failure.
        Transaction transacao;
        insere(3, Variant(3.5), Variant(QStringLiteral("três")));
        EXPECT_THROW(insere(1, Variant(9.0), Variant(QStringLiteral("repetido"))), DatabaseError);
    }
    EXPECT_TRUE(campo("nome", 3).isEmptyOrNull()) << "no row 3";
    EXPECT_EQ(campo("peso", 1).toDouble(), 1.5);
}

TEST_F(PreparedStatementsTest, StatementsOfATransactionArePreparedAndARefusalLeavesTheTransactionWhole)
{
    insere(1, Variant(1.5), Variant(QStringLiteral("um")));
    campo("nome", 1);
    campo("nome", 1);   // prepared now, and the driver is known
    // The update text runs once in each pass. After pass 10 it has been seen once; in pass 11 it
    // is seen a second time, and the campo call after the commit prepares it, so the count grows
    // by one in that pass.
    for (int id = 10; id <= 12; ++id) {
        const qsizetype antes = conexao().preparedStatementCount();
        Transaction transacao;
        // The server cannot tell the type of this parameter, so preparing the text fails. In
        // PostgreSQL an error blocks the rest of a transaction, so the update and the commit below
        // work only if that failure does not reach it.
        Query recusada("Data_Base", "select :valor is null as vazio from dual");
        recusada.bindText("valor", QStringLiteral("x"));
        recusada.open();
        Query q("Data_Base", "update public.pesagem set nome = :nome where id = :id");
        q.bindText("nome", QStringLiteral("caixa %1").arg(id));
        q.bindInteger("id", 1);
        q.exec();
        transacao.commit();
        EXPECT_EQ(campo("nome", 1).toString(), QStringLiteral("caixa %1").arg(id));   // prepares what is pending
        if (id == 11) {
            // One more and not two: the refused select has run as often as the update, yet it does
            // not count as prepared.
            EXPECT_EQ(conexao().preparedStatementCount(), antes + 1)
                << "the update, seen twice in transactions, prepared outside";
        }
    }
}

// A driver that prepares on the server by itself cannot bind values to EXECUTE: every
// statement then runs as text.
TEST_F(PreparedStatementsTest, ADriverThatPreparesByItselfRunsEveryStatementAsText)
{
    DatabaseConnection propria(QStringLiteral("PREPARA_NO_SERVIDOR"));
    // The connection string must contain UseServerSidePrepare=0 in exactly this form, because
    // replace leaves any other text as it is.
    propria.open(database().connectionString().replace(QStringLiteral("UseServerSidePrepare=0"),
                                                       QStringLiteral("UseServerSidePrepare=1")));
    insere(1, Variant(1.25), Variant(QStringLiteral("um")));
    insere(2, Variant(2.5), Variant(QStringLiteral("dois")));
    for (int vez = 0; vez < 3; ++vez) {
        Query q("PREPARA_NO_SERVIDOR", "select id, nome from public.pesagem where peso = :peso");
        q.bindReal("peso", 2.5);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("nome").toString(), "dois");
    }
    // This connection was opened for this test alone, so its count can be compared with zero
    // directly.
    EXPECT_EQ(propria.preparedStatementCount(), 0);
}

} // namespace
