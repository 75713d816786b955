#include "host/TDataModule_Library.h"

#include "core/FormatSettings.h"
#include "core/InstallationSettings.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

const QString kMarcaSessao = QStringLiteral("*BDE*");

// The ERP's role password: capital letters and digits only, so that it can never change what
// the statement that enables the role does.
bool senhaPapelValida(const QString &senha)
{
    static const QRegularExpression formato(QStringLiteral("^[A-Z0-9]+$"));
    return formato.match(senha).hasMatch();
}

} // namespace

TDataModule_Library::TDataModule_Library() : Database1(QStringLiteral("Data_Base"))
{
    Database1.setParams(parametrosDeProjeto());
    Database1.setAfterConnect([this](DatabaseConnection &conexao) { Database1AfterConnect(conexao); });
    DataModuleCreate();
}

QStringList TDataModule_Library::parametrosDeProjeto()
{
    return {QStringLiteral("SERVER NAME="),
            QStringLiteral("USER NAME="),
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("DEFAULT COMPANY=1"),
            QStringLiteral("PASSWORD=")};
}

// The grid's translation file beside the host program, second language of the file.
void TDataModule_Library::DataModuleCreate()
{
    const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    cxLocalizer.carrega(QDir(pasta).filePath(QStringLiteral("traducaodevexpress.ini")), 1);
}

void TDataModule_Library::AdotaConexaoHospedeiro(SQLHDBC handle)
{
    Database1.close();
    Database1.attach(handle);
    const QString linhas = CarregaParametrosSessao();
    Database1.detach();
    Database1.setParams(linhas.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    Database1.attach(handle);
    // The host's handle cannot be opened again from here (its password stays with the host):
    // after the database went away the module opens a connection of its own, as the host did.
    if (!TextoConexaoSessao().isEmpty())
        Database1.reopenWith([this] { return TextoConexaoSessao(); });
    RestauraIdioma();
}

QString TDataModule_Library::TextoConexaoSessao() const
{
    QString texto = Database1.param(QStringLiteral("ODBC CONNECTION")).trimmed();
    if (texto.isEmpty())
        return {};
    QString senha = Database1.param(QStringLiteral("PASSWORD"));
    if (senha.isEmpty())
        senha = InstallationSettings::value(QStringLiteral("database/password"));
    if (senha.isEmpty())
        return texto;
    if (!texto.endsWith(QLatin1Char(';')))
        texto += QLatin1Char(';');
    // In braces, so that no character of the password ends the entry early.
    return texto + QStringLiteral("PWD={") + senha.replace(QStringLiteral("}"), QStringLiteral("}}")) + QLatin1Char('}');
}

QString TDataModule_Library::CarregaParametrosSessao()
{
    auto emUso = Database1.lock();

    Query Q_Sessao(Database1.aliasName());
    Q_Sessao.setSql(QStringLiteral("select * from xerma.xerma_session where name like '*BDE*%' order by n_value"));
    Q_Sessao.open();
    QStringList linhas;
    for (Q_Sessao.first(); !Q_Sessao.eof(); Q_Sessao.next()) {
        QString nome = Q_Sessao.field(QStringLiteral("name")).toString();
        nome.remove(kMarcaSessao);
        linhas << nome + QLatin1Char('=') + Q_Sessao.field(QStringLiteral("c_value")).toString();
    }
    Q_Sessao.close();

    Query Q_Apaga(Database1.aliasName());
    Q_Apaga.setSql(QStringLiteral("delete xerma.xerma_session where name like '*BDE*%'"));
    Q_Apaga.exec();

    return linhas.join(QLatin1Char('\n'));
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    SetEmpresa(Database1, codigo_empresa);
}

void TDataModule_Library::SetEmpresa(DatabaseConnection &conexao, double codigo_empresa)
{
    Query Q_Empresa(conexao.aliasName());
    Q_Empresa.setSql(QStringLiteral("BEGIN XERMA.PKG_XERMA.SET_EMPRESA(:empresa); END;"));
    Q_Empresa.bindReal(QStringLiteral("empresa"), codigo_empresa);
    Q_Empresa.exec();
}

void TDataModule_Library::Database1AfterConnect(DatabaseConnection &conexao)
{
    HabilitaPapelErp(conexao);
    Query Q_Nls(conexao.aliasName(), QStringLiteral("BEGIN XERMA.SET_NLS_PARAMETERS; END;"));
    Q_Nls.exec();
    const std::optional<qint64> empresa = FormatSettings::current().parseInteger(conexao.param(QStringLiteral("DEFAULT COMPANY")));
    SetEmpresa(conexao, empresa ? double(*empresa) : 1);
}

// Enables the ERP role with the installation's role password. Oracle takes the password in the
// statement itself; PostgreSQL has no password-protected roles, so the ERP database checks the
// password in a routine of its own before the role is set. The password never reaches a log
// or a message.
void TDataModule_Library::HabilitaPapelErp(DatabaseConnection &conexao)
{
    const QString senha = InstallationSettings::value(QStringLiteral("database/role_password"));
    if (!senhaPapelValida(senha))
        throw DatabaseError(QStringLiteral(
            "A senha do papel XERMA_USER não está configurada corretamente (database/role_password)."));

    if (conexao.dialect() == SqlDialect::PostgreSQL) {
        Query Q_Senha(conexao.aliasName(), QStringLiteral("select xerma.confere_senha_papel_erp(:senha) ok from dual"));
        Q_Senha.bindText(QStringLiteral("senha"), senha);
        Q_Senha.open();
        Query Q_Papel(conexao.aliasName(), QStringLiteral("SET ROLE xerma_user"));
        Q_Papel.exec();
        return;
    }
    Query Q_Papel(conexao.aliasName(), QStringLiteral("SET ROLE XERMA_USER IDENTIFIED BY ") + senha);
    Q_Papel.exec();
}

void TDataModule_Library::RestauraIdioma()
{
    const int idioma = parametroInteiro(QStringLiteral("LANGUAGE"), 1);
    siLangDispatcher_Main.idiomaAtivo = (idioma >= 1 && idioma <= siLangDispatcher_Main.idiomas.size()) ? idioma : 1;
}

int TDataModule_Library::parametroInteiro(const QString &nome, int padrao) const
{
    const std::optional<qint64> valor = FormatSettings::current().parseInteger(Database1.param(nome));
    return valor ? int(*valor) : padrao;
}
