// The charts' count axes: whole numbers only, up to at least the largest count.
#include "statistics/GraficosEstatisticas.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QValueAxis>

#include <cmath>
#include <memory>

namespace {

TEST(GraficosEstatisticas, ACountAxisHasOnlyWholeTicksUpToTheLargestCount)
{
    for (const int maior : {0, 1, 2, 3, 7, 12, 480}) {
        SCOPED_TRACE(maior);
        PesoProduto produto;
        produto.limites = {10, 20};
        produto.classes = {{.de = 10, .ate = 15, .caixas = maior}, {.de = 15, .ate = 20, .caixas = maior / 2}};
        const std::unique_ptr<QChart> grafico(GraficosEstatisticas::pesoDoProduto(produto));
        const QList<QAbstractAxis *> eixos = grafico->axes(Qt::Vertical);
        ASSERT_EQ(eixos.size(), 1);
        const auto *y = qobject_cast<QValueAxis *>(eixos.first());
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->min(), 0);
        EXPECT_GE(y->max(), maior);
        EXPECT_EQ(y->max(), std::floor(y->max()));
        EXPECT_EQ(y->tickType(), QValueAxis::TicksDynamic);
        EXPECT_GE(y->tickInterval(), 1);
        EXPECT_EQ(y->tickInterval(), std::floor(y->tickInterval()));
        EXPECT_LE(y->max() / y->tickInterval(), 10) << "a readable number of ticks";
    }
}

} // namespace
