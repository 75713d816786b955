#include "statistics/TF_Estatisticas.h"

#include "DiaDeTeste.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseHelpers.h"
#include "statistics/RelatorioEstatisticas.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "support/FormatSettingsGuard.h"
#include "support/RespostasRelatorio.h"
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor amarelo(255, 255, 128);
const QColor vermelho(255, 117, 117);

class TF_EstatisticasTest : public DiaDeTeste {
protected:
    static void SetUpTestSuite()
    {
        DiaDeTeste::SetUpTestSuite();
        database().execute(QStringLiteral("insert into xerma.empresa_usuario (usuario, codigo_empresa)"
                                          " select current_user, 1 where not exists (select 1 from xerma.empresa_usuario"
                                          " where usuario = current_user and codigo_empresa = 1)"));
    }

    void TearDown() override { database().setServerClockOffset(0); }

    // The station window, shown, with the line chosen in its list; it never starts a worker.
    std::unique_ptr<TF_ProducaoAutomatizada> estacao(const QString &linha)
    {
        auto janela = std::make_unique<TF_ProducaoAutomatizada>();
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->setWorkerFactory([](TF_ProducaoAutomatizada &) { return std::unique_ptr<StationWorker>(); });
        janela->show();
        auto *lista = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
        const int indice = lista->findText(linha);
        EXPECT_GE(indice, 0) << linha.toStdString();
        lista->setCurrentIndex(indice);
        return janela;
    }

    // Opens the statistics from the station's button and shows the test day in them.
    TF_Estatisticas *abre(TF_ProducaoAutomatizada &janela)
    {
        janela.findChild<QToolButton *>(QStringLiteral("btnEstatisticas"))->click();
        TF_Estatisticas *estatisticas = janela.janelaEstatisticas();
        if (!estatisticas) {
            ADD_FAILURE() << "no statistics window";
            return nullptr;
        }
        estatisticas->findChild<QDateEdit *>(QStringLiteral("cxDataProducao"))->setDate(diaDeTeste);
        EXPECT_TRUE(RespostasRelatorio::espera([&] {
            return estatisticas->estatisticas() && estatisticas->estatisticas()->filtro.dia == diaDeTeste;
        }));
        return estatisticas;
    }

    static QStringList coluna(QTableWidget *tabela, int c)
    {
        QStringList textos;
        for (int r = 0; r < tabela->rowCount(); ++r)
            textos << tabela->item(r, c)->text();
        return textos;
    }

    FormatSettingsGuard formatosDaFabrica_{FormatSettings{}};
    QStringList mensagens_;
    MessageBoxes::ScopedAnswerer respostas_{[this](const MessageRequest &m) {
        mensagens_ << m.text;
        return QMessageBox::Ok;
    }};
};

TEST_F(TF_EstatisticasTest, TheStationsButtonOpensTheSelectedLinesDayWithItsChartsAndTables)
{
    auto janela = estacao(QStringLiteral("LINHA ESTATISTICA 1"));
    TF_Estatisticas *estatisticas = abre(*janela);
    ASSERT_NE(estatisticas, nullptr);
    EXPECT_TRUE(estatisticas->isVisible());
    EXPECT_EQ(estatisticas->windowTitle(), QStringLiteral("Estatísticas - LINHA ESTATISTICA 1"));
    EXPECT_EQ(estatisticas->estatisticas()->filtro.idLinhaProducao, linha1);
    EXPECT_TRUE(estatisticas->findChild<QLabel *>(QStringLiteral("lbResumo"))
                    ->text()
                    .contains(QStringLiteral("Produzidas: 7   Recusadas: 5   Peso líquido: 120,500 kg")));

    auto *turnos = estatisticas->findChild<QTableWidget *>(QStringLiteral("tbTurnos"));
    EXPECT_EQ(coluna(turnos, 0), (QStringList{QStringLiteral("MANHÃ"), QStringLiteral("NOITE"), QStringLiteral("Fora dos turnos"),
                                              QStringLiteral("Total do dia")}));
    EXPECT_EQ(coluna(turnos, 3), (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("7")}));
    EXPECT_EQ(coluna(turnos, 6), (QStringList{QStringLiteral("57,1%"), QStringLiteral("25,0%"), QStringLiteral("0,0%"),
                                              QStringLiteral("41,7%")}));

    // Refusals in the grid's colours: ERROR_0005 yellow, every other code red.
    auto *recusas = estatisticas->findChild<QTableWidget *>(QStringLiteral("tbRecusas"));
    EXPECT_EQ(coluna(recusas, 0), (QStringList{QStringLiteral("ERROR_0005"), QStringLiteral("ERROR_0009"), QStringLiteral("ERROR_0022")}));
    EXPECT_EQ(coluna(recusas, 3), (QStringList{QStringLiteral("60,0%"), QStringLiteral("20,0%"), QStringLiteral("20,0%")}));
    EXPECT_EQ(recusas->item(0, 0)->background().color(), amarelo);
    EXPECT_EQ(recusas->item(1, 0)->background().color(), vermelho);
    auto *pizza = qobject_cast<QPieSeries *>(
        estatisticas->findChild<QChartView *>(QStringLiteral("grRecusas"))->chart()->series().value(0));
    ASSERT_NE(pizza, nullptr);
    ASSERT_EQ(pizza->count(), 3);
    EXPECT_EQ(pizza->slices()[0]->color(), amarelo);
    EXPECT_EQ(pizza->slices()[2]->color(), vermelho);
    EXPECT_DOUBLE_EQ(pizza->slices()[0]->percentage(), 0.6);

    auto *excedentes = estatisticas->findChild<QTableWidget *>(QStringLiteral("tbExcedentes"));
    EXPECT_EQ(coluna(excedentes, 0), QStringList{QStringLiteral("EST002")});
    EXPECT_EQ(coluna(excedentes, 3), QStringList{QStringLiteral("0,100")});
    EXPECT_EQ(coluna(excedentes, 4), QStringList{QStringLiteral("0,050")});
    EXPECT_NE(estatisticas->findChild<QChartView *>(QStringLiteral("grPeso_EST001")), nullptr);
    EXPECT_NE(estatisticas->findChild<QChartView *>(QStringLiteral("grPeso_EST002")), nullptr);
    EXPECT_TRUE(mensagens_.isEmpty()) << mensagens_.join('\n').toStdString();
}

