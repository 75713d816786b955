/*
 * Drives the library through its exported calls as a host would: rows are put into the session
 * table, DBSync receives a connection handle, and the data module is then checked for its
 * parameters, language and handle. DBSync has to come first, since it creates the data module that
 * the checks read, and LibExit takes it away again. The failure tests follow an error to where the
 * operator sees it, either the error window or a plain message.
 */
#include "HostBoundaryTest.h"

#include "host/LibraryGlobals.h"
#include "host/TDataModule_Library.h"
#include "ui/TF_Erro.h"

namespace {

class DBSyncTest : public HostBoundaryTest {};

TEST_F(DBSyncTest, SessionRowsBecomeTheParameterListInTheirOrderAndAreDeleted)
{
    HostHandle host(database().connectionString());
    // The last argument sets the order: rows inserted as 3, 1, 2 are expected as LANGUAGE, DEFAULT
    // COMPANY, USER NAME, with the *BDE* prefix removed. The row named OTHER has no prefix and
    // must be neither listed nor deleted.
    insereSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("operador"), 3);
    insereSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    insereSessao(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2);
    insereSessao(QStringLiteral("OTHER"), QStringLiteral("kept"), 4);

    DBSync(nullptr, host.handle(), nullptr);

    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(DataModule_Library->Database1.params(),
              (QStringList{"LANGUAGE=3", "DEFAULT COMPANY=2", "USER NAME=operador"}));
    EXPECT_EQ(DataModule_Library->idiomaAtivo(), 3);
    EXPECT_EQ(DataModule_Library->Database1.handle(), host.handle());
    // The handle still belongs to the host, so the library may use it but must not count it as its
    // own.
    EXPECT_FALSE(DataModule_Library->Database1.ownsHandle());
    EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name like '*BDE*%'")).toInt(), 0);
    EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name = 'OTHER'")).toInt(), 1);
    EXPECT_TRUE(dialogos.isEmpty());
    // DBSync leaves the OTHER row in place, so the test removes it itself.
    database().execute(QStringLiteral("delete from xerma.xerma_session"));
}

TEST_F(DBSyncTest, LanguageComesFromTheParameterOrIsPortuguese)
{
    struct Caso {
        const char *valor;   // nullptr: no LANGUAGE row
        int idioma;
    };
    // A value that is not a number, an empty one and a missing row all give language 1; 3 and 2
    // are taken as they stand.
    for (const Caso caso : {Caso{"3", 3}, Caso{"2", 2}, Caso{"x", 1}, Caso{nullptr, 1}, Caso{"", 1}}) {
        SCOPED_TRACE(caso.valor ? caso.valor : "(missing)");
        HostHandle host(database().connectionString());
        insereSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("operador"), 1);
        if (caso.valor)
            insereSessao(QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(caso.valor), 2);
        DBSync(nullptr, host.handle(), nullptr);
        ASSERT_NE(DataModule_Library, nullptr);
        EXPECT_EQ(DataModule_Library->idiomaAtivo(), caso.idioma);
        // Ends the library before this pass's host handle goes out of scope, and makes the next
        // DBSync a first call again instead of a second one.
        LibExit();
    }
}

TEST_F(DBSyncTest, EmptySessionTableGivesAnEmptyParameterList)
{
    HostHandle host(database().connectionString());
    DBSync(nullptr, host.handle(), nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_TRUE(DataModule_Library->Database1.params().isEmpty());
    EXPECT_EQ(DataModule_Library->idiomaAtivo(), 1);
}

TEST_F(DBSyncTest, SecondCallClosesTheQueriesAndAdoptsTheNewHandleWithTheRowsPresentThen)
{
    HostHandle primeiro(database().connectionString());
    HostHandle segundo(database().connectionString());
    insereSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("primeiro"), 1);
    DBSync(nullptr, primeiro.handle(), nullptr);

    // Left open on purpose, so that the second DBSync finds an active query under the alias that
    // it moves to the other handle.
    Query aberta(QStringLiteral("Data_Base"), QStringLiteral("select 1 n from dual"));
    aberta.open();
    ASSERT_TRUE(aberta.isActive());

    // The first call has consumed its row, so the list expected below holds only these two and
    // nothing of USER NAME=primeiro.
    insereSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("segundo"), 1);
    insereSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 2);
    DBSync(nullptr, segundo.handle(), nullptr);

    EXPECT_FALSE(aberta.isActive());
    EXPECT_EQ(DataModule_Library->Database1.handle(), segundo.handle());
    EXPECT_EQ(DataModule_Library->Database1.params(), (QStringList{"USER NAME=segundo", "LANGUAGE=2"}));
    EXPECT_EQ(DataModule_Library->idiomaAtivo(), 2);
    EXPECT_EQ(linhasSessao(), 0);
}

// A failing statement leaves the handle attached and the previous parameter list; DBSync shows
// the failure through the error window instead of letting it cross into the host.
TEST_F(DBSyncTest, FailingSessionStatementKeepsThePreviousParameterList)
{
    HostHandle host(database().connectionString());
    insereSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    DBSync(nullptr, host.handle(), nullptr);
    ASSERT_EQ(DataModule_Library->Database1.params(), QStringList{"LANGUAGE=3"});

    insereSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    // With the table renamed, a statement on it fails while the connection itself stays usable,
    // which separates this case from a lost connection.
    database().execute(QStringLiteral("ALTER TABLE xerma.xerma_session RENAME TO xerma_session_fora"));
    // Called directly, the method lets the exception out; the same failure through DBSync further
    // down ends as one F_Erro window.
    EXPECT_THROW(DataModule_Library->AdotaConexaoHospedeiro(host.handle()), DatabaseError);
    EXPECT_EQ(DataModule_Library->Database1.params(), QStringList{"LANGUAGE=3"});
    EXPECT_EQ(DataModule_Library->Database1.handle(), host.handle());

    DBSync(nullptr, host.handle(), nullptr);
    // The table needs its name back for the delete at the end, which removes the LANGUAGE=2 row
    // that the failed calls could not read.
    database().execute(QStringLiteral("ALTER TABLE xerma.xerma_session_fora RENAME TO xerma_session"));
    EXPECT_EQ(dialogos, QStringList{"F_Erro"});
    EXPECT_EQ(DataModule_Library->Database1.params(), QStringList{"LANGUAGE=3"});
    EXPECT_EQ(DataModule_Library->idiomaAtivo(), 3);
    database().execute(QStringLiteral("delete from xerma.xerma_session"));
}

// Before DBSync has routed errors to the error window, an error still reaches the operator.
TEST_F(DBSyncTest, AnErrorBeforeDBSyncIsShownInAPlainMessage)
{
    Ex_F_ProducaoAutomatizada(nullptr, true);   // no connection yet: the station cannot open

    // The error window would be recorded in dialogos as F_Erro; here the text has to arrive in
    // mensagens instead.
    EXPECT_TRUE(dialogos.isEmpty()) << "not the error window";
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().contains(QStringLiteral("Data_Base"))) << mensagens.first().toStdString();
}

TEST_F(DBSyncTest, LibExitReleasesBothSingletons)
{
    HostHandle host(database().connectionString());
    DBSync(nullptr, host.handle(), nullptr);
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    // The host's handle is still open at this point, but the alias goes with the data module, so
    // looking it up throws.
    EXPECT_THROW(DatabaseConnection::byAlias(QStringLiteral("Data_Base")), DatabaseError);
}

} // namespace
