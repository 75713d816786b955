#include "statistics/EstatisticasDia.h"

#include "DiaDeTeste.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

class EstatisticasDiaTest : public DiaDeTeste {
protected:
    static EstatisticasDia le(double linha)
    {
        LeituraEstatisticas leitura;
        FiltroEstatisticas filtro;
        filtro.idLinhaProducao = linha;
        filtro.codigoEmpresa = 1;
        filtro.dia = diaDeTeste;
        return leitura.le(filtro);
    }

    // Produced and refused boxes of each hour of the day that has any, by its start.
    static std::map<QString, std::pair<int, int>> horasComCaixas(const EstatisticasDia &e)
    {
        std::map<QString, std::pair<int, int>> horas;
        for (const CaixasHora &h : e.porHora) {
            if (h.produzidas + h.recusadas > 0)
                horas[QStringLiteral("%1:%2").arg(h.minutoInicio / 60, 2, 10, QLatin1Char('0')).arg(h.minutoInicio % 60, 2, 10, QLatin1Char('0'))] =
                    {h.produzidas, h.recusadas};
        }
        return horas;
    }

    const TotalTurno *turno(const EstatisticasDia &e, const QString &descricao)
    {
        for (const TotalTurno &t : e.turnos) {
            if (t.descricao == descricao)
                return &t;
        }
        ADD_FAILURE() << "no shift " << descricao.toStdString();
        return nullptr;
    }
};

TEST_F(EstatisticasDiaTest, BoxesPerHourCountTheDayFromItsStartHourToTheNextDaysStartHour)
{
    const EstatisticasDia e = le(linha1);
    EXPECT_EQ(e.dia.inicio.toQDateTime(), dia(1, 6, 0, 0).toQDateTime());
    ASSERT_EQ(e.porHora.size(), 24u);
    EXPECT_EQ(e.porHora.front().minutoInicio, 6 * 60);
    EXPECT_EQ(e.porHora.back().minutoInicio, 5 * 60);
    const std::map<QString, std::pair<int, int>> esperado = {
        {QStringLiteral("06:00"), {2, 0}}, {QStringLiteral("07:00"), {1, 0}}, {QStringLiteral("08:00"), {0, 4}},
        {QStringLiteral("16:00"), {1, 0}}, {QStringLiteral("23:00"), {1, 0}}, {QStringLiteral("01:00"), {0, 1}},
        {QStringLiteral("02:00"), {1, 0}}, {QStringLiteral("05:00"), {1, 0}},
    };
    EXPECT_EQ(horasComCaixas(e), esperado);
    EXPECT_EQ(e.produzidas, 7);
    EXPECT_EQ(e.recusadas, 5);
    EXPECT_NEAR(e.pesoLiquido, 19.5 + 20 + 21 + 18 + 10 + 10 + 22, 1e-9);
}

TEST_F(EstatisticasDiaTest, RefusalsByCodeWithTheirShareLeaveOutLabelFailuresSetUpFailuresAndOtherStations)
{
    const EstatisticasDia e = le(linha1);
    ASSERT_EQ(e.recusas.size(), 3u);
    const struct {
        int codigo;
        int caixas;
        double participacao;
    } esperado[] = {{5, 3, 0.6}, {9, 1, 0.2}, {22, 1, 0.2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e.recusas[i].codigo, esperado[i].codigo);
        EXPECT_EQ(e.recusas[i].caixas, esperado[i].caixas);
        EXPECT_DOUBLE_EQ(e.recusas[i].participacao, esperado[i].participacao);
    }
    EXPECT_EQ(e.recusas[0].mensagem, erro0005);
    EXPECT_EQ(e.recusas[2].mensagem, erro0022);
}

TEST_F(EstatisticasDiaTest, GiveawayOfStandardWeightBoxesIsTheWeighedMinusTheRecordedWeight)
{
    const EstatisticasDia e = le(linha1);
    ASSERT_EQ(e.excedentes.size(), 1u);
    EXPECT_EQ(e.excedentes[0].codigoProduto, QStringLiteral("EST002"));
    EXPECT_EQ(e.excedentes[0].caixas, 2);
    EXPECT_NEAR(e.excedentes[0].excedente, 0.3 - 0.2, 1e-9);
    EXPECT_NEAR(e.excedentes[0].porCaixa(), 0.05, 1e-9);
}

