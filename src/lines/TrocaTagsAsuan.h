#pragma once

#include "lines/BibliotecaTags.h"
#include "production/StationLog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>

// The Asuan line's tag connection: the tag client library, the connection and its group, and
// the item of each tag by its fixed index (98 ERP-ready, 99 reading-available, 96 and 97 the
// heartbeats, 0 to 31 the characters of the box reading). Set up and written on the
// user-interface thread, read by the worker; closed on destruction.
class TrocaTagsAsuan {
public:
    static constexpr int indiceTagWrite = 98;
    static constexpr int indiceTagIdent = 99;
    static constexpr int indiceHeartBitLinha01 = 96;
    static constexpr int indiceHeartBitLinha02 = 97;
    static constexpr int QtdeTagLeitura = 31;   // the last character index

    explicit TrocaTagsAsuan(StationLog::Origem origem);
    ~TrocaTagsAsuan();
    TrocaTagsAsuan(const TrocaTagsAsuan &) = delete;
    TrocaTagsAsuan &operator=(const TrocaTagsAsuan &) = delete;

    // Loads the tag client library; raises StationError when it cannot.
    void CarregaBiblioteca();
    bool bibliotecaCarregada() const { return biblioteca_ != nullptr; }

    // Connects, adds the group and collects the item names the server offers (at most 100).
    // Returns false when the server cannot be reached; raises on a later failure.
    bool ConectaServidorOPC(const QString &servidor);
    bool conectado() const { return conexao_ >= 0; }
    const QStringList &nomesItens() const { return nomesItens_; }

    // Adds the tag and keeps its item under the index; raises StationError when it fails.
    void AdicionaTagOPC(const QString &tag, int indice);
    // Writes the text to the tag of the index; a failure is logged once, until a write succeeds.
    bool EscreveTagOPC(const QString &tag, int indice, const QString &valor);
    // The value of the tag of the index as text; raises StationError when it cannot be read.
    QString LeTagOPC(int indice);
    // Waits up to the time for a change of the tag's value; false on time-out or failure.
    bool aguardaMudanca(int indice, int limiteMs);
    // The connection to the tag server is lost (the tag client is connecting again).
    bool conexaoPerdida() const;

    // Removes the items and the group and disconnects (when connected).
    void Desconecta();
    // Desconecta was called: reads that fail now are the stop, not a tag failure.
    bool desconectando() const { return desconectando_; }

private:
    QString erroDaBiblioteca() const;

    StationLog::Origem origem_;
    std::unique_ptr<BibliotecaTags> biblioteca_;
    std::atomic<int> conexao_ = -1;
    int grupo_ = -1;
    std::array<std::atomic<int>, 100> itens_{};   // item handle by index; 0: not added
    std::array<int, 100> adicionados_{};   // the indices in the order they were added
    std::atomic<int> quantidadeAdicionados_ = 0;
    QStringList nomesItens_;
    std::atomic<bool> desconectando_ = false;
    std::atomic<bool> escritaFalhou_ = false;
};
