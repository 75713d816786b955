#pragma once

#include "tagclient/TcpSocket.h"
#include "tagclient/UaMessages.h"
#include "tagclient/UaStatus.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ua {

// An endpoint URL split into its parts: opc.tcp://host[:port][/path].
struct Endpoint {
    std::string url;
    std::string host;
    std::uint16_t port = 4840;
};
// Raises ua::Error for anything else than an opc.tcp URL.
Endpoint parseEndpointUrl(const std::string &url);

// One OPC UA client connection with security mode None and an anonymous session.
//
// connect() runs Hello/Acknowledge, opens the secure channel, creates and activates the
// session, and starts the receiving thread. Every service call then sends one request and
// waits for its response up to the request time-out; calls may come from several threads at
// once. A subscription keeps Publish requests at the server, and its data changes are handed
// to the subscription's callback on the receiving thread. The secure channel is renewed before
// its lifetime runs out. Any failure raises ua::Error with a text that names it.
class Client {
public:
    struct Options {
        int connectTimeoutMs = 3000;
        int requestTimeoutMs = 3000;
        std::uint32_t channelLifetimeMs = 3600000;
        double sessionTimeoutMs = 60000;
        // Announced in the Hello: a response over either limit fails with BadResponseTooLarge.
        std::uint32_t maxMessageSize = maximumMessageSize;
        std::uint32_t maxChunkCount = maximumChunkCount;
    };
    // The data changes of one notification, all at once: they belong together.
    using DataChangeHandler = std::function<void(const std::vector<ItemChange> &)>;

    Client();
    explicit Client(Options options);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    void connect(const std::string &endpointUrl);
    // Closes the session and the channel (best effort) and the socket.
    void disconnect();
    // Runs on the receiving thread when the connection fails by itself (not on disconnect()).
    // Set before connect().
    void setConnectionLostHandler(std::function<void()> handler) { connectionLost_ = std::move(handler); }
    bool isConnected() const { return connected_; }
    // How many times the server renewed the secure channel's token.
    int channelRenewals() const { return renewals_; }

    std::vector<ReferenceDescription> browse(const NodeId &node);
    std::vector<DataValue> read(const std::vector<NodeId> &nodes, std::uint32_t attributeId = 13);
    // One status per item.
    std::vector<std::uint32_t> write(const std::vector<WriteRequestItem> &items);

    // Creates a subscription and starts publishing; `onChange` runs on the receiving thread, once
    // per notification message.
    std::uint32_t createSubscription(double publishingIntervalMs, DataChangeHandler onChange);
    void deleteSubscription(std::uint32_t subscriptionId);
    std::vector<MonitoredItemResult> createMonitoredItems(std::uint32_t subscriptionId,
                                                          const std::vector<MonitoredItemRequest> &items);
    void deleteMonitoredItems(std::uint32_t subscriptionId, const std::vector<std::uint32_t> &ids);

private:
    struct Pending {
        bool done = false;
        bool publish = false;
        Response response;
        std::string failure;
        std::uint32_t failureCode = 0;
        std::vector<std::uint8_t> partial;   // bodies of intermediate chunks
        std::uint32_t chunks = 0;            // intermediate chunks received
    };
    using Encoder = std::function<std::vector<std::uint8_t>(const RequestHeader &)>;

    void hello(const Endpoint &endpoint);
    void openChannel(std::uint32_t requestType);
    void createAndActivateSession(const std::string &endpointUrl);
    Response call(const char *service, const Encoder &encode, std::uint32_t expectedType);
    void sendPublish(std::uint32_t subscriptionId, std::vector<std::uint32_t> acknowledgements);
    std::uint32_t sendRequest(const char *type, const Encoder &encode, bool publish);

    void receiveLoop();
    std::vector<std::uint8_t> receiveMessage(int timeoutMs);
    void dispatch(const std::vector<std::uint8_t> &message);
    // The chunk would take the answer past the limits announced in the Hello.
    bool overLimits(const Pending &pending, const Chunk &chunk) const;
    // Fails the request with BadResponseTooLarge; its remaining chunks are dropped.
    void failTooLarge(std::uint32_t requestId, const std::shared_ptr<Pending> &pending);
    void handlePublish(const Response &response);
    void failAll(const std::string &failure, std::uint32_t code);
    Error notConnected(const char *service);
    void renewChannelWhenDue();

    Options options_;
    std::function<void()> connectionLost_;
    TcpSocket socket_;
    std::thread receiver_;
    std::atomic<bool> connected_ = false;
    std::atomic<bool> stopping_ = false;

    std::mutex sendMutex_;   // sequence numbers, token and the socket's send side
    std::uint32_t channelId_ = 0;
    std::uint32_t tokenId_ = 0;
    std::uint32_t sequenceNumber_ = 0;
    std::uint32_t requestId_ = 0;
    std::uint32_t serverReceiveBufferSize_ = receiveBufferSize;
    NodeId authenticationToken_;
    std::chrono::steady_clock::time_point renewAt_;
    bool renewing_ = false;
    std::atomic<int> renewals_ = 0;

    std::mutex pendingMutex_;
    std::condition_variable responded_;
    std::map<std::uint32_t, std::shared_ptr<Pending>> pending_;
    std::set<std::uint32_t> dropping_;   // requests whose answer was over the limits (receiving thread)
    std::string connectionFailure_;

    std::mutex subscriptionsMutex_;
    std::map<std::uint32_t, DataChangeHandler> subscriptions_;
};

} // namespace ua
