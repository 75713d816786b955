// The box number of a label job.
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/NumberPattern.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"

namespace {

QString codigoFabricaDaLinha(const QString &db, double idLinha, const QString &atual)
{
    try {
        Query q(db);
        q.setSql(QStringLiteral("select lp.codigo_fabrica from xerma_pcp.linha_producao lp "
                                " where lp.id_linha_producao = :id_linha_producao"));
        q.bindReal(QStringLiteral("id_linha_producao"), idLinha);
        q.open();
        if (q.isEmpty())
            return atual;
        const Variant codigo = q.field(QStringLiteral("codigo_fabrica"));
        return codigo.isEmptyOrNull() ? QString() : codigo.toString();
    } catch (...) {
        return atual;
    }
}

} // namespace

QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    etiqueta.codigoFabricaCodBar = codigoFabricaDaLinha(dataBaseNameThread, etiqueta.idLinhaProducao,
                                                        etiqueta.codigoFabricaCodBar);
    try {
        const Variant empresa = BuscaValorCampo(QStringLiteral("XERMA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                                QStringLiteral("ID_LINHA_PRODUCAO"), Variant(etiqueta.idLinhaProducao));
        Query parametros(dataBaseNameThread);
        parametros.setSql(QStringLiteral("select p.*, e.sif, p.imprime_empresa "
                                         "  from xerma_pcp.parametro_numero_etiqueta p, xerma_fis.empresa e "
                                         " where p.codigo_empresa = e.codigo_empresa "
                                         "   and e.codigo_empresa = :codigo_empresa"));
        parametros.bind(QStringLiteral("codigo_empresa"), empresa.isEmptyOrNull() ? Variant(Variant::null) : Variant(empresa.toDouble()));
        parametros.open();
        const QString formato = parametros.isEmpty() ? QString() : parametros.field(QStringLiteral("formato_numero_caixa")).toString();
        const bool imprimeEmpresa = !parametros.isEmpty() && parametros.field(QStringLiteral("imprime_empresa")).toInt() == 1;

        const double sequencia = ProximoValorSequencia(QStringLiteral("XERMA_PCP.SQ_NUMERO_CAIXA"));
        QString numero = FormatFloat(formato.isEmpty() ? QStringLiteral("00000000") : formato, sequencia);
        if (imprimeEmpresa) {
            bool numerico = false;
            const double fabrica = etiqueta.codigoFabricaCodBar.trimmed().toDouble(&numerico);
            if (!numerico)
                return {};
            numero += FormatFloat(QStringLiteral("000"), fabrica);
        }
        return numero;
    } catch (...) {
        return {};
    }
}
