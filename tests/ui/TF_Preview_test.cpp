/*
 * Drives the report preview with simulated clicks and key presses and checks which page, zoom and
 * scroll position result. The fixture's abre hands the steps to RespostasRelatorio and calls
 * Execute, and the steps run while the window is shown. RelatorioDeCincoPaginas gives a page count
 * known in advance. The page field is the centre of the window: keys sent to it scroll and turn
 * pages, and it follows the page shown. Printing and saving write to the path in
 * respostas.arquivoPdf, which has to be set before the click.
 */
#include "ui/TF_Preview.h"

#include "support/FormatSettingsGuard.h"
#include "support/RespostasRelatorio.h"
#include "ui/Report.h"
#include "ui/ReportViewer.h"
#include "ui/TNumEdit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Five pages of five rows: "Linha 1" to "Linha 25", with the page and page count in the footer.
class RelatorioDeCincoPaginas : public Report {
public:
    // A Letter page is 612 by 792 points. Margins of 18 leave 576 by 756, and the header of 30 and
    // footer of 20 leave 706 for the rows. Five rows of 140 take 700 and a sixth does not fit, so
    // 25 rows make exactly five pages. Changing a height here can change the page numbers that the
    // tests expect.
    RelatorioDeCincoPaginas()
    {
        name = QStringLiteral("Relatório de teste");
        pageSize = QPageSize(QPageSize::Letter);
        margins = QMarginsF(18, 18, 18, 18);
        header.height = 30;
        header.add<ReportText>(QRectF(0, 0, 576, 30), ReportText::fixed(name), reportFont(18, true));
        detail.height = 140;
        detail.add<ReportFrame>(QRectF(0, 0, 576, 140));
        detail.add<ReportText>(QRectF(10, 0, 300, 140), ReportText::field(QStringLiteral("LINHA")), reportFont(12));
        footer.height = 20;
        footer.add<ReportText>(QRectF(0, 0, 576, 20), ReportText::pageOfCount(), reportFont(8));
        std::vector<std::vector<Variant>> linhas;
        for (int i = 1; i <= 25; ++i)
            linhas.push_back({Variant(QStringLiteral("Linha %1").arg(i))});
        data = ReportData({QStringLiteral("LINHA")}, std::move(linhas));
    }
};

class TF_PreviewTest : public ::testing::Test {
protected:
    // Opens the preview on the report and runs the steps while it is shown.
    void abre(const std::function<void(TF_Preview &)> &passos)
    {
        respostas.naPreview = passos;
        TF_Preview preview;
        preview.Execute(relatorio);
        // Without this check, a preview that was not shown would skip the steps and their
        // expectations, and the test would pass. Expecting exactly 1 suits one call of abre per
        // test.
        ASSERT_EQ(respostas.previews, 1);
    }

    static void tecla(TF_Preview &preview, Qt::Key key, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        // Keys meant for the view also go to the page field, because that is where scrolling and
        // page turning are handled.
        QTest::keyClick(preview.NumEdit1, key, modificadores);
    }

    // Picks the entry in the zoom list's pop-up, as the operator does.
    static void escolheZoom(TF_Preview &preview, const QString &item)
    {
        QComboBox *lista = preview.AdrockComboBox1;
        // The list must be open before the entry's rectangle is asked for, as the click is aimed
        // at its centre. A click also counts as a choice when the entry is already the current
        // one, which setCurrentIndex would not signal. The text must match an entry exactly:
        // findText gives -1 for an unknown one, which leaves no rectangle to click.
        lista->showPopup();
        QAbstractItemView *itens = lista->view();
        const QModelIndex escolhido = lista->model()->index(lista->findText(item), 0);
        QTest::mouseClick(itens->viewport(), Qt::LeftButton, {}, itens->visualRect(escolhido).center());
    }

    // Declared first, so the format settings are in place before the report is built and until it
    // is gone.
    FormatSettingsGuard formatos{FormatSettings{}};
    RelatorioDeCincoPaginas relatorio;
    RespostasRelatorio respostas;
    QTemporaryDir pasta;
};

TEST_F(TF_PreviewTest, RendersOnTheFirstFocusOfThePageFieldAtPageWidth)
{
    abre([](TF_Preview &preview) {
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(preview.ppViewer1->pageCount(), 5);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 5"));
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), ReportViewer::Zoom::PageWidth);
        EXPECT_EQ(preview.ppViewer1->pageImage().width(),
                  preview.ppViewer1->viewport()->width() - 2 * ReportViewer::deadSpace);
    });
}

