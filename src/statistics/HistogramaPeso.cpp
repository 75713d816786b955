#include "statistics/HistogramaPeso.h"

#include <algorithm>
#include <cmath>

LimitesPeso limitesDoItem(bool pesoPadrao, double pesoBruto, double pesoLiquidoProduto, double variacaoMinima,
                          double variacaoMaxima, double limiteMinimo, double limiteMaximo)
{
    if (pesoPadrao)
        return {pesoLiquidoProduto - variacaoMinima, pesoLiquidoProduto + variacaoMaxima};
    return {limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7, limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7};
}

namespace {

// Weights are kept to the gram: a box on a limit is inside it.
constexpr double grama = 0.0005;

} // namespace

std::vector<ClassePeso> classesDePeso(const std::vector<PesoContado> &pesos, const LimitesPeso &limites,
                                      int classesDentro)
{
    classesDentro = std::max(1, classesDentro);
    ClassePeso abaixo{limites.minimo, limites.minimo, 0, ClassePeso::Posicao::Abaixo};
    ClassePeso acima{limites.maximo, limites.maximo, 0, ClassePeso::Posicao::Acima};
    double menor = limites.maximo;
    double maior = limites.minimo;
    bool algumDentro = false;
    for (const PesoContado &p : pesos) {
        if (p.peso < limites.minimo - grama) {
            abaixo.caixas += p.caixas;
            abaixo.de = std::min(abaixo.de, p.peso);
        } else if (p.peso > limites.maximo + grama) {
            acima.caixas += p.caixas;
            acima.ate = std::max(acima.ate, p.peso);
        } else {
            menor = algumDentro ? std::min(menor, p.peso) : p.peso;
            maior = algumDentro ? std::max(maior, p.peso) : p.peso;
            algumDentro = true;
        }
    }
    if (!algumDentro) {
        menor = limites.minimo;
        maior = limites.maximo;
    }

    std::vector<ClassePeso> classes;
    classes.push_back(abaixo);
    // Classes are at least a gram wide.
    const int n = std::clamp(int((maior - menor) / 0.001 + 0.5), 1, classesDentro);
    const double largura = (maior - menor) / n;
    for (int i = 0; i < n; ++i)
        classes.push_back({menor + i * largura, i == n - 1 ? maior : menor + (i + 1) * largura, 0,
                           ClassePeso::Posicao::Dentro});
    for (const PesoContado &p : pesos) {
        if (p.peso < limites.minimo - grama || p.peso > limites.maximo + grama)
            continue;
        const int i = largura > 0 ? std::clamp(int(std::floor((p.peso - menor) / largura + 1e-9)), 0, n - 1) : 0;
        classes[std::size_t(1 + i)].caixas += p.caixas;
    }
    classes.push_back(acima);
    return classes;
}