TEST_F(EstatisticasDiaTest, NetWeightsOfEachProductAgainstTheLimitsTheyWereWeighedAgainst)
{
    const EstatisticasDia e = le(linha1);
    ASSERT_EQ(e.pesos.size(), 2u);
    const struct {
        const char *codigo;
        int caixas;
        LimitesPeso limites;
        double de, ate;
    } esperado[] = {{"EST001", 5, {18, 22}, 18, 22}, {"EST002", 2, {9.5, 10.5}, 9.8, 10.3}};
    for (std::size_t i = 0; i < 2; ++i) {
        const PesoProduto &p = e.pesos[i];
        EXPECT_EQ(p.codigoProduto, QString::fromLatin1(esperado[i].codigo));
        EXPECT_EQ(p.caixas, esperado[i].caixas);
        EXPECT_DOUBLE_EQ(p.limites.minimo, esperado[i].limites.minimo);
        EXPECT_DOUBLE_EQ(p.limites.maximo, esperado[i].limites.maximo);
        ASSERT_GE(p.classes.size(), 3u);
        EXPECT_EQ(p.classes.front().caixas, 0);
        EXPECT_EQ(p.classes.back().caixas, 0);
        EXPECT_NEAR(p.classes[1].de, esperado[i].de, 1e-9);
        EXPECT_NEAR(p.classes[p.classes.size() - 2].ate, esperado[i].ate, 1e-9);
        const int total = std::accumulate(p.classes.begin(), p.classes.end(), 0,
                                          [](int soma, const ClassePeso &c) { return soma + c.caixas; });
        EXPECT_EQ(total, p.caixas);
    }
    // The standard-weight boxes are counted at their weighed weight: 9.8 in the first class,
    // 10.3 in the last.
    EXPECT_EQ(e.pesos[1].classes[1].caixas, 1);
    EXPECT_EQ(e.pesos[1].classes[e.pesos[1].classes.size() - 2].caixas, 1);
}

TEST_F(EstatisticasDiaTest, ShiftTotalsOfALineIncludeTheShiftAcrossMidnightAndTheBoxesOutsideItsShifts)
{
    const EstatisticasDia e = le(linha1);
    QStringList descricoes;
    for (const TotalTurno &t : e.turnos)
        descricoes << t.descricao;
    EXPECT_EQ(descricoes, (QStringList{QStringLiteral("MANHÃ"), QStringLiteral("NOITE"), QStringLiteral("Fora dos turnos"),
                                       QStringLiteral("Total do dia")}));
    const struct {
        QString turno;
        int caixas;
        double peso;
        int recusadas;
        double taxa;
    } esperado[] = {
        {QStringLiteral("MANHÃ"), 3, 60.5, 4, 4.0 / 7},
        {QStringLiteral("NOITE"), 3, 42, 1, 0.25},
        {QStringLiteral("Fora dos turnos"), 1, 18, 0, 0},
        {QStringLiteral("Total do dia"), 7, 120.5, 5, 5.0 / 12},
    };
    for (const auto &x : esperado) {
        const TotalTurno *t = turno(e, x.turno);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->caixas, x.caixas) << x.turno.toStdString();
        EXPECT_NEAR(t->pesoLiquido, x.peso, 1e-9) << x.turno.toStdString();
        EXPECT_EQ(t->recusadas, x.recusadas) << x.turno.toStdString();
        EXPECT_DOUBLE_EQ(t->taxaRecusa(), x.taxa) << x.turno.toStdString();
    }
}

TEST_F(EstatisticasDiaTest, AllLinesAddEveryLinesBoxesRefusalsAndShifts)
{
    const EstatisticasDia e = le(0);
    EXPECT_EQ(e.produzidas, 8);
    EXPECT_EQ(e.recusadas, 6);
    ASSERT_EQ(e.recusas.size(), 4u);
    EXPECT_EQ(e.recusas[0].codigo, 5);
    EXPECT_DOUBLE_EQ(e.recusas[0].participacao, 0.5);
    QStringList descricoes;
    for (const TotalTurno &t : e.turnos)
        descricoes << t.descricao;
    EXPECT_EQ(descricoes, (QStringList{QStringLiteral("MANHÃ"), QStringLiteral("TARDE"), QStringLiteral("NOITE"),
                                       QStringLiteral("Total do dia")}));
    const TotalTurno *manha = turno(e, QStringLiteral("MANHÃ"));
    const TotalTurno *tarde = turno(e, QStringLiteral("TARDE"));
    ASSERT_TRUE(manha && tarde);
    EXPECT_EQ(manha->caixas, 4);
    EXPECT_EQ(tarde->caixas, 1);
    EXPECT_EQ(tarde->recusadas, 1);

    const EstatisticasDia segunda = le(linha2);
    EXPECT_EQ(segunda.produzidas, 1);
    EXPECT_EQ(segunda.recusadas, 1);
    EXPECT_TRUE(segunda.excedentes.empty());
}

TEST_F(EstatisticasDiaTest, ADayWithoutRowsHasEmptyFiguresAndTheDayTotal)
{
    LeituraEstatisticas leitura;
    FiltroEstatisticas filtro;
    filtro.idLinhaProducao = linha1;
    filtro.dia = QDate(2024, 3, 10);
    const EstatisticasDia e = leitura.le(filtro);
    EXPECT_EQ(e.produzidas, 0);
    EXPECT_EQ(e.recusadas, 0);
    EXPECT_TRUE(e.recusas.empty());
    EXPECT_TRUE(e.pesos.empty());
    ASSERT_EQ(e.turnos.size(), 3u);
    EXPECT_EQ(e.turnos.back().taxaRecusa(), 0);
}

} // namespace