TEST_F(TF_PreviewTest, TheButtonsAndMenuHaveTheirHintsAndShortcuts)
{
    TF_Preview preview;
    const std::pair<QToolButton *, const char *> dicas[] = {
        {preview.B_Sair, "Fechar a janela"},       {preview.B_Imprime, "Imprimir o relatório"},
        {preview.SpeedButton3, "Primeira página"}, {preview.SpeedButton4, "Página anterior"},
        {preview.SpeedButton5, "Próxima página"},  {preview.SpeedButton6, "Última página"},
    };
    for (const auto &[botao, dica] : dicas) {
        EXPECT_EQ(botao->toolTip(), QString::fromUtf8(dica));
        EXPECT_EQ(botao->size(), QSize(87, 50));
    }
    EXPECT_EQ(preview.NumEdit1->toolTip(), QStringLiteral("Ir para a página ..."));
    QStringList itens;
    for (int i = 0; i < preview.AdrockComboBox1->count(); ++i)
        itens << preview.AdrockComboBox1->itemText(i);
    EXPECT_EQ(itens, TF_Preview::itensZoom);
    // Counted apart from the comparison with itensZoom, since an entry lost from that list itself
    // would go unnoticed there.
    EXPECT_EQ(itens.size(), 9);

    QStringList menu;
    // Separators become a dash, so that one comparison covers the order, the grouping and the
    // shortcuts.
    for (const QAction *acao : preview.PopupMenu1->actions())
        menu << (acao->isSeparator() ? QStringLiteral("-") : acao->text() + QLatin1Char(' ') + acao->shortcut().toString());
    EXPECT_EQ(menu, (QStringList{"Imprime Ctrl+P", "Gravar em PDF ... Ctrl+S", "-", "Ir para página ... Ctrl+G",
                                 "Zoom Ctrl+Z", "-", "Sair Esc"}));
}

TEST_F(TF_PreviewTest, TypingAPageAndEnterGoesThereAndTheArrowsFollowInTheField)
{
    abre([](TF_Preview &preview) {
        // The field holds "1" and the digit replaces it. Had it been appended, 13 would be beyond
        // the last page and Return would go to page 5, not 3.
        QTest::keyClick(preview.NumEdit1, Qt::Key_3);
        tecla(preview, Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("3"));
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 3 de 5"));

        preview.SpeedButton5->click();
        EXPECT_EQ(preview.NumEdit1->Value(), 4);
        preview.SpeedButton6->click();
        EXPECT_EQ(preview.NumEdit1->Value(), 5);
        // Already on page 5, so the button for the next page leaves it there.
        preview.SpeedButton5->click();
        EXPECT_EQ(preview.NumEdit1->Value(), 5);
        preview.SpeedButton4->click();
        EXPECT_EQ(preview.NumEdit1->Value(), 4);
        preview.SpeedButton3->click();
        EXPECT_EQ(preview.NumEdit1->Value(), 1);

        // A page beyond the last goes to the last one and the field says so.
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QStringLiteral("9"));
        tecla(preview, Qt::Key_Enter);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("5"));
    });
}

TEST_F(TF_PreviewTest, KeysOfThePageFieldScrollAndTurnPages)
{
    abre([](TF_Preview &preview) {
        QScrollBar *vertical = preview.ppViewer1->verticalScrollBar();
        QScrollBar *horizontal = preview.ppViewer1->horizontalScrollBar();
        // At 150% the page is larger than the view both ways, which gives both scroll bars a range
        // to move in.
        escolheZoom(preview, QStringLiteral("150%"));
        // Page Down moves ten single steps. With a shorter range it would be cut off at the bottom
        // and the value expected below would not be reached.
        ASSERT_GT(vertical->maximum(), 10 * vertical->singleStep()) << "the page must be taller than the view";
        ASSERT_GT(horizontal->maximum(), 0);

        tecla(preview, Qt::Key_Down);
        EXPECT_EQ(vertical->value(), vertical->singleStep());
        tecla(preview, Qt::Key_Up);
        EXPECT_EQ(vertical->value(), 0);
        tecla(preview, Qt::Key_Right);
        EXPECT_EQ(horizontal->value(), horizontal->singleStep());
        tecla(preview, Qt::Key_Left);
        EXPECT_EQ(horizontal->value(), 0);

        tecla(preview, Qt::Key_PageDown);
        EXPECT_EQ(vertical->value(), 10 * vertical->singleStep());
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 1);
        tecla(preview, Qt::Key_End);
        EXPECT_EQ(vertical->value(), vertical->maximum());
        // From the bottom, Page Down turns the page instead of scrolling, and Page Up does the
        // same from the top.
        tecla(preview, Qt::Key_PageDown);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(vertical->value(), 0) << "the next page starts at its top";
        tecla(preview, Qt::Key_PageUp);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(vertical->value(), vertical->maximum()) << "the previous page shows its bottom";
        tecla(preview, Qt::Key_Home);
        EXPECT_EQ(vertical->value(), 0);

        tecla(preview, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(preview.NumEdit1->Value(), 5);
        tecla(preview, Qt::Key_End);
        tecla(preview, Qt::Key_PageDown);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 5) << "Page Down at the bottom of the last page";
        EXPECT_EQ(vertical->value(), vertical->maximum());

        // With Shift added the key works like plain Home: the view goes from the bottom to the top
        // of page 5 but stays on that page.
        tecla(preview, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 5) << "Ctrl with Shift is not Ctrl alone";
        EXPECT_EQ(vertical->value(), 0);
        tecla(preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(preview.ppViewer1->absolutePageNo(), 1);
    });
}

