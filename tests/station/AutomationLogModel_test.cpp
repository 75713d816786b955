#include "StationWindowFixture.h"

#include "core/NumberPattern.h"
#include "station/AutomationLogModel.h"
#include "station/GridRowColour.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString mensagem0004 = QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
const QString mensagem0005 = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
const QString mensagem0022 = QStringLiteral(
    "ERROR_0022: Operação não permitida! A O.P ( 5002 ), falta pesar 3,5 Kg, é necessário concluir a mesma!");
const QString mensagem9992 = QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");
const QString mensagem9994 = QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros");
const QString sucesso = QStringLiteral("Gerado Lote Entrada");

class AutomationLogGridTest : public StationWindowTest {
protected:
    static void SetUpTestSuite()
    {
        StationWindowTest::SetUpTestSuite();
        struct Registro {
            int id;
            const char *linha;
            const char *preEtiqueta;
            const char *loteEntrada;
            QString quando;
            QString mensagem;
            const char *op;
            int origem;
        };
        const Registro registros[] = {
            {1, "91", "9001", "9501", hoje("08:00"), sucesso, "5001", 1},
            {2, "91", "null", "null", hoje("08:05"), mensagem0004, "null", 1},
            {3, "91", "9002", "9502", hoje("08:10"), mensagem0005, "null", 1},
            {4, "92", "9201", "null", hoje("08:15"), mensagem0022, "5002", 1},
            {5, "91", "9001", "null", hoje("08:20") + " - interval '1 day'", sucesso, "null", 1},
            {6, "91", "9001", "null", hoje("08:25"), sucesso, "null", 0},
            {7, "null", "null", "null", hoje("08:30"), mensagem9994, "null", 1},
            {8, "91", "9002", "null", hoje("08:35"), mensagem9992, "null", 1},
        };
        for (const Registro &r : registros)
            database().execute(
                QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao,"
                               " id_pre_etiqueta, id_lote_entrada, data_criacao, mensagem_erro, id_tabela_pcp,"
                               " origem_automatica) values (%1, %2, %3, %4, %5, '%6', %7, %8)")
                    .arg(r.id)
                    .arg(QLatin1String(r.linha), QLatin1String(r.preEtiqueta), QLatin1String(r.loteEntrada), r.quando,
                         QString(r.mensagem).replace('\'', "''"), QLatin1String(r.op))
                    .arg(r.origem));
    }

    static AutomationLogModel *grade(const JanelaDeTeste &janela)
    {
        return qobject_cast<AutomationLogModel *>(janela.controle<QTableView>("cxGrid1")->model());
    }

    static void mostraLinha(const JanelaDeTeste &janela, const QString &descricao)
    {
        auto *lista = janela.controle<QComboBox>("DBLookupComboBox1");
        lista->setCurrentIndex(lista->findText(descricao));
        janela.controle<QToolButton>("btnatualizar")->click();
    }

    // Thirty rows of line 93 ("LINHA C - SERIAL") some days ago, keys from primeiraChave + 1, so
    // that the other tests' day stays as it is.
    static QString trintaLinhas(int diasAtras, int primeiraChave)
    {
        const QString dia = hoje("09:00") + QStringLiteral(" - interval '%1 day'").arg(diasAtras);
        database().execute(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica,"
                                          " id_linha_producao, data_criacao, mensagem_erro)"
                                          " select %1 + n, 93, %2, 'ERROR_0002: n' || n from generate_series(1, 30) n")
                               .arg(primeiraChave)
                               .arg(dia));
        return dia;
    }

    // The grid of line 93 on the day some days ago.
    static AutomationLogModel &mostraDia(const JanelaDeTeste &janela, int diasAtras)
    {
        auto *data = janela.controle<QDateEdit>("cxDateEdit1");
        data->setDate(data->date().addDays(-diasAtras));
        mostraLinha(janela, "LINHA C - SERIAL");
        return *grade(janela);
    }

    static QStringList coluna(const AutomationLogModel &modelo, int coluna)
    {
        QStringList textos;
        for (int linha = 0; linha < modelo.rowCount(); ++linha)
            textos << modelo.index(linha, coluna).data().toString();
        return textos;
    }
};

TEST_F(AutomationLogGridTest, ColumnsCaptionsAndReadOnlyGrid)
{
    JanelaDeTeste janela;
    auto *view = janela.controle<QTableView>("cxGrid1");
    QStringList titulos;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titulos << view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Registro", "Serial", "Produto", "Descrição", "Peso Bruto", "Tara", "Peso Liquido",
                                    "Qtd", "OP", "Número", "Mensagem"}));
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

TEST_F(AutomationLogGridTest, ShowsOnlyTheChosenDayAndLineNewestFirstIncludingRowsWithoutAPreLabel)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "LINHA A - ASUAN");
    const AutomationLogModel &modelo = *grade(janela);
    ASSERT_TRUE(mensagens.textos.isEmpty()) << mensagens.textos.join('\n').toStdString();
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Mensagem), (QStringList{mensagem9992, mensagem0005, mensagem0004, sucesso}));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Serial), (QStringList{"9002", "9002", "", "9001"}));

    // The box produced: tare of the product added to the net weight, lot entry fields.
    const int produzida = 3;
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Produto)[produzida], QStringLiteral("000000991"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Descricao)[produzida], QStringLiteral("PICANHA"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[produzida], QStringLiteral("13,000"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Tara)[produzida], QStringLiteral("0,500"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[produzida], QStringLiteral("12,500"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Qtd)[produzida], QStringLiteral("3"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::OP)[produzida], QStringLiteral("5001"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Numero)[produzida], QStringLiteral("00009501"));
    EXPECT_TRUE(coluna(modelo, AutomationLogModel::Registro)[produzida].endsWith(QStringLiteral("08:00:00")));

    // A product without production tare takes the lot entry's total tare; grouped thousands.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[1], QStringLiteral("1.235,250"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Tara)[1], QStringLiteral("0,750"));
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[1], QStringLiteral("1.234,500"));
    // No lot entry: the pre-label's net weight, no gross weight.
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoBruto)[0], QString());
    EXPECT_EQ(coluna(modelo, AutomationLogModel::PesoLiquido)[0], QStringLiteral("7,250"));
    // No pre-label: only the log's own columns.
    for (int c = AutomationLogModel::Serial; c < AutomationLogModel::Mensagem; ++c)
        EXPECT_EQ(modelo.index(2, c).data().toString(), QString()) << c;
    EXPECT_FALSE(modelo.canFetchMore({}));
}