TEST_F(TF_EstatisticasTest, AllLinesShowEveryLineAndAnotherChoiceMovesTheOpenWindow)
{
    auto janela = estacao(QStringLiteral("TODAS"));
    TF_Estatisticas *estatisticas = abre(*janela);
    ASSERT_NE(estatisticas, nullptr);
    EXPECT_EQ(estatisticas->estatisticas()->filtro.idLinhaProducao, 0);
    EXPECT_EQ(estatisticas->estatisticas()->produzidas, 8);

    auto *lista = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    lista->setCurrentIndex(lista->findText(QStringLiteral("LINHA ESTATISTICA 2")));
    janela->findChild<QToolButton *>(QStringLiteral("btnEstatisticas"))->click();
    EXPECT_EQ(janela->janelaEstatisticas(), estatisticas);
    EXPECT_EQ(estatisticas->estatisticas()->filtro.idLinhaProducao, linha2);
    EXPECT_EQ(estatisticas->estatisticas()->filtro.dia, diaDeTeste);
    EXPECT_EQ(estatisticas->estatisticas()->produzidas, 1);
    EXPECT_EQ(estatisticas->windowTitle(), QStringLiteral("Estatísticas - LINHA ESTATISTICA 2"));
}

TEST_F(TF_EstatisticasTest, TheDateShownFirstIsTheProductionDayOfTheServersClock)
{
    const DateTime agora = DataHoraServidor();
    const DateTime hoje = agora.date();
    const struct {
        double hora;   // of the server's today
        DateTime dia;
    } casos[] = {{5.5, hoje - 1.0}, {6.5, hoje}, {23.75, hoje}};
    for (const auto &caso : casos) {
        database().setServerClockOffset(hoje + caso.hora / 24 - agora);
        FiltroEstatisticas filtro;
        filtro.idLinhaProducao = linha1;
        TF_Estatisticas estatisticas(filtro, {}, {});
        EXPECT_EQ(estatisticas.findChild<QDateEdit *>(QStringLiteral("cxDataProducao"))->date(), caso.dia.toQDate())
            << caso.hora;
    }
}

TEST_F(TF_EstatisticasTest, TheTimerRefreshesWhileTheLineRunsAndAFailedRefreshLosesNothing)
{
    FiltroEstatisticas filtro;
    filtro.idLinhaProducao = linha2;
    filtro.dia = QDate(2024, 3, 5);
    std::vector<QString> erros;
    TF_Estatisticas estatisticas(filtro, {}, [&](const std::exception &e) { erros.push_back(QString::fromUtf8(e.what())); });
    estatisticas.show();
    ASSERT_TRUE(RespostasRelatorio::espera([&] { return estatisticas.estatisticas().has_value(); }));
    EXPECT_EQ(estatisticas.estatisticas()->produzidas, 0);
    auto *timer = estatisticas.findChild<QTimer *>(QStringLiteral("TimerAtualiza"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), TF_Estatisticas::intervaloAtualizacao);

    const double produto = ErpBuilders::criaProduto();
    ErpBuilders::criaCaixaProduzida({.linha = linha2, .produto = produto, .criacao = DateTime::fromParts(2024, 3, 5, 12, 0, 0)});
    estatisticas.TimerAtualizaTimer();
    EXPECT_EQ(estatisticas.estatisticas()->produzidas, 1);

    auto *situacao = estatisticas.findChild<QLabel *>(QStringLiteral("lbSituacao"));
    {
        ColunaRenomeada semPeso(database(), QStringLiteral("xerma_pcp.lote_entrada"), QStringLiteral("peso"));
        estatisticas.TimerAtualizaTimer();
        EXPECT_TRUE(situacao->text().startsWith(QStringLiteral("Falha ao atualizar: "))) << situacao->text().toStdString();
        EXPECT_TRUE(erros.empty());
        EXPECT_FALSE(estatisticas.btnAtualizarClick());
        EXPECT_EQ(erros.size(), 1u);
        // The figures read last stay.
        EXPECT_EQ(estatisticas.estatisticas()->produzidas, 1);
    }
    EXPECT_TRUE(estatisticas.btnAtualizarClick());
    EXPECT_TRUE(situacao->text().startsWith(QStringLiteral("Atualizado às ")));
}

