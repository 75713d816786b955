// The Asuan tag exchange of a running station against the PLC simulator (an OPC UA server).
#include "TrocaTagsAsuanFixture.h"

#include "production/MensagensErro.h"
#include "support/PortaLivre.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <utility>

namespace {

// The order of the station's writes is read from the simulator's event list by index, so each step
// must be found and must come after the one before it.
TEST_F(TrocaTagsAsuanTest, AnOfferedBoxIsTakenAcknowledgedAndProcessed)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);

    const QStringList eventos = ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    ASSERT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; }))
        << estacao.caixasProduzidas().join(QLatin1Char(',')).toStdString();
    // Taken: ERP-ready to 0, then reading-available to 0; processed: ERP-ready back to 1.
    const auto primeiraOferta = std::find_if(eventos.begin(), eventos.end(),
                                             [](const QString &e) { return e.startsWith(QLatin1String("offered 1 ")); });
    // With no offer in the list the index becomes -1, which EXPECT_GE below reports; indexOf then
    // starts at the last entry, as Qt counts a negative start from the end.
    const qsizetype oferta = primeiraOferta == eventos.end() ? -1 : qsizetype(primeiraOferta - eventos.begin());
    // Both searches start at the offer, so writes from the station's start do not count. "ident 0"
    // is not searched from "erp-ready 0" on, so a box taken too early is found and fails the order
    // check.
    const qsizetype ocupado = eventos.indexOf(QStringLiteral("erp-ready 0"), oferta);
    const qsizetype tomado = eventos.indexOf(QStringLiteral("ident 0"), oferta);
    // Searched from the taking on, because the "erp-ready 1" of a station that was ready before
    // the offer would otherwise match.
    const qsizetype pronto = eventos.indexOf(QStringLiteral("erp-ready 1"), tomado);
    EXPECT_GE(oferta, 0);
    EXPECT_GT(ocupado, oferta);
    EXPECT_GT(tomado, ocupado);
    EXPECT_GT(pronto, tomado) << eventos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(esperaCondicao([&] { return estacao.status() == aguardandoAsuan; }));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.Identificador")), QStringLiteral("0"));
    EXPECT_TRUE(linhasLog().isEmpty());

    // A character tag holding 37 gives "%", an empty one nothing.
    QStringList valores;
    // Each character travels as its numeric code: '0' becomes 48 and '1' becomes 49. These 17
    // values and the four after them make 21, and the loop below fills the list up to 32 with
    // empty ones.
    for (const QChar c : QStringLiteral("00000012300000045"))
        valores << QString::number(c.unicode());
    valores << QStringLiteral("\"\"") << QStringLiteral("37") << QStringLiteral("\"\"") << QStringLiteral("55");
    while (valores.size() < 32)
        valores << QStringLiteral("\"\"");
    ofereceETomada(*simulador, QStringLiteral("offer-values [") + valores.join(QLatin1Char(',')) + QLatin1Char(']'));
    // The 17 characters are followed by 37 as "%" and 55 as "7"; the empty values before, between
    // and after these two leave no gap or blank.
    const QString esperado = QStringLiteral("00000012300000045%7");
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas().size() == 2; }));
    // The first box is still at index 0. value(1) gives an empty string if the second never came,
    // so the check fails without reading past the list.
    EXPECT_EQ(estacao.caixasProduzidas().value(1), esperado);
}

