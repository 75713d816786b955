/*
 * Inserts ERP rows for tests through the alias Data_Base and hands back their keys, which the
 * caller passes on to link further rows, such as a line and a product to an order. Keys come from
 * one counter shared by all tables, and values reach the statements as named binds. Rows that
 * others refer to are inserted first: packaging before its product, an order before its item, a
 * lot entry before its log row.
 */
#include "support/ErpBuilders.h"

#include "db/DatabaseHelpers.h"
#include "db/Query.h"

#include <QAtomicInteger>

namespace ErpBuilders {
namespace {

// Null and empty strings both become a database null, so a test cannot store an empty text through
// this helper.
Variant orNull(const QString &text)
{
    return text.isEmpty() ? Variant(Variant::null) : Variant(text);
}

// Zero stands for "not given" in the builders' structs, so a real 0 cannot be stored through this
// helper. Columns where 0 is a proper value, such as the weight limits of an order item, are bound
// directly instead.
Variant orNull(double number)
{
    return number == 0 ? Variant(Variant::null) : Variant(number);
}

void run(const QString &sql, const std::initializer_list<std::pair<const char *, Variant>> &binds)
{
    Query q(QStringLiteral("Data_Base"), sql);
    // Names are given without the colon they have in the statement. A name that occurs twice in
    // the statement, such as :variacao or :criacao, is listed only once.
    for (const auto &[name, value] : binds)
        q.bind(QString::fromLatin1(name), value);
    q.exec();
}

} // namespace

double novaChave()
{
    // The first call gives 900000, the next 900001, whatever table the key is for, so an order and
    // its item never share a number. The atomic step keeps keys distinct across threads, and a
    // double holds whole numbers of this size exactly. The count starts over in each process.
    static QAtomicInteger<qint64> next(900000);
    return double(next.fetchAndAddRelaxed(1));
}

double criaLinha(const Linha &linha)
{
    const double id = novaChave();
    run(QStringLiteral("insert into xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                       "utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao, port_automatizacao, "
                       "timeout_pesagem, imprime_etiqueta_erro) "
                       "values (:id, :empresa, :descricao, 1, 1, :fornecedor, :host, :porta, :timeout, :erro)"),
        {{"id", id},
         {"empresa", linha.empresa},
         {"descricao", linha.descricao},
         {"fornecedor", orNull(linha.fornecedor)},
         {"host", orNull(linha.host)},
         {"porta", orNull(double(linha.porta))},
         {"timeout", linha.timeoutPesagem},
         {"erro", linha.imprimeEtiquetaErro ? 1 : 0}});
    // With permitidaAoUsuario false the line exists but has no row for the connected user, which
    // lets a test cover a line that user is not assigned to.
    if (linha.permitidaAoUsuario)
        run(QStringLiteral("insert into xerma_pcp.usuario_linha_producao (id_linha_producao, usuario) values (:id, :usuario)"),
            {{"id", id}, {"usuario", BuscaUsuario()}});
    return id;
}

double criaProduto(const Produto &produto)
{
    // Each product gets packaging of its own, so changing pesoCaixa for one product leaves the
    // others alone. It takes a key too: on a fresh counter the packaging is 900000 and the product
    // 900001.
    const double embalagem = novaChave();
    run(QStringLiteral("insert into xerma_ven.embalagem (id_embalagem, descricao, peso) values (:id, 'CAIXA DE TESTE', :peso)"),
        {{"id", embalagem}, {"peso", produto.pesoCaixa}});
    const double id = novaChave();
    // The key goes through qint64 because QString::number() on a double keeps six significant
    // digits: 1000000 would come out as "1e+06".
    const QString codigo = produto.codigo.isEmpty() ? QString::number(qint64(id)) : produto.codigo;
    // :variacao fills both the minimum and the maximum column, so the tolerance is the same on
    // both sides: 0.5 is stored as 0.5 below and 0.5 above. The type "V" is set only together with
    // pesoPadrao and is null otherwise.
    run(QStringLiteral("insert into xerma_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem, "
                       "peso_liquido, dias_validade, peso_bruto, permite_peso_padrao, tipo_peso_padrao, "
                       "variacao_peso_padrao_minimo, variacao_peso_padrao_maximo) values (:id, :codigo, :descricao, "
                       ":embalagem, :peso, :validade, :bruto, :padrao, :tipo_padrao, :variacao, :variacao)"),
        {{"id", id},
         {"codigo", codigo},
         {"descricao", produto.descricao},
         {"embalagem", embalagem},
         {"peso", produto.pesoLiquido},
         {"validade", produto.diasValidade},
         {"bruto", produto.pesoBruto},
         {"padrao", produto.pesoPadrao ? 1 : 0},
         {"tipo_padrao", produto.pesoPadrao ? Variant("V") : Variant(Variant::null)},
         {"variacao", produto.variacaoPesoPadrao}});
    return id;
}

OrdemCriada criaOrdemItem(const OrdemItem &ordem)
{
    // Braced initialisers are evaluated from left to right, so tabela gets the lower key and item
    // the next one.
    const OrdemCriada criada{novaChave(), novaChave()};
    run(QStringLiteral("insert into xerma_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, "
                       "data_programacao, id_linha_producao, origem) values (:id, :empresa, 'OP DE TESTE', 'A', :data, "
                       ":linha, 'P')"),
        {{"id", criada.tabela}, {"empresa", ordem.empresa}, {"data", ordem.dataProgramacao}, {"linha", orNull(ordem.linha)}});
    // The product is bound as it stands, not through orNull, so the caller has to supply a real
    // key. dataProgramacao serves both as the order's schedule date and as the item's production
    // date.
    run(QStringLiteral("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
                       "situacao, tipo_unidade_medida, quantidade_produzir, limite_minimo_peso, limite_maximo_peso, "
                       "data_producao) values (:id, :tabela, :produto, 'A', :tipo, :quantidade, :minimo, :maximo, :data)"),
        {{"id", criada.item},
         {"tabela", criada.tabela},
         {"produto", ordem.produto},
         {"tipo", ordem.tipoUnidade},
         {"quantidade", ordem.quantidadeProduzir},
         {"minimo", ordem.limiteMinimoPeso},
         {"maximo", ordem.limiteMaximoPeso},
         {"data", ordem.dataProgramacao}});
    return criada;
}

double criaPreEtiqueta(const PreEtiqueta &preEtiqueta)
{
    // A key given by the caller is used unchanged and does not move the counter, so it should stay
    // clear of the range from 900000 up. 0 cannot be requested as a key, since it asks for a fresh
    // one.
    const double id = preEtiqueta.id != 0 ? preEtiqueta.id : novaChave();
    // A product or order of 0 becomes null here, but linha is bound as it stands and has to be a
    // real key.
    run(QStringLiteral("insert into xerma_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
                       "sequencial_produto, id_tabela_pcp, amostra, data_criacao) "
                       "values (:id, :alfa, :linha, :produto, :tabela, :amostra, :criacao)"),
        {{"id", id},
         {"alfa", orNull(preEtiqueta.idAlfa)},
         {"linha", preEtiqueta.linha},
         {"produto", orNull(preEtiqueta.produto)},
         {"tabela", orNull(preEtiqueta.tabela)},
         {"amostra", preEtiqueta.amostra},
         {"criacao", preEtiqueta.criacao}});
    return id;
}

double criaLayout(const Layout &layout)
{
    const double id = novaChave();
    run(QStringLiteral("insert into xerma_ven.layout_exp (id_layout_exp, descricao, tipo, ativo, novo_layout, sql, "
                       "layout_etiqueta) values (:id, :descricao, :tipo, 1, 1, :sql, :zpl)"),
        {{"id", id}, {"descricao", layout.descricao}, {"tipo", layout.tipo}, {"sql", orNull(layout.sql)}, {"zpl", orNull(layout.zpl)}});
    return id;
}

double criaTurno(const Turno &turno)
{
    const double id = novaChave();
    run(QStringLiteral("insert into xerma_pcp.turno (id_turno, descricao, hora_inicio, hora_fim) "
                       "values (:id, :descricao, :inicio, :fim)"),
        {{"id", id}, {"descricao", turno.descricao}, {"inicio", turno.inicio}, {"fim", turno.fim}});
    // Adds one link row for each entry, after the shift they refer to. An empty list leaves a
    // shift that no line works, and a line listed twice is inserted twice.
    for (double linha : turno.linhas)
        run(QStringLiteral("insert into xerma_pcp.linha_producao_turno (id_linha_producao, id_turno) values (:linha, :id)"),
            {{"linha", linha}, {"id", id}});
    return id;
}

double criaRegistroLog(const RegistroLog &registro)
{
    const double id = novaChave();
    // The word user in the values is not a bind: the server fills in the role of the current
    // connection.
    run(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
                       "id_lote_entrada, data_criacao, usuario_criacao, string_plc, mensagem_erro, origem_automatica) "
                       "values (:id, :linha, :lote, :criacao, user, :plc, :mensagem, :origem)"),
        {{"id", id},
         {"linha", orNull(registro.linha)},
         {"lote", orNull(registro.loteEntrada)},
         {"criacao", registro.criacao},
         {"plc", orNull(registro.stringPlc)},
         {"mensagem", orNull(registro.mensagem)},
         {"origem", registro.origemAutomatica}});
    return id;
}

