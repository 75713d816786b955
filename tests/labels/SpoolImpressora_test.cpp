#include "labels/PortaImpressora.h"
#include "labels/SpoolImpressora.h"
#include "labels/TGeraEtiquetaTesteira.h"

#include "support/ImpressoraDeTeste.h"
#include "support/EsperaCondicao.h"

#include "support/QtPrinters.h"
#include "core/StationError.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// A queue of the private CUPS scheduler (scripts/cups-start.sh) whose device is a listener on
// loopback; removed again at the end. The default printer is chosen for this process only
// (PRINTER), so test programs running at the same time do not take each other's default.
class FilaCups {
public:
    FilaCups(const QString &nome, bool padrao) : nome_(nome)
    {
        lpadmin({QStringLiteral("-p"), nome_, QStringLiteral("-E"), QStringLiteral("-v"),
                 QStringLiteral("socket://127.0.0.1:%1").arg(impressora_.porta().section(QLatin1Char(':'), -1))});
        if (padrao)
            qputenv("PRINTER", nome_.toUtf8());
    }
    ~FilaCups()
    {
        if (qgetenv("PRINTER") == nome_.toUtf8())
            qunsetenv("PRINTER");
        lpadmin({QStringLiteral("-x"), nome_});
    }

    ImpressoraRedeDeTeste &impressora() { return impressora_; }
    const QString &nome() const { return nome_; }
    // The queue's printer-state-reasons, as a backend that watches the printer sets them.
    void defineRazoes(const char *razao) const
    {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         nome_.toUtf8().constData());
        ipp_t *pedido = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(pedido, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, razao);
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/admin/"));
        EXPECT_LE(cupsLastError(), IPP_STATUS_OK_EVENTS_COMPLETE) << cupsLastErrorString();
    }
    // cupsdisable / cupsenable: the queue stops (paused) or goes on.
    void executa(const char *programa) const
    {
        QProcess processo;
        processo.start(QLatin1String(programa), {nome_});
        processo.waitForFinished(30000);
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    }
    // The jobs the queue was ever given, ended ones too: none means nothing is on its way.
    int trabalhos() const
    {
        cups_job_t *lista = nullptr;
        const int quantidade = cupsGetJobs2(CUPS_HTTP_DEFAULT, &lista, nome_.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        cupsFreeJobs(quantidade, lista);
        return quantidade;
    }
    // The queue stays installed but refuses every new job.
    void recusaTrabalhos() const
    {
        QProcess processo;
        processo.start(QStringLiteral("cupsreject"), {nome_});
        processo.waitForFinished(30000);
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    }

private:
    static void lpadmin(const QStringList &argumentos)
    {
        QProcess processo;
        processo.start(QStringLiteral("lpadmin"), argumentos);
        processo.waitForFinished(30000);
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    }

    QString nome_;
    ImpressoraRedeDeTeste impressora_;
};

// The spooler sends a "generic" label to the first queue with generic in its name, in the order
// of the names. Test programs that share the scheduler take turns with such queues while this
// lives, and name them to come before the queues of programs that do not take turns.
class VezDasFilasGenericas {
public:
    VezDasFilasGenericas()
        : trava_(QDir(QDir::tempPath())
                     .filePath(QStringLiteral("erp-cups-generic-%1.lock")
                                   .arg(QString::fromLatin1(QCryptographicHash::hash(qgetenv("CUPS_SERVER"), QCryptographicHash::Sha1)
                                                                .toHex()
                                                                .left(12)))))
    {
        trava_.setStaleLockTime(0);   // a lock whose process has ended is stale at once
        EXPECT_TRUE(trava_.lock()) << "the turn of the generic queues";
    }
    static QString nome(const char *base)
    {
        return QStringLiteral("0%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid());
    }

private:
    QLockFile trava_;
};

class SpoolImpressoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            GTEST_SKIP() << "no private CUPS scheduler: start it with scripts/cups-start.sh and set CUPS_SERVER";
    }
    static QString nome(const char *base) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid()); }
    static bool recebeu(FilaCups &fila, int documentos)
    {
        return esperaCondicao([&] { return fila.impressora().documentos().size() >= documentos; }, 60000);
    }
    // A print file with the bytes given, in this test's folder.
    QString arquivoDeImpressao(const char *nomeArquivo, const QByteArray &conteudo)
    {
        const QString arquivo = pasta.filePath(QLatin1String(nomeArquivo));
        QFile escrito(arquivo);
        EXPECT_TRUE(escrito.open(QIODevice::WriteOnly));
        escrito.write(conteudo);
        return arquivo;
    }

    QTemporaryDir pasta;
};