// The heartbeat tag of each line whose configured station name is this station's (in any case).
struct Batida {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *nome;
    const char *estacaoLinha01;   // nullptr: not configured
    const char *estacaoLinha02;
    bool bateLinha01;
    bool bateLinha02;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct.
std::ostream &operator<<(std::ostream &os, const Batida &caso)
{
    return os << caso.nome;
}

// Joins the fixture's helpers with a parameter, which TEST_P needs in order to call GetParam().
class HeartBeatAsuanTest : public TrocaTagsAsuanTest, public ::testing::WithParamInterface<Batida> {};

TEST_P(HeartBeatAsuanTest, EachLineNamingTheStationBeatsAndNoOther)
{
    const Batida &caso = GetParam();
    // A null name removes the variable instead of leaving it alone, so a value set before cannot
    // make the other line beat. This is done before the station is created and started.
    for (const auto &[variavel, valor] : {std::pair{estacaoLinha01, caso.estacaoLinha01}, std::pair{estacaoLinha02, caso.estacaoLinha02}}) {
        if (valor)
            qputenv(variavel.constData(), valor);
        else
            qunsetenv(variavel.constData());
    }
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    // A box taken and the station ready again: the cycles before it have written their heartbeats.
    ofereceETomada(*simulador, QStringLiteral("offer ") + caixa);
    EXPECT_TRUE(esperaCondicao([&] { return estacao.caixasProduzidas() == QStringList{caixa}; })) << caso.nome;
    const std::pair<const char *, bool> linhas[] = {{"Linha01", caso.bateLinha01}, {"Linha02", caso.bateLinha02}};
    // Lines that must beat are waited for first. The waiting gives a line that must stay silent
    // more cycles in which a wrong heartbeat would show up in the count below.
    for (const auto &[linha, bate] : linhas) {
        if (bate) {
            // The text is matched as a prefix, for example "heartbeat Linha01 3", so this passes
            // only after the line has gone on beating for some time.
            EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat %1 3").arg(QLatin1String(linha))).isEmpty())
                << caso.nome << ": " << linha;
        }
    }
    for (const auto &[linha, bate] : linhas) {
        if (!bate) {
            EXPECT_EQ(simulador->count(QStringLiteral("heartbeat %1").arg(QLatin1String(linha))), 0) << caso.nome << ": " << linha;
        }
    }
}

// The names differ in case between the two lines, so "demo-station" and "DEMO-STATION" must both
// count as this station. The last argument names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    NomesDaEstacao, HeartBeatAsuanTest,
    ::testing::Values(Batida{"TheFirstConfiguredNameBeatsLine01", "demo-station", nullptr, true, false},
                      Batida{"NeitherConfiguredNameWritesNoHeartbeat", "OUTRA-ESTACAO", "MAIS-OUTRA", false, false},
                      Batida{"TheSecondConfiguredNameBeatsLine02", "OUTRA-ESTACAO", "DEMO-STATION", false, true},
                      Batida{"NamedForBothLinesBeatsBoth", "demo-station", "DEMO-STATION", true, true}),
    [](const ::testing::TestParamInfo<Batida> &info) { return std::string(info.param.nome); });

TEST_F(TrocaTagsAsuanTest, StopWritesZeroToTheReadyTagAndDisconnects)
{
    auto simulador = iniciaSimulador();
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    // The number of events before the click is handed to both waits, so that an "erp-ready 0" from
    // before the stop is not taken for the stop's own.
    const qsizetype antes = simulador->events().size();

    // The button that starts the station also stops it: on a running station this click begins the
    // stop.
    estacao.clicaInicio();
    EXPECT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 0"); }, 20000, antes)
                     .isEmpty());
    EXPECT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("session-closed"); }, 20000,
                                         antes)
                     .isEmpty());
    // The stop goes on after the click returns. The window must have let go of its worker and have
    // none still closing before the final status and tag value are compared.
    EXPECT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));
    EXPECT_TRUE(linhasLog().isEmpty()) << mensagensLog().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TrocaTagsAsuanTest, AServerThatIsDownGivesTheWarningAndNoWorker)
{
    const PortaRecusada servidorParado;
    // Set before the station starts, so that it tries an address where the connection is refused.
    qputenv(variavelServidor, QStringLiteral("opc.tcp://127.0.0.1:%1").arg(servidorParado.numero()).toUtf8());
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    // The list is compared as a whole: the operator gets this one message, and the check at the
    // end shows that no log row is written for it.
    EXPECT_EQ(estacao.mensagens(), QStringList{MensagensErro::ERROR_9995});
    EXPECT_FALSE(estacao.janela().worker());
    EXPECT_EQ(estacao.botao(), QStringLiteral("Iniciar"));
    EXPECT_EQ(estacao.status(), QStringLiteral("Parado"));
    EXPECT_TRUE(linhasLog().isEmpty());
}

