/*
 * Covers label printing from a ZPL template, from filling in the placeholders to the bytes that
 * arrive at the port. A layout supplies an SQL statement and a template; the statement's
 * parameters are filled from a list, and each row it returns becomes one document. The tests also
 * pin the messages raised for incomplete layouts, unsuitable parameters and ports that cannot be
 * opened. The last tests skip layouts and the database and send text straight to a file or a FIFO.
 */
#include "labels/ImprimeEtiquetaZPL.h"

#include "core/StationError.h"
#include "db/Query.h"
#include "labels/PortaImpressora.h"
#include "labels/TParametrosEtiqueta.h"
#include "support/ErpBuilders.h"
#include "support/ErpTestDatabase.h"
#include "support/FormatSettingsGuard.h"
#include "support/ImpressoraDeTeste.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class ImprimeEtiquetaZPLTest : public ErpDatabaseTest {
protected:
    // Returns the message of the StationError that acao throws, or an empty text when it throws
    // nothing, so a missing error shows up as a failed comparison. Other exception types are not
    // caught here.
    static QString erroDe(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const StationError &erro) {
            return erro.message();
        }
        return {};
    }
    // Fixed notation is needed because the default for a double keeps six significant digits:
    // 987654321 would become 9.87654e+08 and match no key or message.
    static QString idTexto(double id) { return QString::number(id, 'f', 0); }
};

struct CasoModelo {
    const char *modelo;
    const char *esperado;
};

TEST_F(ImprimeEtiquetaZPLTest, PlaceholdersAreFoundAsWrittenAndReplacedInAnyCase)
{
    const CasoModelo casos[] = {
        {"<<peso>>", "<<peso>>"},                                  // only the column's own spelling is looked for
        {"<<PESO>>|<<PESO>>", "12,5|12,5"},                        // every occurrence
        {"<<PESO>>|<<Peso>>", "12,5|12,5"},                        // found as written, replaced in any case
        {"<<UNICODE DESCRICAO>>", "AB"},                           // hexadecimal UTF-16LE text decoded
        {"<<SEM_COLUNA>>", "<<SEM_COLUNA>>"},                      // no such column: stays
        {"<<NULO>>-<<DATA>>", "-01/02/2024"},                      // null is empty; midnight has no time
    };
    Query linha;
    // DESCRICAO holds the bytes 41 00 42 00, which read as little-endian UTF-16 give A and B.
    linha.setSql(QStringLiteral("SELECT 12.5 \"PESO\", '41004200' \"DESCRICAO\", CAST(NULL AS VARCHAR) \"NULO\", "
                                "CAST('2024-02-01' AS TIMESTAMP) \"DATA\""));
    linha.open();
    // With default settings 12.5 is written as 12,5, which the table above expects.
    FormatSettingsGuard formatos{FormatSettings{}};
    for (const CasoModelo &caso : casos)
        EXPECT_EQ(PreencheModeloZPL(QString::fromUtf8(caso.modelo), linha), QString::fromUtf8(caso.esperado)) << caso.modelo;

    // Numbers take the process's decimal separator.
    FormatSettings ponto;
    ponto.decimalSeparator = QLatin1Char('.');
    ponto.thousandSeparator = QLatin1Char(',');
    // This changes the current settings for code that runs afterwards, so it comes after the cases
    // that expect a comma.
    FormatSettings::setCurrent(ponto);
    EXPECT_EQ(PreencheModeloZPL(QStringLiteral("<<PESO>>"), linha), QStringLiteral("12.5"));
}