TEST_F(AutomationLogGridTest, TodasShowsEveryLineOfTheDay)
{
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    mostraLinha(janela, "TODAS");
    EXPECT_EQ(coluna(*grade(janela), AutomationLogModel::Mensagem),
              (QStringList{mensagem9992, mensagem9994, mensagem0022, mensagem0005, mensagem0004, sucesso}));

    // The day before, on line A.
    auto *data = janela.controle<QDateEdit>("cxDateEdit1");
    data->setDate(data->date().addDays(-1));
    mostraLinha(janela, "LINHA A - ASUAN");
    EXPECT_EQ(coluna(*grade(janela), AutomationLogModel::Mensagem), QStringList{sucesso});
    EXPECT_TRUE(mensagens.textos.isEmpty());
}

TEST_F(AutomationLogGridTest, FetchesTwentyEightRowsAtATimeWithoutRepeatingRowsLoggedMeanwhile)
{
    const QString anteontem = trintaLinhas(2, 1000);
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    AutomationLogModel &modelo = mostraDia(janela, 2);
    ASSERT_EQ(modelo.rowCount(), 28);
    EXPECT_TRUE(modelo.canFetchMore({}));

    database().execute(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica,"
                                      " id_linha_producao, data_criacao, mensagem_erro) values (2000, 93, %1, 'novo')")
                           .arg(anteontem));
    modelo.fetchMore({});
    ASSERT_EQ(modelo.rowCount(), 30);
    EXPECT_FALSE(modelo.canFetchMore({}));
    QStringList esperadas;
    for (int n = 30; n >= 1; --n)
        esperadas << QStringLiteral("ERROR_0002: n%1").arg(n);
    EXPECT_EQ(coluna(modelo, AutomationLogModel::Mensagem), esperadas);

    janela.controle<QToolButton>("btnatualizar")->click();
    EXPECT_EQ(modelo.index(0, AutomationLogModel::Mensagem).data().toString(), QStringLiteral("novo"));
    EXPECT_EQ(modelo.rowCount(), 28);
    EXPECT_TRUE(mensagens.textos.isEmpty());
}

// The grid asks for its next rows from the view's own events: a failing read is shown, the rows
// stay, and the station goes on.
TEST_F(AutomationLogGridTest, NextRowsThatCannotBeReadAreReportedAndTheRowsStay)
{
    trintaLinhas(3, 3000);
    MensagensRegistradas mensagens;
    JanelaDeTeste janela;
    AutomationLogModel &modelo = mostraDia(janela, 3);
    ASSERT_EQ(modelo.rowCount(), 28);

    {
        const ColunaRenomeada semOrigem(database(), QStringLiteral("xerma_pcp.producao_automatica"),
                                        QStringLiteral("origem_automatica"));
        modelo.fetchMore({});
    }
    EXPECT_EQ(mensagens.textos.size(), 1);
    EXPECT_EQ(modelo.rowCount(), 28);
    EXPECT_FALSE(modelo.canFetchMore({}));
}

TEST_F(AutomationLogGridTest, RowsArePaintedByTheirErrorCode)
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
        const QColor esperada = mensagem == mensagem0005 ? amarelo : mensagem == sucesso ? QColor() : vermelho;
        for (int c = 0; c < AutomationLogModel::ColumnCount; ++c)
            EXPECT_EQ(delegate->corDaLinha(modelo.index(linha, c)), esperada) << mensagem.toStdString() << " column " << c;
    }

    // What reaches the screen: the message cell's free right end.
    view->clearSelection();
    view->setCurrentIndex({});
    const QImage tela = view->viewport()->grab().toImage();
    auto pixel = [&](int linha) {
        const QRect celula = view->visualRect(modelo.index(linha, AutomationLogModel::Mensagem));
        return tela.pixelColor(QPoint(celula.right() - 2, celula.center().y()) * tela.devicePixelRatio());
    };
    EXPECT_EQ(pixel(3), amarelo);    // ERROR_0005
    EXPECT_EQ(pixel(2), vermelho);   // composed ERROR_0022
    EXPECT_EQ(pixel(0), vermelho);   // ERROR_9992
    EXPECT_NE(pixel(5), amarelo);    // success
    EXPECT_NE(pixel(5), vermelho);
}

TEST_F(AutomationLogGridTest, SelectedRowKeepsItsErrorColourInsideASelectionFrame)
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
        return std::pair{pixel(QPoint(celula.right() - 4, celula.center().y())), pixel(QPoint(celula.center().x(), celula.top()))};
    };
    // A success row shows the usual selection.
    const QColor selecao = selecionada(5).first;
    const QColor amarelo(0xFF, 0xFF, 0x80);
    const QColor vermelho(0xFF, 0x75, 0x75);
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