double criaCaixaProduzida(const CaixaProduzida &caixa)
{
    const double id = novaChave();
    // The box number is the digits of the lot key, so it differs from box to box. :criacao sets
    // the production date as well as the creation date, so a box dated in the past is consistently
    // old in both columns.
    run(QStringLiteral("insert into xerma_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
                       "sequencial_produto, peso, quantidade, producao, id_item_tabela_pcp, id_linha_producao, "
                       "peso_padrao_real, data_criacao) values (:id, :numero, :criacao, :produto, :peso, 1, 1, :item, "
                       ":linha, :padrao, :criacao)"),
        {{"id", id},
         {"numero", QString::number(qint64(id))},
         {"criacao", caixa.criacao},
         {"produto", caixa.produto},
         {"peso", caixa.peso},
         {"item", orNull(caixa.item)},
         {"linha", orNull(caixa.linha)},
         {"padrao", orNull(caixa.pesoPadraoReal)}});
    // Line and time are copied from the box, so both rows agree. The message and stringPlc keep
    // the defaults of RegistroLog, so the logged text stays the same whatever peso the box has.
    // The log row's own key is dropped; callers get the lot entry's.
    RegistroLog registro;
    registro.linha = caixa.linha;
    registro.loteEntrada = id;
    registro.criacao = caixa.criacao;
    criaRegistroLog(registro);
    return id;
}

} // namespace ErpBuilders
