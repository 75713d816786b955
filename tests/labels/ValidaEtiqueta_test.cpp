/*
 * Runs label jobs that only validate through TGeraEtiquetaTesteira::CriarEtq and checks which
 * messages the operator gets and whether the cycle passed. Each job starts from jobValido, is
 * changed by the test and goes through valida, which waits for the job to end. PecasRastreadasTest
 * first writes an order with known entries and exits to the database, so the pieces left are known
 * exactly. The last test runs no job and reads only the text of the traceability query.
 */
#include "labels/TGeraEtiquetaTesteira.h"

#include "db/SqlLexer.h"
#include "labels/ConsultaSaldoRastreio.h"
#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"
#include "support/FormatSettingsGuard.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Jobs on the demo Torfresma line's order (5003, item 6005, product 123, lot 1) that only validate.
class ValidaEtiquetaTest : public ErpDatabaseTest {
protected:
    // Baseline that passes the checks, so a test changes only what it wants to fail. Its 10 pieces
    // and net weight of 20 are the values the limits in the tests below are measured against, and
    // the expiry date is relative to now so that it does not lapse.
    static TEtiqueta jobValido()
    {
        TEtiqueta job;
        job.validaTesteira = true;
        job.origemProcessoLinha = QStringLiteral("D");
        job.operacaoProcessoTela = QStringLiteral("P");
        job.idTabelaPcp = Variant(5003.0);
        job.idItemTabelaPcp = Variant(6005.0);
        job.numeroLote = 1;
        job.codigoProduto = QStringLiteral("123");
        job.sequencialProduto = 1;
        job.qtdPC = 10;
        job.pesoLiquido = 20;
        job.numeroCaixa = QStringLiteral("isento");
        job.idLinhaProducao = 3;
        job.dataProducao = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        return job;
    }

    // The messages the operator saw and whether the cycle passed.
    static std::pair<QList<MensagemOperador>, bool> valida(const TEtiqueta &job)
    {
        // Must exist before the job starts, so that no message is missed, and must outlive the
        // wait, since the result is read from it.
        MensagensDeTeste mensagens;
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        // EXPECT, because googletest's ASSERT macros need a function returning void. After a
        // timeout the function still goes on and returns what was seen so far.
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return {mensagens.vistas(), estado->etiquetaFinal().retornoValidacaoTesteira};
    }
};

TEST_F(ValidaEtiquetaTest, AValidJobPassesSilently)
{
    const auto [vistas, passou] = valida(jobValido());
    // value(0) gives a default message when the list is empty, where an index would be out of
    // range.
    EXPECT_TRUE(vistas.isEmpty()) << vistas.value(0).texto.toStdString();
    EXPECT_TRUE(passou);
}

