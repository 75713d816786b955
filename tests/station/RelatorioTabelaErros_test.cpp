/*
 * Checks the error table report from its query up to the finished PDF. The query is read directly
 * for codes, order and texts; the other tests press the window's button and take hold of the
 * preview through a callback that stands in for the user. The report holds one row per code, 30 in
 * all, and belongs to the window, so its logo survives from one opening to the next while each
 * preview must be gone afterwards.
 */
#include "station/RelatorioTabelaErros.h"

#include "StationWindowFixture.h"
#include "core/StationError.h"
#include "support/RespostasRelatorio.h"
#include "ui/ReportViewer.h"
#include "ui/TF_Preview.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class RelatorioTabelaErrosTest : public StationWindowTest {
protected:
    void SetUp() override
    {
        // The logo is stored for company 91, so the session is set to that company first.
        database().execute(QStringLiteral("BEGIN XERMA.PKG_XERMA.SET_EMPRESA(91); END;"));
        gravaLogotipo(Qt::red);
    }

    static void gravaLogotipo(const QColor &cor)
    {
        QImage imagem(40, 20, QImage::Format_RGB32);
        imagem.fill(cor);
        QByteArray png;
        QBuffer buffer(&png);
        // The picture is encoded to PNG in memory and bound as bytes, so no image file is needed.
        imagem.save(&buffer, "PNG");
        Query q(QStringLiteral("Data_Base"),
                QStringLiteral("update xerma_fis.empresa set logotipo = :logo where codigo_empresa = 91"));
        q.bind(QStringLiteral("logo"), Variant(png));
        q.exec();
    }

    static void abreTabela(JanelaDeTeste &janela)
    {
        janela.controle<QToolButton>("btnTabelaErros")->click();
    }

    QTemporaryDir pasta;
};

TEST_F(RelatorioTabelaErrosTest, ListErrorHoldsEveryCodeButTheAplipackOneInTableOrder)
{
    RelatorioTabelaErros relatorio;
    relatorio.Q_ListError.open();
    EXPECT_EQ(relatorio.Q_ListError.columnNames().join(',').toUpper(), QStringLiteral("CODIGO,DESCRICAO,LABEL1,LABEL2"));
    // 29 unions join 30 selects, one for each code: 22 from 1 to 22 and 8 from 9992 to 9999.
    EXPECT_EQ(relatorio.Q_ListError.sql().count(QStringLiteral("union all")), 29);

    QStringList codigos;
    for (relatorio.Q_ListError.first(); !relatorio.Q_ListError.eof(); relatorio.Q_ListError.next())
        codigos << relatorio.Q_ListError.field(QStringLiteral("CODIGO")).toString();
    QStringList esperados;
    // Padded with zeros to four digits, so 1 becomes ERROR_0001 and 22 becomes ERROR_0022.
    for (int codigo = 1; codigo <= 22; ++codigo)
        esperados << QStringLiteral("ERROR_%1").arg(codigo, 4, 10, QLatin1Char('0'));
    for (int codigo = 9992; codigo <= 9999; ++codigo)
        esperados << QStringLiteral("ERROR_%1").arg(codigo);
    EXPECT_EQ(codigos, esperados);

    const QString balanca = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
    const struct {
        // Zero-based position in the query, not the code: row 21 is ERROR_0022, row 22 jumps to
        // ERROR_9992, row 23 is ERROR_9993 and row 29 is ERROR_9999.
        int linha;
        const char *descricao;
        QString leitura1;
        const char *leitura2;
    } casos[] = {
        {0, "Não leitura de pré-etiqueta na balança", QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
         "0000000000000000000000%12345g"},
        {1, "Não leitura de peso na balança", QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"),
         "CCCCCCCCCSSSSSSSSSSTPP%00000g"},
        {5, "Código sem ordem de produção", balanca, "CCCCCCCCCSSSSSSSSSSTPP"},
        {8, "Peso acima do permitido", balanca, "CCCCCCCCCSSSSSSSSSSTPP%12345g"},
        {9, "ERROR_0010: Não leitura de quantidade de peças", balanca, "CCCCCCCCCSSSSSSSSSST00%12345g"},
        {10, "Quantidade de peças abaixo do permitido", QString(), ""},
        {16,
         "Quantidade de peça informada ultrapassou a quantidade restante possível em relação a matéria prima que "
         "entrou na produção!",
         QString(), ""},
        {19, "Caixa selecionada para Coleta de Amostra.", QString(), ""},
        {20, "O.P já atingiu a quantidade de peso programada para este produto.", QString(), ""},
        {21, "Falta pesar o restante da O.P", QString(), ""},
        {23, "Erro ao montar estrutura de leitura: Quantidade de tag's divergente", QString(), ""},
        {29, "Erro geral", QString(), ""},
    };
    for (const auto &caso : casos) {
        relatorio.Q_ListError.moveTo(caso.linha);
        EXPECT_EQ(relatorio.Q_ListError.field(QStringLiteral("DESCRICAO")).toString(), QString::fromUtf8(caso.descricao));
        // Qt treats null and empty strings as equal, so the cases with QString() accept either
        // from the database.
        EXPECT_EQ(relatorio.Q_ListError.field(QStringLiteral("LABEL1")).toString(), caso.leitura1) << caso.linha;
        EXPECT_EQ(relatorio.Q_ListError.field(QStringLiteral("LABEL2")).toString(), QString::fromUtf8(caso.leitura2));
    }
}

