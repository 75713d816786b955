/*
 * Builds the rows of the automation log from a box's values and inserts them under a key taken
 * from a sequence. linhaDaCaixa gathers what the two error rows share, and LinhaErroCaixa and
 * LinhaThreadInterrompida then each set the line by their own rule. The key can be read in one
 * call or in two halves around a caller's own opening of the query; either way it must be known
 * before InsereProducaoAutomatica runs.
 */
#include "production/ProducaoAutomaticaLog.h"

#include "core/FormatSettings.h"
#include "db/Query.h"
#include "labels/ValorBind.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"

namespace {

// The text column's size; a longer reading from the line is cut so that its row is still written.
constexpr int tamanhoStringPlc = 4000;

Variant cortaStringPlc(const Variant &leitura)
{
    // Only text is cut: a 4200-character reading keeps its first 4000, and a null passes through
    // unchanged.
    return leitura.type() == Variant::Type::Text ? Variant(leitura.toString().left(tamanhoStringPlc)) : leitura;
}

// The pre-label number as a number; null when there is none or it is not a number (a garbled
// reading still gets its row, with the reading in string_plc).
Variant numeroPreEtiqueta(const QString &numero)
{
    if (numero.trimmed().isEmpty())
        return Variant(Variant::null);
    const std::optional<double> valor = FormatSettings::current().parseNumber(numero);
    return valor ? Variant(*valor) : Variant(Variant::null);
}

// The production date as text in the process's date format (the session reads it with its own).
Variant dataComoTexto(const Variant &data)
{
    return data.isEmptyOrNull() ? Variant(Variant::null) : Variant(data.toDateTime().toString());
}

LinhaProducaoAutomatica linhaDaCaixa(const ValoresCaixa &caixa)
{
    LinhaProducaoAutomatica linha;
    linha.idPreEtiqueta = numeroPreEtiqueta(caixa.FNumeroCaixa);
    // An id of 0 means that the box has no lot entry yet, and the column stays null.
    linha.idLoteEntrada = caixa.vIdLoteEntrada > 0 ? Variant(caixa.vIdLoteEntrada) : Variant(Variant::null);
    linha.dataProducao = dataComoTexto(caixa.data_producao);
    linha.stringPlc = textoOuNulo(caixa.FRetorno);
    linha.mensagemErro = textoOuNulo(caixa.vERRO);
    // The order number takes the same tolerant conversion as the pre-label, so an unreadable one
    // becomes null and does not stop the error row.
    linha.idTabelaPcp = numeroPreEtiqueta(caixa.numero_op);
    return linha;
}

} // namespace

double NovoIdProducaoAutomatica()
{
    Query q;
    MontaNovoIdProducaoAutomatica(q);
    q.open();
    return NovoIdLido(q);
}

void MontaNovoIdProducaoAutomatica(Query &q)
{
    q.setSql(QStringLiteral(" select xerma_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"));
}

double NovoIdLido(const Query &q)
{
    // The query must already be open, by the caller or by NovoIdProducaoAutomatica.
    return q.field(QStringLiteral("id_producao_automatica")).toDouble();
}

void InsereProducaoAutomatica(double idProducaoAutomatica, const LinhaProducaoAutomatica &linha)
{
    Query q;
    q.setSql(QStringLiteral("insert into xerma_pcp.producao_automatica"));
    q.add(QStringLiteral("  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,"));
    q.add(QStringLiteral("   data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp)"));
    q.add(QStringLiteral("values"));
    q.add(QStringLiteral("  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao,"));
    q.add(QStringLiteral("   sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp)"));
    q.bindReal(QStringLiteral("id_producao_automatica"), idProducaoAutomatica);
    q.bind(QStringLiteral("id_linha_producao"), linha.idLinhaProducao);
    q.bind(QStringLiteral("id_pre_etiqueta"), linha.idPreEtiqueta);
    q.bind(QStringLiteral("id_lote_entrada"), linha.idLoteEntrada);
    q.bind(QStringLiteral("data_producao"), linha.dataProducao);
    q.bind(QStringLiteral("string_plc"), cortaStringPlc(linha.stringPlc));
    q.bind(QStringLiteral("mensagem_erro"), linha.mensagemErro);
    q.bind(QStringLiteral("id_tabela_pcp"), linha.idTabelaPcp);
    q.exec();
}

double GravaProducaoAutomatica(const LinhaProducaoAutomatica &linha)
{
    // A sequence value is not given back when the insert fails, so the keys can have gaps.
    const double id = NovoIdProducaoAutomatica();
    InsereProducaoAutomatica(id, linha);
    return id;
}

LinhaProducaoAutomatica LinhaErroCaixa(const ValoresCaixa &caixa, int vLinhaProducao)
{
    LinhaProducaoAutomatica linha = linhaDaCaixa(caixa);
    linha.idLinhaProducao = vLinhaProducao != 0 ? Variant(vLinhaProducao) : Variant(Variant::null);
    // The comparison is by prefix, so text after the code does not matter. The reading itself
    // still goes to string_plc.
    if (caixa.vERRO.startsWith(MensagensErro::ERROR_0004))
        linha.idPreEtiqueta = Variant(Variant::null);
    return linha;
}

LinhaProducaoAutomatica LinhaThreadInterrompida(const ValoresCaixa &caixa, int vLinhaProducao)
{
    LinhaProducaoAutomatica linha = linhaDaCaixa(caixa);
    // Unlike LinhaErroCaixa, a line of 0 is written as 0, and the pre-label number is kept even
    // with ERROR_0004.
    linha.idLinhaProducao = Variant(vLinhaProducao);
    return linha;
}
