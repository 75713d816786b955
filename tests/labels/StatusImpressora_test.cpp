/*
 * Checks how a printer's condition becomes a CausaImpressora and then the operator's text. The
 * first tests feed tables of host status bytes and of queue states with reasons straight to the
 * functions that interpret them. Later ones send real queries to a simulated printer, whose state
 * is changed by command between queries. The last covers the environment variable that sets the
 * status wait.
 */
#include "labels/StatusImpressora.h"

#include "support/SimuladorImpressora.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {

// Frames each of the three strings as STX, text, ETX, CR LF. The leading QByteArray makes every +
// a concatenation; two bare char pointers could not be added.
QByteArray hs(const char *um, const char *dois, const char *tres = "1234,0")
{
    return QByteArray("\x02") + um + "\x03\r\n\x02" + dois + "\x03\r\n\x02" + tres + "\x03\r\n";
}

TEST(StatusImpressoraTest, TheHostStatusFieldsGiveTheCause)
{
    // The flags sit at fixed comma positions: in the first string the second field is paper out
    // and the third is pause; in the second string the third is head open and the fourth is ribbon
    // out. Each failing case below flips these fields from 0 to 1.
    const char *pronta1 = "014,0,0,1218,000,0,0,0,000,0,0,0";
    const char *pronta2 = "001,0,0,0,0,2,6,0,00000000,1,000";
    // std::nullopt means the bytes are no complete status, which differs from Nenhuma, a complete
    // status with no flag raised. chopped(4) removes the final "0", ETX, CR and LF, so the third
    // string stops at "1234,".
    const struct {
        QByteArray resposta;
        std::optional<CausaImpressora> causa;
    } casos[] = {
        {hs(pronta1, pronta2), CausaImpressora::Nenhuma},
        {hs("014,1,0,1218,000,0,0,0,000,0,0,0", pronta2), CausaImpressora::SemPapel},
        {hs("014,0,1,1218,000,0,0,0,000,0,0,0", pronta2), CausaImpressora::EmPausa},
        {hs(pronta1, "001,0,1,0,0,2,6,0,00000000,1,000"), CausaImpressora::CabecaAberta},
        {hs(pronta1, "001,0,0,1,0,2,6,0,00000000,1,000"), CausaImpressora::SemFita},
        // Paper out with the pause it brings: the paper is named.
        {hs("014,1,1,1218,000,0,0,0,000,0,0,0", "001,0,0,1,0,2,6,0,00000000,1,000"), CausaImpressora::SemPapel},
        // Label length 1218 and buffer counts are no flags.
        {hs("014,0,0,0001,001,1,0,1,000,0,0,0", "001,1,0,0,1,2,6,1,00000001,1,000"), CausaImpressora::Nenhuma},
        {hs(pronta1, pronta2).chopped(4), std::nullopt},                       // the third string has not ended
        {QByteArray("\x02") + pronta1 + "\x03\r\n", std::nullopt},             // one string only
        {hs("014", "001"), std::nullopt},                                      // no host status
        {QByteArray("^XA^XZ"), std::nullopt},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(CausaDoStatusHS(caso.resposta), caso.causa) << caso.resposta.toStdString();
}

TEST(StatusImpressoraTest, TheQueuesStateAndReasonsGiveTheCause)
{
    // The "-error" and "-warning" endings do not decide the cause: cover-open-warning counts,
    // while media-low-warning is only a low supply and gives Nenhuma. State 5 is a pause even with
    // reason "none". In the last row media-empty-error comes last in the list and still wins, so
    // the order of the reasons does not matter.
    const struct {
        const char *estado;
        const char *razoes;
        CausaImpressora causa;
    } casos[] = {
        {"3", "none", CausaImpressora::Nenhuma},
        {"4", "media-low-warning,marker-supply-low-warning", CausaImpressora::Nenhuma},
        {"3", "media-empty-error", CausaImpressora::SemPapel},
        {"3", "media-needed", CausaImpressora::SemPapel},
        {"3", "cover-open-warning", CausaImpressora::CabecaAberta},
        {"3", "door-open-error", CausaImpressora::CabecaAberta},
        {"3", "marker-supply-empty-error", CausaImpressora::SemFita},
        {"5", "paused", CausaImpressora::EmPausa},
        {"5", "none", CausaImpressora::EmPausa},
        {"3", "offline-report", CausaImpressora::NaoResponde},
        {"5", "paused,cover-open-error,media-empty-error", CausaImpressora::SemPapel},
    };
    // Splitting "none" gives a list holding that one word, so the function gets it as a reason and
    // not as an empty list.
    for (const auto &caso : casos)
        EXPECT_EQ(CausaDaFilaCups(QLatin1String(caso.estado), QString::fromLatin1(caso.razoes).split(QLatin1Char(','))), caso.causa)
            << caso.estado << " " << caso.razoes;
}

TEST(StatusImpressoraTest, EachCauseHasItsMessage)
{
    // QString() compares equal to any empty string, so this asks for no text, whether null or
    // empty.
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::Nenhuma), QString());
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::NaoResponde), QStringLiteral("Impressora não responde"));
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::SemPapel), QStringLiteral("Impressora sem papel"));
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::CabecaAberta), QStringLiteral("Cabeça de impressão aberta"));
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::SemFita), QStringLiteral("Impressora sem fita"));
    EXPECT_EQ(MensagemCausaImpressora(CausaImpressora::EmPausa), QStringLiteral("Impressora em pausa"));
}