TEST_F(SpoolImpressoraTest, GenericSendsARawDocumentToTheFirstPrinterWithGenericInItsName)
{
    const VezDasFilasGenericas vez;
    FilaCups padrao(nome("Padrao"), true);
    FilaCups generica(VezDasFilasGenericas::nome("Zebra_generic_a"), false);
    FilaCups seguinte(VezDasFilasGenericas::nome("Zebra_generic_b"), false);
    EnviaParaPorta(QStringLiteral("^XA^FDAçúcar^FS^XZ"), QStringLiteral("generic"));
    ASSERT_TRUE(recebeu(generica, 1));
    EXPECT_EQ(generica.impressora().documentos()[0], QStringLiteral("^XA^FDAçúcar^FS^XZ").toUtf8());
    EXPECT_EQ(padrao.trabalhos() + seguinte.trabalhos(), 0) << "the label went to another queue as well";
    EXPECT_TRUE(padrao.impressora().documentos().isEmpty());
}

TEST_F(SpoolImpressoraTest, APrintFileReachesTheDefaultPrinterUnchanged)
{
    FilaCups padrao(nome("Padrao"), true);
    const QString arquivo = arquivoDeImpressao("etiqueta_1", "A\r\nB\r\n");

    TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
    EXPECT_EQ(thread.ImprimeArquivoSpool(arquivo, QString()), 0);
    ASSERT_TRUE(recebeu(padrao, 1));
    EXPECT_EQ(padrao.impressora().documentos()[0], QByteArray("A\r\nB\r\n"));
}

TEST_F(SpoolImpressoraTest, AMissingPrinterShowsTheDefaultPrinterMessageInTheSmallFont)
{
    MensagensDeTeste mensagens;
    const QString arquivo = arquivoDeImpressao("etiqueta_2", "A\r\n");

    TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
    EXPECT_NE(thread.ImprimeArquivoSpool(arquivo, QStringLiteral("Nao_Existe")), 0);
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_TRUE(mensagens.vistas()[0].texto.startsWith(QStringLiteral("Impressora Padrão não localizada !\r")));
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 9);
}

// The CUPS calls of this thread go to a scheduler that is not there, as on a machine whose
// spooler is stopped: there is no printer at all. The configured scheduler comes back at the end.
class SemEscalonador {
public:
    SemEscalonador() { cupsSetServer("/nonexistent/erp-cups.sock"); }
    ~SemEscalonador() { cupsSetServer(nullptr); }
    SemEscalonador(const SemEscalonador &) = delete;
    SemEscalonador &operator=(const SemEscalonador &) = delete;
};

