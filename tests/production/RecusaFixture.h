#pragma once

#include "ProducaoFixture.h"

#include <QString>
#include <QStringList>

#include <ostream>

// A box that one rule refuses, with what the database holds for it. Each case runs on its
// own copy of the demo database.
struct Recusa {
    const char *nome;
    QStringList preparo;       // statements run before the box
    QString leitura;
    QString esperado;
    int idLinha = 3;
    const char *fornecedor = "Torfresma";
};

inline std::ostream &operator<<(std::ostream &os, const Recusa &recusa)
{
    return os << recusa.nome;
}

class RecusaTest : public ProducaoTest, public ::testing::WithParamInterface<Recusa> {};