TEST_F(ValidaEtiquetaTest, TheFirstFailingCheckIsTheOnlyMessageWithItsFontSize)
{
    struct Caso {
        const char *nome;
        std::function<void(TEtiqueta &)> altera;
        QString mensagem;
        int fonte;
    };
    // The expected texts hold formatted values, such as "10,000 Kg" with a decimal comma and
    // 31/01/2020, so the test fixes the default format settings.
    const FormatSettingsGuard formatosDaFabrica{FormatSettings{}};
    // Several cases break two rules at once to fix the order of the checks: with an unknown order
    // and 0 pieces, the missing order is reported, not the pieces.
    const Caso casos[] = {
        {"pieces below the minimum", [](TEtiqueta &e) { e.validaQtdMinima = true; e.qtdPcMinima = 10; e.qtdPC = 9; },
         QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 10 )"), 20},
        {"weight above the maximum, pieces also wrong", [](TEtiqueta &e) {
             // Both limits are broken, 20.001 over 20 and 10 pieces over 5; the message about
             // pieces shows that this check comes before the weight.
             e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10; e.pesoMaximo = 20; e.pesoLiquido = 20.001;
             e.validaQtdMaxima = true; e.qtdPcMaxima = 5; },
         QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 5 )"), 20},
        {"weight above the maximum", [](TEtiqueta &e) {
             // The same weight without the piece limit, so the weight message now gets through.
             // 20.001 fails here while exactly 20 passes in BoundaryValuesPass.
             e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10; e.pesoMaximo = 20; e.pesoLiquido = 20.001; },
         QStringLiteral("Peso inválido!\rDeve estar entre 10,000 Kg e 20,000 Kg"), 23},
        {"no order", [](TEtiqueta &e) { e.idTabelaPcp = Variant(987654.0); e.qtdPC = 0; },
         QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24},
        {"no pieces", [](TEtiqueta &e) { e.qtdPC = 0; }, QStringLiteral("Informe a Quantidade de Peças!"), 35},
        {"negative tare", [](TEtiqueta &e) { e.validaTara = true; e.tara = -0.1; },
         QStringLiteral("Tara inválida, não pode ser negativa!"), 30},
        {"origin T without factory code, pieces ignored", [](TEtiqueta &e) {
             // With origin "D", 0 pieces gives its own message; here the factory code is reported
             // instead. The 3 in the text is the idLinhaProducao set by jobValido.
             e.origemProcessoLinha = QStringLiteral("T"); e.imprimeCodigoFabricaCodBar = true; e.qtdPC = 0; },
         QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 3"), 20},
        {"expired", [](TEtiqueta &e) { e.dataValidade = DateTime::fromParts(2020, 1, 31, 14, 5, 0); },
         QStringLiteral("Data de Validade(31/01/2020) inválida!!"), 20},
    };
    for (const Caso &caso : casos) {
        // A new job per case, so that one case's changes do not reach the next.
        TEtiqueta job = jobValido();
        caso.altera(job);
        const auto [vistas, passou] = valida(job);
        // ASSERT protects the vistas[0] below from an empty list. It also ends the whole test, so
        // later cases do not run after a failure here.
        ASSERT_EQ(vistas.size(), 1) << caso.nome;
        EXPECT_EQ(vistas[0].texto, caso.mensagem) << caso.nome;
        EXPECT_EQ(vistas[0].tamanhoFonte, caso.fonte) << caso.nome;
        EXPECT_FALSE(passou) << caso.nome;
    }
}

TEST_F(ValidaEtiquetaTest, BoundaryValuesPass)
{
    // Both limits are inclusive: 10 pieces meet a minimum of 10, and a weight of 20 meets a
    // maximum of 20.
    TEtiqueta job = jobValido();
    job.validaQtdMinima = true;
    job.qtdPcMinima = 10;
    job.validaPesoMinimoMaximo = true;
    job.pesoMinimo = 10;
    job.pesoMaximo = 20;
    const auto [vistas, passou] = valida(job);
    EXPECT_TRUE(vistas.isEmpty()) << vistas.value(0).texto.toStdString();
    EXPECT_TRUE(passou);
}

// A fresh order for product 123 (group 1) whose traced pieces leave 2: 6 heads deboned on a "D"
// line (4 of a raw material of the group, 2 of another product) at factor 2 make 12 pieces; out
// went 3 of the product itself, 4 of the group's product 789 on its own item at factor 2 (counted
// 4 / 2 * 2), and by composition the larger of 2 (two boxes of A) and 1 (B), both of the component
// group, plus 1 of C, composed by the product's group.
class PecasRastreadasTest : public ValidaEtiquetaTest {
protected:
    // The sum the tests rely on is 12 - 3 - 4 - 2 - 1 = 2. Any change to a quantity, a factor or a
    // group here moves the limit that both tests below check.
    void SetUp() override
    {
        // Writes a key as plain digits. QString::number's default format keeps six significant
        // digits, so a long key would become something like 9.87654e+08 and name another row.
        const auto k = [](double chave) { return QString::number(chave, 'f', 0); };
        const double linha = ErpBuilders::criaLinha();
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set tipo_processo = 'D' where id_linha_producao = %1").arg(k(linha)));
        ordem = ErpBuilders::criaOrdemItem({.linha = linha, .produto = 1});
        database().execute(QStringLiteral("update xerma_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 2 "
                                          "where id_item_tabela_pcp = %1").arg(k(ordem.item)));
        // A second item on the same order, for product 3. The exit of 4 pieces below is booked on
        // it and converted with its own factor.
        const double itemGrupo = ErpBuilders::novaChave();
        database().execute(QStringLiteral("insert into xerma_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                                          "sequencial_produto, fator_rastreabilidade_desossa) values (%1, %2, 3, 2)")
                               .arg(k(itemGrupo), k(ordem.tabela)));

        const double grupoComponente = ErpBuilders::novaChave();
        database().execute(QStringLiteral("insert into xerma_pcp.grupo (id_grupo, descricao) values (%1, 'COMPONENTE')").arg(k(grupoComponente)));
        const double a = ErpBuilders::criaProduto(), b = ErpBuilders::criaProduto(), c = ErpBuilders::criaProduto();
        database().execute(QStringLiteral("update xerma_ven.produto set id_grupo = %1 where sequencial_produto in (%2, %3)")
                               .arg(k(grupoComponente), k(a), k(b)));
        // The first row ties product 1 to the component group, the second ties C to group 1. These
        // values go in by position, so they depend on the table's column order.
        database().execute(QStringLiteral("insert into xerma_pcp.familia_composicao_produto values (%1, 1, %2), (%3, %4, 1)")
                               .arg(k(ErpBuilders::novaChave()), k(grupoComponente), k(ErpBuilders::novaChave()), k(c)));
        // Makes product 4 a raw material of group 1; four of the six heads below are of it.
        database().execute(QStringLiteral("insert into xerma_pcp.grupo_materia_prima values (%1, 1, 4)").arg(k(ErpBuilders::novaChave())));

        const double desossa = ErpBuilders::novaChave();
        database().execute(QStringLiteral("insert into xerma_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) "
                                          "values (%1, %2, %3)").arg(k(desossa), k(ordem.tabela), k(linha)));
        // One row per head: six rows at factor 2 give the 12 pieces.
        for (const double produto : {4, 4, 4, 4, 2, 2})
            database().execute(QStringLiteral("insert into xerma_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
                                              "sequencial_produto) values (%1, %2, %3)")
                                   .arg(k(ErpBuilders::novaChave()), k(desossa), k(produto)));

        // Item 0 stands for no item and is written as null. A goes out twice with 1 each, so A
        // counts 2 against B's 1; adding them up instead would give 3 and leave only 1 piece.
        const struct {
            double produto;
            double item;
            int quantidade;
        } saidas[] = {{1, ordem.item, 3}, {3, itemGrupo, 4}, {a, 0, 1}, {a, 0, 1}, {b, 0, 1}, {c, 0, 1}};
        for (const auto &saida : saidas)
            database().execute(QStringLiteral("insert into xerma_pcp.lote_entrada (id_lote_entrada, sequencial_produto, "
                                              "quantidade, id_tabela_pcp, id_item_tabela_pcp) values (%1, %2, %3, %4, %5)")
                                   .arg(k(ErpBuilders::novaChave()), k(saida.produto), QString::number(saida.quantidade),
                                        k(ordem.tabela), saida.item != 0 ? k(saida.item) : QStringLiteral("null")));
    }

    // Needs the order SetUp has stored in ordem. The flag turns the traceability check on, and
    // only the number of pieces differs between the tests.
    TEtiqueta job(int pecas) const
    {
        TEtiqueta job = jobValido();
        job.validaPcPrdRastreabilidade = true;
        job.operacaoProcessoTela = QStringLiteral("RE");
        job.idTabelaPcp = Variant(ordem.tabela);
        job.idItemTabelaPcp = Variant(ordem.item);
        job.qtdPC = pecas;
        return job;
    }

    ErpBuilders::OrdemCriada ordem{};
};

TEST_F(PecasRastreadasTest, PiecesUpToWhatTheTracedRawMaterialLeavesPass)
{
    // Exactly the remaining 2 pieces still pass; the next test goes one over.
    const auto [vistas, passou] = valida(job(2));
    EXPECT_TRUE(vistas.isEmpty()) << vistas.value(0).texto.toStdString();
    EXPECT_TRUE(passou);
}

TEST_F(PecasRastreadasTest, OnePieceMoreFailsWithWhatRemains)
{
    const auto [vistas, passou] = valida(job(3));
    ASSERT_EQ(vistas.size(), 1);
    // The text names both numbers, the 3 entered and the 2 left, so it also proves the calculated
    // remainder and not just the refusal.
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (3) ultrapassou "
                                              "a quantidade restante possível(2) em Relação a Matéria Prima que Entrou na Produção!"));
    EXPECT_EQ(vistas[0].tamanhoFonte, 18);
    EXPECT_FALSE(passou);
}

// Older servers refuse LATERAL; a check that cannot run refuses the label without a word.
TEST(SqlRastreabilidadePecas, UsesNoLateralJoin)
{
    // Only code segments are searched, so the word may appear in a comment or a literal of the
    // query. The match ignores case and also finds the word inside a longer identifier.
    for (const SqlSegment &trecho : splitSql(SqlRastreabilidadePecas())) {
        if (trecho.kind == SqlSegment::Kind::Code) {
            EXPECT_FALSE(trecho.text.contains(QStringLiteral("LATERAL"), Qt::CaseInsensitive)) << trecho.text.toStdString();
        }
    }
}

} // namespace
