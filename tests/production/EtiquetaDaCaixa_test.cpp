/*
 * Checks the print job that MontaEtiquetaCaixa builds in memory from a recorded box and the data
 * of its station, with no database or printer involved. The tests start from the same box, made by
 * caixaGravada, and change only the fields their rule depends on, so a different result can be
 * traced to that change. The rounding of the tare is also checked directly through ArredondaTara.
 */
#include "production/EtiquetaDaCaixa.h"

#include "production/ValoresCaixa.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixed dates keep the expected values independent of the clock. Slaughter is a day before
// production, so a date counted from the wrong one shows up.
ValoresCaixa caixaGravada()
{
    ValoresCaixa caixa;
    caixa.FCodigoProduto = QStringLiteral("000000123");
    caixa.numeroCaixa = QStringLiteral("00004711");
    caixa.Peso_Gravar = 18.4;
    caixa.tipo_movimento = 100;
    caixa.v_especieMovimento = QStringLiteral("PRD");
    caixa.numero_lote = QStringLiteral("1");
    caixa.idioma_padrao = 2;
    caixa.idLayoutImpressao = 1;
    caixa.Operacao = QStringLiteral("D");
    caixa.v_origem = QStringLiteral("D");
    caixa.Origem = QStringLiteral("D");
    caixa.data_producao = Variant(DateTime::fromDate(2026, 12, 15));
    caixa.p_data = Variant(DateTime::fromDate(2026, 12, 15));
    caixa.item.data_abate = Variant(DateTime::fromDate(2026, 12, 14));
    caixa.item.dias_congelamento = 2;
    caixa.item.sexo = QStringLiteral("M");
    caixa.item.id_tabela_pcp = 5003;
    caixa.item.id_item_tabela_pcp = 6005;
    caixa.item.codigo_produto = QStringLiteral("123");
    caixa.item.sequencial_produto = 1;
    return caixa;
}

TEST(EtiquetaDaCaixaTest, ThePrintedTareLeavesOutTrolleyHookAndPlasticAndAddsThePackaging)
{
    ValoresCaixa caixa = caixaGravada();
    caixa.tara.p_tara = 0.12;                    // recorded: 0.6 - (0.5 - 0.02)
    caixa.tara.peso_embalagem_agregado = 0.02;
    caixa.tara.taraAgregada = 0.5;
    const TEtiqueta job = MontaEtiquetaCaixa(caixa, {});
    // 0.12 + (0.5 - 0.02) gives 0.6. The gross weight is 18.4 + 0.5 = 18.9, not 18.4 plus the
    // printed tare, which would be 19.0.
    EXPECT_DOUBLE_EQ(job.tara, 0.6);
    EXPECT_DOUBLE_EQ(job.pesoBruto, 18.9);
    // Three decimals, with halves going away from zero on both sides.
    EXPECT_DOUBLE_EQ(ArredondaTara(0.0005), 0.001);
    EXPECT_DOUBLE_EQ(ArredondaTara(-0.0005), -0.001);
    EXPECT_DOUBLE_EQ(ArredondaTara(1.2344), 1.234);
}

TEST(EtiquetaDaCaixaTest, SpeciesAndMovementTypeFollowTheLotOperation)
{
    struct Caso {
        const char *operacao;
        const char *reprocessamento;
        const char *especie;
        double tipo;
    } casos[] = {
        {"P", "101", "PRD", 100},
        {"RP", "101", "REP", 101},
        {"RP", "", "REP", 100},
        {"RC", "", "RCL", 102},
    };
    // The P row is given the station's 101 as well, yet expects the box's own 100: the station's
    // code counts only when the lot operation calls for it.
    for (const Caso &caso : casos) {
        ValoresCaixa caixa = caixaGravada();
        caixa.operacao_lote = QString::fromLatin1(caso.operacao);
        DadosEstacaoCaixa estacao;
        estacao.reprocessamento = QString::fromLatin1(caso.reprocessamento);
        estacao.reclassificacao = QStringLiteral("102");
        const TEtiqueta job = MontaEtiquetaCaixa(caixa, estacao);
        EXPECT_EQ(job.especieMovimento, QString::fromLatin1(caso.especie)) << caso.operacao;
        EXPECT_DOUBLE_EQ(job.tipoMovimento, caso.tipo) << caso.operacao;
    }
}

TEST(EtiquetaDaCaixaTest, OneLabelWithTheBoxNumberNoValidationNoRecordingAndTheItemDatesOnlyOutsideReprocessing)
{
    DadosEstacaoCaixa estacao;
    estacao.imprimeEmpresa = 1;
    estacao.codigoFabrica = QStringLiteral("3");
    estacao.portaImpressora = QStringLiteral("tcp://127.0.0.1:9100");
    const TEtiqueta job = MontaEtiquetaCaixa(caixaGravada(), estacao);
    EXPECT_TRUE(job.imprimeTesteira);
    EXPECT_FALSE(job.geraLoteEntrada || job.validaTesteira || job.usaSpoolImpressora || job.atualizaPrateleira);
    EXPECT_EQ(job.qtdEtiquetas, 1);
    EXPECT_EQ(job.numeroCaixa, QStringLiteral("00004711"));
    EXPECT_TRUE(job.imprimeCodigoFabricaCodBar);
    EXPECT_EQ(job.portaImpressora, estacao.portaImpressora);
    // Two days of dias_congelamento from production on the 15th give the 17th; from slaughter on
    // the 14th they would give the 16th.
    EXPECT_EQ(job.dataCongelamento.toDateTime(), DateTime::fromDate(2026, 12, 17));
    EXPECT_EQ(job.sexo, Variant(QStringLiteral("M")));
    EXPECT_EQ(job.qtdPC, 0);
    EXPECT_DOUBLE_EQ(job.numeroLote, 1);

    ValoresCaixa reprocesso = caixaGravada();
    // Operacao is a different field from operacao_lote, which the species test varies. The item
    // keeps its dates and sex here, so the nulls below come from the operation alone.
    reprocesso.Operacao = QStringLiteral("RE");
    const TEtiqueta semItem = MontaEtiquetaCaixa(reprocesso, estacao);
    EXPECT_TRUE(semItem.dataAbate.isNull());
    EXPECT_TRUE(semItem.dataCongelamento.isNull());
    EXPECT_TRUE(semItem.sexo.isNull());
}

} // namespace
