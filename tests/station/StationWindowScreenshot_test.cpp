#include "StationWindowFixture.h"

#include "station/AutomationLogModel.h"

#include <QComboBox>
#include <QImage>
#include <QTableView>
#include <QToolButton>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Renders the window with a day of log rows. With STATION_SCREENSHOT set, the picture is saved
// under that path (the project keeps one as docs/station-window.png).
class StationWindowScreenshotTest : public StationWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // A static function here hides the base one instead of extending it, so the base set-up
        // has to be called by hand, and before the insert.
        StationWindowTest::SetUpTestSuite();
        database().execute(QStringLiteral(
            "insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,"
            " id_lote_entrada, data_criacao, mensagem_erro, id_tabela_pcp) values"
            " (1, 91, 9001, 9501, %1, 'Gerado Lote Entrada', 5001),"
            " (2, 91, 9002, null, %2, 'ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)', null),"
            " (3, 91, null, null, %3, 'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)', null),"
            " (4, 91, 9002, 9502, %4, 'Gerado Lote Entrada', 5001),"
            " (5, 91, 9001, null, %5, 'ERROR_0009: Peso acima do permitido', 5001),"
            " (6, 91, 9001, 9501, %6, 'Gerado Lote Entrada', 5001)")
                               .arg(hoje("07:58"), hoje("08:03"), hoje("08:07"), hoje("08:12"), hoje("08:16"),
                                    hoje("08:21")));
    }
};

TEST_F(StationWindowScreenshotTest, RendersTheWindowWithADayOfRows)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    // The window opens maximized; the state is cleared first so that the fixed size takes effect.
    janela->setWindowState(Qt::WindowNoState);
    janela->resize(1366, 720);
    auto *lista = janela.controle<QComboBox>("DBLookupComboBox1");
    lista->setCurrentIndex(lista->findText("LINHA A - ASUAN"));
    janela.controle<QToolButton>("btnatualizar")->click();
    processaEventos();

    // The grid holds the day's rows, newest first, and every one of them is in the picture.
    auto *grade = janela.controle<QTableView>("cxGrid1");
    ASSERT_NE(grade, nullptr);
    const QAbstractItemModel &modelo = *grade->model();
    QStringList linhas;
    // The message is cut at its first colon: "ERROR_0009: Peso acima do permitido" gives
    // "ERROR_0009", and a text without a colon stays whole. Row 3 has no pre-label, hence the
    // leading space in " ERROR_0004".
    for (int linha = 0; linha < modelo.rowCount(); ++linha)
        linhas << modelo.index(linha, AutomationLogModel::Serial).data().toString() + QLatin1Char(' ')
                      + modelo.index(linha, AutomationLogModel::Mensagem).data().toString().section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("9001 Gerado Lote Entrada"), QStringLiteral("9001 ERROR_0009"),
                                   QStringLiteral("9002 Gerado Lote Entrada"), QStringLiteral(" ERROR_0004"),
                                   QStringLiteral("9002 ERROR_0005"), QStringLiteral("9001 Gerado Lote Entrada")}));
    ASSERT_GT(modelo.rowCount(), 0);
    EXPECT_TRUE(grade->viewport()->rect().contains(grade->visualRect(modelo.index(modelo.rowCount() - 1, 0))));

    const QImage imagem = janela->grab().toImage();
    EXPECT_FALSE(imagem.isNull());
    // The picture is in device pixels: at a ratio of 2, 1366x720 becomes 2732x1440.
    EXPECT_EQ(imagem.size(), janela->size() * janela->devicePixelRatio());
    EXPECT_TRUE(mensagens.textos().isEmpty()) << mensagens.textos().join(QLatin1Char(10)).toStdString();
    const QString destino = qEnvironmentVariable("STATION_SCREENSHOT");
    if (!destino.isEmpty()) {
        EXPECT_TRUE(imagem.save(destino, "PNG")) << destino.toStdString();
    }
}

} // namespace
