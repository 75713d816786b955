#include "production/GravacaoCaixa.h"

#include "db/DatabaseError.h"
#include "production/MensagensErro.h"

#include "ProducaoFixture.h"

namespace {

// Product 789 of order 5003 (item 6006) goes to destination 2, which keeps boxes in separation
// lots; pre-labels 3011-3015. A box of 20.5 kg gross is 19.58 net.
class GravacaoCaixaTest : public ProducaoTest {
protected:
    ValoresCaixa produz(qint64 preEtiqueta)
    {
        ContextoProducao ctx = contexto();
        ValoresCaixa c = caixa(leitura("789", preEtiqueta, 12, 20500));
        VerificaEGravaCaixa(ctx, c);
        return c;
    }

    // Everything a box may write, as one text: lots, pre-labels, lot entries, items, log rows.
    QString estadoDoBanco()
    {
        return valor(
                   "select concat_ws(' | ',"
                   " (select string_agg(concat_ws(':', id_lote_separacao, sequencia_lote, peso_produzido, situacao), ','"
                   "   order by id_lote_separacao) from xerma_pcp.lote_separacao),"
                   " (select string_agg(concat_ws(':', id_pre_etiqueta, peso_liquido, tara, pecas, id_lote_separacao,"
                   "   sequencia_etiqueta, amostra, ultima_etiqueta_lote, id_tabela_pcp, data_criacao), ','"
                   "   order by id_pre_etiqueta) from xerma_pcp.pre_etiqueta where id_pre_etiqueta between 3011 and 3015),"
                   " (select count(*) from xerma_pcp.lote_entrada),"
                   " (select string_agg(concat_ws(':', id_item_tabela_pcp, situacao), ',' order by id_item_tabela_pcp)"
                   "   from xerma_pcp.item_tabela_pcp),"
                   " (select count(*) from xerma_pcp.producao_automatica))")
            .toString();
    }

    // The next statement of the given kind on the table fails.
    void falhaNa(const QString &tabela, const QString &operacao)
    {
        sql("create or replace function public.falha_gravacao() returns trigger language plpgsql as $$ begin "
            "raise exception 'gravação recusada'; end $$");
        sql(QStringLiteral("create trigger falha_gravacao before %1 on %2 for each row execute function public.falha_gravacao()")
                .arg(operacao, tabela));
    }
    void semFalhaNa(const QString &tabela) { sql(QStringLiteral("drop trigger falha_gravacao on %1").arg(tabela)); }
};

struct Escrita {
    const char *tabela;
    const char *operacao;
};

// Each write of a good box fails in turn: the box leaves no trace, and once nothing fails it is
// recorded as if it came for the first time.
TEST_F(GravacaoCaixaTest, AWriteThatFailsLeavesNothingOfTheBox)
{
    // The second box of the lot completes the item: every write of a box is on its path.
    sql("update xerma_pcp.item_tabela_pcp set quantidade_produzir = 30 where id_item_tabela_pcp = 6006");

    // The first box of the day opens a new lot.
    {
        SCOPED_TRACE("new lot");
        const QString antes = estadoDoBanco();
        falhaNa("xerma_pcp.lote_separacao", "insert");
        EXPECT_THROW(produz(3011), DatabaseError);
        semFalhaNa("xerma_pcp.lote_separacao");
        EXPECT_EQ(estadoDoBanco(), antes);
    }
    ASSERT_EQ(produz(3011).vERRO, "");

    // The second box continues the lot.
    for (const Escrita &escrita : {Escrita{"xerma_pcp.lote_separacao", "update"}, Escrita{"xerma_pcp.pre_etiqueta", "update"},
                                   Escrita{"xerma_pcp.lote_entrada", "insert"}, Escrita{"xerma_pcp.item_tabela_pcp", "update"},
                                   Escrita{"xerma_pcp.producao_automatica", "insert"}}) {
        SCOPED_TRACE(std::string(escrita.operacao) + " " + escrita.tabela);
        const QString antes = estadoDoBanco();
        falhaNa(escrita.tabela, escrita.operacao);
        ValoresCaixa c;
        EXPECT_THROW(c = produz(3012), DatabaseError);
        semFalhaNa(escrita.tabela);
        EXPECT_EQ(estadoDoBanco(), antes);
    }

    const ValoresCaixa segunda = produz(3012);
    ASSERT_EQ(segunda.vERRO, "");
    EXPECT_EQ(valor("select sequencia_etiqueta from xerma_pcp.pre_etiqueta where id_pre_etiqueta = 3012").toInt(), 2);
    EXPECT_EQ(valor("select l.peso_produzido from xerma_pcp.lote_separacao l, xerma_pcp.pre_etiqueta p"
                    " where l.id_lote_separacao = p.id_lote_separacao and p.id_pre_etiqueta = 3012").toDouble(), 39.16);
    EXPECT_EQ(valor("select situacao from xerma_pcp.item_tabela_pcp where id_item_tabela_pcp = 6006").toString(), "C");
    EXPECT_EQ(valor("select count(*) from xerma_pcp.lote_entrada where producao = 1").toInt(), 2);
}

// A box taken as a sample keeps its lot and pre-label writes though it is refused.
TEST_F(GravacaoCaixaTest, ASampleKeepsItsLotAndPreLabel)
{
    sql("update xerma_pec.destino_abate set utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1"
        " where id_destino_abate = 2");
    const ValoresCaixa c = produz(3011);
    EXPECT_EQ(c.vERRO, MensagensErro::ERROR_0020);
    EXPECT_EQ(valor("select amostra from xerma_pcp.pre_etiqueta where id_pre_etiqueta = 3011").toString(), "S");
    EXPECT_EQ(valor("select count(*) from xerma_pcp.lote_separacao l, xerma_pcp.pre_etiqueta p"
                    " where l.id_lote_separacao = p.id_lote_separacao and p.id_pre_etiqueta = 3011").toInt(), 1);
    EXPECT_EQ(valor("select count(*) from xerma_pcp.lote_entrada where producao = 1").toInt(), 0);
}

// One box, one commit: the connection counts the commits of what the box ran.
TEST_F(GravacaoCaixaTest, AGoodBoxCommitsOnce)
{
    DatabaseConnection &conexao = DatabaseConnection::byAlias(QStringLiteral("Data_Base"));
    const DatabaseConnection::Counters antes = conexao.counters();
    ASSERT_EQ(produz(3011).vERRO, "");
    EXPECT_EQ(conexao.counters().commits - antes.commits, 1u);
}

} // namespace
