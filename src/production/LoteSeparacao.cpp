/*
 * Places a weighed box in a separation lot, applies the destination's sample rules and writes the
 * outcome to the box's pre-label. The steps share the open queries of contexto.consultas as well
 * as lote_ and anterior_. The box's earlier pass is read first, then the lot; the order's weight
 * is checked, the lot is updated or replaced, and the sample rules run last. Weights are compared
 * in whole grams. Refusals go to caixa.vERRO, and one from the sample rules still leaves the lot
 * and pre-label written.
 */
#include "production/LoteSeparacao.h"

#include "core/NumberPattern.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/Gramas.h"
#include "production/LoteSeparacaoSql.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"

#include <cmath>

namespace {

// A query that is closed or out of rows reads as 0, so a missing lot has id 0 and a missing label
// has weight 0; the steps below rely on this instead of testing each query.
Variant campo(const Query &q, const char *nome)
{
    return q.isActive() && !q.eof() ? q.field(QLatin1String(nome)) : Variant(0);
}

double numero(const Query &q, const char *nome)
{
    return campo(q, nome).toDouble();
}

// Rounds to the nearest integer, halves to even.
double arredondaPar(double valor)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(valor);
}

// The destination rules and the box's lot as they stand while the box is placed.
struct Lote {
    double id = 0;
    double sequenciaEtiqueta = 0;
    double amostrasAutomaticas = 0;
    double qtdAmostras = 0;      // boxes of the lot already marked as samples
    double media = 0;            // average net weight of the lot's boxes
};

// What the box's own pre-label holds from an earlier pass: a box refused after it was placed in
// its lot (a sample, or refused by the sample rules) is weighed again once it comes back.
struct PassagemAnterior {
    double idLote = 0;           // 0 when the box is not yet in a lot of the production day
    double sequenciaEtiqueta = 0;
    double peso = 0;             // its weight already counted in the lot
    bool amostra = false;        // taken as a sample; back here, it has been collected
};

// One box's run through the lot rules. The queries stay open between steps, so a step that reopens
// or moves one changes what later steps read.
class ControleLote {
public:
    ControleLote(ContextoProducao &contexto, ValoresCaixa &caixa)
        : q_(contexto.consultas), contexto_(contexto), caixa_(caixa)
    {
    }

    void executa()
    {
        if (!abreDestino())
            return;
        // This must come before leLoteAtual: it fills anterior_, which decides the lot to open,
        // and it uses Q_PreEtiqueta, which leLoteAtual then reopens for the order's labels.
        const PreEtiquetaValores valores = valoresDaPreEtiqueta();
        leLoteAtual();
        if (numero(q_.Q_DestinoOP, "CONTROLE_LOTE_POR_OP") == 1) {
            controlaPesoDaOrdem();
            if (!caixa_.vERRO.isEmpty())
                return;
        }
        if (anterior_.idLote != 0)
            mantemLote();
        else
            colocaNoLote();
        aplicaAmostras(valores);
    }

private:
    // The defaults describe a box that is not a sample. The update overwrites all of these
    // columns, so the automatic mark, date and user already on the pre-label are carried here to
    // be written back.
    struct PreEtiquetaValores {
        QString amostra = QStringLiteral("N");
        Variant amostraAutomatica = Variant(Variant::null);
        Variant dataSeparacao = Variant(Variant::null);
        Variant userSeparacao = Variant(Variant::null);
    };

    double sequencial() const { return caixa_.FSequencialProduto.toDouble(); }
    double ordem() const { return caixa_.item.id_tabela_pcp; }
    double preEtiqueta() const { return Variant(caixa_.FNumeroCaixa.trimmed()).toDouble(); }
    // In grams, what the box adds to its lot: its weight, less what an earlier pass already counted.
    qint64 acrescimo() const { return gramas(caixa_.Peso_Gravar) - gramas(anterior_.peso); }
    // The lots are kept by the day of production: an item's own production date may carry a time.
    Variant diaDeProducao() const
    {
        return caixa_.data_producao.isEmptyOrNull() ? caixa_.data_producao : Variant(caixa_.data_producao.toDateTime().date());
    }

    // False when the item has no destination row or the destination does not use separation lots;
    // executa then leaves the box untouched.
    bool abreDestino()
    {
        Query &destino = q_.Q_DestinoOP;
        destino.close();
        destino.setSql(LoteSeparacaoSql::destinoOP());
        destino.bindReal(QStringLiteral("id_tabela_pcp"), ordem());
        destino.bindReal(QStringLiteral("sequencial_produto"), sequencial());
        destino.open();
        return !destino.isEmpty() && numero(destino, "UTILIZA_SEPARACAO_LOTE") == 1;
    }