TEST_F(SpoolImpressoraTest, GenericWithNoPrinterToSendToIsAFailedOutput)
{
    MensagensDeTeste mensagens;
    const QString arquivo = arquivoDeImpressao("etiqueta_3", "A\r\n");
    SemEscalonador semEscalonador;

    try {
        EnviaParaPorta(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
        ADD_FAILURE() << "a label with no printer counted as printed";
    } catch (const StationError &erro) {
        EXPECT_EQ(erro.message(), QString::fromUtf8("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
    }

    TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
    EXPECT_TRUE(thread.ImprimeArquivoPorta(arquivo, QStringLiteral("Generic"))) << "the print file failed";
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_EQ(mensagens.vistas()[0].texto, QString::fromUtf8("Problemas ao abrir conexão com a porta Generic da impressora !"));
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 20);
}

// The printer is there but its queue takes no job: the label did not print, on both routes.
TEST_F(SpoolImpressoraTest, GenericWhoseQueueRefusesTheJobIsAFailedOutput)
{
    MensagensDeTeste mensagens;
    const VezDasFilasGenericas vez;
    FilaCups padrao(nome("Padrao"), true);
    FilaCups recusa(VezDasFilasGenericas::nome("Generic_recusa"), false);
    recusa.recusaTrabalhos();
    const QString arquivo = arquivoDeImpressao("etiqueta_4", "A\r\n");

    try {
        EnviaParaPorta(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
        ADD_FAILURE() << "a label its queue refused counted as printed";
    } catch (const StationError &erro) {
        EXPECT_EQ(erro.message(), QString::fromUtf8("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
    }

    TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
    EXPECT_TRUE(thread.ImprimeArquivoPorta(arquivo, QStringLiteral("Generic"))) << "the print file counted as printed";
    ASSERT_EQ(mensagens.vistas().size(), 1);
    EXPECT_EQ(mensagens.vistas()[0].texto, QString::fromUtf8("Problemas ao abrir conexão com a porta Generic da impressora !"));
    EXPECT_EQ(mensagens.vistas()[0].tamanhoFonte, 20);
    EXPECT_EQ(padrao.trabalhos(), 0) << "the refused label went to the default printer";
    EXPECT_TRUE(padrao.impressora().documentos().isEmpty());
}

// A queue that reports paper out or is paused gets the job only once it is ready again; the
// operator sees why meanwhile and the message closes by itself.
TEST_F(SpoolImpressoraTest, AQueueThatIsNotReadyGetsThePrintFileOnceItIsReady)
{
    const struct {
        const char *nome;
        std::function<void(const FilaCups &)> para;
        std::function<void(const FilaCups &)> volta;
        const char *mensagem;
    } casos[] = {
        {"SemPapel", [](const FilaCups &f) { f.defineRazoes("media-empty-error"); }, [](const FilaCups &f) { f.defineRazoes("none"); },
         "Impressora sem papel"},
        {"Pausa", [](const FilaCups &f) { f.executa("cupsdisable"); }, [](const FilaCups &f) { f.executa("cupsenable"); },
         "Impressora em pausa"},
    };
    const QString arquivo = arquivoDeImpressao("etiqueta_5", "A\r\nB\r\n");
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        FilaCups padrao(nome(caso.nome), true);
        caso.para(padrao);
        MensagensAbertas mensagens([&](const QString &texto, TF_MensagemPadrao &) {
            if (texto == QString::fromUtf8(caso.mensagem))
                caso.volta(padrao);
        });
        TGeraEtiquetaTesteira thread(TEtiqueta{}, false);
        std::atomic<int> resultado = -1;
        // The routine runs as on a label thread, away from the user-interface thread.
        std::thread rotina([&] { resultado = thread.ImprimeArquivoSpool(arquivo, QString()); });
        const bool acabou = esperaCondicao([&] { return resultado != -1; }, 60000);
        rotina.join();
        ASSERT_TRUE(acabou);

        EXPECT_EQ(resultado, 0);
        EXPECT_EQ(mensagens.vistas(), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(mensagens.resultados(), QList<int>{QDialog::Rejected}) << "the message closed by itself";
        ASSERT_TRUE(recebeu(padrao, 1));
        EXPECT_EQ(padrao.impressora().documentos(), QList<QByteArray>{"A\r\nB\r\n"});
    }
}

TEST_F(SpoolImpressoraTest, TsprnPrintsTheTextAsPagesOnTheSelectedPrinter)
{
    FilaCups padrao(nome("Padrao"), true);
    EnviaParaPorta(QStringLiteral("PRODUTO: 123 Linguiça\r\nPESO: 18,400 KG"), QStringLiteral("TSPRN"));
    ASSERT_TRUE(recebeu(padrao, 1));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("pagina.pdf"));
    QFile documento(pdf);
    ASSERT_TRUE(documento.open(QIODevice::WriteOnly));
    documento.write(padrao.impressora().documentos()[0]);
    documento.close();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("PRODUTO: 123 Linguiça"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PESO: 18,400 KG"))) << texto.toStdString();
}

} // namespace
