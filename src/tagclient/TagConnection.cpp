/*
 * Keeps a session with a tag server, its groups and items, and the buffered item values. With
 * buffering, notifications enter through onDataChanges(), which updates the items under mutex_ and
 * wakes waitChange(), while read() answers from the same map. When the session fails,
 * onConnectionLost() only sets flags; the supervisor thread waits, connects again and rebuilds the
 * groups under their old handles. Server calls are made without holding mutex_, because arriving
 * notifications need it, so code that returns from such a call must look up its group and item
 * again. connect() has to succeed before groups are added.
 */
#include "tagclient/TagConnection.h"

#include "core/InstallationSettings.h"
#include "tagclient/ItemName.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

namespace ua {
namespace {

// In milliseconds; shorter update rates are raised to this.
constexpr double fastestPublishingIntervalMs = 20;
constexpr int maximumItemNames = 1000;
// The Objects folder has depth 0. Objects at depth 5 are still browsed for variables, but the
// objects below them are not.
constexpr int maximumBrowseDepth = 5;
constexpr std::uint32_t nodeClassObject = 1;
constexpr std::uint32_t nodeClassVariable = 2;
const NodeId objectsFolder = NodeId::numericId(85);
const NodeId serverObject = NodeId::numericId(2253);

Error typeMismatch(const std::string &text, BuiltinType type)
{
    return Error("the value \"" + text + "\" does not fit the tag's type " + std::to_string(int(type)),
                 status::BadTypeMismatch);
}

std::int64_t parseInteger(const std::string &text, BuiltinType type, std::int64_t minimum, std::int64_t maximum)
{
    char *end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // `end` must have reached the terminator: "12a" stops at the 'a' and is refused. An empty text
    // also ends at its terminator and needs its own test. "300" parses, but is refused for a Byte
    // because it is above 255.
    if (text.empty() || *end != '\0' || errno == ERANGE || value < minimum || value > maximum)
        throw typeMismatch(text, type);
    return value;
}

} // namespace

Variant convertText(const std::string &text, BuiltinType type)
{
    Variant value;
    value.type = type;
    switch (type) {
    case BuiltinType::Boolean:
        if (text == "1" || text == "true" || text == "True" || text == "-1")
            value.integer = 1;
        else if (text == "0" || text == "false" || text == "False")
            value.integer = 0;
        else
            throw typeMismatch(text, type);
        return value;
    case BuiltinType::SByte: value.integer = parseInteger(text, type, -128, 127); return value;
    case BuiltinType::Byte: value.integer = parseInteger(text, type, 0, 255); return value;
    case BuiltinType::Int16: value.integer = parseInteger(text, type, -32768, 32767); return value;
    case BuiltinType::UInt16: value.integer = parseInteger(text, type, 0, 65535); return value;
    case BuiltinType::Int32: value.integer = parseInteger(text, type, INT32_MIN, INT32_MAX); return value;
    case BuiltinType::UInt32: value.integer = parseInteger(text, type, 0, UINT32_MAX); return value;
    case BuiltinType::Int64:
        value.integer = parseInteger(text, type, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max());
        return value;
    case BuiltinType::UInt64:
        value.unsignedValue = std::uint64_t(parseInteger(text, type, 0, std::numeric_limits<std::int64_t>::max()));
        return value;
    case BuiltinType::Float:
    case BuiltinType::Double: {
        // The comma is replaced in a copy, so the error still quotes the text as given. "3,5" is
        // parsed as "3.5"; "1,234.5" becomes "1.234.5", which does not parse to its end and is
        // refused.
        std::string decimal = text;
        for (char &c : decimal)
            if (c == ',')
                c = '.';
        char *end = nullptr;
        value.real = std::strtod(decimal.c_str(), &end);
        // strtod accepts "inf" and "nan" and returns infinity for a number too large for a double;
        // the finite test refuses all of these.
        if (decimal.empty() || *end != '\0' || !std::isfinite(value.real))
            throw typeMismatch(text, type);
        return value;
    }
    default:
        // Texts, and tags whose value is empty or of a type the station does not write.
        return Variant::fromString(text);
    }
}

std::string resolveServerEndpoint(const std::string &serverName)
{
    // The setting is asked first, so it also overrides a name that is itself a URL. A setting of
    // blanks counts as none.
    const QString configured =
        InstallationSettings::value(QStringLiteral("tag_servers/") + QString::fromLocal8Bit(serverName.c_str()));
    if (!configured.trimmed().isEmpty())
        return configured.trimmed().toStdString();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    if (serverName.rfind("opc.tcp://", 0) == 0)
        return serverName;
    throw Error("no endpoint for the tag server \"" + serverName + "\" (installation setting tag_servers/"
                    + serverName + ")",
                status::BadTcpEndpointUrlInvalid);
}

std::chrono::milliseconds ReconnectBackoff::next()
{
    const std::chrono::milliseconds wait = next_;
    // Successive calls return 1, 2, 4, 8, 16 and then 30 seconds, since 32 is cut to the longest
    // wait; it stays there until reset().
    next_ = std::min(next_ * 2, longest);
    return wait;
}

TagConnection::TagConnection(bool buffering) : buffering_(buffering)
{
    // Set before any connection exists, so a loss right after the first connect is already
    // noticed. The handler holds `this`, so the object must stay at its address.
    client_.setConnectionLostHandler([this] { onConnectionLost(); });
}

TagConnection::~TagConnection()
{
    // The supervisor goes first; otherwise it could connect again after the client was
    // disconnected.
    stopSupervisor();
    client_.disconnect();   // while the connection-lost handler's members are still there
}

void TagConnection::connect(const std::string &endpointUrl)
{
    // When this throws, online_ stays false and no supervisor is started.
    client_.connect(endpointUrl);
    // Stored before the thread starts, because reconnect() reads it there without a lock.
    endpointUrl_ = endpointUrl;
    online_ = true;
    if (!supervisor_.joinable())
        supervisor_ = std::thread([this] { superviseConnection(); });
}

void TagConnection::disconnect()
{
    // Joins the supervisor, so this may last until a running attempt to connect has ended.
    stopSupervisor();
    online_ = false;
    client_.disconnect();
    std::lock_guard lock(mutex_);
    groups_.clear();
    groupOfItem_.clear();
    // Threads in waitChange() wake, find their group gone and return false.
    changed_.notify_all();
}

bool TagConnection::isOnline() const
{
    return online_;
}

void TagConnection::onConnectionLost()
{
    // Set before anything else, so that reads and writes begin to fail at once instead of
    // answering from a stale buffer.
    online_ = false;
    {
        std::lock_guard lock(superviseMutex_);
        // A flag and not just a signal: a loss reported while the supervisor is busy in
        // reconnect() is still found at its next wait.
        lost_ = true;
    }
    superviseChanged_.notify_all();
    {
        std::lock_guard lock(mutex_);   // a waiter between its check and its wait sees it
    }
    changed_.notify_all();
}

void TagConnection::superviseConnection()
{
    ReconnectBackoff backoff;
    std::unique_lock lock(superviseMutex_);
    for (;;) {
        superviseChanged_.wait(lock, [this] { return closing_ || lost_; });
        if (closing_)
            return;
        // Only closing cuts this wait short. The first attempt therefore comes about a second
        // after the loss, not immediately.
        if (superviseChanged_.wait_for(lock, backoff.next(), [this] { return closing_; }))
            return;
        lost_ = false;   // a loss from here on is a new one
        // Released during the attempt, because onConnectionLost() and stopSupervisor() need this
        // mutex while the server is being asked.
        lock.unlock();
        const bool back = reconnect();
        lock.lock();
        // After a failure lost_ is set again, so the loop tries once more with the next longer
        // wait. After a success lost_ is left alone: it may already report a new loss.
        if (back)
            backoff.reset();
        else
            lost_ = true;
    }
}

void TagConnection::stopSupervisor()
{
    {
        std::lock_guard lock(superviseMutex_);
        // Changed under the mutex, so the supervisor cannot miss the notification between testing
        // the flag and going to sleep.
        closing_ = true;
    }
    superviseChanged_.notify_all();
    // A joined thread is no longer joinable, so the destructor can call this again after
    // disconnect().
    if (supervisor_.joinable())
        supervisor_.join();
}

bool TagConnection::reconnect()
{
    try {
        client_.connect(endpointUrl_);
        restoreGroups();
    } catch (const std::exception &) {
        // Drops a session whose groups were only partly restored; the next attempt sets up all of
        // them from the beginning.
        client_.disconnect();
        return false;
    }
    // Asked from the client and not assumed, since the new session may have failed again while the
    // groups were being restored.
    online_ = client_.isConnected();
    {
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
    return online_;
}

void TagConnection::restoreGroups()
{
    // A copy of what the server must be told, so mutex_ is free during the calls. `items` and
    // `nodes` run in parallel: index i means the same item in both, and in the values and results
    // below.
    struct Restored {
        int group = 0;
        double publishingIntervalMs = 0;
        std::vector<int> items;
        std::vector<NodeId> nodes;
    };
    std::vector<Restored> groups;
    {
        std::lock_guard lock(mutex_);
        for (const auto &[handle, group] : groups_) {
            Restored restored{handle, group.publishingIntervalMs, {}, {}};
            for (const auto &[item, found] : group.items) {
                restored.items.push_back(item);
                restored.nodes.push_back(found.node);
            }
            groups.push_back(std::move(restored));
        }
    }
    for (const Restored &restored : groups) {
        // The current values first: the data changes that follow are newer.
        const std::vector<DataValue> values = restored.nodes.empty() ? std::vector<DataValue>{} : client_.read(restored.nodes);
        {
            std::lock_guard lock(mutex_);
            const auto group = groups_.find(restored.group);
            if (group == groups_.end())
                continue;
            // The old ids belong to the lost session. With 0, a removal that happens before the
            // new ids are stored sends no deletion for them.
            group->second.subscriptionId = 0;
            for (std::size_t i = 0; i < restored.items.size(); ++i) {
                const auto item = group->second.items.find(restored.items[i]);
                // The item was removed while its value was being read.
                if (item == group->second.items.end())
                    continue;
                const DataValue &current = values[i];
                item->second.value = {current.value,
                                      current.sourceTimestamp ? current.sourceTimestamp : current.serverTimestamp,
                                      current.status};
                item->second.monitoredItemId = 0;
                // Counted as a change even when the value is the same, so waitChange() reports
                // what was read after the gap.
                ++item->second.changes;
            }
        }
        if (!buffering_)
            continue;
        const std::uint32_t subscriptionId = client_.createSubscription(
            restored.publishingIntervalMs, [this](const std::vector<ItemChange> &changes) { onDataChanges(changes); });
        std::vector<MonitoredItemRequest> requests;
        // The item's handle travels as the client handle; onDataChanges() uses it to find the item
        // again.
        for (std::size_t i = 0; i < restored.items.size(); ++i)
            requests.push_back({restored.nodes[i], std::uint32_t(restored.items[i]), 0});
        const std::vector<MonitoredItemResult> monitored =
            requests.empty() ? std::vector<MonitoredItemResult>{} : client_.createMonitoredItems(subscriptionId, requests);
        std::lock_guard lock(mutex_);
        const auto group = groups_.find(restored.group);
        if (group == groups_.end())
            continue;   // removed meanwhile: the subscription ends with the session
        group->second.subscriptionId = subscriptionId;
        for (std::size_t i = 0; i < monitored.size(); ++i) {
            const auto item = group->second.items.find(restored.items[i]);
            // An item the server refuses to monitor keeps the value just read and an id of 0; the
            // group's other items are still restored.
            if (item != group->second.items.end() && !isBad(monitored[i].status))
                item->second.monitoredItemId = monitored[i].monitoredItemId;
        }
    }
}

int TagConnection::addGroup(int updateRateMs)
{
    std::uint32_t subscriptionId = 0;
    if (buffering_) {
        // A rate of 5 gives 20 ms; a rate of 500 stays as it is.
        const double interval = std::max<double>(updateRateMs, fastestPublishingIntervalMs);
        subscriptionId = client_.createSubscription(interval, [this](const std::vector<ItemChange> &changes) { onDataChanges(changes); });
    }
    std::lock_guard lock(mutex_);
    const int handle = nextGroup_++;
    groups_[handle].subscriptionId = subscriptionId;
    // Kept because restoreGroups() needs the interval to create the subscription again.
    groups_[handle].publishingIntervalMs = std::max<double>(updateRateMs, fastestPublishingIntervalMs);
    return handle;
}

void TagConnection::removeGroup(int group)
{
    std::uint32_t subscriptionId = 0;
    {
        std::lock_guard lock(mutex_);
        Group &found = groupLocked(group);
        subscriptionId = found.subscriptionId;
        // The index entries go in the same locked step as the group. onDataChanges() looks up with
        // at(), which would throw if an entry pointed to a missing group.
        for (const auto &[item, unused] : found.items)
            groupOfItem_.erase(item);
        groups_.erase(group);
    }
    changed_.notify_all();
    // The server is told last. Notifications still on their way find no index entry and are
    // dropped.
    if (subscriptionId)
        client_.deleteSubscription(subscriptionId);
}

const std::vector<std::string> &TagConnection::itemNames()
{
    // Not under mutex_: the data changes that arrive meanwhile need it.
    std::lock_guard lock(browseMutex_);
    // The server is browsed once per connection object; later calls return the same list, even
    // after a reconnect.
    if (browsed_)
        return names_;
    // A queue, so the walk goes level by level: when the limit on names is reached, variables near
    // the top have been preferred over deep ones.
    std::deque<std::pair<NodeId, int>> toBrowse{{objectsFolder, 0}};
    std::vector<NodeId> seen;
    while (!toBrowse.empty() && names_.size() < std::size_t(maximumItemNames)) {
        const auto [node, depth] = toBrowse.front();
        toBrowse.pop_front();
        for (const ReferenceDescription &reference : client_.browse(node)) {
            // A node can be referenced from several places, even in a circle; each is listed or
            // followed only the first time.
            if (std::find(seen.begin(), seen.end(), reference.nodeId) != seen.end())
                continue;
            seen.push_back(reference.nodeId);
            if (reference.nodeClass == nodeClassVariable && names_.size() < std::size_t(maximumItemNames))
                names_.push_back(itemNameOf(reference.nodeId));
            else if (reference.nodeClass == nodeClassObject && reference.nodeId != serverObject
                     && depth < maximumBrowseDepth)
                toBrowse.emplace_back(reference.nodeId, depth + 1);
        }
    }
    browsed_ = true;
    return names_;
}

int TagConnection::addItem(int group, const std::string &itemName)
{
    const NodeId node = nodeIdFromItemName(itemName);
    std::uint32_t subscriptionId = 0;
    int handle = 0;
    {
        std::lock_guard lock(mutex_);
        subscriptionId = groupLocked(group).subscriptionId;
        // Taken before the server calls because the monitoring request carries it. An add that
        // fails later leaves a gap in the numbers.
        handle = nextItem_++;
    }
    // Proves that the node is readable and gives the item a value before the first data change.
    // Its type is also what write() converts texts to.
    const DataValue current = client_.read({node}).front();
    if (isBad(current.status))
        throw Error("the tag \"" + itemName + "\" cannot be read: " + statusText(current.status), current.status);

    Item item;
    item.node = node;
    item.name = itemName;
    // The server's time stands in when the source gave none (0).
    item.value = {current.value, current.sourceTimestamp ? current.sourceTimestamp : current.serverTimestamp,
                  current.status};
    if (subscriptionId) {
        const MonitoredItemResult result =
            client_.createMonitoredItems(subscriptionId, {{node, std::uint32_t(handle), 0}}).front();
        if (isBad(result.status))
            throw Error("the tag \"" + itemName + "\" cannot be monitored: " + statusText(result.status), result.status);
        item.monitoredItemId = result.monitoredItemId;
    }
    std::lock_guard lock(mutex_);
    // The group may have been removed during the server calls; the new lookup then throws instead
    // of storing an item without a group.
    groupLocked(group).items[handle] = std::move(item);
    groupOfItem_[handle] = group;
    return handle;
}

void TagConnection::removeItem(int group, int item)
{
    std::uint32_t subscriptionId = 0;
    std::uint32_t monitoredItemId = 0;
    {
        std::lock_guard lock(mutex_);
        Group &found = groupLocked(group);
        // Throws for an unknown item before anything is erased. The ids are copied because the
        // item is gone when the server is told.
        monitoredItemId = itemLocked(group, item).monitoredItemId;
        subscriptionId = found.subscriptionId;
        found.items.erase(item);
        groupOfItem_.erase(item);
    }
    changed_.notify_all();
    // An id of 0 means that nothing is monitored at the server, as without buffering, so there is
    // nothing to delete.
    if (subscriptionId && monitoredItemId)
        client_.deleteMonitoredItems(subscriptionId, {monitoredItemId});
}

TagConnection::ItemValue TagConnection::read(int group, int item)
{
    NodeId node;
    {
        std::lock_guard lock(mutex_);
        Item &found = itemLocked(group, item);
        if (!online_)
            throw Error("the connection to the tag server is lost", status::BadServerNotConnected);
        if (buffering_) {
            // Marks this value as seen, so the next waitChange() waits for a newer one.
            found.changesRead = found.changes;
            return found.value;
        }
        node = found.node;
    }
    const DataValue current = client_.read({node}).front();
    return {current.value, current.sourceTimestamp ? current.sourceTimestamp : current.serverTimestamp, current.status};
}

void TagConnection::write(int group, int item, const std::string &text)
{
    NodeId node;
    Variant value;
    {
        std::lock_guard lock(mutex_);
        const Item &found = itemLocked(group, item);
        if (!online_)
            throw Error("the connection to the tag server is lost", status::BadServerNotConnected);
        node = found.node;
        // The last known value decides the type: "1" becomes true for a Boolean and a number for
        // an Int32. A text that does not fit throws here, before anything is sent.
        value = convertText(text, found.value.value.type);
    }
    const std::uint32_t result = client_.write({{node, value}}).front();
    if (isBad(result))
        throw Error("writing the tag refused: " + statusText(result), result);
    // The server took it: the buffer shows it before the data change comes back.
    std::lock_guard lock(mutex_);
    const auto group_ = groups_.find(group);
    // Tested first because the item may have been removed during the write, and operator[] would
    // create an empty one.
    if (group_ != groups_.end() && group_->second.items.count(item)) {
        Item &written = group_->second.items[item];
        // `changes` is not raised here: waitChange() reacts to the server's data change, not to
        // the write itself.
        written.value.value = value;
        written.value.status = status::Good;
        written.value.timestamp = dateTimeNow();
    }
}

bool TagConnection::waitChange(int group, int item, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // A change that came between the last read and this call counts: it was not read yet.
    const std::uint64_t seen = itemLocked(group, item).changesRead;
    // The test also ends the wait on removal or loss, so the conditions after it tell these apart
    // from a real change. With changes at 7 and 5 at the last read, it returns at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto found = groups_.find(group);
        if (found == groups_.end() || !found->second.items.count(item) || !online_)
            return true;
        return found->second.items.at(item).changes != seen;
    }) && groups_.count(group) && groups_.at(group).items.count(item) && online_;
}

