#pragma once

#include "tagclient/TagClient.h"

#include <QString>

// The tag client library, loaded at run time from the host program's folder, with its
// operations looked up by name. Unloaded on destruction (after every connection was closed).
class BibliotecaTags {
public:
    static QString nomeArquivo();   // "libtagclient.so"

    // Raises StationError with "Ocorreu uma falha na carga da biblioteca dinâmica ..." when the
    // file is missing or an operation is not found.
    BibliotecaTags();
    ~BibliotecaTags();
    BibliotecaTags(const BibliotecaTags &) = delete;
    BibliotecaTags &operator=(const BibliotecaTags &) = delete;

    // The library's text for its last failure on the calling thread.
    QString ultimoErro() const;

    ConnectOPCFn ConnectOPC = nullptr;
    AddOPCGroupFn AddOPCGroup = nullptr;
    NumberOfOPCItemsFn NumberOfOPCItems = nullptr;
    GetOPCItemNameFn GetOPCItemName = nullptr;
    AddOPCItemFn AddOPCItem = nullptr;
    ReadOPCItemFn ReadOPCItem = nullptr;
    ConvertFileTimeToVBDateFn ConvertFileTimeToVBDate = nullptr;
    WriteOPCItemFn WriteOPCItem = nullptr;
    RemoveOPCItemFn RemoveOPCItem = nullptr;
    RemoveOPCGroupFn RemoveOPCGroup = nullptr;
    DisconnectOPCFn DisconnectOPC = nullptr;
    // Optional: without them the poll sleeps its period and failures have no text.
    WaitOPCItemChangeFn WaitOPCItemChange = nullptr;
    GetOPCLastErrorFn GetOPCLastError = nullptr;
    // Optional: without it a failed read is never taken for a lost connection.
    GetOPCConnectionStateFn GetOPCConnectionState = nullptr;

private:
    void *handle_ = nullptr;
};
