#include "labels/TGeraEtiquetaTesteira.h"

#include "labels/ImpressoraDeTeste.h"
#include "station/EsperaCondicao.h"
#include "support/ErpTestDatabase.h"

#include "core/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class LoteEntradaEtiquetaTest : public ErpDatabaseTest {
protected:
    static TEtiqueta jobQueGrava(const QString &numeroCaixa)
    {
        TEtiqueta job;
        job.geraLoteEntrada = true;
        job.geraProducaoAutomatica = true;
        job.numeroCaixa = numeroCaixa;
        job.sequencialProduto = 1;
        job.pesoLiquido = 10.5;
        job.qtdPC = 12;
        job.PreEtiquetasLeitura = QStringLiteral("ABC");
        job.PreEtiquetaQtdePecas = 12;
        job.idTabelaPcp = Variant(5003.0);
        job.idItemTabelaPcp = Variant(6005.0);
        job.idLinhaProducao = 3;
        job.dataProducao = DateTime::now();
        job.dataImpressa = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        return job;
    }

    static TEtiqueta executa(const TEtiqueta &job)
    {
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return estado->etiquetaFinal();
    }

    Variant coluna(const QString &coluna, const QString &numeroCaixa)
    {
        return database().value(QStringLiteral("select %1 from xerma_pcp.lote_entrada where numero_caixa = '%2'").arg(coluna, numeroCaixa));
    }
};

TEST_F(LoteEntradaEtiquetaTest, TheLotEntryKeepsNullsForZeroKeysAndTheAutomationRowHasTheLineString)
{
    const TEtiqueta final = executa(jobQueGrava(QStringLiteral("LE-1")));

    EXPECT_FALSE(final.idLoteEntradaGerado.isEmptyOrNull());
    EXPECT_EQ(coluna(QStringLiteral("producao"), QStringLiteral("LE-1")).toInt(), 1);
    EXPECT_TRUE(coluna(QStringLiteral("id_processo"), QStringLiteral("LE-1")).isNull());
    EXPECT_TRUE(coluna(QStringLiteral("peso_padrao_real"), QStringLiteral("LE-1")).isNull());
    EXPECT_EQ(coluna(QStringLiteral("quantidade"), QStringLiteral("LE-1")).toInt(), 12);
    const QString id = QString::number(final.idLoteEntradaGerado.toDouble(), 'f', 0);
    EXPECT_EQ(database().value(QStringLiteral("select string_plc || '|' || mensagem_erro || '|' || origem_automatica "
                                              "from xerma_pcp.producao_automatica where id_lote_entrada = %1").arg(id))
                  .toString(),
              QStringLiteral("ABC%12%10500g|Gerado Lote Entrada (Saída de Produção)|0"));
}

TEST_F(LoteEntradaEtiquetaTest, SlaughterLotsOfAJobAreBookedOnlyOnce)
{
    database().execute(QStringLiteral("insert into xerma_pec.lote_abate (id_lote_abate, codigo_empresa) values (880001, 1)"));
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-2"));
    job.atualizaLoteAbate = 1;
    job.qtdEtiquetas = 2;
    job.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{{Variant(880001.0), Variant(7.0)}});
    executa(job);
    EXPECT_EQ(database().value(QStringLiteral("select count(*) || '/' || sum(quantidade_peca) from xerma_pcp.lote_entrada_lote_abate "
                                              "where id_lote_abate = 880001"))
                  .toString(),
              QStringLiteral("1/7"));
}

TEST_F(LoteEntradaEtiquetaTest, AFailedRecordingShowsItsMessageAndEndsTheJob)
{
    MensagensDeTeste mensagens;
    TEtiqueta job = jobQueGrava(QStringLiteral("LE-3"));
    job.sequencialProduto = 987654;   // no such product
    job.qtdEtiquetas = 3;
    const TEtiqueta final = executa(job);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_TRUE(mensagens.vistas()[0].texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")));
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 12);
    EXPECT_EQ(final.iteracaoEtiquetas, 1);
}

} // namespace
