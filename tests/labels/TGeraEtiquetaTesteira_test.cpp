#include "labels/TGeraEtiquetaTesteira.h"

#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A printer port that is a FIFO read by the test, holding less than one label: a job writing a
// label waits inside its cycle, with the port held, until the test reads.
class PortaFifo {
public:
    PortaFifo()
    {
        ::mkfifo(caminho().toLocal8Bit().constData(), 0600);
        leitura_ = ::open(caminho().toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A writer of the test's own keeps the FIFO from ending between the jobs' labels.
        escritaPropria_ = ::open(caminho().toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
        ::fcntl(leitura_, F_SETPIPE_SZ, 4096);
        capacidade_ = ::fcntl(leitura_, F_GETPIPE_SZ);
    }
    ~PortaFifo()
    {
        ::close(escritaPropria_);
        ::close(leitura_);
    }
    PortaFifo(const PortaFifo &) = delete;
    PortaFifo &operator=(const PortaFifo &) = delete;

    QString porta() const { return caminho(); }
    // A writer waits: the pipe is full.
    bool cheia() const
    {
        int guardados = 0;
        return ::ioctl(leitura_, FIONREAD, &guardados) == 0 && guardados >= capacidade_;
    }
    // Takes what the pipe holds.
    void le()
    {
        char buffer[4096];
        ssize_t lidos;
        while ((lidos = ::read(leitura_, buffer, sizeof buffer)) > 0)
            recebido_.append(buffer, lidos);
    }
    const QByteArray &recebido() const { return recebido_; }

private:
    QString caminho() const { return pasta_.filePath(QStringLiteral("lp0")); }

    QTemporaryDir pasta_;
    int leitura_ = -1;
    int escritaPropria_ = -1;
    int capacidade_ = 0;
    QByteArray recebido_;
};

// A label many times larger than the pipe of a PortaFifo, of one letter.
QByteArray etiquetaGrande(char letra)
{
    return "^XA" + QByteArray(64 * 1024, letra) + "^XZ";
}

// What a port received, each run of one byte as the byte and its count: "^XAa*65536^XZ\r\n".
std::string resumo(const QByteArray &bytes)
{
    std::string texto;
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype fim = i;
        while (fim < bytes.size() && bytes[fim] == bytes[i])
            ++fim;
        texto += bytes[i] == '\r' ? std::string("\\r") : bytes[i] == '\n' ? std::string("\\n") : std::string(1, bytes[i]);
        if (fim - i > 1)
            texto += "*" + std::to_string(fim - i);
        i = fim;
    }
    return texto;
}

double layoutDe(const QByteArray &etiqueta)
{
    return ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QString::fromLatin1(etiqueta)});
}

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
    const ImpressoraRecusada impressoraRecusada;
    const QString recusada = impressoraRecusada.porta();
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

// Two port jobs started together on one printer port: the second runs only once the first has
// released the port, so each job's labels reach the printer whole and together.
TEST_F(TGeraEtiquetaTesteiraTest, PortJobsNeverInterleave)
{
    PortaFifo porta;
    const QByteArray etiquetaA = etiquetaGrande('a');
    const QByteArray etiquetaB = etiquetaGrande('b');
    TEtiqueta a = jobZpl(porta.porta(), layoutDe(etiquetaA));
    TEtiqueta b = jobZpl(porta.porta(), layoutDe(etiquetaB));
    a.qtdEtiquetas = b.qtdEtiquetas = 5;

    const auto estadoA = TGeraEtiquetaTesteira::CriarEtq(a, false);
    const auto estadoB = TGeraEtiquetaTesteira::CriarEtq(b, false);
    ASSERT_TRUE(esperaCondicao([&] {
        porta.le();
        return estadoA->processoTerminado() && estadoB->processoTerminado();
    }));
    porta.le();

    const QByteArray todasA = (etiquetaA + "\r\n").repeated(5);
    const QByteArray todasB = (etiquetaB + "\r\n").repeated(5);
    const QByteArray recebido = porta.recebido();
    EXPECT_TRUE(recebido == todasA + todasB || recebido == todasB + todasA) << resumo(recebido);
}

// A job that prints through the spooler needs no printer port: it runs while a port job waits
// inside its cycle with the port lock held.
TEST_F(TGeraEtiquetaTesteiraTest, ASpoolJobDoesNotWaitForThePortLockAnotherJobHolds)
{
    PortaFifo porta;
    const QByteArray etiqueta = etiquetaGrande('a');
    const auto estadoPorta = TGeraEtiquetaTesteira::CriarEtq(jobZpl(porta.porta(), layoutDe(etiqueta)), false);
    ASSERT_TRUE(esperaCondicao([&] { return porta.cheia(); })) << "the port job never started writing";
    const bool portaLivre = TFixCriticalSection::travaPortas().try_lock();
    if (portaLivre)
        TFixCriticalSection::travaPortas().unlock();
    EXPECT_FALSE(portaLivre) << "a port job writes without the port lock";

    ImpressoraRedeDeTeste impressora;
    TEtiqueta spool = jobZpl(impressora.porta(), layoutDe("^XAspool^XZ"));
    spool.usaSpoolImpressora = true;
    const auto estadoSpool = TGeraEtiquetaTesteira::CriarEtq(spool, false);
    EXPECT_TRUE(esperaCondicao([&] { return estadoSpool->processoTerminado(); }));
    EXPECT_FALSE(estadoPorta->processoTerminado());
    EXPECT_EQ(impressora.documentos(1), QList<QByteArray>{"^XAspool^XZ\r\n"});

    ASSERT_TRUE(esperaCondicao([&] {
        porta.le();
        return estadoPorta->processoTerminado();
    }));
    porta.le();
    EXPECT_EQ(resumo(porta.recebido()), "^XAa*65536^XZ\\r\\n");
}

// A termination request while the job waits for the port lock: no cycle starts. One while a
// cycle prints: that label is finished, the next cycle does not start.
TEST_F(TGeraEtiquetaTesteiraTest, ATerminationRequestStopsBeforeTheNextCycle)
{
    ImpressoraRedeDeTeste impressora;
    const double layout = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    {
        std::unique_lock travaDoTeste(TFixCriticalSection::travaPortas());
        TEtiqueta job = jobZpl(impressora.porta(), layout);
        job.qtdEtiquetas = 5;
        const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        estado->solicitaTermino();   // the job waits for the port lock, so no cycle has started
        travaDoTeste.unlock();
        EXPECT_TRUE(esperaCondicao([&] { return estado->processoTerminado(); }));
        EXPECT_TRUE(impressora.documentosAteAgora().isEmpty());
        EXPECT_TRUE(TFixCriticalSection::travaPortas().try_lock());
        TFixCriticalSection::travaPortas().unlock();
    }

    PortaFifo porta;
    const QByteArray etiqueta = etiquetaGrande('a');
    TEtiqueta job = jobZpl(porta.porta(), layoutDe(etiqueta));
    job.qtdEtiquetas = 3;
    const auto estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
    ASSERT_TRUE(esperaCondicao([&] { return porta.cheia(); })) << "the job never started writing";
    estado->solicitaTermino();
    ASSERT_TRUE(esperaCondicao([&] {
        porta.le();
        return estado->processoTerminado();
    }));
    porta.le();
    EXPECT_EQ(resumo(porta.recebido()), "^XAa*65536^XZ\\r\\n");
}

} // namespace
