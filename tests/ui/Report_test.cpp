/*
 * Checks how a report splits its rows into pages, on a page small enough to count by hand.
 * RelatorioPequeno lays out the bands and loads one row per text; prepare then works out the
 * pages, and the page count is read after it. A changed layout needs another prepare before the
 * count follows.
 */
#include "ui/Report.h"

#include "support/FormatSettingsGuard.h"
#include "ui/ReportOutput.h"

#include <gtest/gtest.h>


namespace {

// A page of 100 points of detail room: 200 high, margins of 10, header and footer of 40.
class RelatorioPequeno : public Report {
public:
    // The 200 points of height less 20 of margins and 80 of header and footer leave 100, so four
    // rows of 25 fit a page.
    explicit RelatorioPequeno(std::vector<QString> textos, double alturaDetalhe = 25)
    {
        pageSize = QPageSize(QSizeF(200, 200), QPageSize::Point);
        margins = QMarginsF(10, 10, 10, 10);
        header.height = 40;
        footer.height = 40;
        footer.add<ReportText>(QRectF(0, 0, 180, 40), ReportText::pageOfCount(), reportFont(8));
        detail.height = alturaDetalhe;
        memo = detail.add<ReportText>(QRectF(0, 0, 180, alturaDetalhe), ReportText::field(QStringLiteral("TEXTO")),
                                      reportFont(10));
        memo->wordWrap = true;
        memo->grow = true;
        std::vector<std::vector<Variant>> linhas;
        for (const QString &texto : textos)
            linhas.push_back({Variant(texto)});
        data = ReportData({QStringLiteral("TEXTO")}, std::move(linhas));
    }
    ReportText *memo = nullptr;
};

std::vector<QString> curtos(int quantos)
{
    return std::vector<QString>(std::size_t(quantos), QStringLiteral("curto"));
}

TEST(ReportTest, DetailRowsFillThePagesBetweenHeaderAndFooter)
{
    const struct {
        int registros;
        // No records still give one page; the fifth and the ninth record each open another.
        int paginas;
    } casos[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
    for (const auto &caso : casos) {
        RelatorioPequeno relatorio(curtos(caso.registros));
        relatorio.prepare();
        EXPECT_EQ(relatorio.pageCount(), caso.paginas) << caso.registros << " records";
    }
}

TEST(ReportTest, AGrowingMemoTakesTheRoomOfItsTextAndMovesOnToTheNextPage)
{
    std::vector<QString> textos = curtos(3);
    textos.push_back(QStringLiteral("palavra ").repeated(40));
    RelatorioPequeno relatorio(textos);
    relatorio.prepare();
    // Rows count from 0, so 3 is the long memo.
    ReportContext contexto{&relatorio.data, 3, 1, 1, {}};
    EXPECT_GT(relatorio.detail.heightFor(contexto), 25);
    EXPECT_EQ(relatorio.pageCount(), 2) << "three short rows and a long memo do not fit one page";

    relatorio.memo->grow = false;
    relatorio.prepare();
    // With a fixed height the four rows take 4 x 25 = 100 points, exactly the room there is.
    EXPECT_EQ(relatorio.pageCount(), 1);
}

TEST(ReportTest, ARowTallerThanAPageStillPrintsOnAPageOfItsOwn)
{
    RelatorioPequeno relatorio(curtos(3), 150);
    relatorio.prepare();
    // 150 points exceed the 100 available, so no two rows share a page.
    EXPECT_EQ(relatorio.pageCount(), 3);
}

TEST(ReportTest, BeforePrintRunsAtEveryPreparationAndFooterKnowsThePageCount)
{
    RelatorioPequeno relatorio(curtos(9));
    int preparacoes = 0;
    relatorio.beforePrint = [&] { ++preparacoes; };
    relatorio.prepare();
    relatorio.prepare();
    EXPECT_EQ(preparacoes, 2);

    const auto &rodape = static_cast<const ReportText &>(*relatorio.footer.elements.front());
    // The -1 stands for no current row; the page text needs none.
    EXPECT_EQ(rodape.textFor({&relatorio.data, -1, 2, relatorio.pageCount(), {}}), QStringLiteral("Página 2 de 3"));

    const QImage pagina = ReportOutput::pageImage(relatorio, 2, 2.0);
    // 200 points at a scale of 2.0 give 400 pixels.
    EXPECT_EQ(pagina.size(), QSize(400, 400));
}

} // namespace
