#pragma once

#include "db/DatabaseConnection.h"

#include <QString>

#include <functional>
#include <memory>

// A connection of its own for a window's reads, so that they neither wait for the worker's use
// of the shared connection nor hold it up. Opened at the first read like the shared connection
// (its connection string, parameters and after-connect step) under an alias of its own; while
// no such connection can be opened the reads go to the shared connection, as they did before.
// A read connection that stopped answering is opened again at the next read. It closes with
// this object.
class ConexaoLeitura {
public:
    explicit ConexaoLeitura(const QString &aliasCompartilhado = QStringLiteral("Data_Base"));
    ~ConexaoLeitura();
    ConexaoLeitura(const ConexaoLeitura &) = delete;
    ConexaoLeitura &operator=(const ConexaoLeitura &) = delete;

    // Runs a read with the alias it must use, on a thread of its own; the caller's events go on
    // meanwhile (user input waits). The read's exception is raised here.
    void le(const std::function<void(const QString &alias)> &leitura);

    // The alias the next read uses; opens or reopens the read connection when needed.
    QString alias();
    // Whether the reads go to a connection of their own (read by tests).
    bool propria() const { return conexao_ && conexao_->isConnected(); }

private:
    void abre();

    QString compartilhado_;
    QString proprio_;
    std::unique_ptr<DatabaseConnection> conexao_;
    QString motivoAvisado_;
};
