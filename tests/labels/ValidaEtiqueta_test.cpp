#include "labels/TGeraEtiquetaTesteira.h"

#include "core/NumberPattern.h"
#include "labels/ImpressoraDeTeste.h"
#include "station/EsperaCondicao.h"
#include "support/ErpTestDatabase.h"

#include "core/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Jobs on the demo Torfresma line's order (5003, item 6005, product 123, lot 1) that only validate.
class ValidaEtiquetaTest : public ErpDatabaseTest {
protected:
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
        MensagensDeTeste mensagens;
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return {mensagens.vistas(), estado->etiquetaFinal().retornoValidacaoTesteira};
    }
};

TEST_F(ValidaEtiquetaTest, AValidJobPassesSilently)
{
    const auto [vistas, passou] = valida(jobValido());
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
    const QString limites = QStringLiteral("Peso inválido!\rDeve estar entre %1 e %2")
                                .arg(FormatFloat(QStringLiteral("0.000 Kg"), 10), FormatFloat(QStringLiteral("0.000 Kg"), 20));
    const Caso casos[] = {
        {"pieces below the minimum", [](TEtiqueta &e) { e.validaQtdMinima = true; e.qtdPcMinima = 10; e.qtdPC = 9; },
         QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 10 )"), 20},
        {"weight above the maximum, pieces also wrong", [](TEtiqueta &e) {
             e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10; e.pesoMaximo = 20; e.pesoLiquido = 20.001;
             e.validaQtdMaxima = true; e.qtdPcMaxima = 5; },
         QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 5 )"), 20},
        {"weight above the maximum", [](TEtiqueta &e) {
             e.validaPesoMinimoMaximo = true; e.pesoMinimo = 10; e.pesoMaximo = 20; e.pesoLiquido = 20.001; },
         limites, 23},
        {"no order", [](TEtiqueta &e) { e.idTabelaPcp = Variant(987654.0); e.qtdPC = 0; },
         QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24},
        {"no pieces", [](TEtiqueta &e) { e.qtdPC = 0; }, QStringLiteral("Informe a Quantidade de Peças!"), 35},
        {"negative tare", [](TEtiqueta &e) { e.validaTara = true; e.tara = -0.1; },
         QStringLiteral("Tara inválida, não pode ser negativa!"), 30},
        {"origin T without factory code, pieces ignored", [](TEtiqueta &e) {
             e.origemProcessoLinha = QStringLiteral("T"); e.imprimeCodigoFabricaCodBar = true; e.qtdPC = 0; },
         QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 3"), 20},
        {"expired", [](TEtiqueta &e) { e.dataValidade = DateTime::now() - 1; },
         QStringLiteral("Data de Validade(%1) inválida!!").arg((DateTime::now() - 1).date().toString()), 20},
    };
    for (const Caso &caso : casos) {
        TEtiqueta job = jobValido();
        caso.altera(job);
        const auto [vistas, passou] = valida(job);
        ASSERT_EQ(vistas.size(), 1) << caso.nome;
        EXPECT_EQ(vistas[0].texto, caso.mensagem) << caso.nome;
        EXPECT_EQ(vistas[0].tamanhoFonte, caso.fonte) << caso.nome;
        EXPECT_FALSE(passou) << caso.nome;
    }
}

TEST_F(ValidaEtiquetaTest, BoundaryValuesPass)
{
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

} // namespace
