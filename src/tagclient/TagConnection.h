#pragma once

#include "tagclient/UaClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ua {

// The waits between attempts to connect again after a connection was lost: 1 s, doubling up to
// 30 s; back to 1 s once connected.
class ReconnectBackoff {
public:
    static constexpr std::chrono::milliseconds first{1000};
    static constexpr std::chrono::milliseconds longest{30000};

    std::chrono::milliseconds next();
    void reset() { next_ = first; }

private:
    std::chrono::milliseconds next_ = first;
};

// One tag server connection as the tag client's operations use it: groups of items, each item
// a node of the server. With buffering, a group is a subscription and its items' values are
// kept current by the server's data changes; reads answer from that buffer. Without it, every
// read asks the server. Safe to use from several threads.
//
// When the connection is lost, reads and writes fail while a thread of its own connects again
// (ReconnectBackoff) and, once the server answers, sets up every group and item again under
// the same handles, with the server's current values.
class TagConnection {
public:
    struct ItemValue {
        Variant value;
        std::int64_t timestamp = 0;
        std::uint32_t status = status::Good;
    };

    explicit TagConnection(bool buffering);
    ~TagConnection();
    TagConnection(const TagConnection &) = delete;
    TagConnection &operator=(const TagConnection &) = delete;

    void connect(const std::string &endpointUrl);
    void disconnect();
    // Connected, with the groups and items working.
    bool isOnline() const;

    int addGroup(int updateRateMs);
    void removeGroup(int group);
    // The variables the server offers under its Objects folder, as item names.
    const std::vector<std::string> &itemNames();
    // Raises when the node does not exist or cannot be read or monitored.
    int addItem(int group, const std::string &itemName);
    void removeItem(int group, int item);

    ItemValue read(int group, int item);
    // The text is converted to the type of the tag's value before it is written.
    void write(int group, int item, const std::string &text);
    // True when the item's buffered value changed since it was last read, at once or within
    // the time.
    bool waitChange(int group, int item, int timeoutMs);

private:
    struct Item {
        NodeId node;
        std::string name;
        std::uint32_t monitoredItemId = 0;
        ItemValue value;
        std::uint64_t changes = 0;
        std::uint64_t changesRead = 0;   // `changes` when the value was last read
    };
    struct Group {
        std::uint32_t subscriptionId = 0;
        double publishingIntervalMs = 0;
        std::map<int, Item> items;
    };

    Item &itemLocked(int group, int item);
    Group &groupLocked(int group);
    // Applies the changes of one notification together, so that a reader woken by one of them
    // finds the others applied too (the characters of a box and its reading-available flag).
    void onDataChanges(const std::vector<ItemChange> &changes);
    // The receiving thread's news that the connection failed.
    void onConnectionLost();
    // The thread that connects again (started by connect()).
    void superviseConnection();
    void stopSupervisor();
    bool reconnect();
    void restoreGroups();

    Client client_;
    const bool buffering_;
    std::string endpointUrl_;
    std::atomic<bool> online_ = false;
    std::mutex superviseMutex_;
    std::condition_variable superviseChanged_;
    bool lost_ = false;      // under superviseMutex_
    bool closing_ = false;   // under superviseMutex_
    std::thread supervisor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Group> groups_;
    std::map<int, int> groupOfItem_;
    int nextGroup_ = 1;
    int nextItem_ = 1;
    std::mutex browseMutex_;   // the item names
    std::vector<std::string> names_;
    bool browsed_ = false;
};

// The endpoint of a tag server: the installation setting "tag_servers/<name>", or the name
// itself when it is an opc.tcp URL. Raises ua::Error when neither gives one.
std::string resolveServerEndpoint(const std::string &serverName);

// The text converted to a value of the given type (numbers with '.' or ',' as decimal point,
// Booleans as 1/0/true/false); raises ua::Error with BadTypeMismatch when it does not fit.
Variant convertText(const std::string &text, BuiltinType type);

} // namespace ua