TEST(StatusImpressoraTest, TheSimulatedPrinterAnswersItsStateAndAClosedPortDoesNotRespond)
{
    SimuladorImpressora simulador;
    ASSERT_TRUE(simulador.iniciado()) << simulador.falha().toStdString();
    const QUrl url(simulador.porta());
    const auto consulta = [&] { return ConsultaStatusRede(url.host(), quint16(url.port()), 5000); };
    const std::pair<const char *, CausaImpressora> casos[] = {
        {"ready", CausaImpressora::Nenhuma},          {"paper-out", CausaImpressora::SemPapel},
        {"head-open", CausaImpressora::CabecaAberta}, {"ribbon-out", CausaImpressora::SemFita},
        {"paused", CausaImpressora::EmPausa},
    };
    for (const auto &[estado, causa] : casos) {
        // Event count before the command, so that the wait looks for the confirmation from here on
        // and not for an older event.
        const qsizetype de = simulador.eventos().size();
        simulador.comando(QStringLiteral("state %1").arg(QLatin1String(estado)));
        // The query must come after the simulator has confirmed the new state; otherwise it could
        // still read the previous one.
        ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: state %1").arg(QLatin1String(estado)), de));
        EXPECT_EQ(consulta(), causa) << estado;
    }
    const qsizetype de = simulador.eventos().size();
    simulador.comando(QStringLiteral("offline"));
    ASSERT_TRUE(simulador.esperaEvento(QStringLiteral("printer_sim: offline"), de));
    EXPECT_EQ(consulta(), CausaImpressora::NaoResponde);
    // Six queries have run by now, five answered and one refused, and none may be recorded as a
    // label.
    EXPECT_TRUE(simulador.etiquetas().isEmpty()) << "a status query is no label";
}

TEST(StatusImpressoraTest, APrinterThatGivesNoHostStatusIsReady)
{
    // The simulator is out of paper but gives no host status, so the result is Nenhuma. Silence on
    // an open port does not block printing, unlike the closed port above, which gives NaoResponde.
    SimuladorImpressora simulador({QStringLiteral("--no-host-status"), QStringLiteral("--state"), QStringLiteral("paper-out")});
    ASSERT_TRUE(simulador.iniciado()) << simulador.falha().toStdString();
    const QUrl url(simulador.porta());
    EXPECT_EQ(ConsultaStatusRede(url.host(), quint16(url.port()), 300), CausaImpressora::Nenhuma);
}

TEST(StatusImpressoraTest, TheStatusWaitIsASettingWithADefault)
{
    // Empty, zero and non-numeric values fall back to 300; 750 is taken as given.
    const std::pair<const char *, int> casos[] = {{"", 300}, {"750", 750}, {"0", 300}, {"abc", 300}};
    for (const auto &[valor, esperado] : casos) {
        qputenv("STATION_PRINTER_STATUS_TIMEOUT_MS", valor);
        EXPECT_EQ(EsperaStatusImpressoraMs(), esperado) << valor;
    }
    // Without this the last value, "abc", would stay in the environment of later tests in the same
    // process.
    qunsetenv("STATION_PRINTER_STATUS_TIMEOUT_MS");
}

} // namespace
