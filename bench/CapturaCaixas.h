#pragma once

#include "core/Variant.h"
#include "db/DatabaseConnection.h"
#include "db/SqlParameters.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// What each box of a run issued on the station's connection, seen through the connection's
// observer while it lives: round trips, statements and commits of the box's own steps (the
// worker), of its label job (the label thread) and of the window (the user-interface thread),
// and, for the worker and the label job, the round trips themselves with their texts and values,
// so that a box can be replayed bare. A box is what ran between its send and the next box's.
class CapturaCaixas {
public:
    enum Origem { Caixa, Etiqueta, Janela, origens };
    struct Contagem {
        quint64 idasEVoltas = 0;
        quint64 comandos = 0;
        quint64 commits = 0;
    };
    struct Comando {
        ParsedSql texto;
        std::vector<Variant> valores;
    };
    struct Ida {
        DatabaseConnection::Observed tipo = DatabaseConnection::Observed::RoundTrip;
        std::vector<Comando> comandos;
        bool leLinhas = true;
    };
    struct Registro {
        Contagem por[origens];
        std::vector<Ida> idas;   // of the worker and the label job, in the order they ran
    };

    CapturaCaixas(DatabaseConnection &conexao, std::size_t caixas);
    ~CapturaCaixas();
    CapturaCaixas(const CapturaCaixas &) = delete;
    CapturaCaixas &operator=(const CapturaCaixas &) = delete;

    // What runs from now on belongs to this box (-1: to none).
    void caixaAtual(int caixa) { atual_ = caixa; }
    // The records; read once the run is over.
    const Registro &registro(std::size_t caixa) const { return registros_.at(caixa); }

    // Runs the round trips of a box again as they were (same texts, values, grouping and
    // transactions) on the connection, held for the whole replay. Raises what the database raises.
    static void repete(DatabaseConnection &conexao, const std::vector<Ida> &idas);

    // The round trips, one line each, for reading.
    static QString descreve(const std::vector<Ida> &idas);

private:
    void observa(DatabaseConnection::Observed tipo, std::span<const PreparedStatements::Statement> comandos, bool leLinhas);

    DatabaseConnection &conexao_;
    std::vector<Registro> registros_;
    std::atomic<int> atual_ = -1;
};
