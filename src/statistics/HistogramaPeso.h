#pragma once

#include <vector>

// The weight window the boxes of an item are checked against (kg).
struct LimitesPeso {
    double minimo = 0;
    double maximo = 0;
};

// The limits a box was weighed against: the standard-weight window of the product when it uses
// the standard weight, else the item's limits, 0.7 and 1.7 times the product's gross weight when
// the item has none.
LimitesPeso limitesDoItem(bool pesoPadrao, double pesoBruto, double pesoLiquidoProduto, double variacaoMinima,
                          double variacaoMaxima, double limiteMinimo, double limiteMaximo);

struct PesoContado {
    double peso = 0;
    int caixas = 0;
};

struct ClassePeso {
    enum class Posicao { Abaixo, Dentro, Acima };
    double de = 0;    // included
    double ate = 0;   // excluded, included in the last class inside the limits
    int caixas = 0;
    Posicao posicao = Posicao::Dentro;
};

// The histogram of weights against limits: a class below the minimum, classes of equal width
// from the lightest to the heaviest weight inside the limits, and a class above the maximum.
std::vector<ClassePeso> classesDePeso(const std::vector<PesoContado> &pesos, const LimitesPeso &limites,
                                      int classesDentro = 10);