    // With idLote 0 the query picks the newest lot of the product and day; if there is none,
    // lote_.id becomes 0.
    void abreLote(double idLote)
    {
        Query &lote = q_.Q_LoteSeparacao;
        lote.close();
        lote.setSql(LoteSeparacaoSql::loteSeparacao());
        lote.bind(QStringLiteral("data_producao"), diaDeProducao());
        lote.bindReal(QStringLiteral("sequencial_produto"), sequencial());
        lote.bindReal(QStringLiteral("id_lote_separacao"), idLote);
        lote.open();
        lote_.id = numero(lote, "ID_LOTE_SEPARACAO");

        Query &amostras = q_.Q_PreEtiquetaQtdAmostra;
        amostras.close();
        amostras.setSql(LoteSeparacaoSql::preEtiquetaQtdAmostra());
        amostras.bindReal(QStringLiteral("id_lote_separacao"), lote_.id);
        amostras.open();
        lote_.qtdAmostras = numero(amostras, "QTD_AMOSTRAS");
    }

    // A 0 for the label or the order turns that filter off. The sums cover only labels that pass
    // the filters, so with ordem() they are the order's share of a lot.
    void abrePreEtiquetas(double idPreEtiqueta, double idTabela)
    {
        Query &etiquetas = q_.Q_PreEtiqueta;
        etiquetas.close();
        etiquetas.setSql(LoteSeparacaoSql::preEtiqueta());
        etiquetas.bindReal(QStringLiteral("SEQUENCIAL_PRODUTO"), sequencial());
        etiquetas.bindReal(QStringLiteral("ID_PRE_ETIQUETA"), idPreEtiqueta);
        etiquetas.bindReal(QStringLiteral("ID_TABELA_PCP"), idTabela);
        etiquetas.bind(QStringLiteral("DATA_PRODUCAO"), diaDeProducao());
        etiquetas.open();
        etiquetas.first();
    }

    // C2: the product's newest lot of the production date, or the lot the box already belongs
    // to, and the order's labels in it.
    void leLoteAtual()
    {
        abreLote(anterior_.idLote);
        abrePreEtiquetas(0, ordem());
        // After first() the query stands on the newest lot, which need not be the box's own, so it
        // is moved before the average is read.
        if (anterior_.idLote != 0)
            posicionaNoLote(anterior_.idLote);
        lote_.media = numero(q_.Q_PreEtiqueta, "MEDIA_PESO_LIQUIDO");
    }

    // The labels come newest lot first: the first row of a lot carries its sums.
    void posicionaNoLote(double idLote)
    {
        Query &etiquetas = q_.Q_PreEtiqueta;
        while (!etiquetas.eof() && numero(etiquetas, "ID_LOTE_SEPARACAO") != idLote)
            etiquetas.next();
    }

