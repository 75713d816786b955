#include "statistics/HistogramaPeso.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Posicao = ClassePeso::Posicao;

std::vector<int> contagens(const std::vector<ClassePeso> &classes)
{
    std::vector<int> c;
    for (const ClassePeso &classe : classes)
        c.push_back(classe.caixas);
    return c;
}

TEST(HistogramaPesoTest, LimitsAreTheStandardWindowTheItemsOrTheDefaultsOfTheGrossWeight)
{
    const struct {
        bool padrao;
        double bruto, liquido, variacaoMinima, variacaoMaxima, minimo, maximo;
        LimitesPeso esperado;
    } casos[] = {
        {false, 20, 0, 0, 0, 18, 22, {18, 22}},
        {false, 20, 0, 0, 0, 0, 0, {14, 34}},
        {false, 20, 0, 0, 0, 18, 0, {18, 34}},
        {true, 20, 10, 0.5, 0.25, 18, 22, {9.5, 10.25}},
    };
    for (const auto &c : casos) {
        const LimitesPeso l = limitesDoItem(c.padrao, c.bruto, c.liquido, c.variacaoMinima, c.variacaoMaxima, c.minimo, c.maximo);
        EXPECT_DOUBLE_EQ(l.minimo, c.esperado.minimo);
        EXPECT_DOUBLE_EQ(l.maximo, c.esperado.maximo);
    }
}

TEST(HistogramaPesoTest, BoxesOnALimitAreInsideAndOthersOutside)
{
    const std::vector<ClassePeso> classes =
        classesDePeso({{17.999, 2}, {18.0, 1}, {19.5, 1}, {20.0, 3}, {22.0, 1}, {22.001, 4}}, {18, 22}, 4);
    ASSERT_EQ(classes.size(), 6u);
    EXPECT_EQ(classes.front().posicao, Posicao::Abaixo);
    EXPECT_EQ(classes.back().posicao, Posicao::Acima);
    // 18 to 22 in classes of 1 kg: [18,19) [19,20) [20,21) [21,22].
    EXPECT_EQ(contagens(classes), (std::vector<int>{2, 1, 1, 3, 1, 4}));
    EXPECT_DOUBLE_EQ(classes[1].de, 18);
    EXPECT_DOUBLE_EQ(classes[4].ate, 22);
}

TEST(HistogramaPesoTest, InsideClassesSpanTheWeighedBoxesAndAreAtLeastAGramWide)
{
    const struct {
        std::vector<PesoContado> pesos;
        std::size_t classes;
        double de, ate;
    } casos[] = {
        {{{19.0, 1}, {21.0, 1}}, 12, 19.0, 21.0},   // ten classes between the extremes
        {{{20.0, 5}}, 3, 20.0, 20.0},               // one weight: one class
        {{{20.000, 1}, {20.003, 1}}, 5, 20.0, 20.003},
        {{}, 12, 18.0, 22.0},                       // no box: the limits
    };
    for (const auto &c : casos) {
        const std::vector<ClassePeso> classes = classesDePeso(c.pesos, {18, 22});
        ASSERT_EQ(classes.size(), c.classes);
        EXPECT_NEAR(classes[1].de, c.de, 1e-9);
        EXPECT_NEAR(classes[classes.size() - 2].ate, c.ate, 1e-9);
        const int total = std::accumulate(c.pesos.begin(), c.pesos.end(), 0,
                                          [](int soma, const PesoContado &p) { return soma + p.caixas; });
        const std::vector<int> n = contagens(classes);
        EXPECT_EQ(std::accumulate(n.begin(), n.end(), 0), total);
    }
}

} // namespace