TEST_F(RelatorioTabelaErrosTest, OpenedTwiceShowsThirtyRowsBothTimesAndLoadsTheLogoOnce)
{
    JanelaDeTeste janela;
    RespostasRelatorio respostas;
    std::vector<int> linhas;
    // Runs for each preview while it is open. The row count is taken here because the preview no
    // longer exists once the button's click has returned.
    respostas.naPreview = [&](TF_Preview &preview) {
        EXPECT_EQ(preview.parentWidget(), &*janela);
        EXPECT_EQ(preview.ppViewer1->report()->name, QStringLiteral("Tabela de Erros do PLC / ERP"));
        linhas.push_back(preview.ppViewer1->report()->data.recordCount());
    };

    abreTabela(janela);
    const ReportImage &logotipo = *janela->relatorioTabelaErros().imgLogotipo;
    // The tag turns to 1 with the first load and marks the picture as already read.
    EXPECT_EQ(logotipo.tag, 1);
    EXPECT_EQ(logotipo.picture.pixelColor(0, 0), QColor(Qt::red));

    // A different colour is stored between the two openings, so a second read of the logo would
    // show up as blue.
    gravaLogotipo(Qt::blue);
    abreTabela(janela);

    EXPECT_EQ(respostas.previews, 2);
    EXPECT_EQ(linhas, (std::vector<int>{30, 30}));
    EXPECT_EQ(logotipo.picture.pixelColor(0, 0), QColor(Qt::red)) << "the logo is read only the first time";
    EXPECT_TRUE(janela->findChildren<TF_Preview *>().isEmpty()) << "the preview is released";
}

TEST_F(RelatorioTabelaErrosTest, ThePreviewIsReleasedWhenShowingItFails)
{
    JanelaDeTeste janela;
    QStringList mensagens;
    // The first callback answers message boxes and records their text; the second takes the place
    // of running a dialog and throws, as if the preview could not be shown.
    MessageBoxes::ScopedAnswerer falha(
        [&](const MessageRequest &mensagem) {
            mensagens << mensagem.text;
            return QMessageBox::Ok;
        },
        [](QDialog &) -> int { throw StationError(QStringLiteral("janela falhou")); });
    abreTabela(janela);
    EXPECT_TRUE(janela->findChildren<TF_Preview *>().isEmpty());
    // The exception does not escape from the click: its text reaches the user as a single message,
    // and the preview has been released on the way out.
    EXPECT_EQ(mensagens, QStringList{"janela falhou"});
}

TEST_F(RelatorioTabelaErrosTest, WrittenToPdfOnLetterPaperWithHeaderRowsAndFooter)
{
    JanelaDeTeste janela;
    RespostasRelatorio respostas;
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("tabela.pdf"));
    // Saves from inside the open preview, as a user would; the target path comes from arquivoPdf,
    // set just before.
    respostas.naPreview = [](TF_Preview &preview) { preview.B_GravaPdf->click(); };
    abreTabela(janela);

    const QString texto = RespostasRelatorio::textoDoPdf(respostas.arquivoPdf);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // One sample from each part of the page: title, column headings, first and last row, page
    // numbers and print date. "Página 2 de 2" also proves that the rows run over onto a second
    // page.
    for (const QString &esperado :
         {QStringLiteral("Tabela de Erros do PLC / ERP"), QStringLiteral("Código DataMatrix"),
          QStringLiteral("Descrição do Erro"), QStringLiteral("ERROR_0001"),
          QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
          QStringLiteral("0000000000000000000000%12345g"), QStringLiteral("Erro geral"),
          QStringLiteral("Página 1 de 2"), QStringLiteral("Página 2 de 2"), hoje})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The list goes from ERROR_0022 straight to ERROR_9992, so this code must not be printed.
    EXPECT_FALSE(texto.contains(QStringLiteral("ERROR_0023")));

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {respostas.arquivoPdf});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    // Letter paper is 8.5 by 11 inches; at 72 points per inch that makes 612 by 792.
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QStringLiteral("612 x 792 pts")));
    EXPECT_TRUE(respostas.mensagens.isEmpty());
}

} // namespace