TEST_F(TF_PreviewTest, ZoomListSetsTheZoomAndGivesTheFocusBackToThePageField)
{
    abre([](TF_Preview &preview) {
        // Takes the focus away from the page field first, so that the check below shows it coming
        // back.
        preview.AdrockComboBox1->setFocus();
        escolheZoom(preview, QStringLiteral("Tamanho Normal"));
        EXPECT_EQ(preview.ppViewer1->zoomPercentage(), 100);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());

        const QSize normal = preview.ppViewer1->pageImage().size();
        escolheZoom(preview, QStringLiteral("50%"));
        EXPECT_EQ(preview.ppViewer1->zoomPercentage(), 50);
        // Half of an odd width is not a whole number of pixels, hence the tolerance of one.
        EXPECT_NEAR(preview.ppViewer1->pageImage().width(), normal.width() / 2, 1);

        escolheZoom(preview, QStringLiteral("Página Inteira"));
        EXPECT_EQ(preview.ppViewer1->zoomSetting(), ReportViewer::Zoom::WholePage);
        EXPECT_LE(preview.ppViewer1->pageImage().height(),
                  preview.ppViewer1->viewport()->height() - 2 * ReportViewer::deadSpace);
    });
}

// The window opens on "Largura da Página" without applying it; choosing that entry applies it.
TEST_F(TF_PreviewTest, ChoosingTheZoomAlreadyShownAppliesItAndGivesTheFocusBack)
{
    abre([](TF_Preview &preview) {
        escolheZoom(preview, QStringLiteral("Tamanho Normal"));
        ASSERT_EQ(preview.ppViewer1->zoomPercentage(), 100);
        preview.AdrockComboBox1->setFocus();
        // The current entry does not change here, so a reaction tied to a change of index would
        // not run and the focus would stay on the list.
        escolheZoom(preview, QStringLiteral("Tamanho Normal"));
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
    });
}

TEST_F(TF_PreviewTest, MenuShortcutsMoveTheFocusAndEscCloses)
{
    bool fechou = false;
    abre([&](TF_Preview &preview) {
        // Ctrl+Z usually means undo in a text field; here the window's shortcut has to win.
        QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
        QTest::keyClick(preview.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);
        // Read inside the steps, because the preview is local to abre and no longer exists once
        // that returns.
        fechou = !preview.isVisible();
    });
    EXPECT_TRUE(fechou);
}

TEST_F(TF_PreviewTest, PrintsThroughThePrintDialogAndWritesPdfFromTheButton)
{
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("impresso.pdf"));
    abre([&](TF_Preview &preview) {
        preview.B_Imprime->click();
        EXPECT_EQ(respostas.dialogosImpressao, 1);
        const QString impresso = RespostasRelatorio::textoDoPdf(respostas.arquivoPdf);
        // Row 25 is on the last page, so finding it shows that printing did not stop at the page
        // on view.
        EXPECT_TRUE(impresso.contains(QStringLiteral("Linha 25"))) << impresso.toStdString();
        EXPECT_TRUE(impresso.contains(QStringLiteral("Página 5 de 5")));

        respostas.arquivoPdf = pasta.filePath(QStringLiteral("gravado.pdf"));
        preview.B_GravaPdf->click();
    });
    const QString gravado = RespostasRelatorio::textoDoPdf(pasta.filePath(QStringLiteral("gravado.pdf")));
    EXPECT_TRUE(gravado.contains(QStringLiteral("Relatório de teste")));
    // The newline or space after the number matters: a plain search for "Linha 1" would also be
    // met by "Linha 10" to "Linha 19".
    EXPECT_TRUE(gravado.contains(QStringLiteral("Linha 1\n")) || gravado.contains(QStringLiteral("Linha 1 ")));
    // One footer on each of the five pages; no other text of the report contains this word.
    EXPECT_EQ(gravado.count(QStringLiteral("Página ")), 5);
    EXPECT_TRUE(respostas.mensagens.isEmpty()) << respostas.mensagens.join('\n').toStdString();
}

TEST_F(TF_PreviewTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLost)
{
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("nao/existe/relatorio.pdf"));
    abre([](TF_Preview &preview) { preview.B_GravaPdf->click(); });
    // This has to be an ASSERT, as front() on an empty list is undefined.
    ASSERT_EQ(respostas.mensagens.size(), 1);
    EXPECT_TRUE(respostas.mensagens.front().startsWith(QStringLiteral("Não foi possível gravar o arquivo ")));
}

} // namespace
