/*
 * Builds a box number in two rounds of reads, because the numbering parameters can only be looked
 * up once the line's company is known. GeraNumeroCaixa runs both rounds itself; a caller that
 * already has the company and factory code fills two queries with MontaNumeroCaixa, opens them and
 * passes them to NumeroCaixaLido. Both routes do their formatting in NumeroCaixaLido, so the two
 * give the same number for the same data.
 */
#include "labels/GeraNumeroCaixa.h"

#include "core/NumberPattern.h"
#include "core/Variant.h"
#include "db/Query.h"

#include <exception>

namespace {

const QString formatoPadrao = QStringLiteral("00000000");
const QString formatoFabrica = QStringLiteral("000");

void montaCodigoFabrica(Query &q, double idLinhaProducao)
{
    q.add(QStringLiteral("select lp.codigo_fabrica from xerma_pcp.linha_producao lp"));
    q.add(QStringLiteral("where lp.id_linha_producao = :id_linha_producao"));
    q.bindReal(QStringLiteral("id_linha_producao"), idLinhaProducao);
}

void montaEmpresaDaLinha(Query &q, double idLinhaProducao)
{
    q.add(QStringLiteral("SELECT CODIGO_EMPRESA FROM XERMA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :1"));
    q.bindText(QStringLiteral("1"), Variant(idLinhaProducao).toString());
}

void montaParametrosNumero(Query &q, const Variant &codigoEmpresa)
{
    q.add(QStringLiteral("select p.*, e.sif, p.imprime_empresa"));
    q.add(QStringLiteral("from xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e"));
    q.add(QStringLiteral("where p.codigo_empresa = e.codigo_empresa"));
    q.add(QStringLiteral("and e.codigo_empresa = :codigo_empresa"));
    q.bindReal(QStringLiteral("codigo_empresa"), codigoEmpresa.toDouble());
}

void montaSequencia(Query &q)
{
    // Each run draws a new value, and Oracle does not take it back on a rollback, so failed
    // attempts can leave gaps in the box numbers.
    q.setSql(QStringLiteral("SELECT XERMA_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"));
}

struct ParametrosNumero {
    QString formato;
    bool imprimeEmpresa = false;
};

ParametrosNumero parametrosLidos(const Query &q)
{
    ParametrosNumero parametros;
    // Without a parameter row the format stays empty, which NumeroCaixaLido replaces with
    // formatoPadrao, and no factory code is appended.
    if (!q.isEmpty()) {
        parametros.formato = q.field(QStringLiteral("formato_numero_caixa")).toString();
        parametros.imprimeEmpresa = q.field(QStringLiteral("imprime_empresa")).toInt() == 1;
    }
    return parametros;
}

// The factory code and the line's company are read in one round trip. A failure of the factory
// code leaves the code as it was and the company is still read; a failure of the company read
// raises.
Variant leFabricaEEmpresa(const QString &databaseName, double idLinhaProducao, QString &codigoFabrica)
{
    Query fabrica(databaseName);
    montaCodigoFabrica(fabrica, idLinhaProducao);
    Query empresa(databaseName);
    montaEmpresaDaLinha(empresa, idLinhaProducao);
    try {
        Query::openTogether({fabrica, empresa});
    } catch (const std::exception &) {
        // Run alone below: each failure has its own outcome.
    }
    try {
        if (!fabrica.isActive())
            fabrica.open();
        // A line that has no row empties codigoFabrica, unlike a failed read, which keeps the
        // earlier value. An empty code later yields no number if the company wants the code
        // printed.
        codigoFabrica = fabrica.isEmpty() ? QString() : fabrica.field(QStringLiteral("codigo_fabrica")).toString();
    } catch (const std::exception &) {
        // The factory code stays as it was.
    }
    if (!empresa.isActive())
        empresa.open();
    return empresa.isEmpty() ? Variant(Variant::null) : empresa.value(0);
}

} // namespace

// codigoFabrica is written in the first round, so it may have changed even when the second round
// fails and the result is empty.
QString GeraNumeroCaixa(const QString &databaseName, double idLinhaProducao, QString &codigoFabrica)
{
    try {
        const Variant codigoEmpresa = leFabricaEEmpresa(databaseName, idLinhaProducao, codigoFabrica);
        Query parametros(databaseName);
        Query sequencia(databaseName);
        montaParametrosNumero(parametros, codigoEmpresa);
        montaSequencia(sequencia);
        Query::openTogether({parametros, sequencia});
        return NumeroCaixaLido(parametros, sequencia, codigoFabrica);
    } catch (const std::exception &) {
        return {};
    }
}

void MontaNumeroCaixa(Query &parametros, Query &sequencia, const Variant &codigoEmpresa)
{
    parametros.setDatabaseName(QStringLiteral("Data_Base"));
    // montaParametrosNumero only appends lines, so a reused query would keep its former text in
    // front of the new one. The sequence query gets its whole text in one call and has no binds.
    parametros.clearSql();
    parametros.clearBinds();
    montaParametrosNumero(parametros, codigoEmpresa);
    sequencia.setDatabaseName(QStringLiteral("Data_Base"));
    montaSequencia(sequencia);
}

QString NumeroCaixaLido(const Query &parametros, const Query &sequencia, const QString &codigoFabrica)
{
    try {
        const ParametrosNumero numero = parametrosLidos(parametros);
        // With no format and a sequence value of 1234 this gives "00001234"; if the company asks
        // for the factory code and it is "7", the result is "00001234007".
        QString numeroCaixa = FormatFloat(numero.formato.isEmpty() ? formatoPadrao : numero.formato,
                                          sequencia.field(QStringLiteral("SEQUENCIAL")).toDouble());
        if (numero.imprimeEmpresa) {
            // A missing factory code gives no number at all, so a number without its suffix is not
            // mistaken for a complete one.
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