void TagConnection::onDataChanges(const std::vector<ItemChange> &changes)
{
    {
        std::lock_guard lock(mutex_);
        for (const ItemChange &change : changes) {
            const auto group = groupOfItem_.find(int(change.clientHandle));
            // The item was removed, or is not stored yet.
            if (group == groupOfItem_.end())
                continue;
            Item &item = groups_.at(group->second).items.at(group->first);
            // A notification may carry only a status; the last value then stays, with the new
            // status and time.
            if (change.value.hasValue)
                item.value.value = change.value.value;
            item.value.status = change.value.status;
            item.value.timestamp =
                change.value.sourceTimestamp ? change.value.sourceTimestamp : change.value.serverTimestamp;
            ++item.changes;
        }
    }
    changed_.notify_all();
}

// The caller must hold mutex_ and may use the reference only while holding it.
TagConnection::Group &TagConnection::groupLocked(int group)
{
    const auto found = groups_.find(group);
    if (found == groups_.end())
        throw Error("no group with the handle " + std::to_string(group), status::BadInvalidArgument);
    return found->second;
}

TagConnection::Item &TagConnection::itemLocked(int group, int item)
{
    // Looks only inside the given group, so an item handle paired with another group's handle is
    // refused.
    Group &found = groupLocked(group);
    const auto itemFound = found.items.find(item);
    if (itemFound == found.items.end())
        throw Error("no item with the handle " + std::to_string(item) + " in the group", status::BadInvalidArgument);
    return itemFound->second;
}

} // namespace ua
