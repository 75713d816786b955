// A label job whose network printer is not ready: the operator is told why, and the label goes
// out by itself, once, when the printer reports ready.
#include "labels/TGeraEtiquetaTesteira.h"

#include "support/ImpressoraDeTeste.h"
#include "support/SimuladorImpressora.h"
#include "support/EsperaCondicao.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

class EsperaImpressoraTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        ErpDatabaseTest::SetUp();
        ASSERT_TRUE(simulador.iniciado()) << simulador.falha().toStdString();
    }

    TEtiqueta job() const
    {
        TEtiqueta job;
        job.imprimeTesteira = true;
        job.portaImpressora = simulador.porta();
        job.idLayoutImpressao = ErpBuilders::criaLayout(
            {.sql = QStringLiteral("SELECT :NUMERO_CAIXA \"CAIXA\" FROM dual"), .zpl = QStringLiteral("^XA^FD<<CAIXA>>^FS^XZ")});
        job.numeroCaixa = QStringLiteral("123");
        job.dataProducao = DateTime::now();
        job.dataValidade = DateTime::now() + 30;
        return job;
    }
    static TEtiqueta executa(const TEtiqueta &job)
    {
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }, 60000));
        return estado->etiquetaFinal();
    }
    // Gives the simulator a command and waits until it has taken it.
    void muda(const QString &comando, const QString &confirmacao)
    {
        const qsizetype de = simulador.eventos().size();
        simulador.comando(comando);
        ASSERT_TRUE(simulador.esperaEvento(confirmacao, de)) << simulador.eventos().join(QLatin1Char('\n')).toStdString();
    }

    SimuladorImpressora simulador;
};

struct CasoCausa {
    const char *comando;      // makes the printer not ready
    const char *confirmacao;  // the simulator's line once it is so
    const char *mensagem;     // what the operator reads
    const char *volta;        // makes it ready again
};