TEST_F(TF_EstatisticasTest, PrintedThroughThePreviewIntoAPdfWithEverySection)
{
    auto janela = estacao(QStringLiteral("LINHA ESTATISTICA 1"));
    TF_Estatisticas *estatisticas = abre(*janela);
    ASSERT_NE(estatisticas, nullptr);

    QTemporaryDir pasta;
    RespostasRelatorio respostas;
    respostas.arquivoPdf = pasta.filePath(QStringLiteral("estatisticas.pdf"));
    respostas.naPreview = [](TF_Preview &preview) { preview.B_GravaPdf->click(); };
    estatisticas->findChild<QPushButton *>(QStringLiteral("btnImprimir"))->click();
    EXPECT_EQ(respostas.previews, 1);
    EXPECT_TRUE(respostas.mensagens.isEmpty()) << respostas.mensagens.join('\n').toStdString();

    const QString texto = RespostasRelatorio::textoDoPdf(respostas.arquivoPdf);
    for (const QString &esperado : {RelatorioEstatisticas::titulo, QStringLiteral("LINHA ESTATISTICA 1 - dia 01/03/2024"),
                                    QStringLiteral("Produzidas: 7"), QStringLiteral("Caixas produzidas e recusadas por hora"),
                                    QStringLiteral("ERROR_0005"), QStringLiteral("60,0%"), QStringLiteral("Peso líquido: EST001"),
                                    QStringLiteral("Peso líquido: EST002"), QStringLiteral("Excedente sobre o peso padrão"),
                                    QStringLiteral("0,050"), QStringLiteral("Totais por turno"), QStringLiteral("NOITE"),
                                    QStringLiteral("41,7%"), QStringLiteral("Página 1 de")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

// The shared connection the window reads through when it cannot open one of its own.
struct ConexaoDeOrigem {
    const char *caso;
    bool reabre;                  // it knows where to open a connection from
    bool loginRecusado;           // ... but that login is refused
    bool leituraPropria;
};

TEST_F(TF_EstatisticasTest, TheWindowReadsOnAConnectionOfItsOwnOrElseOnTheSharedOne)
{
    const ConexaoDeOrigem casos[] = {
        {"reopenable", true, false, true},
        {"adopted handle, nowhere to reopen from", false, false, false},
        {"refused login", true, true, false},
    };
    DatabaseConnection dona(QStringLiteral("Origem_Estatisticas"));
    dona.open(database().connectionString());
    for (const ConexaoDeOrigem &c : casos) {
        SCOPED_TRACE(c.caso);
        DatabaseConnection compartilhada(QStringLiteral("Compartilhada_Estatisticas"));
        if (c.reabre) {
            compartilhada.open(database().connectionString());
            if (c.loginRecusado) {
                QString recusado = database().connectionString();
                recusado.replace(QRegularExpression(QStringLiteral("Username=[^;]*")), QStringLiteral("Username=sem_acesso_estatisticas"));
                compartilhada.reopenWith([recusado] { return recusado; });
            }
        } else {
            compartilhada.attach(dona.handle());
        }
        FiltroEstatisticas filtro;
        filtro.idLinhaProducao = linha1;
        filtro.dia = diaDeTeste;
        auto estatisticas = std::make_unique<TF_Estatisticas>(filtro, CorDoCodigo{}, TF_Estatisticas::TrataErro{}, nullptr,
                                                              compartilhada.aliasName());
        const quint64 antes = compartilhada.counters().statements;
        ASSERT_TRUE(estatisticas->btnAtualizarClick());
        EXPECT_EQ(estatisticas->estatisticas()->produzidas, 7);
        EXPECT_EQ(estatisticas->estatisticas()->recusadas, 5);
        EXPECT_EQ(estatisticas->conexaoLeitura().propria(), c.leituraPropria);
        // On a connection of its own the shared one runs none of the refresh's statements.
        EXPECT_EQ(compartilhada.counters().statements == antes, c.leituraPropria);
        // A second refresh takes the same way.
        ASSERT_TRUE(estatisticas->btnAtualizarClick());
        EXPECT_EQ(estatisticas->conexaoLeitura().propria(), c.leituraPropria);
        estatisticas.reset();
        if (!c.reabre)
            compartilhada.detach();
    }
}

} // namespace
