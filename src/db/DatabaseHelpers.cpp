/*
 * Runs small fixed lookups, each through a Query that is opened and read at its first row. Where a
 * lookup also comes in halves, the whole function just calls them around open() or exec(), so both
 * ways share one SQL text. Names of tables, columns and sequences are joined into the text because
 * SQL cannot bind them, while key values are bound. Database errors pass to the caller, except in
 * the logo lookup, which returns nothing, and the sequence lookup, which raises its own error.
 */
#include "db/DatabaseHelpers.h"

#include "core/StationError.h"
#include "db/Query.h"

namespace {

const QString dataBase = QStringLiteral("Data_Base");

} // namespace

QString BuscaNomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(dataBase, QStringLiteral("select RAZAO_SOCIAL NOME from XERMA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.bindReal(QStringLiteral("empresa"), codigoEmpresa);
    q.open();
    return q.isEmpty() ? QString() : q.field(QStringLiteral("NOME")).toString().toUpper();
}

std::optional<QImage> BuscaLogotipoEmpresa()
{
    try {
        Query q(dataBase);
        q.add(QStringLiteral("SELECT LOGOTIPO FROM XERMA_FIS.EMPRESA"));
        q.add(QStringLiteral(" WHERE CODIGO_EMPRESA = XERMA.PKG_XERMA.GET_EMPRESA"));
        q.open();
        if (q.isEmpty() || q.field(QStringLiteral("LOGOTIPO")).isNull())
            return std::nullopt;
        // The image format is recognised from the bytes themselves; data that cannot be decoded
        // gives a null image, hence the check that follows.
        QImage logo = QImage::fromData(q.field(QStringLiteral("LOGOTIPO")).toBytes());
        if (logo.isNull())
            return std::nullopt;
        return logo;
    } catch (...) {
        return std::nullopt;
    }
}

QString BuscaUsuario()
{
    // The column alias is quoted because USER is a reserved word in Oracle.
    Query q(dataBase, QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.field(QStringLiteral("USER")).toString();
}

Variant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &campoChave,
                        const Variant &valorChave, const QString &condicao)
{
    Query q;
    MontaBuscaValorCampo(q, tabela, campo, campoChave, valorChave, condicao);
    q.open();
    return ValorCampoLido(q);
}

void MontaBuscaValorCampo(Query &q, const QString &tabela, const QString &campo, const QString &campoChave,
                          const Variant &valorChave, const QString &condicao)
{
    q.setDatabaseName(dataBase);
    q.setSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") + campoChave +
             QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition from widening the key match: "A = 1 OR B =
    // 2" becomes "AND (A = 1 OR B = 2)".
    if (!condicao.isEmpty())
        q.add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    // The caller's query may carry binds from an earlier statement. The key goes as text whatever
    // its kind, so comparing it with a numeric column relies on the database's conversion.
    q.clearBinds();
    q.bindText(QStringLiteral("1"), valorChave.toString());
}

Variant ValorCampoLido(const Query &q)
{
    // Read by position, so the column may also be an expression whose result name is unknown here.
    return q.isEmpty() ? Variant(Variant::null) : q.value(0);
}

Variant BuscaConfiguracao(const QString &campo)
{
    Query q(dataBase, QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM XERMA.CONFIG_XERMA"));
    q.open();
    // Read by name, so here the argument must be a plain column name.
    return q.isEmpty() ? Variant(Variant::null) : q.field(campo);
}

Variant BuscaEmpresaAtual()
{
    Query q(dataBase, QStringLiteral("select XERMA.PKG_XERMA.Get_Empresa EMPRESA from dual"));
    q.open();
    return Variant(q.field(QStringLiteral("EMPRESA")).toInt());
}

double ProximoValorSequencia(const QString &nomeSequencia)
{
    const QString nome = nomeSequencia.trimmed();
    try {
        // Each call uses up a number, even if the surrounding transaction is rolled back later. A
        // double holds whole numbers exactly up to 2^53.
        Query q(dataBase, QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.open();
        return q.field(QStringLiteral("SEQUENCIAL")).toDouble();
    } catch (...) {
        throw StationError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

DateTime DataHoraServidor()
{
    Query q;
    MontaDataHoraServidor(q);
    q.open();
    return DataHoraLida(q);
}

void MontaDataHoraServidor(Query &q)
{
    q.setDatabaseName(dataBase);
    // The quotes keep the mixed case of the column name, which DataHoraLida() asks for.
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
}

DateTime DataHoraLida(const Query &q)
{
    return q.field(QStringLiteral("Data")).toDateTime();
}

void SetaDataUtilizacaoLayout(const QString &alias, double idLayout)
{
    Query q;
    MontaSetaDataUtilizacaoLayout(q, alias, idLayout);
    q.exec();
}

void MontaSetaDataUtilizacaoLayout(Query &q, const QString &alias, double idLayout)
{
    q.setDatabaseName(alias);
    q.clearSql();
    q.add(QStringLiteral(" begin "));
    q.add(QStringLiteral("   xerma_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "));
    q.add(QStringLiteral(" end; "));
    q.bindReal(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
}
