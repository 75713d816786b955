// The exported operations: handles for connections, groups and items, the last error of each
// thread, and every failure turned into the operation's failure value.
#include "tagclient/TagClient.h"

#include "tagclient/ItemName.h"
#include "tagclient/TagConnection.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// Keeps the operation in the shared library's symbol table even when everything else is compiled
// with hidden visibility.
#define TAGCLIENT_EXPORT __attribute__((visibility("default")))

namespace {

// The connections of this process by handle; the library's operations are its only users.
class Registry {
public:
    int add(std::shared_ptr<ua::TagConnection> connection)
    {
        std::lock_guard lock(mutex_);
        // Handles count up from 1 and are not reused, so a handle kept after a disconnect finds
        // nothing instead of a later connection.
        const int handle = next_++;
        connections_[handle] = std::move(connection);
        return handle;
    }
    // Hands out shared ownership: an operation still running on a connection keeps it alive when
    // another thread disconnects it. The lock covers only the lookup, so a slow server call does
    // not hold up other connections.
    std::shared_ptr<ua::TagConnection> find(int handle)
    {
        std::lock_guard lock(mutex_);
        const auto found = connections_.find(handle);
        if (found == connections_.end())
            throw ua::Error("no connection with the handle " + std::to_string(handle), ua::status::BadInvalidArgument);
        return found->second;
    }
    std::shared_ptr<ua::TagConnection> remove(int handle)
    {
        // find() takes and releases mutex_ itself. The mutex is not recursive, so the call has to
        // come before the lock below.
        std::shared_ptr<ua::TagConnection> connection = find(handle);
        std::lock_guard lock(mutex_);
        connections_.erase(handle);
        return connection;
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<ua::TagConnection>> connections_;
    int next_ = 1;
};

Registry &registry()
{
    // Created on first use; the language makes that initialization happen once even with several
    // threads calling.
    static Registry instance;
    return instance;
}

thread_local std::string lastError;

// Runs an operation; a failure is kept as the thread's last error and gives `failed`.
template <typename Operation>
int guarded(int failed, Operation &&operation)
{
    try {
        // Cleared first, so after a success the thread's last error is empty and not that of an
        // earlier call.
        lastError.clear();
        return operation();
    } catch (const std::exception &error) {
        lastError = error.what();
        return failed;
    }
}

void copyText(const std::string &text, char *target, int size)
{
    if (!target || size <= 0)
        return;
    // Leaves room for the terminator: "Pump12" with a size of 5 copies min(6, 4) = 4 bytes and
    // gives "Pump".
    const std::size_t count = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

int quality(std::uint32_t status)
{
    if (ua::isGood(status))
        return TagQualityGood;
    return ua::isBad(status) ? TagQualityBad : TagQualityUncertain;
}

std::string textOf(const char *text)
{
    // Building a std::string from a null pointer is undefined, so null becomes the empty text.
    return text ? std::string(text) : std::string();
}

} // namespace

extern "C" {

TAGCLIENT_EXPORT int ConnectOPC(const char *machineName, const char *serverName, int enableBuffering)
{
    (void)machineName;   // the endpoint comes from the server name
    return guarded(-1, [&] {
        const std::string endpoint = ua::resolveServerEndpoint(textOf(serverName));
        auto connection = std::make_shared<ua::TagConnection>(enableBuffering != 0);
        connection->connect(endpoint);
        // Registered only once connected. When connect() throws, the shared pointer destroys the
        // connection and the caller gets -1 without a handle.
        return registry().add(std::move(connection));
    });
}

TAGCLIENT_EXPORT int AddOPCGroup(int connection, const char *groupName, int *updateRateMs, float *deadBand)
{
    (void)groupName;
    (void)deadBand;   // every change of a tag counts
    // A null rate counts as 0, which addGroup() raises to its fastest interval.
    return guarded(-1, [&] { return registry().find(connection)->addGroup(updateRateMs ? *updateRateMs : 0); });
}

TAGCLIENT_EXPORT int NumberOfOPCItems(int connection)
{
    return guarded(-1, [&] { return int(registry().find(connection)->itemNames().size()); });
}

TAGCLIENT_EXPORT int GetOPCItemName(int connection, int index, char *name, int nameSize)
{
    return guarded(0, [&] {
        const std::vector<std::string> &names = registry().find(connection)->itemNames();
        if (index < 0 || std::size_t(index) >= names.size())
            throw ua::Error("no item number " + std::to_string(index), ua::status::BadInvalidArgument);
        copyText(names[std::size_t(index)], name, nameSize);
        return 1;
    });
}

TAGCLIENT_EXPORT int AddOPCItem(int connection, int group, const char *itemName)
{
    return guarded(-1, [&] { return registry().find(connection)->addItem(group, textOf(itemName)); });
}

TAGCLIENT_EXPORT int ReadOPCItem(int connection, int group, int item, TagClientVariant *value, int64_t *timeStamp,
                                 int *qualityOut)
{
    return guarded(0, [&] {
        const ua::TagConnection::ItemValue read = registry().find(connection)->read(group, item);
        if (value) {
            value->type = std::int32_t(read.value.type);
            copyText(read.value.toText(), value->text, sizeof value->text);
        }
        if (timeStamp)
            *timeStamp = read.timestamp;
        if (qualityOut)
            *qualityOut = quality(read.status);
        // Thrown only after the outputs are filled: the caller gets 0 but can still look at the
        // value, the time and the bad quality.
        if (ua::isBad(read.status))
            throw ua::Error("the tag's value is bad: " + ua::statusText(read.status), read.status);
        return 1;
    });
}

TAGCLIENT_EXPORT int ConvertFileTimeToVBDate(const int64_t *timeStamp, double *date)
{
    if (!timeStamp || !date)
        return 0;
    // 1601-01-01 to 1899-12-30 is 109205 days.
    constexpr double ticksPerDay = 864000000000.0;
    *date = double(*timeStamp) / ticksPerDay - 109205.0;
    return 1;
}

TAGCLIENT_EXPORT int WriteOPCItem(int connection, int group, int item, const TagClientVariant *value, int asynchronous)
{
    (void)asynchronous;   // writes always wait for the server's answer
    return guarded(0, [&] {
        if (!value)
            throw ua::Error("no value to write", ua::status::BadInvalidArgument);
        // The length is bounded by the field, so a text that fills it without a terminator is not
        // read past its end.
        const std::string text(value->text, strnlen(value->text, sizeof value->text));
        registry().find(connection)->write(group, item, text);
        return 1;
    });
}

TAGCLIENT_EXPORT int RemoveOPCItem(int connection, int group, int item)
{
    return guarded(0, [&] {
        registry().find(connection)->removeItem(group, item);
        return 1;
    });
}

TAGCLIENT_EXPORT int RemoveOPCGroup(int connection, int group)
{
    return guarded(0, [&] {
        registry().find(connection)->removeGroup(group);
        return 1;
    });
}

TAGCLIENT_EXPORT int DisconnectOPC(int connection)
{
    return guarded(0, [&] {
        // Removed from the registry first, so new calls no longer find the handle while the
        // connection shuts down outside the registry's lock.
        registry().remove(connection)->disconnect();
        return 1;
    });
}

TAGCLIENT_EXPORT int WaitOPCItemChange(int connection, int group, int item, int timeoutMs)
{
    // 0 covers a time-out as well as an item removed or a connection lost during the wait; -1 is
    // for failures such as an unknown handle.
    return guarded(-1, [&] { return registry().find(connection)->waitChange(group, item, timeoutMs) ? 1 : 0; });
}

TAGCLIENT_EXPORT int GetOPCConnectionState(int connection)
{
    return guarded(-1, [&] { return registry().find(connection)->isOnline() ? 1 : 0; });
}

TAGCLIENT_EXPORT int GetOPCLastError(char *text, int size)
{
    // Not run through guarded(), which would clear the text before it could be copied.
    copyText(lastError, text, size);
    // The full length without the terminator, even when the copy was cut. A call with a null
    // target therefore just asks for the length.
    return int(lastError.size());
}

} // extern "C"
