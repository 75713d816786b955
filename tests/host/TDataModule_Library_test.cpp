/*
 * Checks that opening the data module's connection also prepares the database session, and that
 * grid texts are looked up in the chosen section of an ini file. Passwords reach the module
 * through environment variables, which a scoped helper puts in place before the module is built
 * and restores after it is gone. The role tests share one database whose stored digest matches the
 * test password. The last test restarts its own server, so it builds the same preconditions there
 * and then compares the session state before and after the connection is opened again.
 */
#include "HostTestDatabase.h"
#include "support/ClusterPrivado.h"

#include "host/Exports.h"
#include "host/LibraryGlobals.h"
#include "host/TDataModule_Library.h"
#include "host/TraducaoGrade.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Holds a variable at a value for one scope and then puts the earlier state back, also when a
// failed ASSERT returns or an exception leaves the test. Declared before the module, it is
// destroyed after it, so the module sees the value for its whole life.
class EnvironmentValue {
public:
    // The old state is read in the initializers, before the body overwrites it. qgetenv gives an
    // empty array both for an unset variable and for an empty one, so had_ records the difference.
    EnvironmentValue(const char *name, const QByteArray &value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *name_;
    bool had_;
    QByteArray old_;
};

const QByteArray kSenhaPapel = "TESTROLEPASSWORD0123456789ABC";

// The test database gets a role password of its own, given to the library as the installation
// setting (STATION_DATABASE_ROLE_PASSWORD overrides station.ini).
class DataModuleOwnConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database_ = std::make_unique<HostTestDatabase>();
        // The server computes the digest from the salt of the row followed by the password, so the
        // test need not know the salt. The password stands inside an SQL literal and must not
        // contain a quote.
        database_->execute(QStringLiteral("UPDATE xerma.senha_papel_erp SET resumo = sha256(convert_to(sal || '%1', 'UTF8'))")
                               .arg(QString::fromLatin1(kSenhaPapel)));
    }
    static void TearDownTestSuite() { database_.reset(); }
    static inline std::unique_ptr<HostTestDatabase> database_;
};

TEST_F(DataModuleOwnConnectionTest, AfterConnectEnablesTheRoleSetsFormatsAndTheDefaultCompany)
{
    EnvironmentValue ambiente("STATION_DATABASE_ROLE_PASSWORD", kSenhaPapel);
    TDataModule_Library modulo;
    modulo.Database1.open(database_->connectionString());
    // Role, company and date format belong to the database session, so the query has to run on the
    // module's own connection, reached here by its alias. Nothing but open() has run before it.
    Query sessao(QStringLiteral("Data_Base"),
                 QStringLiteral("select current_user papel, pkg_xerma.get_empresa() empresa, "
                                "current_setting('orafce.nls_date_format') formato from dual"));
    sessao.open();
    EXPECT_EQ(sessao.field(QStringLiteral("papel")).toString(), QStringLiteral("xerma_user"));
    EXPECT_EQ(sessao.field(QStringLiteral("empresa")).toInt(), 1);
    EXPECT_EQ(sessao.field(QStringLiteral("formato")).toString(), QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
}

TEST_F(DataModuleOwnConnectionTest, WrongOrMalformedRolePasswordFailsWithoutShowingIt)
{
    // One password is well formed but wrong, one has a quote that would end an SQL literal, and
    // one is empty.
    for (const QByteArray &senha : {QByteArray("WRONGPASSWORD123"), QByteArray("ABC' OR 'X"), QByteArray()}) {
        SCOPED_TRACE(senha.constData());
        EnvironmentValue ambiente("STATION_DATABASE_ROLE_PASSWORD", senha);
        TDataModule_Library modulo;
        try {
            modulo.Database1.open(database_->connectionString());
            ADD_FAILURE() << "the connection opened";
        } catch (const DatabaseError &erro) {
            // Every string contains the empty string, so the check would fail for the empty
            // password whatever the message said.
            if (!senha.isEmpty()) {
                EXPECT_FALSE(erro.message().contains(QString::fromLatin1(senha)));
            }
        }
        EXPECT_FALSE(modulo.Database1.isConnected());
    }
}

TEST(TraducaoGradeTest, LanguageIsTheSecondSectionInFileOrder)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Index 1 counts from zero in file order: Zulu is 0, Alpha 1, Beta 2. Sorted by name, index 1
    // would be Beta, so the expected Alpha tells the two orders apart.
    arquivo.write("[Zulu]\nsGridNoDataInfo=zulu\n[Alpha]\nsGridNoDataInfo=Sem dados\n[Beta]\nsGridNoDataInfo=beta\n");
    arquivo.close();

    TraducaoGrade traducao;
    ASSERT_TRUE(traducao.carrega(caminho, 1));
    EXPECT_TRUE(traducao.ativo());
    EXPECT_EQ(traducao.idioma(), QStringLiteral("Alpha"));
    EXPECT_EQ(traducao.texto(QStringLiteral("sGridNoDataInfo"), QStringLiteral("<No data>")), QStringLiteral("Sem dados"));
    EXPECT_EQ(traducao.texto(QStringLiteral("sOther"), QStringLiteral("fallback")), QStringLiteral("fallback"));
}