TEST_F(EsperaImpressoraTest, EachCauseIsShownAndTheLabelGoesOutOnceByItselfWhenThePrinterIsReady)
{
    const CasoCausa casos[] = {
        {"state paper-out", "printer_sim: state paper-out", "Impressora sem papel", "state ready"},
        {"state head-open", "printer_sim: state head-open", "Cabeça de impressão aberta", "state ready"},
        {"state ribbon-out", "printer_sim: state ribbon-out", "Impressora sem fita", "state ready"},
        {"state paused", "printer_sim: state paused", "Impressora em pausa", "state ready"},
        {"state paused,paper-out", "printer_sim: state", "Impressora sem papel", "state ready"},
        {"offline", "printer_sim: offline", "Impressora não responde", "online"},
    };
    for (const CasoCausa &caso : casos) {
        SCOPED_TRACE(caso.comando);
        muda(QString::fromUtf8(caso.comando), QString::fromUtf8(caso.confirmacao));
        const qsizetype antes = simulador.etiquetas().size();
        // Once the message is up, the printer is made ready; nobody answers the message.
        MensagensAbertas mensagens([&](const QString &texto, TF_MensagemPadrao &) {
            if (texto == QString::fromUtf8(caso.mensagem))
                simulador.comando(QString::fromUtf8(caso.volta));
        });
        const TEtiqueta final = executa(job());

        EXPECT_EQ(mensagens.vistas(), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(mensagens.resultados(), QList<int>{QDialog::Rejected}) << "the message closed by itself";
        ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: label %1 ").arg(antes + 1)));
        const QList<QByteArray> etiquetas = simulador.etiquetas();
        ASSERT_EQ(etiquetas.size(), antes + 1);
        EXPECT_EQ(etiquetas.last(), QByteArray("^XA^FD123^FS^XZ\r\n"));
        EXPECT_EQ(simulador.perdidas(), 0);
        EXPECT_TRUE(final.retornoValidacaoTesteira);
    }
}

// The operator may end the wait with OK or Esc: the label is then not printed, and never sent
// into the printer that is not ready.
TEST_F(EsperaImpressoraTest, TheOperatorsAnswerEndsTheWaitWithTheLabelNotPrinted)
{
    const std::pair<const char *, std::function<void(TF_MensagemPadrao &)>> respostas[] = {
        {"OK", [](TF_MensagemPadrao &janela) { janela.btnOk->click(); }},
        {"Esc", [](TF_MensagemPadrao &janela) { janela.reject(); }},
    };
    muda(QStringLiteral("state paper-out"), QStringLiteral("printer_sim: state paper-out"));
    for (const auto &[nome, responde] : respostas) {
        SCOPED_TRACE(nome);
        MensagensAbertas mensagens([&](const QString &, TF_MensagemPadrao &janela) { responde(janela); });
        const TEtiqueta final = executa(job());

        EXPECT_EQ(mensagens.vistas(), QStringList{QStringLiteral("Impressora sem papel")}) << "no further message";
        EXPECT_FALSE(final.retornoValidacaoTesteira);
    }
    // The next label, once the printer is ready, is the first the printer gets.
    muda(QStringLiteral("state ready"), QStringLiteral("printer_sim: state ready"));
    MensagensDeTeste nenhuma;
    EXPECT_TRUE(executa(job()).retornoValidacaoTesteira);
    ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: label 1 ")));
    EXPECT_EQ(simulador.etiquetas().size(), 1);
    EXPECT_EQ(simulador.perdidas(), 0);
    EXPECT_TRUE(nenhuma.vistas().isEmpty());
}

// A print file to a network printer waits the same way.
TEST_F(EsperaImpressoraTest, APrintFileWaitsForTheNetworkPrinterAndGoesOutOnce)
{
    muda(QStringLiteral("state head-open"), QStringLiteral("printer_sim: state head-open"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("etiqueta_1"));
    {
        QFile escrito(arquivo);
        ASSERT_TRUE(escrito.open(QIODevice::WriteOnly));
        escrito.write("^XA\r\n^FDA^FS\r\n^XZ\r\n");
    }
    MensagensAbertas mensagens([&](const QString &, TF_MensagemPadrao &) { simulador.comando(QStringLiteral("state ready")); });
    TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
    std::atomic<bool> terminou = false;
    bool falhou = true;
    // The routine runs as on a label thread, away from the user-interface thread.
    std::thread rotina([&] {
        falhou = thread.ImprimeArquivoPorta(arquivo, simulador.porta());
        terminou = true;
    });
    const bool acabou = esperaCondicao([&] { return terminou.load(); }, 60000);
    rotina.join();
    ASSERT_TRUE(acabou);

    EXPECT_FALSE(falhou);
    EXPECT_EQ(mensagens.vistas(), QStringList{QStringLiteral("Cabeça de impressão aberta")});
    ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: label 1 ")));
    EXPECT_EQ(simulador.etiquetas(), QList<QByteArray>{"^XA^FDA^FS^XZ\r\n"});
    EXPECT_EQ(simulador.perdidas(), 0);
}

class ImpressoraSemStatusTest : public ErpDatabaseTest {
};

// A printer that does not answer the host status takes its labels as before, without a message,
// and is not asked again before the next label: it would cost every label the whole wait.
TEST_F(ImpressoraSemStatusTest, APrinterWithoutHostStatusGetsTheLabelAsBefore)
{
    SimuladorImpressora simulador({QStringLiteral("--no-host-status")});
    ASSERT_TRUE(simulador.iniciado()) << simulador.falha().toStdString();
    MensagensDeTeste mensagens;
    TEtiqueta job;
    job.imprimeTesteira = true;
    job.portaImpressora = simulador.porta();
    job.idLayoutImpressao = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    job.numeroCaixa = QStringLiteral("123");
    for (const char *etiqueta : {"printer_sim: label 1 ", "printer_sim: label 2 "}) {
        SCOPED_TRACE(etiqueta);
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        ASSERT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }, 60000));
        EXPECT_TRUE(estado->etiquetaFinal().retornoValidacaoTesteira);
        ASSERT_TRUE(simulador.esperaEvento(QLatin1String(etiqueta)));
    }

    EXPECT_EQ(simulador.etiquetas(), (QList<QByteArray>{"^XA1^XZ\r\n", "^XA1^XZ\r\n"}));
    EXPECT_EQ(simulador.eventos().filter(QStringLiteral("printer_sim: host status asked")).size(), 1);
    EXPECT_TRUE(mensagens.vistas().isEmpty());
}

} // namespace