TEST_F(TrocaTagsAsuanTest, MissingTagNamesGiveError9994AndThenTheWarning)
{
    // Names a station for which the tag names are missing. This test starts no simulator, as the
    // start ends before a running station is reached.
    qputenv("ClientName", "ESTACAO-SEM-PARAMETROS");
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    EXPECT_EQ(estacao.mensagens(), QStringList{MensagensErro::ERROR_9995});
    EXPECT_FALSE(estacao.janela().worker());
    const QList<LinhaLog> linhas = linhasLog();
    // Stops the test here if the count differs, since linhas[0] must exist below. The two errors
    // take different ways: 9994 goes to the log, 9995 to the operator.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, MensagensErro::ERROR_9994);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("1"));
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("<null>"));
}

TEST_F(TrocaTagsAsuanTest, MissingTagsGiveErrors9996And9993AndTheStationRuns)
{
    // Each "--omit" takes the tag name after it. One tag is a heartbeat, the other a single
    // element of the reading structure, so the two give different errors.
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("HeartBit_Linha02"), QStringLiteral("--omit"),
                                      QStringLiteral("Linha01.Leitura[5]")});
    EstacaoEmTeste estacao;
    iniciaEstacao(estacao, *simulador);
    // The order counts: the missing tag is logged before the incomplete reading structure.
    EXPECT_EQ(mensagensLog(), (QStringList{MensagensErro::ERROR_9996, MensagensErro::ERROR_9993}));
    const QList<LinhaLog> linhas = linhasLog();
    for (const LinhaLog &linha : linhas)
        EXPECT_EQ(linha.stringPlc, QStringLiteral("<null>"));
    // A tag is the box line's (none yet); the reading structure is the selected line's.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("0"));
    EXPECT_EQ(linhas[1].linha, QStringLiteral("1"));
    // The heartbeat of line 1 was added before the missing tag and still beats.
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha01 2")).isEmpty());
    EXPECT_TRUE(estacao.executando());
}

// Once the stop has written "0" to the ERP-ready tag, the cycles still ending before the worker
// stops do not set it back to "1". Here the reading-available tag is missing, so every cycle ends
// at once with its error row and its "ready again".
TEST_F(TrocaTagsAsuanTest, CyclesEndingDuringTheStopLeaveTheStationNotReady)
{
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("Linha01.Identificador")});
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    // The tag must have been "1" first; otherwise the "0" read below could be a value from before
    // the station was ready.
    ASSERT_FALSE(simulador->waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());

    // Calling the first step alone leaves the worker cycling, which holds open the short time
    // between this write and the worker's end. The tag is read without waiting, so the write must
    // be done when the call returns.
    estacao.janela().worker()->sinalizaErpParado();   // the stop's first step
    ASSERT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));

    // Three more cycles end, and three heartbeats queued after their writes go out.
    const auto batidas = [&] {
        return simulador->events().filter(QRegularExpression(QStringLiteral("^heartbeat Linha01 "))).size();
    };
    // Rows from earlier cycles are already in the log, so three more are counted from here.
    const qsizetype linhas = linhasLog().size();
    ASSERT_TRUE(esperaCondicao([&] { return linhasLog().size() >= linhas + 3; }));
    // Counted only now that the three rows are there: heartbeats from before those cycles ended
    // prove nothing about their writes.
    const qsizetype batidasAntes = batidas();
    ASSERT_TRUE(esperaCondicao([&] { return batidas() >= batidasAntes + 3; }));
    EXPECT_EQ(simulador->value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));

    // The full stop runs to its end before the station and then the simulator are destroyed, in
    // reverse order of declaration.
    estacao.clicaInicio();
    EXPECT_TRUE(esperaCondicao([&] { return estacao.janela().workersEncerrando() == 0 && !estacao.janela().worker(); }));
}

// The ERP-ready tag cannot be added: the tags after it are added all the same.
TEST_F(TrocaTagsAsuanTest, AMissingControlTagLeavesTheOthersWorking)
{
    auto simulador = iniciaSimulador({QStringLiteral("--omit"), QStringLiteral("Linha01.ERPDisponivel")});
    EstacaoEmTeste estacao;
    estacao.selecionaLinha(linhaAsuan);
    estacao.clicaInicio();
    ASSERT_TRUE(estacao.executando()) << estacao.mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(simulador->waitForEventStartingWith(QStringLiteral("heartbeat Linha01 2")).isEmpty());
    ASSERT_FALSE(linhasLog().isEmpty());
    // Only the first row is compared, because later cycles may add rows of their own.
    EXPECT_EQ(linhasLog()[0].mensagem, MensagensErro::ERROR_9996);
}
} // namespace

