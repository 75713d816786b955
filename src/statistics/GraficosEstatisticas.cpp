#include "statistics/GraficosEstatisticas.h"

#include "core/NumberPattern.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace GraficosEstatisticas {
namespace {

const QColor corProduzidas(0, 128, 0);
const QColor corRecusadas(204, 0, 0);
const QColor corDentro(70, 130, 180);
const QColor corFora(255, 117, 117);
// A code the grid paints in its normal style.
const QColor corSemCodigo(190, 190, 190);

QChart *novoGrafico(const QString &titulo)
{
    auto *grafico = new QChart;
    grafico->setTitle(titulo);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->legend()->setAlignment(Qt::AlignBottom);
    grafico->setMargins(QMargins(4, 4, 4, 4));
    return grafico;
}

void eixosDeContagem(QChart *grafico, QAbstractSeries *serie, const QStringList &categorias, int maior)
{
    auto *x = new QBarCategoryAxis;
    x->append(categorias);
    grafico->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(x);
    auto *y = new QValueAxis;
    // Counts are whole numbers: about five whole steps, never a tick between two of them.
    const int topo = std::max(1, maior);
    const int passo = std::max(1, (topo + 4) / 5);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setRange(0, ((topo + passo - 1) / passo) * passo);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(passo);
    grafico->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(y);
}

} // namespace

QString textoHora(int minutoDoDia)
{
    return QStringLiteral("%1:%2").arg(minutoDoDia / 60, 2, 10, QLatin1Char('0')).arg(minutoDoDia % 60, 2, 10, QLatin1Char('0'));
}

QString textoKg(double kg)
{
    return FormatFloat(QStringLiteral("#,##0.000"), kg);
}

QString textoPercentual(double fracao)
{
    return FormatFloat(QStringLiteral("0.0"), fracao * 100) + QLatin1Char('%');
}

QChart *caixasPorHora(const EstatisticasDia &e)
{
    QChart *grafico = novoGrafico(QStringLiteral("Caixas por hora"));
    auto *produzidas = new QBarSet(QStringLiteral("Produzidas"));
    auto *recusadas = new QBarSet(QStringLiteral("Recusadas"));
    produzidas->setColor(corProduzidas);
    recusadas->setColor(corRecusadas);
    QStringList horas;
    int maior = 0;
    for (const CaixasHora &h : e.porHora) {
        *produzidas << h.produzidas;
        *recusadas << h.recusadas;
        horas << textoHora(h.minutoInicio);
        maior = std::max({maior, h.produzidas, h.recusadas});
    }
    auto *serie = new QBarSeries;
    serie->append(produzidas);
    serie->append(recusadas);
    grafico->addSeries(serie);
    eixosDeContagem(grafico, serie, horas, maior);
    return grafico;
}

QChart *recusasPorCodigo(const EstatisticasDia &e, const CorDoCodigo &cor)
{
    QChart *grafico = novoGrafico(QStringLiteral("Recusas por código de erro"));
    auto *serie = new QPieSeries;
    for (const RecusasCodigo &r : e.recusas) {
        const QString rotulo = QStringLiteral("ERROR_%1: %2 (%3)")
                                   .arg(r.codigo, 4, 10, QLatin1Char('0'))
                                   .arg(r.caixas)
                                   .arg(textoPercentual(r.participacao));
        QPieSlice *fatia = serie->append(rotulo, r.caixas);
        const QColor c = cor ? cor(r.codigo) : QColor();
        fatia->setColor(c.isValid() ? c : corSemCodigo);
        fatia->setBorderColor(Qt::darkGray);
    }
    if (e.recusas.empty())
        grafico->setTitle(QStringLiteral("Recusas por código de erro: nenhuma recusa"));
    grafico->addSeries(serie);
    grafico->legend()->setAlignment(Qt::AlignRight);
    return grafico;
}

QChart *pesoDoProduto(const PesoProduto &p)
{
    QChart *grafico = novoGrafico(QStringLiteral("%1 - %2: peso líquido (limites %3 a %4 kg)")
                                      .arg(p.codigoProduto, p.descricao, textoKg(p.limites.minimo),
                                           textoKg(p.limites.maximo)));
    auto *dentro = new QBarSet(QStringLiteral("Dentro dos limites"));
    auto *fora = new QBarSet(QStringLiteral("Fora dos limites"));
    dentro->setColor(corDentro);
    fora->setColor(corFora);
    QStringList classes;
    int maior = 0;
    for (const ClassePeso &c : p.classes) {
        const bool estaDentro = c.posicao == ClassePeso::Posicao::Dentro;
        *dentro << (estaDentro ? c.caixas : 0);
        *fora << (estaDentro ? 0 : c.caixas);
        maior = std::max(maior, c.caixas);
        if (c.posicao == ClassePeso::Posicao::Abaixo)
            classes << QStringLiteral("abaixo de ") + textoKg(p.limites.minimo);
        else if (c.posicao == ClassePeso::Posicao::Acima)
            classes << QStringLiteral("acima de ") + textoKg(p.limites.maximo);
        else
            classes << textoKg(c.de);
    }
    auto *serie = new QStackedBarSeries;
    serie->setBarWidth(0.95);
    serie->append(dentro);
    serie->append(fora);
    grafico->addSeries(serie);
    eixosDeContagem(grafico, serie, classes, maior);
    return grafico;
}

} // namespace GraficosEstatisticas
