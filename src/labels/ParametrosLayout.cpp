/*
 * Fills the named parameters of a layout's SQL from the label job. Both builders parse the SQL for
 * its names and walk the shared table of parametrosComuns, computing a value only when its name is
 * used, so an unused name costs no database look-up. MontaParametrosZPL adds to the caller's list
 * and then appends the job's additional parameters. MontaBindsLayoutFixo returns converted values
 * and has its own rules for the company and the expiry date.
 */
#include "labels/ParametrosLayout.h"

#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "db/SqlParameters.h"
#include "db/Workstation.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "labels/TParametrosEtiqueta.h"

namespace {

// Both sides of the comparison are put in upper case, so the spelling of the station name does not
// matter.
Variant maquinaDaEstacao()
{
    return BuscaValorCampo(QStringLiteral("XERMA_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                           QStringLiteral("upper(ESTACAO)"), Variant(NomeEstacao().toUpper()));
}

// The company of the job's line, or the job's company when it has no line.
Variant empresaDaLinha(const TEtiqueta &e)
{
    if (e.idLinhaProducao == 0)
        return e.codigoEmpresa;
    return BuscaValorCampo(QStringLiteral("XERMA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("ID_LINHA_PRODUCAO"), Variant(e.idLinhaProducao));
}

// The value is held as a function and not as a Variant, because some entries query the database
// when called.
struct Declarado {
    const char *nome;
    quint8 tipo;
    std::function<Variant()> valor;
};

std::vector<Declarado> parametrosComuns(const TGeraEtiquetaTesteira &t)
{
    // The lambdas refer to the job itself, so the list must not outlive t. Making e a local copy
    // would leave them pointing at a dead object.
    const TEtiqueta &e = t.etiqueta;
    // Some values go by two names: DATA repeats DATA_PRODUCAO, and PESO repeats PESO_LIQUIDO. A
    // SQL text that uses both gets both.
    return {
        {"ID_LOTE_ENTRADA", ftFloat, [&] { return e.idLoteEntrada; }},
        {"NUMERO_CAIXA", ftString, [&] { return Variant(e.numeroCaixa); }},
        {"ID_IDIOMA", ftFloat, [&] { return e.idIdioma; }},
        {"MAQUINA", ftString, [] { return maquinaDaEstacao(); }},
        {"DATA_IMPRESSA", ftDateTime, [&] { return Variant(e.dataImpressa); }},
        {"DATA_PRODUCAO", ftDateTime, [&] { return Variant(e.dataProducao); }},
        {"DATA", ftDateTime, [&] { return Variant(e.dataProducao); }},
        {"PESO", ftFloat, [&] { return Variant(e.pesoLiquido); }},
        {"NUMERO_LOTE", ftFloat, [&] { return Variant(e.numeroLote); }},
        {"DATA_VALIDADE", ftDateTime, [&] { return Variant(e.dataValidade); }},
        {"QUANTIDADE", ftFloat, [&] { return Variant(double(e.qtdPC)); }},
        {"CODIGO_PRODUTO", ftString, [&] { return Variant(e.codigoProduto); }},
        {"TARA_CAIXA", ftFloat, [&] { return Variant(e.taraCaixa); }},
        {"TARA_EMBALAGEM", ftFloat, [&] { return Variant(e.taraEmbalagem); }},
        {"PESO_BRUTO", ftFloat, [&] { return Variant(e.pesoBruto); }},
        {"PESO_LIQUIDO", ftFloat, [&] { return Variant(e.pesoLiquido); }},
        {"SEQUENCIAL_PRODUTO", ftFloat, [&] { return Variant(e.sequencialProduto); }},
        {"CODIGO_EMPRESA", ftFloat, [&] { return empresaDaLinha(e); }},
        {"CLIENTE", ftFloat, [&] { return e.codigoCliente; }},
        {"CODIGO_FABRICA", ftString, [&] { return Variant(e.codigoFabricaCodBar); }},
        {"PRODUTO_SIMILAR", ftString, [&] { return e.codigoProdutoSimilar; }},
        {"SEQUENCIAL_PRODUTO_SIMILAR", ftFloat, [&] { return e.sequencialProdutoSimilar; }},
        {"ID_CARCACA_PESAGEM", ftFloat, [&] { return e.idCarcacaPesagem; }},
        {"CRACHA", ftString, [&] { return Variant(e.cracha); }},
        {"DATA_ABATE", ftDateTime, [&] { return e.dataAbate; }},
        {"EMPRESA_CONECTADA", ftFloat, [] { return BuscaEmpresaAtual(); }},
        {"ID_PALLET", ftFloat, [&] { return e.idPallet; }},
        {"ID_GANCHEIRA", ftFloat, [&] { return e.idGancheira; }},
        {"BANDA", ftInteger, [&] { return Variant(e.banda); }},
    };
}

} // namespace

void MontaParametrosZPL(const TGeraEtiquetaTesteira &thread, const QString &sqlLayout, TParametrosEtiquetaList &lista)
{
    const TEtiqueta &e = thread.etiqueta;
    const QStringList usados = parseSqlParameters(sqlLayout).names;
    // The value function runs inside the test, so a name the SQL lacks triggers no look-up. The
    // comparison is case-sensitive, against the names as parseSqlParameters returns them.
    auto declara = [&](const QString &nome, quint8 tipo, const std::function<Variant()> &valor) {
        if (usados.contains(nome))
            lista.Add(nome, valor(), tipo);
    };
    for (const Declarado &p : parametrosComuns(thread))
        declara(QLatin1String(p.nome), p.tipo, p.valor);
    declara(QStringLiteral("RASTREABILIDADE"), ftString, [&] { return Variant(e.rastreabilidade); });
    declara(QStringLiteral("ID_TABELA_PCP"), ftFloat, [&] { return e.idTabelaPcp; });
    declara(QStringLiteral("ID_ITEM_TABELA_PCP"), ftFloat, [&] { return e.idItemTabelaPcp; });
    // EMPRESA depends on the kind of label: an internal label passes the product code as text,
    // another label the company as a number. The SQL of a layout must suit the kind it is used
    // for.
    if (e.etiquetaInterna) {
        declara(QStringLiteral("REPRESENTANTE"), ftInteger, [&] { return Variant(thread.quantidadeEtiquetasInternas); });
        declara(QStringLiteral("QUANTIDADE_ETIQUETAS"), ftInteger, [&] { return Variant(thread.quantidadeEtiquetasInternas); });
        declara(QStringLiteral("EMPRESA"), ftString, [&] { return Variant(e.codigoProduto); });
        declara(QStringLiteral("CODIGO_BARRA"), ftString, [&] { return Variant(e.codigoBarrasEtiquetaInterna); });
    } else {
        declara(QStringLiteral("EMPRESA"), ftFloat, [&] { return empresaDaLinha(e); });
    }
    // The query may be absent or not open, and then nothing is added. Its rows go in as text
    // without a look at the names in the SQL, so one may repeat a name declared above. The loop
    // leaves the query at its end.
    if (Query *adicionais = e.Q_ParametrosAdicionais; adicionais && adicionais->isActive())
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add(adicionais->field(QStringLiteral("parametro")).toString(),
                      Variant(adicionais->field(QStringLiteral("valor")).toString()), ftString);
}

BindsLayout MontaBindsLayoutFixo(const TGeraEtiquetaTesteira &thread, const QString &sqlLayout)
{
    const TEtiqueta &e = thread.etiqueta;
    const QStringList usados = parseSqlParameters(sqlLayout).names;
    BindsLayout binds;
    // Converts the value to the declared type before storing it. The name test is needed here for
    // EMPRESA, which is passed below without a check of its own.
    auto liga = [&](const QString &nome, quint8 tipo, const Variant &valor) {
        if (usados.contains(nome))
            binds.emplace_back(nome, valorTipado(TParametrosEtiqueta{nome, valor, tipo}));
    };
    for (const Declarado &p : parametrosComuns(thread)) {
        const QString nome = QLatin1String(p.nome);
        // The test in liga would come too late to save the look-up, since its argument is computed
        // before the call.
        if (!usados.contains(nome))
            continue;
        Variant valor = p.valor();
        // When the production line yields no company, the job's own company stands in.
        // MontaParametrosZPL has no such step and passes the empty value on.
        if (nome == QLatin1String("CODIGO_EMPRESA") && valor.toString().trimmed().isEmpty())
            valor = e.codigoEmpresa;
        // A fixed layout takes the expiry date as a date.
        liga(nome, nome == QLatin1String("DATA_VALIDADE") ? quint8(ftDate) : p.tipo, valor);
        // EMPRESA reuses the company just found, so a SQL text that names both runs the look-up
        // once.
        if (nome == QLatin1String("CODIGO_EMPRESA"))
            liga(QStringLiteral("EMPRESA"), ftFloat, valor);
    }
    // The loop handles EMPRESA only along with CODIGO_EMPRESA. This covers a SQL text that names
    // EMPRESA alone, and the second condition keeps it from being bound twice.
    if (usados.contains(QStringLiteral("EMPRESA")) && !usados.contains(QStringLiteral("CODIGO_EMPRESA"))) {
        Variant valor = empresaDaLinha(e);
        if (valor.toString().trimmed().isEmpty())
            valor = e.codigoEmpresa;
        liga(QStringLiteral("EMPRESA"), ftFloat, valor);
    }
    return binds;
}
