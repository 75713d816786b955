/*
 * Drives the tag client library through one connection, one group and a table of item handles
 * addressed by fixed tag index. The library has to be loaded first, then the server connected,
 * then the tags added; reads, writes and waits look up the handle stored by the add and fail on an
 * index that has none. An unreachable server or a refused write is logged and returned as false,
 * while a failed group, add or read raises StationError. Disconnecting clears the handles again.
 */
#include "lines/TrocaTagsAsuan.h"

#include "core/StationError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int tamanhoNome = 100;
constexpr int maximoItensServidor = 100;

// The cut is made on characters, before the conversion, so a multi-byte local encoding can still
// give more than 100 bytes.
QByteArray nome8Bits(const QString &texto)
{
    return texto.left(tamanhoNome).toLocal8Bit();
}

} // namespace

TrocaTagsAsuan::TrocaTagsAsuan(StationLog::Origem origem) : origem_(std::move(origem)) {}

// Runs before the members are destroyed, so the library is still there to release the items, the
// group and the connection.
TrocaTagsAsuan::~TrocaTagsAsuan()
{
    Desconecta();
}

void TrocaTagsAsuan::CarregaBiblioteca()
{
    biblioteca_ = std::make_unique<BibliotecaTags>();
}

bool TrocaTagsAsuan::ConectaServidorOPC(const QString &servidor)
{
    if (!biblioteca_)
        return false;
    conexao_ = biblioteca_->ConnectOPC("", nome8Bits(servidor).constData(), 1);
    if (conexao_ < 0) {
        StationLog::aviso(origem_, QStringLiteral("servidor de tags \"%1\" inacessível: %2").arg(servidor, erroDaBiblioteca()));
        // Any negative code from the library is normalised to -1, the value that means no
        // connection.
        conexao_ = -1;
        return false;
    }
    // Cleared only once connected, so writes refused since an earlier Desconecta are accepted
    // again.
    desconectando_ = false;
    int taxa = 0;
    float banda = 0;
    grupo_ = biblioteca_->AddOPCGroup(conexao_, "", &taxa, &banda);
    if (grupo_ < 0)
        throw StationError(QStringLiteral("grupo não criado no servidor de tags: ") + erroDaBiblioteca());
    // A negative count from the library simply runs no iterations; 250 offered items are cut to
    // 100.
    const int quantidade = std::min(biblioteca_->NumberOfOPCItems(conexao_), maximoItensServidor);
    for (int i = 0; i < quantidade; ++i) {
        char nome[tamanhoNome] = {};
        if (biblioteca_->GetOPCItemName(conexao_, i, nome, tamanhoNome))
            nomesItens_ << QString::fromLocal8Bit(nome);
    }
    StationLog::info(origem_, QStringLiteral("servidor de tags \"%1\" conectado (%2 itens)").arg(servidor).arg(quantidade));
    return true;
}

void TrocaTagsAsuan::AdicionaTagOPC(const QString &tag, int indice)
{
    if (conexao_ < 0)
        throw StationError(QStringLiteral("sem conexão com o servidor de tags"));
    const int item = biblioteca_->AddOPCItem(conexao_, grupo_, nome8Bits(tag).constData());
    // Zero counts as failure as well, since a stored 0 marks an index without a tag.
    if (item <= 0)
        throw StationError(QStringLiteral("tag \"%1\" não adicionada: %2").arg(tag, erroDaBiblioteca()));
    // An index outside 0 to 99, negative ones included, makes at() throw std::out_of_range.
    itens_.at(std::size_t(indice)) = item;
    adicionados_.at(std::size_t(quantidadeAdicionados_.load())) = indice;
    ++quantidadeAdicionados_;
}

