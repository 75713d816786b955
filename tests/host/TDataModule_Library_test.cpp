#include "HostTestDatabase.h"

#include "host/TDataModule_Library.h"
#include "host/TraducaoGrade.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class EnvironmentValue {
public:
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
    for (const QByteArray &senha : {QByteArray("WRONGPASSWORD123"), QByteArray("ABC' OR 'X"), QByteArray()}) {
        SCOPED_TRACE(senha.constData());
        EnvironmentValue ambiente("STATION_DATABASE_ROLE_PASSWORD", senha);
        TDataModule_Library modulo;
        try {
            modulo.Database1.open(database_->connectionString());
            ADD_FAILURE() << "the connection opened";
        } catch (const DatabaseError &erro) {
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

} // namespace
