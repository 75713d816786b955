/*
 * Loads the tag client library and fills one function pointer for each of its operations.
 * Construction either yields an object with every required operation or raises, so callers need to
 * test only the optional pointers.
 */
#include "lines/BibliotecaTags.h"

#include "core/StationError.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>

namespace {

QString falhaCarga()
{
    return QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"%1\"!").arg(BibliotecaTags::nomeArquivo());
}

// A missing required operation raises the same message as a missing file. An optional one comes
// back as nullptr.
template <typename Funcao>
Funcao procura(void *handle, const char *nome, bool obrigatoria = true)
{
    auto funcao = reinterpret_cast<Funcao>(dlsym(handle, nome));
    if (!funcao && obrigatoria)
        throw StationError(falhaCarga());
    return funcao;
}

} // namespace

QString BibliotecaTags::nomeArquivo()
{
    return QStringLiteral("libtagclient.so");
}

BibliotecaTags::BibliotecaTags()
{
    // applicationDirPath needs an application object; without one the current folder is used.
    const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QByteArray caminho = QDir(pasta).filePath(nomeArquivo()).toLocal8Bit();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call, and RTLD_LOCAL
    // keeps the library's symbols from being used to resolve those of others.
    handle_ = dlopen(caminho.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw StationError(falhaCarga());
    try {
        ConnectOPC = procura<ConnectOPCFn>(handle_, "ConnectOPC");
        AddOPCGroup = procura<AddOPCGroupFn>(handle_, "AddOPCGroup");
        NumberOfOPCItems = procura<NumberOfOPCItemsFn>(handle_, "NumberOfOPCItems");
        GetOPCItemName = procura<GetOPCItemNameFn>(handle_, "GetOPCItemName");
        AddOPCItem = procura<AddOPCItemFn>(handle_, "AddOPCItem");
        ReadOPCItem = procura<ReadOPCItemFn>(handle_, "ReadOPCItem");
        ConvertFileTimeToVBDate = procura<ConvertFileTimeToVBDateFn>(handle_, "ConvertFileTimeToVBDate");
        WriteOPCItem = procura<WriteOPCItemFn>(handle_, "WriteOPCItem");
        RemoveOPCItem = procura<RemoveOPCItemFn>(handle_, "RemoveOPCItem");
        RemoveOPCGroup = procura<RemoveOPCGroupFn>(handle_, "RemoveOPCGroup");
        DisconnectOPC = procura<DisconnectOPCFn>(handle_, "DisconnectOPC");
        WaitOPCItemChange = procura<WaitOPCItemChangeFn>(handle_, "WaitOPCItemChange", false);
        GetOPCLastError = procura<GetOPCLastErrorFn>(handle_, "GetOPCLastError", false);
        GetOPCConnectionState = procura<GetOPCConnectionStateFn>(handle_, "GetOPCConnectionState", false);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle must be closed
        // here.
        dlclose(handle_);
        throw;
    }
}

BibliotecaTags::~BibliotecaTags()
{
    if (handle_)
        dlclose(handle_);
}

QString BibliotecaTags::ultimoErro() const
{
    if (!GetOPCLastError)
        return QStringLiteral("(sem texto)");
    // Zero-filled, so the text is empty if the library writes nothing.
    char texto[512] = {};
    GetOPCLastError(texto, sizeof texto);
    return QString::fromUtf8(texto);
}