TEST_F(ImprimeEtiquetaZPLTest, EveryRowReachesTheNetworkPrinterInUtf8AndStampsTheLayoutEachTime)
{
    ImpressoraRedeDeTeste impressora;
    const double id = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT 'Linguiça ' || g \"DESCRICAO\", :NUMERO_CAIXA \"CAIXA\" FROM generate_series(1, 3) g"),
         .zpl = QStringLiteral("^XA^CI28^FD<<DESCRICAO>>^FS^BC^FD<<CAIXA>>^FS^XZ")});
    TParametrosEtiquetaList parametros;
    // The name is added in lower case while the SQL writes it in capitals, so the box number
    // arrives only if the lookup ignores case.
    parametros.Add(QStringLiteral("numero_caixa"), Variant(QStringLiteral("00004711")), ftString);

    EXPECT_TRUE(ImprimeEtiquetaZPL(parametros, impressora.porta(), QString(), id, QStringLiteral("1")));

    const QList<QByteArray> documentos = impressora.documentos(3);
    ASSERT_EQ(documentos.size(), 3);
    // generate_series gives g the values 1 to 3, so document i carries the number i + 1. The ç
    // takes two bytes in UTF-8, and each document ends with a line break the template does not
    // contain.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(documentos[i], QStringLiteral("^XA^CI28^FDLinguiça %1^FS^BC^FD00004711^FS^XZ\r\n").arg(i + 1).toUtf8());
    EXPECT_FALSE(database().value(QStringLiteral("select data_utilizacao from xerma_ven.layout_exp where id_layout_exp = %1")
                                      .arg(idTexto(id)))
                     .isNull());
}

TEST_F(ImprimeEtiquetaZPLTest, NoRowPrintsNothingAndUnknownResolutionPrintsNothingWithoutError)
{
    ImpressoraRedeDeTeste impressora;
    const double semLinhas = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT 1 \"A\" FROM dual WHERE 1 = 0"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    const double comLinha = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    const TParametrosEtiquetaList nenhum;
    // The last argument selects the resolution: the failure messages tested further down tie 1 to
    // the 203 dpi template and 3 to the 600 dpi one. The value 4 matches no template, and the call
    // still returns true.
    EXPECT_TRUE(ImprimeEtiquetaZPL(nenhum, impressora.porta(), QString(), semLinhas, QStringLiteral("1")));
    EXPECT_TRUE(ImprimeEtiquetaZPL(nenhum, impressora.porta(), QString(), comLinha, QStringLiteral("4")));
    EXPECT_TRUE(impressora.documentosAteAgora().isEmpty());
}

TEST_F(ImprimeEtiquetaZPLTest, EachFailureRaisesItsMessage)
{
    const TParametrosEtiquetaList nenhum;
    TParametrosEtiquetaList textoComoNumero;
    textoComoNumero.Add(QStringLiteral("PESO"), Variant(QStringLiteral("abc")), ftFloat);

    // Two blanks count as an empty statement, just like no text at all.
    const double semSql = ErpBuilders::criaLayout({.sql = QStringLiteral("  "), .zpl = QStringLiteral("^XA^XZ")});
    // No template is given at all, so this one layout serves for both the 203 dpi and the 600 dpi
    // message.
    const double semModelo = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual")});
    const double comParametro = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT 1 \"A\" FROM dual WHERE :CODIGO_BARRA IS NULL"), .zpl = QStringLiteral("^XA^XZ")});
    const double comPeso = ErpBuilders::criaLayout(
        {.sql = QStringLiteral("SELECT 1 \"A\" FROM dual WHERE :PESO > 0"), .zpl = QStringLiteral("^XA^XZ")});
    // A refusing port raises a message of its own. Getting the specific messages below instead
    // shows that the layout and its parameters are checked before the port matters.
    const ImpressoraRecusada recusada;
    const QString porta = recusada.porta();

    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(nenhum, porta, {}, 987654321, QStringLiteral("1")); }),
              QStringLiteral("Layout Etiqueta (987654321) não localizado. Por favor verifique."));
    // The statement passed as third argument does not stand in for the layout's blank one: the
    // error is still raised.
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(nenhum, porta, QStringLiteral("SELECT 1 FROM dual"), semSql, QStringLiteral("1")); }),
              QStringLiteral("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(idTexto(semSql)));
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(nenhum, porta, {}, semModelo, QStringLiteral("1")); }),
              QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(idTexto(semModelo)));
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(nenhum, porta, {}, semModelo, QStringLiteral("3")); }),
              QStringLiteral("O campo Código ZPL 600 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(idTexto(semModelo)));
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(nenhum, porta, {}, comParametro, QStringLiteral("1")); }),
              QStringLiteral("Parâmetro (CODIGO_BARRA) informado no SQL do Layout de Etiqueta (%1) não previsto na Rotina de Impressão")
                  .arg(idTexto(comParametro)));
    // The 6 at the end is how ftFloat, the type given to PESO, appears in the message.
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(textoComoNumero, porta, {}, comPeso, QStringLiteral("1")); }),
              QStringLiteral("Atenção Problemas no parâmetro PESO com valor abc e tipo de dados 6"));
}

