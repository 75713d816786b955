/*
 * Checks how log rows are coloured by the error code in their message, at three levels. The
 * delegate is asked for the colour of each cell, the painted viewport is sampled pixel by pixel,
 * and the two plain functions that turn a message into a code and a code into a colour run over a
 * table of texts. The window tests show all lines of the day, so row numbers follow that list: 0
 * is ERROR_9992, 2 is ERROR_0022, 3 is ERROR_0005 and 5 is the success row.
 */
#include "AutomationLogGridFixture.h"

#include "station/AutomationLogModel.h"
#include "station/GridRowColour.h"

#include <QComboBox>
#include <QImage>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class GridRowColourTest : public AutomationLogGridTest {};

TEST_F(GridRowColourTest, RowsArePaintedByTheirErrorCode)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "TODAS");
    auto *view = janela.controle<QTableView>("cxGrid1");
    auto *delegate = qobject_cast<GridRowColourDelegate *>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const AutomationLogModel &modelo = *grade(janela);
    const QColor amarelo(0xFF, 0xFF, 0x80);
    const QColor vermelho(0xFF, 0x75, 0x75);
    for (int linha = 0; linha < modelo.rowCount(); ++linha) {
        const QString mensagem = modelo.index(linha, AutomationLogModel::Mensagem).data().toString();
        // Yellow belongs to ERROR_0005 alone and other errors are red. The invalid QColor() for a
        // success row means that the delegate sets no colour of its own.
        const QColor esperada = mensagem == mensagem0005 ? amarelo : mensagem == sucesso ? QColor() : vermelho;
        for (int c = 0; c < AutomationLogModel::ColumnCount; ++c)
            EXPECT_EQ(delegate->corDaLinha(modelo.index(linha, c)), esperada) << mensagem.toStdString() << " column " << c;
    }

    // What reaches the screen: the message cell's free right end.
    view->clearSelection();
    // Selection and current cell change how a row is painted, so both are cleared before the plain
    // colours are sampled.
    view->setCurrentIndex({});
    const QImage tela = view->viewport()->grab().toImage();
    auto pixel = [&](int linha) {
        const QRect celula = view->visualRect(modelo.index(linha, AutomationLogModel::Mensagem));
        // Two pixels in from the right edge the cell holds background and no text. Cell positions
        // are in logical units and the image in device pixels, hence the factor: at a ratio of 2,
        // x 100 is read at 200.
        return tela.pixelColor(QPoint(celula.right() - 2, celula.center().y()) * tela.devicePixelRatio());
    };
    EXPECT_EQ(pixel(3), amarelo);    // ERROR_0005
    EXPECT_EQ(pixel(2), vermelho);   // composed ERROR_0022
    EXPECT_EQ(pixel(0), vermelho);   // ERROR_9992
    EXPECT_NE(pixel(5), amarelo);    // success
    EXPECT_NE(pixel(5), vermelho);
}

TEST_F(GridRowColourTest, SelectedRowKeepsItsErrorColourInsideASelectionFrame)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "TODAS");
    auto *view = janela.controle<QTableView>("cxGrid1");
    const AutomationLogModel &modelo = *grade(janela);
    // The message cell of a selected row: its free right end and its top edge.
    auto selecionada = [&](int linha) {
        view->selectRow(linha);
        const QImage tela = view->viewport()->grab().toImage();
        const QRect celula = view->visualRect(modelo.index(linha, AutomationLogModel::Mensagem));
        auto pixel = [&](QPoint ponto) { return tela.pixelColor(ponto * tela.devicePixelRatio()); };
        // The first colour is taken four pixels inside the right edge, clear of the frame; the
        // second lies on the top edge, on the frame itself.
        return std::pair{pixel(QPoint(celula.right() - 4, celula.center().y())), pixel(QPoint(celula.center().x(), celula.top()))};
    };
    // A success row shows the usual selection.
    const QColor selecao = selecionada(5).first;
    const QColor amarelo(0xFF, 0xFF, 0x80);
    const QColor vermelho(0xFF, 0x75, 0x75);
    // If the theme's selection colour equalled one of the error colours, the checks below could
    // not tell frame from fill, so the test stops here.
    ASSERT_NE(selecao, amarelo);
    ASSERT_NE(selecao, vermelho);

    for (const auto &[linha, cor] : {std::pair{3, amarelo}, std::pair{2, vermelho}}) {
        SCOPED_TRACE(modelo.index(linha, AutomationLogModel::Mensagem).data().toString().toStdString());
        const auto [miolo, borda] = selecionada(linha);
        EXPECT_EQ(miolo, cor);
        EXPECT_EQ(borda, selecao);
    }
}

TEST(CodigoErroMensagem, ReadsTheCodeAfterTheErrorPrefix)
{
    // Code 0 stands for "no error code". It results from null, empty or ordinary text, a bare
    // prefix, letters instead of digits, and also from ERROR_0000, and it maps to the normal
    // colour. Blanks around the message do not matter.
    const std::tuple<Variant, int, CorLinhaGrade> casos[] = {
        {Variant(Variant::null), 0, CorLinhaGrade::Normal},
        {Variant("Gerado Lote Entrada"), 0, CorLinhaGrade::Normal},
        {Variant("  ERROR_0005: Código com etiqueta de caixa gerada  "), 5, CorLinhaGrade::CaixaJaUtilizada},
        {Variant("ERROR_0001: Não leitura de pré-etiqueta na balança"), 1, CorLinhaGrade::ErroGeral},
        {Variant("ERROR_0022: Operação não permitida! A O.P ( 7 ), falta pesar 1 Kg"), 22, CorLinhaGrade::ErroGeral},
        {Variant("ERROR_9999: Erro geral"), 9999, CorLinhaGrade::ErroGeral},
        {Variant("ERROR_ABCD: sem número"), 0, CorLinhaGrade::Normal},
        {Variant("ERROR_0000"), 0, CorLinhaGrade::Normal},
        {Variant("ERROR"), 0, CorLinhaGrade::Normal},
        {Variant(""), 0, CorLinhaGrade::Normal},
    };
    for (const auto &[mensagem, codigo, cor] : casos) {
        EXPECT_EQ(CodigoErroMensagem(mensagem), codigo) << mensagem.toString().toStdString();
        EXPECT_EQ(CorLinhaPorCodigo(CodigoErroMensagem(mensagem)), cor) << mensagem.toString().toStdString();
    }
}

} // namespace