    // C3: the order's planned weight, and no other order of the same product left unfinished.
    void controlaPesoDaOrdem()
    {
        const double planejado = numero(q_.Q_DestinoOP, "QUANTIDADE_PRODUZIR");
        // With 1000 kg planned, 985.5 kg in the lot and a new box of 15.05 kg, 985500 + 15050 =
        // 1000550 g exceeds 1000000 g and the box is refused.
        if (lote_.id != 0 && gramas(numero(q_.Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO")) + acrescimo() > gramas(planejado)) {
            caixa_.vERRO = MensagensErro::ERROR_0021;
            return;
        }
        Query &ativas = q_.Q_BuscaOPAtiva;
        ativas.close();
        ativas.setSql(LoteSeparacaoSql::buscaOPAtiva());
        ativas.bindReal(QStringLiteral("sequencial_produto"), sequencial());
        ativas.bindInteger(QStringLiteral("id_linha_producao"), contexto_.linha.vLinhaProducao);
        ativas.bind(QStringLiteral("id_destino_abate"), campo(q_.Q_DestinoOP, "ID_DESTINO_ABATE"));
        ativas.bind(QStringLiteral("data_producao"), diaDeProducao());
        ativas.open();
        for (ativas.first(); !ativas.eof(); ativas.next()) {
            if (numero(ativas, "ID_TABELA_PCP") == ordem() && gramas(numero(ativas, "RESTANTE")) < acrescimo()) {
                caixa_.vERRO = MensagensErro::ERROR_0021;
                return;
            }
        }
        // Another order blocks this one when it already has weight in lots and room for more than
        // an average box. The loop does not stop at a match, so the last such order is the one
        // named.
        for (ativas.first(); !ativas.eof(); ativas.next()) {
            const double restante = numero(ativas, "RESTANTE");
            if (gramas(restante) > gramas(lote_.media) && numero(ativas, "peso_liquido") > 0 && numero(ativas, "ID_TABELA_PCP") != ordem())
                caixa_.vERRO = MensagensErro::ERROR_0022_Composto(campo(ativas, "ID_TABELA_PCP").toString(),
                                                                   FormatFloat(QStringLiteral("#,##0.00"), restante));
        }
    }

    // C4: the current lot takes the box, or a new lot opens.
    void colocaNoLote()
    {
        const Query &lote = q_.Q_LoteSeparacao;
        const Query &etiquetas = q_.Q_PreEtiqueta;
        const double total = numero(etiquetas, "TOTAL_PESO_LIQUIDO") + caixa_.Peso_Gravar;
        const double limite = numero(lote, "PESO_LIMITE_LOTE");
        const double desdeUltima = DataHoraServidor() - campo(etiquetas, "DATA_CRIACAO").toDateTime();
        // An overweight lot still goes on while its sample count differs from its target: at a
        // limit of 500 kg, 507 kg with 1 of 2 samples continues. The stop time has no such
        // exception. With no lot for the day, limit, count and target all read 0, so a box with
        // weight opens a new lot.
        const bool continua = (gramas(total) <= gramas(limite) || lote_.qtdAmostras != numero(lote, "TOTAL_AMOSTRAS"))
            && desdeUltima <= numero(q_.Q_DestinoOP, "TEMPO_PARADA_LOTE");
        if (continua)
            continuaLote(total, limite);
        else
            renovaLote();
    }

    void continuaLote(double total, double limite)
    {
        lote_.sequenciaEtiqueta = numero(q_.Q_PreEtiqueta, "ULTIMA_SEQUENCIA") + 1;
        lote_.amostrasAutomaticas = numero(q_.Q_PreEtiqueta, "TOTAL_AMOSTRA_AUTOMATICA");
        // The lot is finished once another average box would not fit: 490 kg with this box, an
        // average of 12 kg and a limit of 500 kg give 502 kg, so it becomes "F". The average is
        // the one from before this box.
        atualizaLote(gramas(total) + gramas(lote_.media) > gramas(limite));
    }

    // A box back from an earlier pass keeps its lot and label sequence; the lot takes only the
    // change of its weight, and a lot already finished stays finished.
    void mantemLote()
    {
        const Query &lote = q_.Q_LoteSeparacao;
        lote_.sequenciaEtiqueta = anterior_.sequenciaEtiqueta;
        lote_.amostrasAutomaticas = numero(q_.Q_PreEtiqueta, "TOTAL_AMOSTRA_AUTOMATICA");
        // A box counted at 15.05 kg and now weighing 15.20 kg adds 150 g; a lighter one gives a
        // negative change and lowers the totals.
        const qint64 total = gramas(numero(q_.Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO")) + acrescimo();
        atualizaLote(campo(lote, "SITUACAO").toString() == QLatin1String("F")
                     || total + gramas(lote_.media) > gramas(numero(lote, "PESO_LIMITE_LOTE")));
    }

    // Q_LoteSeparacao is not reopened after the update, so aplicaAmostras still reads the lot's
    // weight as it stood before this pass and takes the earlier weight off it.
    void atualizaLote(bool encerra)
    {
        const double produzido = (gramas(numero(q_.Q_LoteSeparacao, "PESO_PRODUZIDO")) + acrescimo()) / 1000.0;
        Query &aux = q_.Q_Aux;
        aux.close();
        aux.setSql(LoteSeparacaoSql::atualizaLote());
        aux.bindReal(QStringLiteral("PESO_PRODUZIDO"), produzido);
        aux.bindText(QStringLiteral("SITUACAO"), encerra ? QStringLiteral("F") : QStringLiteral("A"));
        aux.bindReal(QStringLiteral("ID_LOTE_SEPARACAO"), lote_.id);
        aux.exec();
    }

    // Finishes the current lot and opens the next. The sequence number runs over all lots of the
    // day, whatever the product.
    void renovaLote()
    {
        Query &aux = q_.Q_Aux;
        aux.close();
        aux.setSql(LoteSeparacaoSql::encerraLote());
        aux.bindReal(QStringLiteral("ID_LOTE_SEPARACAO"), lote_.id);
        aux.exec();

        aux.setSql(LoteSeparacaoSql::maiorSequenciaLote());
        // Q_Aux still carries the bind of the closing update, which the new text does not have.
        aux.clearBinds();
        aux.bind(QStringLiteral("data_lote"), diaDeProducao());
        aux.open();
        const double sequenciaLote = numero(aux, "sequencia_lote") + 1;
        aux.close();

        const Query &destino = q_.Q_DestinoOP;
        const double novoId = ProximoValorSequencia(QStringLiteral("XERMA_PCP.SQ_LOTE_SEPARACAO"));
        Query &insere = q_.Q_InsereLoteSeparacao;
        insere.setSql(LoteSeparacaoSql::insereLoteSeparacao());
        insere.bindReal(QStringLiteral("id_lote_separacao"), novoId);
        insere.bind(QStringLiteral("codigo_empresa"), caixa_.codigo_empresa_linha);
        insere.bind(QStringLiteral("data_lote"), diaDeProducao());
        insere.bindReal(QStringLiteral("sequencial_produto"), sequencial());
        insere.bindReal(QStringLiteral("sequencia_lote"), sequenciaLote);
        // A lot controlled by order may hold the order's whole planned weight; otherwise the
        // destination's maximum applies.
        insere.bindReal(QStringLiteral("peso_limite_lote"), numero(destino, "CONTROLE_LOTE_POR_OP") != 1
                                                                ? numero(destino, "QTDE_MAXIMA_KG_LOTE")
                                                                : numero(destino, "QUANTIDADE_PRODUZIR"));
        insere.bindReal(QStringLiteral("peso_produzido"), caixa_.Peso_Gravar);
        // The first and last flags count as one sample each: 1 + 1 with 2 random boxes gives a
        // target of 4.
        insere.bindReal(QStringLiteral("total_amostras"), numero(destino, "COLETA_PRIMEIRA_CAIXA_LOTE")
                                                              + numero(destino, "COLETA_ULTIMA_CAIXA_LOTE")
                                                              + numero(destino, "QTDE_CAIXA_COLETA_LOTE"));
        insere.bindText(QStringLiteral("situacao"), QStringLiteral("A"));
        insere.exec();

        lote_.sequenciaEtiqueta = 1;
        lote_.amostrasAutomaticas = 0;
        // Loads the new row, so the sample rules use its id, limit and target instead of the
        // finished lot's.
        abreLote(novoId);
    }

    // C5: what the box's own pre-label already holds about samples, and the lot, sequence and
    // weight an earlier pass gave it.
    PreEtiquetaValores valoresDaPreEtiqueta()
    {
        // The query joins the label to its lot and filters by day, so a row appears only when an
        // earlier pass placed the box in a lot of this production day. Otherwise anterior_ keeps
        // its zeros and acrescimo() is the full weight.
        abrePreEtiquetas(preEtiqueta(), 0);
        PreEtiquetaValores valores;
        const Query &propria = q_.Q_PreEtiqueta;
        if (!propria.isEmpty()) {
            valores.amostraAutomatica = propria.field(QStringLiteral("amostra_automatica"));
            valores.dataSeparacao = propria.field(QStringLiteral("data_separacao_amostra"));
            valores.userSeparacao = propria.field(QStringLiteral("user_separacao_amostra"));
            anterior_.idLote = numero(propria, "ID_LOTE_SEPARACAO");
            anterior_.sequenciaEtiqueta = numero(propria, "SEQUENCIA_ETIQUETA");
            anterior_.peso = numero(propria, "PESO_LIQUIDO");
            anterior_.amostra = campo(propria, "AMOSTRA").toString() == QLatin1String("S");
        }
        return valores;
    }

    // Spreads the random samples over the lot by weight. With first 1, last 1, 3 random boxes and
    // a limit of 1000 kg, n is 4 and passo is 250. After the first sample k is 1 and the next is
    // taken from 250 kg on; with 2 and 3 samples taken the thresholds are 500 and 750.
    bool amostraAleatoria(double produzido) const
    {
        const Query &destino = q_.Q_DestinoOP;
        const double primeira = numero(destino, "COLETA_PRIMEIRA_CAIXA_LOTE");
        const double n = primeira + numero(destino, "COLETA_ULTIMA_CAIXA_LOTE") + numero(destino, "QTDE_CAIXA_COLETA_LOTE") - 1;
        if (n <= 0)
            return false;   // no random boxes to spread over the lot
        double passo = arredondaPar(numero(q_.Q_LoteSeparacao, "PESO_LIMITE_LOTE") / n);
        const double k = lote_.amostrasAutomaticas - primeira + 1;
        // For a k of 1 or less the threshold stays at one step; multiplying by 0 would let any box
        // pass as a sample.
        if (k > 1)
            passo = k * passo;
        return arredondaPar(produzido) >= passo;
    }

    // C6-C8: the sample rules and the pre-label update.
    void aplicaAmostras(PreEtiquetaValores valores)
    {
        const Query &destino = q_.Q_DestinoOP;
        // What the lot held without this box.
        const double produzido = (gramas(numero(q_.Q_LoteSeparacao, "PESO_PRODUZIDO")) - gramas(anterior_.peso)) / 1000.0;
        const double planejado = numero(destino, "QUANTIDADE_PRODUZIR");
        // A sample back from its collection is not taken again.
        if (numero(destino, "UTILIZA_COLETA_LOTE") == 1 && !(anterior_.idLote != 0 && anterior_.amostra)) {
            bool amostra = false;
            // The first rule that fits decides. For the last box, the weight held plus one average
            // box must reach the order's plan or equal the lot's limit: 988 kg and 12 kg meet a
            // plan of 1000 kg.
            if (numero(destino, "COLETA_PRIMEIRA_CAIXA_LOTE") == 1 && lote_.sequenciaEtiqueta == 1)
                amostra = true;
            else if (numero(destino, "COLETA_ULTIMA_CAIXA_LOTE") == 1
                     && (gramas(produzido) + gramas(lote_.media) == gramas(numero(q_.Q_LoteSeparacao, "PESO_LIMITE_LOTE"))
                         || gramas(produzido) + gramas(lote_.media) >= gramas(planejado)))
                amostra = true;
            else if (numero(destino, "COLETA_ALEATORIA_CAIXA_LOTE") != 1)
                caixa_.vERRO = MensagensErro::ERROR_0018;
            else
                amostra = amostraAleatoria(produzido);
            if (amostra) {
                valores.amostra = QStringLiteral("S");
                valores.amostraAutomatica = Variant(1);
                valores.dataSeparacao = Variant(DataHoraServidor());
                valores.userSeparacao = Variant(BuscaUsuario());
                // This refuses the box for recording, yet the pre-label is still updated below and
                // VerificaEGravaCaixa commits on a refusal too. With no lot entry recorded, the
                // duplicate test of IdentificaCaixa lets the box come back.
                caixa_.vERRO = MensagensErro::ERROR_0020;
            }
        }
        // qtdAmostras was counted before this box. The mark matters later: buscaOPAtiva leaves out
        // an order that has a label marked as last.
        const bool ultima = lote_.qtdAmostras == numero(q_.Q_LoteSeparacao, "TOTAL_AMOSTRAS")
            || gramas(produzido) + gramas(lote_.media) >= gramas(planejado);
        alteraPreEtiqueta(valores, ultima ? 1 : 0);
    }

    // This update is what makes the box count in the lot's sums, since those are added up from the
    // pre-labels. Its lot, sequence and weight are also what valoresDaPreEtiqueta finds if the box
    // returns.
    void alteraPreEtiqueta(const PreEtiquetaValores &valores, int ultimaEtiqueta)
    {
        Query &altera = q_.Q_AlteraPreEtiqueta;
        altera.setSql(LoteSeparacaoSql::alteraPreEtiqueta());
        altera.bindReal(QStringLiteral("peso_liquido"), caixa_.Peso_Gravar);
        altera.bindReal(QStringLiteral("tara"), caixa_.tara.p_tara);
        altera.bindReal(QStringLiteral("pecas"), Variant(caixa_.FPecas.trimmed()).toDouble());
        altera.bindReal(QStringLiteral("id_lote_separacao"), lote_.id);
        altera.bindDateTime(QStringLiteral("data_criacao"), DataHoraServidor());
        altera.bindReal(QStringLiteral("sequencia_etiqueta"), lote_.sequenciaEtiqueta);
        altera.bindText(QStringLiteral("amostra"), valores.amostra);
        altera.bind(QStringLiteral("amostra_automatica"), valores.amostraAutomatica);
        altera.bind(QStringLiteral("user_separacao_amostra"), valores.userSeparacao);
        altera.bind(QStringLiteral("data_separacao_amostra"), valores.dataSeparacao);
        altera.bindInteger(QStringLiteral("ultima_etiqueta_lote"), ultimaEtiqueta);
        altera.bindReal(QStringLiteral("id_tabela_pcp"), ordem());
        altera.bindReal(QStringLiteral("id_pre_etiqueta"), preEtiqueta());
        altera.exec();
    }

    ConsultasThreadLeitura &q_;
    ContextoProducao &contexto_;
    ValoresCaixa &caixa_;
    Lote lote_;
    PassagemAnterior anterior_;
};

} // namespace

// Each call builds a new ControleLote, so nothing of a previous box stays in lote_ or anterior_.
void ControlaLoteSeparacao(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    ControleLote(contexto, caixa).executa();
}
