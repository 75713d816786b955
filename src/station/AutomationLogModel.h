#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QAbstractTableModel>

#include <functional>

#include <vector>

// The rows of the production grid (MainTable): the automation log of one day and line, newest
// first, read from the database a window of rows at a time as the grid scrolls. Read-only.
class AutomationLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Registro, Serial, Produto, Descricao, PesoBruto, Tara, PesoLiquido, Qtd, OP, Numero, Mensagem, ColumnCount };

    static constexpr int linhasPorJanela = 28;
    static const QString formatoPeso;   // ",0.000;-,0.000"

    explicit AutomationLogModel(QObject *parent = nullptr);

    // Reads the first window of rows of the day (time ignored) and line (0: every line).
    // A database error leaves the rows shown before.
    void abre(DateTime dia, qint64 idLinhaProducao);
    void fecha();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool canFetchMore(const QModelIndex &parent) const override;
    // The view asks for more rows from its own events: a database error there is handed to the
    // error handler, the rows shown stay and no more are fetched until the grid is opened again.
    void fetchMore(const QModelIndex &parent) override;
    void setTrataErro(std::function<void(const std::exception &)> trataErro) { trataErro_ = std::move(trataErro); }

    // The database field shown in a column ("data_criacao", "mensagem", ...).
    static QString campo(int column);
    // The raw value of a row's field.
    Variant valor(int row, int column) const;

private:
    using Linha = std::vector<Variant>;   // one value per column, then the row's key

    std::vector<Linha> leJanela(double ateId) const;
    QString texto(const Variant &valor, int column) const;

    std::vector<Linha> linhas_;
    DateTime dia_;
    qint64 idLinhaProducao_ = 0;
    bool aberto_ = false;
    bool haMais_ = false;
    std::function<void(const std::exception &)> trataErro_;
};
