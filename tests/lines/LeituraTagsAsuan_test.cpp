// The reading of an Asuan line's tags on a running station against the PLC simulator.
#include "lines/LeituraTagsAsuan.h"

#include "production/MensagensErro.h"
#include "production/StationLog.h"
#include "support/ImpressoraDeTeste.h"

#include "TrocaTagsAsuanFixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class LeituraTagsAsuanTest : public TrocaTagsAsuanTest {};

TEST_F(LeituraTagsAsuanTest, TheSameReadingAgainIsIgnoredWhileTheHeartbeatGoesOn)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 1; }));

    simulador->command(QStringLiteral("offer ") + caixa);
    ASSERT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("offered 2")).isEmpty());
    // Ten heartbeats later the box is still offered and not taken.
    const int batidas = simulador->count(QStringLiteral("heartbeat Linha01"));
    ASSERT_FALSE(simulador
                     ->waitForEvent([&](const QString &e) {
                         return e == QStringLiteral("heartbeat Linha01 %1").arg(batidas + 10);
                     })
                     .isEmpty());
    EXPECT_EQ(simulador->count(QStringLiteral("taken")), 1);
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.Identificador")), QStringLiteral("1"));
    EXPECT_EQ(estacao.caixasProduzidas().size(), 1);
    EXPECT_EQ(simulador->count(QStringLiteral("heartbeat Linha02")), 0);
}

TEST_F(LeituraTagsAsuanTest, ACharacterThatIsNotANumberGivesError9997WithThePartialReading)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    QStringList valores{QStringLiteral("48"), QStringLiteral("49"), QStringLiteral("\"x\"")};
    while (valores.size() < 32)
        valores << QStringLiteral("50");
    ofereceETomada(*simulador, QStringLiteral("offer-values [") + valores.join(QLatin1Char(',')) + QLatin1Char(']'));
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    const QList<LinhaLog> linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_9997);
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("01"));
    EXPECT_TRUE(estacao.caixasProduzidas().isEmpty());
    EXPECT_TRUE(estacao.executando());
}

TEST_F(LeituraTagsAsuanTest, AReadingAvailableTagThatCannotBeReadIsABoxError9996)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    ASSERT_TRUE(linhasLog().isEmpty());

    // The PLC's server goes away while the station waits for a box.
    simulador->stop();
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    const LinhaLog primeira = linhasLog().first();
    EXPECT_EQ(primeira.mensagem, MensagensErro::ERROR_9996);
    EXPECT_EQ(primeira.stringPlc, QStringLiteral("<null>"));
    EXPECT_TRUE(estacao.executando());

    // The station still stops as usual.
    estacao.clicaInicio();
    ASSERT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
}

int linhasDoLogDaEstacao(const QString &trecho)
{
    QFile arquivo(StationLog::arquivoAtual());
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    return QString::fromUtf8(arquivo.readAll()).count(trecho);
}

// The PLC's server goes away and comes back: one error row and one error label for the whole
// outage, a station-log line when the connection is lost and one when it is back, and the next
// box is taken without anyone touching the station.
TEST_F(LeituraTagsAsuanTest, TheStationTakesBoxesAgainWhenTheTagServerComesBack)
{
    ImpressoraRedeDeTeste impressora;
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set imprime_etiqueta_erro = 1 where id_linha_producao = 1"));
    database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1'"
                                      " where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    const QString perdida = QStringLiteral("conexão com o servidor de tags perdida");
    const QString restabelecida = QStringLiteral("conexão com o servidor de tags restabelecida");
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    simulador->stop();
    ASSERT_TRUE(esperaCondicao([] { return !linhasLog().isEmpty(); }));
    ASSERT_TRUE(simulador->restart()) << simulador->failure().toStdString();

    // Ready again by itself: the controller sees the ERP-ready tag at 1 and hands a box over.
    ASSERT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }, 120000)
                     .isEmpty());
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; }))
        << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(estacao.executando());
    EXPECT_EQ(estacao.workersCriados(), 1);
    EXPECT_EQ(mensagensLog(), QStringList{MensagensErro::ERROR_9996}) << mensagensLog().size() << " rows";
    EXPECT_EQ(linhasDoLogDaEstacao(perdida), 1);
    EXPECT_EQ(linhasDoLogDaEstacao(restabelecida), 1);
    // The line prints error labels: one for the outage, as for its row.
    EXPECT_EQ(impressora.documentos(1).size(), 1);
    EXPECT_TRUE(estacao.mensagens().isEmpty()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
}

} // namespace
