#include "labels/TGeraEtiquetaTesteira.h"

#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStatusBar>

namespace {

class TGeraEtiquetaTesteiraTest : public ErpDatabaseTest {
protected:
    // Runs a job and lets the event loop serve its window routines until it has ended.
    static TEtiqueta executa(const TEtiqueta &job)
    {
        const std::shared_ptr<EstadoEtiqueta> estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        return estado->etiquetaFinal();
    }

    static TEtiqueta jobZpl(const QString &porta, double layout)
    {
        TEtiqueta job;
        job.imprimeTesteira = true;
        job.portaImpressora = porta;
        job.idLayoutImpressao = layout;
        job.numeroCaixa = QStringLiteral("123");
        job.dataProducao = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        return job;
    }
};

TEST_F(TGeraEtiquetaTesteiraTest, OneLabelPerCycleWithNewBoxNumbersAfterTheFirstAndStatusTexts)
{
    ImpressoraRedeDeTeste impressora;
    const double layout = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT :NUMERO_CAIXA \"CAIXA\" FROM dual"), .zpl = QStringLiteral("^XA^FD<<CAIXA>>^FS^XZ")});
    QStatusBar barra;
    QStringList textos;
    QObject::connect(&barra, &QStatusBar::messageChanged, [&](const QString &texto) {
        if (!texto.isEmpty())
            textos << texto;
    });
    TEtiqueta job = jobZpl(impressora.porta(), layout);
    job.qtdEtiquetas = 3;
    job.idLinhaProducao = 3;
    job.BarraStatus = &barra;

    const TEtiqueta final = executa(job);

    const QList<QByteArray> documentos = impressora.documentos(3);
    ASSERT_EQ(documentos.size(), 3);
    EXPECT_EQ(documentos[0], QByteArray("^XA^FD123^FS^XZ\r\n"));
    EXPECT_NE(documentos[1], documentos[0]);
    EXPECT_NE(documentos[2], documentos[1]);
    EXPECT_TRUE(documentos[1].startsWith("^XA^FD0000")) << documentos[1].toStdString();
    EXPECT_EQ(textos.first(), QStringLiteral("Etiquetas : 1 de 3"));
    EXPECT_EQ(textos.last(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
    EXPECT_TRUE(final.retornoValidacaoTesteira);
}

TEST_F(TGeraEtiquetaTesteiraTest, ExemptBoxKeepsItsNumberAndZeroLabelsMeansOne)
{
    ImpressoraRedeDeTeste impressora;
    const double layout = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT :NUMERO_CAIXA \"CAIXA\" FROM dual"), .zpl = QStringLiteral("^XA<<CAIXA>>^XZ")});
    TEtiqueta isento = jobZpl(impressora.porta(), layout);
    isento.numeroCaixa = QStringLiteral("isento");
    isento.qtdEtiquetas = 2;
    executa(isento);
    TEtiqueta zero = jobZpl(impressora.porta(), layout);
    zero.qtdEtiquetas = 0;
    executa(zero);
    EXPECT_EQ(impressora.documentos(3),
              (QList<QByteArray>{"^XAisento^XZ\r\n", "^XAisento^XZ\r\n", "^XA123^XZ\r\n"}));
}

TEST_F(TGeraEtiquetaTesteiraTest, ZplFailuresAreShownAndAMissingLayoutEndsTheJob)
{
    MensagensDeTeste mensagens;
    const double layout = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    const QString semPasta = QStringLiteral("/nonexistent/lp0");
    TEtiqueta recusa = jobZpl(semPasta, layout);
    recusa.qtdEtiquetas = 2;
    EXPECT_FALSE(executa(recusa).retornoValidacaoTesteira);
    TEtiqueta semLayout = jobZpl(semPasta, 987654321);
    semLayout.qtdEtiquetas = 2;
    executa(semLayout);
    // A network printer that refuses names the cause; the operator's OK leaves the label unprinted.
    const QString recusada = portaRecusada();
    TEtiqueta naoResponde = jobZpl(recusada, layout);
    naoResponde.qtdEtiquetas = 2;
    EXPECT_FALSE(executa(naoResponde).retornoValidacaoTesteira);

    const QList<MensagemOperador> vistas = mensagens.vistas();
    ASSERT_EQ(vistas.size(), 5);   // one per failed cycle; the missing layout ends its job at once
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(semPasta));
    EXPECT_EQ(vistas[0].tamanhoFonte, 20);
    EXPECT_EQ(vistas[1].texto, vistas[0].texto);
    EXPECT_EQ(vistas[2].texto, QStringLiteral("Verifique a existência do Layout Informado(987654321)!"));
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(vistas[i].texto, QStringLiteral("Impressora não responde"));
        EXPECT_EQ(vistas[i].tamanhoFonte, 20);
    }
}

TEST_F(TGeraEtiquetaTesteiraTest, PortJobsNeverInterleaveAndATerminationRequestStopsBeforeTheNextCycle)
{
    ImpressoraRedeDeTeste impressora;
    const double layout = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    std::unique_lock travaDoTeste(TFixCriticalSection::travaPortas());
    TEtiqueta job = jobZpl(impressora.porta(), layout);
    job.qtdEtiquetas = 5;
    const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
    estado->solicitaTermino();   // the job waits for the port lock, so no cycle has started
    travaDoTeste.unlock();
    EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
    EXPECT_TRUE(impressora.documentos().isEmpty());
    EXPECT_TRUE(TFixCriticalSection::travaPortas().try_lock());
    TFixCriticalSection::travaPortas().unlock();
}

} // namespace
