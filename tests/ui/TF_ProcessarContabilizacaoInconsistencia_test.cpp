/*
 * Drives the inconsistency window through its print and preview buttons and reads back the text of
 * the PDF each one produces. The fixture replaces the table's contents with two known rows before
 * each test, so record counts and expected texts can be exact. Both report tests set up a
 * RespostasRelatorio before the window, give it the PDF path, open the list, click a button and
 * pass the extracted text to the same check.
 */
#include "ui/TF_ProcessarContabilizacaoInconsistencia.h"

#include "support/ErpTestDatabase.h"
#include "support/RespostasRelatorio.h"
#include "ui/ReportViewer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class InconsistenciaImpressaTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        // The rows inserted below carry codigo_empresa 1, the same company as set here; change one
        // and the other must follow.
        database().execute(QStringLiteral("BEGIN XERMA.PKG_XERMA.SET_EMPRESA(1); END;"));
        // Rows left by anything else would break the count of 2 that the print test expects.
        database().execute(QStringLiteral("delete from xerma_fis.inconsistencia_contabilizacao"));
        adicionaInconsistencia(QStringLiteral("3001"), QStringLiteral("Conta contábil não informada"));
        adicionaInconsistencia(QStringLiteral("3002"), descricaoLonga());
    }

    void TearDown() override
    {
        database().execute(QStringLiteral("delete from xerma_fis.inconsistencia_contabilizacao"));
    }

    // More than the 250 characters the grid shows; the printed list shows all of it.
    static QString descricaoLonga()
    {
        // The repeated phrase has 28 characters, so the marker starts after 12 x 28 = 336, well
        // beyond 250. Finding the marker in a PDF therefore proves that the description was not
        // cut.
        return QStringLiteral("Centro de custo inexistente ").repeated(12) + QStringLiteral("FIMDADESCRICAO");
    }

    static void adicionaInconsistencia(const QString &documento, const QString &descricao)
    {
        // The time, key and kind are fixed, so the rows differ only in document and description.
        // The seconds in the timestamp let the check tell a full date and time from a bare date.
        Query q(QStringLiteral("Data_Base"),
                QStringLiteral("insert into xerma_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie,"
                               " documento, descricao_erro) values (1, timestamp '2026-03-22 14:05:09', 'CH1', 'NFE', :doc, :descricao)"));
        q.bindText(QStringLiteral("doc"), documento);
        q.bindText(QStringLiteral("descricao"), descricao);
        q.exec();
    }

    // The period is compared with the window's own field, as it depends on the server's date. On a
    // miss, both the expected piece and the whole extracted text are reported.
    static void confereTexto(const TF_ProcessarContabilizacaoInconsistencia &janela, const QString &texto)
    {
        for (const QString &esperado :
             {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
              QStringLiteral("Período:"), janela.sPeriodoContabil, QStringLiteral("Espécie"),
              QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("Chave"), QStringLiteral("3001"),
              QStringLiteral("3002"), QStringLiteral("NFE"), QStringLiteral("Conta contábil não informada"),
              QStringLiteral("FIMDADESCRICAO"), QStringLiteral("22/03/2026 14:05:09"), QStringLiteral("Emissão:"),
              QStringLiteral("Pag.:")})
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
        // Every string contains the empty one, so without this condition the check would pass with
        // no company and prove nothing.
        if (!janela.sEmpresaContabil.isEmpty()) {
            EXPECT_TRUE(texto.contains(janela.sEmpresaContabil));
        }
    }

    // Each test gets its own fixture object, hence its own directory, which Qt removes with the
    // PDF when the fixture is destroyed.
    QTemporaryDir pasta;
};

TEST_F(InconsistenciaImpressaTest, PeriodIsTheServerDateTwice)
{
    TF_ProcessarContabilizacaoInconsistencia janela;
    // The back-reference \1 demands the same date on both sides, as in "22/03/2026 a 22/03/2026";
    // which day it is goes unchecked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) a \\1$")).match(janela.sPeriodoContabil).hasMatch())
        << janela.sPeriodoContabil.toStdString();
}

TEST_F(InconsistenciaImpressaTest, ImprimePrintsTheListWithItsHeaderAndTheFullDescriptions)
{
    RespostasRelatorio respostas;
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("inconsistencias.pdf"));
    TF_ProcessarContabilizacaoInconsistencia janela;
    janela.AbreInconsistencias();
    janela.B_Imprime->click();

    EXPECT_EQ(respostas.dialogosImpressao, 1);
    EXPECT_EQ(janela.Relatorio.data.recordCount(), 2);
    confereTexto(janela, RespostasRelatorio::textoDoPdf(respostas.arquivoPdf));
    EXPECT_TRUE(respostas.mensagens.isEmpty());
}

TEST_F(InconsistenciaImpressaTest, VisualizaShowsThePreviewWhichWritesThePdf)
{
    RespostasRelatorio respostas;
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("visualizado.pdf"));
    // Runs with the preview at hand: both short rows must fit one page, and the click on
    // B_GravaPdf produces the file that is read at the end.
    respostas.naPreview = [](TF_Preview &preview) {
        EXPECT_EQ(preview.ppViewer1->pageCount(), 1);
        preview.B_GravaPdf->click();
    };
    TF_ProcessarContabilizacaoInconsistencia janela;
    janela.AbreInconsistencias();
    janela.B_Visualiza->click();

    EXPECT_EQ(respostas.previews, 1);
    confereTexto(janela, RespostasRelatorio::textoDoPdf(respostas.arquivoPdf));
}

} // namespace
