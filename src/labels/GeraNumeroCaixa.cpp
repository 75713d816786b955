#include "labels/GeraNumeroCaixa.h"

#include "core/NumberPattern.h"
#include "core/Variant.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"

#include <exception>

namespace {

const QString formatoPadrao = QStringLiteral("00000000");
const QString formatoFabrica = QStringLiteral("000");

void leCodigoFabrica(const QString &databaseName, double idLinhaProducao, QString &codigoFabrica)
{
    try {
        Query q(databaseName);
        q.add(QStringLiteral("select lp.codigo_fabrica from xerma_pcp.linha_producao lp"));
        q.add(QStringLiteral("where lp.id_linha_producao = :id_linha_producao"));
        q.bindReal(QStringLiteral("id_linha_producao"), idLinhaProducao);
        q.open();
        codigoFabrica = q.isEmpty() ? QString() : q.field(QStringLiteral("codigo_fabrica")).toString();
    } catch (const std::exception &) {
        // The factory code stays as it was.
    }
}

Variant empresaDaLinha(const QString &databaseName, double idLinhaProducao)
{
    Query q(databaseName);
    q.add(QStringLiteral("SELECT CODIGO_EMPRESA FROM XERMA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :1"));
    q.bindText(QStringLiteral("1"), Variant(idLinhaProducao).toString());
    q.open();
    return q.isEmpty() ? Variant(Variant::null) : q.value(0);
}

struct ParametrosNumero {
    QString formato;
    bool imprimeEmpresa = false;
};

ParametrosNumero parametrosNumero(const QString &databaseName, const Variant &codigoEmpresa)
{
    Query q(databaseName);
    q.add(QStringLiteral("select p.*, e.sif, p.imprime_empresa"));
    q.add(QStringLiteral("from xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e"));
    q.add(QStringLiteral("where p.codigo_empresa = e.codigo_empresa"));
    q.add(QStringLiteral("and e.codigo_empresa = :codigo_empresa"));
    q.bindReal(QStringLiteral("codigo_empresa"), codigoEmpresa.toDouble());
    q.open();
    ParametrosNumero parametros;
    if (!q.isEmpty()) {
        parametros.formato = q.field(QStringLiteral("formato_numero_caixa")).toString();
        parametros.imprimeEmpresa = q.field(QStringLiteral("imprime_empresa")).toInt() == 1;
    }
    return parametros;
}

double proximoNumero(const QString &databaseName)
{
    if (databaseName.compare(QStringLiteral("Data_Base"), Qt::CaseInsensitive) == 0)
        return ProximoValorSequencia(QStringLiteral("XERMA_PCP.SQ_NUMERO_CAIXA"));
    Query q(databaseName, QStringLiteral("SELECT XERMA_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    return q.field(QStringLiteral("SEQUENCIAL")).toDouble();
}

} // namespace

QString GeraNumeroCaixa(const QString &databaseName, double idLinhaProducao, QString &codigoFabrica)
{
    leCodigoFabrica(databaseName, idLinhaProducao, codigoFabrica);
    try {
        const ParametrosNumero parametros = parametrosNumero(databaseName, empresaDaLinha(databaseName, idLinhaProducao));
        const double numero = proximoNumero(databaseName);
        QString numeroCaixa = FormatFloat(parametros.formato.isEmpty() ? formatoPadrao : parametros.formato, numero);
        if (parametros.imprimeEmpresa) {
            if (codigoFabrica.trimmed().isEmpty())
                return {};
            numeroCaixa += FormatFloat(formatoFabrica, Variant(codigoFabrica.trimmed()).toDouble());
        }
        return numeroCaixa;
    } catch (const std::exception &) {
        return {};
    }
}

QString GeraNumeroCaixa(double idLinhaProducao)
{
    QString codigoFabrica;
    return GeraNumeroCaixa(QStringLiteral("Data_Base"), idLinhaProducao, codigoFabrica);
}