// Names are looked up ignoring case, and the messages show them as the layout's SQL writes them.
TEST_F(ImprimeEtiquetaZPLTest, ParameterMessagesShowTheNameAsTheSqlWritesIt)
{
    TParametrosEtiquetaList textoComoNumero;
    textoComoNumero.Add(QStringLiteral("PESO"), Variant(QStringLiteral("abc")), ftFloat);
    const struct {
        const char *sql;
        const char *mensagem;   // %1 is the layout's key
    } casos[] = {
        {"SELECT 1 \"A\" FROM dual WHERE :codigo_Barra IS NULL",
         "Parâmetro (codigo_Barra) informado no SQL do Layout de Etiqueta (%1) não previsto na Rotina de Impressão"},
        {"SELECT 1 \"A\" FROM dual WHERE :peso > 0 AND :Cracha IS NULL",
         "Parâmetro (Cracha) informado no SQL do Layout de Etiqueta (%1) não previsto na Rotina de Impressão"},
        {"SELECT 1 \"A\" FROM dual WHERE :Peso > 0", "Atenção Problemas no parâmetro Peso com valor abc e tipo de dados 6"},
    };
    const ImpressoraRecusada recusada;
    const QString porta = recusada.porta();
    // In the second case both parameters are wrong: abc is not a number for :peso, and :Cracha is
    // not in the list. The message names Cracha, so an unknown name is reported before an unusable
    // value.
    for (const auto &caso : casos) {
        const double id = ErpBuilders::criaLayout({.sql = QString::fromUtf8(caso.sql), .zpl = QStringLiteral("^XA^XZ")});
        // replace leaves a message without %1 as it is, as in the last case, where arg would warn
        // about a missing marker.
        const QString esperado = QString::fromUtf8(caso.mensagem).replace(QStringLiteral("%1"), idTexto(id));
        EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL(textoComoNumero, porta, {}, id, QStringLiteral("1")); }), esperado) << caso.sql;
    }
}

TEST_F(ImprimeEtiquetaZPLTest, APortThatRefusesGivesThePortMessage)
{
    const double id = ErpBuilders::criaLayout({.sql = QStringLiteral("SELECT 1 \"A\" FROM dual"), .zpl = QStringLiteral("^XA<<A>>^XZ")});
    const ImpressoraRecusada recusada;
    const QString porta = recusada.porta();
    EXPECT_EQ(erroDe([&] { ImprimeEtiquetaZPL({}, porta, {}, id, QStringLiteral("1")); }),
              QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta));
}

TEST(EnviaParaPortaTest, FilesAndFifosGetTheTextInUtf8WithALineEnding)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lp0"));
    EnviaParaPorta(QStringLiteral("^XA^FDAçúcar^FS^XZ"), arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QStringLiteral("^XA^FDAçúcar^FS^XZ\r\n").toUtf8());

    const QString fifo = pasta.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QByteArray daFila;
    // Opening a FIFO for writing blocks until somebody opens it for reading, so the reader needs
    // its own thread. Its readAll ends when the writer closes the FIFO.
    std::thread leitor([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            daFila = f.readAll();
    });
    EnviaParaPorta(QStringLiteral("^XA^XZ"), fifo);
    // daFila is written by the reader thread, so it must not be looked at before the join.
    leitor.join();
    EXPECT_EQ(daFila, QByteArray("^XA^XZ\r\n"));
}

TEST(EnviaParaPortaTest, BlankTextSendsNothingAndABadPortGivesItsMessage)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nada"));
    EnviaParaPorta(QStringLiteral("  \r\n"), arquivo);
    // The port file would be created on opening, so its absence shows that blank text, here two
    // spaces and a line break, never gets as far as the port.
    EXPECT_FALSE(QFile::exists(arquivo));

    // The folder nao is not created, so the file inside it cannot be opened for writing.
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe"));
    try {
        EnviaParaPorta(QStringLiteral("^XA^XZ"), semPasta);
        // Without this line the test would pass when nothing is thrown, because the only check
        // sits in the catch block.
        FAIL() << "no error";
    } catch (const StationError &erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(semPasta));
    }
}

} // namespace
