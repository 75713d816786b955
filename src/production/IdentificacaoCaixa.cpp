#include "production/IdentificacaoCaixa.h"

#include "core/FormatSettings.h"
#include "core/Variant.h"
#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/MensagensErro.h"
#include "production/StationLog.h"
#include "production/ValoresCaixa.h"

namespace {

const QString preEtiquetaVazia = QStringLiteral("0000000000");

// The text as a number, written back as text ("000000123" gives "123"); empty when the text is
// empty or not a number.
QString numeroComoTexto(const QString &texto)
{
    const std::optional<double> numero = FormatSettings::current().parseNumber(texto.trimmed());
    return numero ? Variant(*numero).toString() : QString();
}

bool ehNumero(const QString &texto)
{
    return FormatSettings::current().parseNumber(texto.trimmed()).has_value();
}

// A product code or pre-label number that is not a number cannot name a box: the box is refused
// as unread, and the station log keeps what the line sent.
void leCodigos(const ContextoProducao &contexto, ValoresCaixa &caixa)
{
    const QString codigo = caixa.FRetorno.mid(0, 9);
    caixa.FCodigoProduto = numeroComoTexto(codigo);
    if (caixa.FCodigoProduto.isEmpty() || caixa.FCodigoProduto == QLatin1String("0")) {
        caixa.vERRO = MensagensErro::ERROR_0001;
        if (!codigo.trimmed().isEmpty() && caixa.FCodigoProduto.isEmpty())
            StationLog::aviso(contexto.origem,
                              QStringLiteral("leitura recusada: código do produto não numérico (leitura: \"%1\")").arg(caixa.FRetorno));
        return;
    }
    caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
    caixa.FTemperatura = caixa.FRetorno.mid(19, 1);
    caixa.FTipoLinha = caixa.FRetorno.mid(20, 1);
    if (caixa.FNumeroCaixa.trimmed().isEmpty() || caixa.FNumeroCaixa == preEtiquetaVazia) {
        caixa.vERRO = MensagensErro::ERROR_0001;
    } else if (!ehNumero(caixa.FNumeroCaixa)) {
        caixa.vERRO = MensagensErro::ERROR_0001;
        StationLog::aviso(contexto.origem,
                          QStringLiteral("leitura recusada: pré-etiqueta não numérica (leitura: \"%1\")").arg(caixa.FRetorno));
    }
}

// The pre-label's row lock: held until the box's transaction ends, so that a station offered the
// same pre-label at the same moment waits for this box before its own duplicate test.
void montaTravaPreEtiqueta(Query &q, const ValoresCaixa &caixa)
{
    q.setSql(QStringLiteral("select id_pre_etiqueta from xerma_pcp.pre_etiqueta"));
    q.add(QStringLiteral("where id_pre_etiqueta = :id_pre_etiqueta"));
    q.add(QStringLiteral("for update"));
    q.bindReal(QStringLiteral("id_pre_etiqueta"), Variant(caixa.FNumeroCaixa.trimmed()).toDouble());
}

void montaDuplicidade(Query &q, const ValoresCaixa &caixa)
{
    q.setSql(QStringLiteral("select id_lote_entrada from xerma_pcp.producao_automatica"));
    q.add(QStringLiteral("where id_pre_etiqueta = :id_pre_etiqueta"));
    q.add(QStringLiteral("and id_lote_entrada is not null"));
    q.bindReal(QStringLiteral("id_pre_etiqueta"), Variant(caixa.FNumeroCaixa.trimmed()).toDouble());
}

void montaPreEtiqueta(Query &q, const ValoresCaixa &caixa)
{
    q.setSql(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra,"));
    q.add(QStringLiteral("       lp.codigo_empresa"));
    q.add(QStringLiteral("  from xerma_pcp.pre_Etiqueta pe, xerma_pcp.linha_producao lp"));
    q.add(QStringLiteral(" where pe.id_linha_producao = lp.id_linha_producao"));
    q.add(QStringLiteral("   and pe.id_pre_etiqueta = :id_pre_etiqueta"));
    const QString numero = caixa.FNumeroCaixa.trimmed();
    q.bindReal(QStringLiteral("id_pre_etiqueta"), numero.isEmpty() ? 0.0 : Variant(numero).toDouble());
}

// The pre-label's line and its line row (the pre-label query already opened).
void lePreEtiqueta(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    Query &q = contexto.consultas.Q_Aux;
    if (q.isEmpty()) {
        caixa.vERRO = MensagensErro::ERROR_0004;
        contexto.linha.vLinhaProducao = 0;
        return;
    }
    contexto.linha.vLinhaProducao = q.field(QStringLiteral("id_linha_producao")).toInt();
    caixa.codigo_empresa_linha = q.field(QStringLiteral("codigo_empresa"));
    caixa.amostra = q.field(QStringLiteral("amostra")).toString();
    caixa.data_coleta_amostra = q.field(QStringLiteral("data_coleta_amostra"));

    Query &linha = contexto.consultas.Q_LinhaProducao;
    linha.close();
    linha.bindInteger(QStringLiteral("id_linha_producao"), contexto.linha.vLinhaProducao);
    linha.open();
    if (linha.isEmpty()) {
        caixa.vERRO = MensagensErro::ERROR_0014;
        return;
    }
    contexto.linha.vImprimiEtiquetaErro = linha.field(QStringLiteral("imprime_etiqueta_erro")).toInt();
    const Variant fabrica = linha.field(QStringLiteral("codigo_fabrica"));
    contexto.linha.codigo_fabrica = fabrica.isEmptyOrNull() ? QString() : fabrica.toString();
}

bool amostraPendente(const ValoresCaixa &caixa)
{
    return caixa.amostra == QLatin1String("S") && caixa.data_coleta_amostra.isEmptyOrNull();
}

} // namespace

void IdentificaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    leCodigos(contexto, caixa);
    if (caixa.vERRO.isEmpty()) {
        // The lock, the duplicate test under it and the pre-label go in one round trip, in that
        // order; the pre-label is used only when the box is not a duplicate.
        Query trava;
        montaTravaPreEtiqueta(trava, caixa);
        Query duplicidade;
        montaDuplicidade(duplicidade, caixa);
        Query &preEtiqueta = contexto.consultas.Q_Aux;
        montaPreEtiqueta(preEtiqueta, caixa);
        Query::openTogether({trava, duplicidade, preEtiqueta});
        if (!duplicidade.isEmpty())
            caixa.vERRO = MensagensErro::ERROR_0005;
    }
    if (caixa.vERRO.isEmpty())
        lePreEtiqueta(contexto, caixa);
    contexto.consultas.Q_Aux.close();   // the pre-label, read or not
    // Checked also after a refusal of the pre-label's line: a pending sample wins.
    if (amostraPendente(caixa))
        caixa.vERRO = MensagensErro::ERROR_0018;
}