TEST(TraducaoGradeTest, MissingFileLeavesTheTranslationInactive)
{
    TraducaoGrade traducao;
    EXPECT_FALSE(traducao.carrega(QStringLiteral("/nonexistent/traducaodevexpress.ini"), 1));
    EXPECT_FALSE(traducao.ativo());
    EXPECT_EQ(traducao.texto(QStringLiteral("sGridNoDataInfo"), QStringLiteral("<No data>")), QStringLiteral("<No data>"));
}

// The data module reopens a connection like the host's from the session parameters.
TEST(DataModuleSessionConnectionTest, ConnectionStringOfTheSessionCarriesThePasswordOfTheSessionOrOfTheSettings)
{
    struct Caso {
        const char *nome;
        QStringList parametros;
        QByteArray senhaConfigurada;
        QString esperado;
    };
    // The base ends in a semicolon, so PWD can follow directly. The last case chops it off and
    // still expects it, which requires the separator to be added.
    const QString base = QStringLiteral("Driver={PostgreSQL Unicode};Servername=db;Database=erp;Username=op;");
    // Braces keep a semicolon inside the value, as in {S3;x}, and a closing brace within it is
    // doubled, so a}b becomes {a}}b}. With both passwords present the session's a}b wins over S3.
    for (const Caso &caso : {
             Caso{"without a connection string", {QStringLiteral("USER NAME=op")}, "S3", QString()},
             Caso{"no password anywhere", {QStringLiteral("ODBC CONNECTION=") + base}, "", base},
             Caso{"password of the settings", {QStringLiteral("ODBC CONNECTION=") + base}, "S3;x", base + QStringLiteral("PWD={S3;x}")},
             Caso{"password of the session first", {QStringLiteral("PASSWORD=a}b"), QStringLiteral("ODBC CONNECTION=") + base.chopped(1)},
                  "S3", base + QStringLiteral("PWD={a}}b}")},
         }) {
        SCOPED_TRACE(caso.nome);
        EnvironmentValue senha("STATION_DATABASE_PASSWORD", caso.senhaConfigurada);
        TDataModule_Library modulo;
        modulo.Database1.setParams(caso.parametros);
        EXPECT_EQ(modulo.TextoConexaoSessao(), caso.esperado);
    }
}

TEST(DataModuleSessionConnectionTest, AfterTheServerRestartedTheSessionsConnectionIsOpenedAgainWithTheAfterConnectStep)
{
    ClusterPrivado cluster;
    ASSERT_TRUE(cluster.pronto()) << cluster.failure().toStdString();
    {
        DatabaseConnection admin(QStringLiteral("CLUSTER_PRIVADO"));
        admin.open(cluster.connectionString());
        Query senha(admin.aliasName(), QStringLiteral("UPDATE xerma.senha_papel_erp SET resumo = sha256(convert_to(sal || '%1', 'UTF8'))")
                                           .arg(QString::fromLatin1(kSenhaPapel)));
        senha.exec();
        // Company 7 differs from the 1 that the first test gets without session rows, so a 7 read
        // later must come from here.
        Query sessao(admin.aliasName(), QStringLiteral("insert into xerma.xerma_session (name, c_value, n_value) values"
                                                       " ('*BDE*DEFAULT COMPANY', '7', 1), ('*BDE*ODBC CONNECTION', :texto, 2)"));
        sessao.bindText(QStringLiteral("texto"), cluster.connectionString());
        sessao.exec();
    }
    EnvironmentValue papel("STATION_DATABASE_ROLE_PASSWORD", kSenhaPapel);
    HostHandle host(cluster.connectionString());
    DBSync(nullptr, host.handle(), nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    DatabaseConnection &conexao = DataModule_Library->Database1;
    EXPECT_TRUE(conexao.canReopen());

    // The restart ends the server sessions, and with them the role and company set on the host's
    // connection.
    ASSERT_TRUE(cluster.reinicia()) << cluster.failure().toStdString();
    QString motivo;
    ASSERT_TRUE(conexao.reestablish(&motivo)) << motivo.toStdString();
    // The module started on the host's handle; after reopening, the connection is its own.
    EXPECT_TRUE(conexao.ownsHandle());
    Query sessao(QStringLiteral("Data_Base"), QStringLiteral("select current_user papel, pkg_xerma.get_empresa() empresa from dual"));
    sessao.open();
    EXPECT_EQ(sessao.field(QStringLiteral("papel")).toString(), QStringLiteral("xerma_user"));
    EXPECT_EQ(sessao.field(QStringLiteral("empresa")).toInt(), 7);
    // The query is closed while the data module's connection is still there, before LibExit.
    sessao.close();
    LibExit();
}

} // namespace
