#include "db/ClausulaIn.h"

#include "core/StationError.h"
#include "db/Query.h"

namespace {

// The column text for the kind of a value, or empty for a kind the set cannot hold.
QString columnFor(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Integer:
    case Variant::Type::Real:
        return QStringLiteral("NUMERO ) ");
    case Variant::Type::DateTime:
        return QStringLiteral("DATA )");
    case Variant::Type::Text:
        return QStringLiteral("CARACTER ) ");
    default:
        return {};
    }
}

} // namespace

void LimpaClausulaIn(int chave)
{
    Query q;
    MontaLimpaClausulaIn(q, chave);
    q.exec();
}

void InsereClausulaIn(int chave, const Variant &dados)
{
    Query q;
    MontaInsereClausulaIn(q, chave, dados);
    q.exec();
}

void MontaLimpaClausulaIn(Query &q, int chave)
{
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("DELETE XERMA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.bindInteger(QStringLiteral("Chave"), chave);
}

void MontaInsereClausulaIn(Query &q, int chave, const Variant &dados)
{
    const QString column = columnFor(dados);
    if (column.isEmpty())
        throw StationError(QStringLiteral("Tipo de dado inválido!"));
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("INSERT INTO XERMA.CLAUSULA_IN ( CHAVE , ") + column + QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.bindInteger(QStringLiteral("CHAVE"), chave);
    // Bound in its own type: text would be read back with the connection's formats, which
    // need not match the station's decimal separator and date format.
    q.bind(QStringLiteral("DADOS"), dados);
}
