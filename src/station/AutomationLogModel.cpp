/*
 * Serves the log to the grid in windows of rows, using the key of the last row held as the bound
 * for the next read. abre replaces everything with the first window, fetchMore appends further
 * ones while haMais_ is set, and fecha empties the model. Both readers go through leJanela, which
 * takes the day and line from the members, so these must stay those of the rows shown. Columns are
 * described by one table that the reading and the headers share.
 */
#include "station/AutomationLogModel.h"

#include "core/NumberPattern.h"
#include "db/Query.h"
#include "production/ProducaoAutomatizadaSql.h"

const QString AutomationLogModel::formatoPeso = QStringLiteral(",0.000;-,0.000");

namespace {

// Above every key of the log (numeric(12)).
constexpr double semLimite = 1e15;

// Entries are found by position, so colunas must keep the order of the Column enum. A missing last
// entry would still compile and leave null pointers.
struct Coluna {
    const char *campo;
    const char *titulo;
};

// Grid columns in their order: field and caption.
constexpr Coluna colunas[AutomationLogModel::ColumnCount] = {
    {"data_criacao", "Registro"},    {"id_pre_etiqueta", "Serial"}, {"codigo_produto", "Produto"},
    {"descproduto", "Descrição"},    {"peso", "Peso Bruto"},        {"tara", "Tara"},
    {"peso_liquido", "Peso Liquido"}, {"qtd_pecas", "Qtd"},          {"op", "OP"},
    {"numero_caixa", "Número"},      {"mensagem", "Mensagem"},
};

bool ehPeso(int column)
{
    return column == AutomationLogModel::PesoBruto || column == AutomationLogModel::Tara
        || column == AutomationLogModel::PesoLiquido;
}

bool alinhadaADireita(int column)
{
    return ehPeso(column) || column == AutomationLogModel::Qtd || column == AutomationLogModel::OP;
}

// Gives the value in its own type, not as display text: null becomes an invalid QVariant, and
// types without a case of their own fall back to text.
QVariant paraQVariant(const Variant &valor)
{
    switch (valor.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return {};
    case Variant::Type::Integer:
    case Variant::Type::Int64:
        return QVariant::fromValue(valor.toInt64());
    case Variant::Type::Real:
        return valor.toDouble();
    case Variant::Type::DateTime:
        return valor.toDateTime().toQDateTime();
    default:
        return valor.toString();
    }
}

} // namespace

AutomationLogModel::AutomationLogModel(QObject *parent) : QAbstractTableModel(parent) {}

QString AutomationLogModel::campo(int column)
{
    return QString::fromLatin1(colunas[column].campo);
}

void AutomationLogModel::abre(DateTime dia, qint64 idLinhaProducao)
{
    // leJanela reads these members, so they change before the query. If it throws, the old pair is
    // put back; otherwise fetchMore would add rows of another day or line to those still shown.
    const DateTime diaAnterior = dia_;
    const qint64 linhaAnterior = idLinhaProducao_;
    dia_ = dia.date();
    idLinhaProducao_ = idLinhaProducao;
    std::vector<Linha> primeiraJanela;
    try {
        primeiraJanela = leJanela(semLimite);
    } catch (...) {
        dia_ = diaAnterior;
        idLinhaProducao_ = linhaAnterior;
        throw;
    }
    // The reset starts only after the read succeeded, so an exception cannot leave the views
    // between begin and end.
    beginResetModel();
    // With 29 rows read, the last is dropped, 28 are shown and haMais_ is true; with 28 or fewer,
    // all are shown and nothing more is fetched.
    haMais_ = primeiraJanela.size() > std::size_t(linhasPorJanela);
    if (haMais_)
        primeiraJanela.pop_back();
    linhas_ = std::move(primeiraJanela);
    aberto_ = true;
    endResetModel();
}

void AutomationLogModel::fecha()
{
    beginResetModel();
    linhas_.clear();
    aberto_ = false;
    haMais_ = false;
    endResetModel();
}

std::vector<AutomationLogModel::Linha> AutomationLogModel::leJanela(double ateId) const
{
    // One row more than the window tells whether another window follows.
    Query mainTable;
    mainTable.setSql(ProducaoAutomatizadaSql::mainTable(linhasPorJanela + 1));
    mainTable.bindDateTime(QStringLiteral("data_criacao"), dia_);
    mainTable.bindInteger(QStringLiteral("id_linha_producao"), idLinhaProducao_);
    mainTable.bindReal(QStringLiteral("ate_id"), ateId);
    mainTable.open();
    std::vector<Linha> janela;
    janela.reserve(std::size_t(mainTable.recordCount()));
    for (mainTable.first(); !mainTable.eof(); mainTable.next()) {
        Linha linha;
        linha.reserve(ColumnCount + 1);
        for (const Coluna &coluna : colunas)
            linha.push_back(mainTable.field(QString::fromLatin1(coluna.campo)));
        // The key goes after the visible values, where fetchMore finds it with back(). ColumnCount
        // leaves it out, so the grid does not show it.
        linha.push_back(mainTable.field(QStringLiteral("id_producao_automatica")));
        janela.push_back(std::move(linha));
    }
    return janela;
}

bool AutomationLogModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && aberto_ && haMais_;
}

void AutomationLogModel::fetchMore(const QModelIndex &parent)
{
    // This also guarantees that linhas_.back() exists: haMais_ is set only when a read returned
    // more than a full window, of which 28 rows were kept.
    if (!canFetchMore(parent))
        return;
    // Keys instead of offsets: rows logged meanwhile do not shift the next window.
    std::vector<Linha> janela;
    try {
        janela = leJanela(linhas_.back().back().toDouble());
    } catch (const std::exception &erro) {
        // Without this the view would repeat the failing query each time it asks for more rows. A
        // successful abre sets the flag anew.
        haMais_ = false;
        if (trataErro_)
            trataErro_(erro);
        return;
    }
    haMais_ = janela.size() > std::size_t(linhasPorJanela);
    if (haMais_)
        janela.pop_back();
    // An empty window must end here, because beginInsertRows needs a last row that is not before
    // the first.
    if (janela.empty())
        return;
    const int primeira = int(linhas_.size());
    // The range is inclusive: with 28 rows held and 10 read, it is 28 to 37.
    beginInsertRows({}, primeira, primeira + int(janela.size()) - 1);
    for (Linha &linha : janela)
        linhas_.push_back(std::move(linha));
    endInsertRows();
}

int AutomationLogModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(linhas_.size());
}

int AutomationLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Variant AutomationLogModel::valor(int row, int column) const
{
    // at() throws std::out_of_range for a bad row or column. Column ColumnCount is still valid and
    // returns the row's key.
    return linhas_.at(std::size_t(row)).at(std::size_t(column));
}

QString AutomationLogModel::texto(const Variant &valor, int column) const
{
    // Null gives an empty cell, so a missing weight is not shown as zero.
    if (valor.isEmptyOrNull())
        return {};
    if (ehPeso(column))
        return FormatFloat(formatoPeso, valor.toDouble());
    return valor.toString();
}

QVariant AutomationLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Variant &campo = linhas_[std::size_t(index.row())][std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return texto(campo, index.column());
    case Qt::EditRole:
        return paraQVariant(campo);
    case Qt::TextAlignmentRole:
        if (alinhadaADireita(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant AutomationLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers are left to the base class, which numbers the rows.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(colunas[section].titulo);
    if (role == Qt::TextAlignmentRole && alinhadaADireita(section))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags AutomationLogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
