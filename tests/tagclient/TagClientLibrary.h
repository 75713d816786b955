/*
 * Loads a shared library from the program's own folder and turns its exported names into typed
 * function pointers that tests call directly. The constructor does the loading and lookups but
 * reports no failure itself, so loaded() must be checked before a pointer is used: after a failed
 * load they are all null. The object owns the library handle, so the pointers are valid only while
 * it lives.
 */
#pragma once

#include "tagclient/TagClient.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>

#include <string>

// The tag client loaded as the worker loads it: from the program's folder, its operations
// looked up by name.
class TagClientLibrary {
public:
    TagClientLibrary()
    {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtagclient.so"));
        // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails
        // the load and not some later call. RTLD_LOCAL keeps its symbols out of the lookups of
        // libraries loaded afterwards.
        handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            return;
        connect = find<ConnectOPCFn>("ConnectOPC");
        addGroup = find<AddOPCGroupFn>("AddOPCGroup");
        numberOfItems = find<NumberOfOPCItemsFn>("NumberOfOPCItems");
        itemName = find<GetOPCItemNameFn>("GetOPCItemName");
        addItem = find<AddOPCItemFn>("AddOPCItem");
        read = find<ReadOPCItemFn>("ReadOPCItem");
        toDate = find<ConvertFileTimeToVBDateFn>("ConvertFileTimeToVBDate");
        write = find<WriteOPCItemFn>("WriteOPCItem");
        removeItem = find<RemoveOPCItemFn>("RemoveOPCItem");
        removeGroup = find<RemoveOPCGroupFn>("RemoveOPCGroup");
        disconnect = find<DisconnectOPCFn>("DisconnectOPC");
        waitChange = find<WaitOPCItemChangeFn>("WaitOPCItemChange");
        lastErrorFn = find<GetOPCLastErrorFn>("GetOPCLastError");
        connectionState = find<GetOPCConnectionStateFn>("GetOPCConnectionState");
    }
    ~TagClientLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    TagClientLibrary(const TagClientLibrary &) = delete;
    TagClientLibrary &operator=(const TagClientLibrary &) = delete;

    bool loaded() const { return handle_ && complete_; }
    // Calls through lastErrorFn, so loaded() must be true first.
    std::string lastError() const
    {
        char text[512];
        lastErrorFn(text, sizeof text);
        return text;
    }

    ConnectOPCFn connect = nullptr;
    AddOPCGroupFn addGroup = nullptr;
    NumberOfOPCItemsFn numberOfItems = nullptr;
    GetOPCItemNameFn itemName = nullptr;
    AddOPCItemFn addItem = nullptr;
    ReadOPCItemFn read = nullptr;
    ConvertFileTimeToVBDateFn toDate = nullptr;
    WriteOPCItemFn write = nullptr;
    RemoveOPCItemFn removeItem = nullptr;
    RemoveOPCGroupFn removeGroup = nullptr;
    DisconnectOPCFn disconnect = nullptr;
    WaitOPCItemChangeFn waitChange = nullptr;
    GetOPCLastErrorFn lastErrorFn = nullptr;
    GetOPCConnectionStateFn connectionState = nullptr;

private:
    template <typename Function>
    Function find(const char *name)
    {
        auto function = reinterpret_cast<Function>(dlsym(handle_, name));
        // One missing name leaves loaded() false for good, while the remaining lookups still run.
        complete_ = complete_ && function;
        return function;
    }

    void *handle_ = nullptr;
    bool complete_ = true;
};