bool TrocaTagsAsuan::EscreveTagOPC(const QString &tag, int indice, const QString &valor)
{
    if (desconectando_)
        return false;   // stopped: nothing more goes to the controller
    const int item = itens_.at(std::size_t(indice));
    bool escrito = false;
    QString erro = QStringLiteral("tag não adicionada");
    if (conexao_ >= 0 && item > 0) {
        TagClientVariant variante{};
        variante.type = 12;
        // One byte is held back so that the zero-initialised text keeps its terminator.
        const QByteArray texto = valor.toLocal8Bit().left(sizeof variante.text - 1);
        std::memcpy(variante.text, texto.constData(), std::size_t(texto.size()));
        escrito = biblioteca_->WriteOPCItem(conexao_, grupo_, item, &variante, 0) == 1;
        if (!escrito)
            erro = erroDaBiblioteca();
    }
    // The exchange lets only the first failure of a run through to the log; the next success
    // resets the flag and logs the recovery once.
    if (!escrito && !escritaFalhou_.exchange(true))
        StationLog::aviso(origem_, QStringLiteral("escrita da tag \"%1\" falhou: %2").arg(tag, erro));
    if (escrito && escritaFalhou_.exchange(false))
        StationLog::info(origem_, QStringLiteral("escrita de tags restabelecida"));
    return escrito;
}

QString TrocaTagsAsuan::LeTagOPC(int indice)
{
    const int item = itens_.at(std::size_t(indice));
    if (conexao_ < 0 || item <= 0)
        throw StationError(QStringLiteral("tag de índice %1 não adicionada").arg(indice));
    TagClientVariant valor{};
    int64_t horario = 0;
    int qualidade = 0;
    if (biblioteca_->ReadOPCItem(conexao_, grupo_, item, &valor, &horario, &qualidade) != 1)
        throw StationError(QStringLiteral("leitura da tag de índice %1 falhou: %2").arg(indice).arg(erroDaBiblioteca()));
    double data = 0;
    biblioteca_->ConvertFileTimeToVBDate(&horario, &data);
    // The length is bounded by the array, because a value that fills it has no terminator.
    return QString::fromLocal8Bit(valor.text, int(strnlen(valor.text, sizeof valor.text)));
}

// Returns false at once, without waiting limiteMs, when the tag was not added or the library lacks
// the wait function.
bool TrocaTagsAsuan::aguardaMudanca(int indice, int limiteMs)
{
    const int item = itens_.at(std::size_t(indice));
    if (conexao_ < 0 || item <= 0 || !biblioteca_->WaitOPCItemChange)
        return false;
    return biblioteca_->WaitOPCItemChange(conexao_, grupo_, item, limiteMs) == 1;
}

bool TrocaTagsAsuan::conexaoPerdida() const
{
    // Taken once, so the test and the call use the same handle even if another thread disconnects
    // in between.
    const int conexao = conexao_;
    if (conexao < 0 || !biblioteca_ || !biblioteca_->GetOPCConnectionState)
        return false;
    return biblioteca_->GetOPCConnectionState(conexao) == 0;
}

void TrocaTagsAsuan::Desconecta()
{
    const int conexao = conexao_;
    if (conexao < 0 || !biblioteca_)
        return;
    // Raised before the first item is removed, so a read that fails from here on can be recognised
    // as the stop.
    desconectando_ = true;
    for (int i = 0; i < quantidadeAdicionados_; ++i) {
        const std::size_t indice = std::size_t(adicionados_.at(std::size_t(i)));
        biblioteca_->RemoveOPCItem(conexao, grupo_, itens_.at(indice));
        itens_.at(indice) = 0;
    }
    biblioteca_->RemoveOPCGroup(conexao, grupo_);
    biblioteca_->DisconnectOPC(conexao);
    quantidadeAdicionados_ = 0;
    // With the handle back at -1 a second call returns at once, as the destructor's does after an
    // explicit disconnect.
    conexao_ = -1;
    StationLog::info(origem_, QStringLiteral("servidor de tags desconectado"));
}

QString TrocaTagsAsuan::erroDaBiblioteca() const
{
    return biblioteca_ ? biblioteca_->ultimoErro() : QString();
}
