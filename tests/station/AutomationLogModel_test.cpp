/*
 * Drives the automation log grid through the station window and reads the result back from the
 * grid's model. Each test opens a window, picks a day and a line through its controls and compares
 * whole columns, or single cells by row number, with the stored log rows. Row 0 is the newest
 * entry, so expected lists run backwards in time. The later tests cover paging: 28 rows come
 * first, further ones on fetchMore, and the refresh button starts again from the first page. A
 * message recorder alongside the window shows whether reading the log raised any message.
 */
#include "AutomationLogGridFixture.h"

#include "core/NumberPattern.h"
#include "station/AutomationLogModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class AutomationLogModelTest : public AutomationLogGridTest {};

TEST_F(AutomationLogModelTest, ColumnsCaptionsAndReadOnlyGrid)
{
    JanelaDeTeste janela;
    auto *view = janela.controle<QTableView>("cxGrid1");
    QStringList titulos;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titulos << view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Registro", "Serial", "Produto", "Descrição", "Peso Bruto", "Tara", "Peso Liquido",
                                    "Qtd", "OP", "Número", "Mensagem"}));
    // The role may carry a vertical flag as well, so the value is masked with AlignRight before
    // the comparison.
    for (int c : {AutomationLogModel::PesoBruto, AutomationLogModel::Tara, AutomationLogModel::PesoLiquido,
                  AutomationLogModel::Qtd, AutomationLogModel::OP})
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                      & Qt::AlignRight,
                  Qt::AlignRight)
            << c;
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(AutomationLogModelTest, ShowsOnlyTheChosenDayAndLineNewestFirstIncludingRowsWithoutAPreLabel)
{
    // Created before the window, so it also catches messages raised while the window opens.
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "LINHA A - ASUAN");
    const AutomationLogModel &modelo = *grade(janela);
    ASSERT_TRUE(mensagens.textos().isEmpty()) << mensagens.textos().join('\n').toStdString();
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Mensagem), (QStringList{mensagem9992, mensagem0005, mensagem0004, sucesso}));
    // Serials line up with the messages above: rows 0 and 1 share pre-label 9002, row 2 has none
    // and row 3 is the successful box of 9001.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Serial), (QStringList{"9002", "9002", "", "9001"}));

    // The box produced: tare of the product added to the net weight, lot entry fields.
    const int produzida = 3;
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Produto)[produzida], QStringLiteral("000000991"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Descricao)[produzida], QStringLiteral("PICANHA"));
    // 12,500 net plus the product's own tare of 0,500 gives 13,000. The tare column shows 0,500 as
    // well, so a product tare above zero wins over the tare stored with the lot entry.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[produzida], QStringLiteral("13,000"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Tara)[produzida], QStringLiteral("0,500"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[produzida], QStringLiteral("12,500"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Qtd)[produzida], QStringLiteral("3"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::OP)[produzida], QStringLiteral("5001"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Numero)[produzida], QStringLiteral("00009501"));
    // Only the time is compared, because the date part depends on the day the test runs.
    EXPECT_TRUE(coluna(modelo, AutomationLogModel::Registro)[produzida].endsWith(QStringLiteral("08:00:00")));

    // A product without production tare takes the lot entry's total tare; grouped thousands.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[1], QStringLiteral("1.235,250"));
    // 1.234,500 net plus 0,750 gives the 1.235,250 gross checked above.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Tara)[1], QStringLiteral("0,750"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[1], QStringLiteral("1.234,500"));
    // No lot entry: the pre-label's net weight, no gross weight.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[0], QString());
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[0], QStringLiteral("7,250"));
    // No pre-label: only the log's own columns.
    for (int c = AutomationLogModel::Serial; c < AutomationLogModel::Mensagem; ++c)
        EXPECT_EQ(modelo.index(2, c).data().toString(), QString()) << c;
    // Four rows are fewer than the 28 of one page, so the first read already reached the end.
    EXPECT_FALSE(modelo.canFetchMore({}));
}

TEST_F(AutomationLogModelTest, TodasShowsEveryLineOfTheDay)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "TODAS");
    // The four messages of line A keep their order; the 9994 and 0022 entries of other lines slot
    // in at rows 1 and 2 by time.
    EXPECT_EQ(coluna(*grade(janela), AutomationLogModel::Mensagem),
              (QStringList{mensagem9992, mensagem9994, mensagem0022, mensagem0005, mensagem0004, sucesso}));

    // The day before, on line A.
    auto *data = janela.controle<QDateEdit>("cxDateEdit1");
    data->setDate(data->date().addDays(-1));
    mostraLinha(janela, "LINHA A - ASUAN");
    EXPECT_EQ(coluna(*grade(janela), AutomationLogModel::Mensagem), QStringList{sucesso});
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(AutomationLogModelTest, FetchesTwentyEightRowsAtATimeWithoutRepeatingRowsLoggedMeanwhile)
{
    // The returned text is placed unquoted into the insert below, so it is an SQL expression for
    // the creation time, not a formatted date.
    const QString anteontem = trintaLinhas(2, 1000);
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    AutomationLogModel &modelo = mostraDia(janela, 2);
    ASSERT_EQ(modelo.rowCount(), 28);
    EXPECT_TRUE(modelo.canFetchMore({}));

    // This row lands on top of the list after the first page, n30 down to n3, has been read.
    // Paging by row offset would now be shifted by one: position 28 would hold n3 again, and the
    // list would end with 31 rows and a duplicate.
    database().execute(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica,"
                                      " id_linha_producao, data_criacao, mensagem_erro) values (2000, 93, %1, 'novo')")
                           .arg(anteontem));
    modelo.fetchMore({});
    // 28 rows plus the two left, n2 and n1; the new row stays out until a refresh.
    ASSERT_EQ(modelo.rowCount(), 30);
    EXPECT_FALSE(modelo.canFetchMore({}));
    QStringList esperadas;
    for (int n = 30; n >= 1; --n)
        esperadas << QStringLiteral("ERROR_0002: n%1").arg(n);
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Mensagem), esperadas);

    // Refreshing drops the fetched pages: of the 31 stored rows the newest 28 are shown, with the
    // new one first.
    janela.controle<QToolButton>("btnatualizar")->click();
    EXPECT_EQ(modelo.index(0, AutomationLogModel::Mensagem).data().toString(), QStringLiteral("novo"));
    EXPECT_EQ(modelo.rowCount(), 28);
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

// The grid asks for its next rows from the view's own events: a failing read is shown, the rows
// stay, and the station goes on.
TEST_F(AutomationLogModelTest, NextRowsThatCannotBeReadAreReportedAndTheRowsStay)
{
    trintaLinhas(3, 3000);
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    AutomationLogModel &modelo = mostraDia(janela, 3);
    ASSERT_EQ(modelo.rowCount(), 28);

    {
        // The rename is confined to this block, so only the second page meets the missing column;
        // the first 28 rows were read before it.
        const ColunaRenomeada semOrigem(database(), QStringLiteral("xerma_pcp.producao_automatica"),
                                        QStringLiteral("origem_automatica"));
        modelo.fetchMore({});
    }
    EXPECT_EQ(mensagens.textos().size(), 1);
    EXPECT_EQ(modelo.rowCount(), 28);
    // A view asks canFetchMore before it calls fetchMore. Answering false after a failure keeps it
    // from retrying, and repeating the message, at each scroll or repaint.
    EXPECT_FALSE(modelo.canFetchMore({}));
}

} // namespace
