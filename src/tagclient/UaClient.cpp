/*
 * Runs an OPC UA client session over one TCP connection, with blocking service calls and
 * subscription callbacks. Connecting does the Hello and channel handshake on the caller's thread,
 * then starts a receiving thread that from then on reads the socket. A call registers a pending
 * entry under its request id, sends, and sleeps until that thread has joined the answer's chunks
 * and filled the entry in. Publish answers go to the subscription's handler on the receiving
 * thread instead, which then sends a new Publish request. The send mutex guards ids, tokens and
 * sending; where both are held, it is taken before the pending mutex.
 */
#include "tagclient/UaClient.h"

#include <algorithm>

namespace ua {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int pollPeriodMs = 200;        // how often the receiving thread looks at its stop flag
constexpr int messageBodyTimeoutMs = 10000;   // a message that starts must arrive whole within this
// Publish requests sent for each new subscription. With two, one can still wait at the server
// while the answer to the other is being handled.
constexpr int outstandingPublishRequests = 2;

bool startsWith(const std::string &text, const std::string &prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The anonymous user token policy of an endpoint with security None, or empty.
std::string anonymousPolicy(const std::vector<EndpointDescription> &endpoints)
{
    for (const EndpointDescription &endpoint : endpoints) {
        // Mode 1 is None in the OPC UA enumeration; mode and policy must both say so.
        if (endpoint.securityMode != 1 || endpoint.securityPolicyUri != securityPolicyNone)
            continue;
        for (const UserTokenPolicy &policy : endpoint.userTokens)
            if (policy.tokenType == 0)
                return policy.policyId.empty() ? std::string("anonymous") : policy.policyId;
    }
    return {};
}

} // namespace

Endpoint parseEndpointUrl(const std::string &url)
{
    const std::string scheme = "opc.tcp://";
    if (!startsWith(url, scheme))
        throw Error("not an opc.tcp endpoint: \"" + url + "\"", status::BadTcpEndpointUrlInvalid);
    Endpoint endpoint;
    endpoint.url = url;
    std::string authority = url.substr(scheme.size());
    authority = authority.substr(0, authority.find('/'));
    std::string portText;
    // An IPv6 address contains colons itself, so the port is looked for only behind the bracket:
    // "[::1]:4840" gives host "::1" and port 4840.
    if (!authority.empty() && authority.front() == '[') {   // [IPv6]:port
        const auto close = authority.find(']');
        if (close == std::string::npos)
            throw Error("bad endpoint address: \"" + url + "\"", status::BadTcpEndpointUrlInvalid);
        endpoint.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            portText = authority.substr(close + 2);
    } else {
        const auto colon = authority.rfind(':');
        // Without a colon the position is npos, and substr() then takes the whole authority as the
        // host.
        endpoint.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
    }
    if (endpoint.host.empty())
        throw Error("endpoint without a host: \"" + url + "\"", status::BadTcpEndpointUrlInvalid);
    if (!portText.empty()) {
        const bool digits = std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most five digits reach stol(), so it cannot overflow. Anything else becomes 0 and
        // fails the range check, as does 70000.
        const long port = digits && portText.size() <= 5 ? std::stol(portText) : 0;
        if (port < 1 || port > 65535)
            throw Error("bad port in endpoint \"" + url + "\"", status::BadTcpEndpointUrlInvalid);
        endpoint.port = std::uint16_t(port);
    }
    return endpoint;
}

Client::Client() : Client(Options{}) {}

Client::Client(Options options) : options_(options) {}

// Ends the receiving thread too; destroying a std::thread that is still joinable would terminate
// the program.
Client::~Client()
{
    disconnect();
}

// ---------------------------------------------------------------------------------------------
// Connection

void Client::connect(const std::string &endpointUrl)
{
    disconnect();
    const Endpoint endpoint = parseEndpointUrl(endpointUrl);
    try {
        // disconnect() has just set this flag, and the receiving thread would end at once if it
        // stayed set.
        stopping_ = false;
        {
            std::lock_guard lock(pendingMutex_);
            // failAll() keeps the first reason it gets, so the one left by the previous connection
            // has to go before a new one can be recorded.
            connectionFailure_.clear();
        }
        {
            std::lock_guard lock(sendMutex_);
            socket_.connect(endpoint.host, endpoint.port, options_.connectTimeoutMs);
        }
        // This step and the next read their answers directly from the socket, so they must be
        // finished before the receiving thread starts reading.
        hello(endpoint);
        openChannel(0);
        // Set before the thread starts, so that a failure the thread reports at once is not
        // overwritten. The session calls below also need it, since call() refuses to work without
        // it.
        connected_ = true;
        receiver_ = std::thread([this] { receiveLoop(); });
        createAndActivateSession(endpoint.url);
    } catch (...) {
        disconnect();
        throw;
    }
}

void Client::hello(const Endpoint &endpoint)
{
    const std::vector<std::uint8_t> message = encodeHello(endpoint.url, options_.maxMessageSize, options_.maxChunkCount);
    socket_.sendAll(message.data(), message.size(), options_.requestTimeoutMs);
    const Chunk answer = decodeChunk(receiveMessage(options_.requestTimeoutMs));
    if (answer.header.type == "ERR")
        throw Error("the server refused the connection: " + statusText(answer.error) + " " + answer.reason, answer.error);
    if (answer.header.type != "ACK")
        throw Error("the server did not acknowledge the Hello", status::BadTcpMessageTypeInvalid);
    // sendRequest() holds each message against this size. An announced size below 8192 is raised
    // to it, so 4096 counts as 8192.
    serverReceiveBufferSize_ = std::max<std::uint32_t>(answer.receiveBufferSize, 8192);
}

// Type 0 opens a new channel and waits for the answer here; another value renews the current one
// and returns right after sending.
void Client::openChannel(std::uint32_t requestType)
{
    std::vector<std::uint8_t> message;
    {
        // Numbering and sending share one lock, so sequence numbers reach the wire in rising order
        // even while other threads send. The lock ends before the wait for the answer.
        std::lock_guard lock(sendMutex_);
        RequestHeader header;
        header.requestHandle = ++requestId_;
        header.timeoutHint = std::uint32_t(options_.requestTimeoutMs);
        message = encodeOpen(channelId_, ++sequenceNumber_, requestId_,
                             encodeOpenSecureChannel(header, requestType, options_.channelLifetimeMs));
        socket_.sendAll(message.data(), message.size(), options_.requestTimeoutMs);
    }
    if (requestType != 0)
        return;   // a renewal's answer comes through the receiving thread
    const Chunk answer = decodeChunk(receiveMessage(options_.requestTimeoutMs));
    if (answer.header.type == "ERR")
        throw Error("the server refused the secure channel: " + statusText(answer.error) + " " + answer.reason,
                    answer.error);
    if (answer.header.type != "OPN" || answer.header.chunk != 'F')
        throw Error("the server did not open the secure channel", status::BadTcpMessageTypeInvalid);
    const Response response = decodeResponse(answer.body);
    if (response.typeId != typeid_::OpenSecureChannelResponse || isBad(response.header.serviceResult))
        throw Error("the server refused the secure channel: " + statusText(response.header.serviceResult),
                    response.header.serviceResult);
    std::lock_guard lock(sendMutex_);
    channelId_ = response.channelId;
    tokenId_ = response.tokenId;
    // Plans the renewal at three quarters of the lifetime the server granted, leaving the last
    // quarter for the exchange: 3600000 ms gives a renewal after 2700000 ms.
    renewAt_ = Clock::now() + std::chrono::milliseconds(response.revisedLifetime * 3 / 4);
}

// Creates the session, picks an anonymous login from the endpoints in the answer and activates the
// session with it.
void Client::createAndActivateSession(const std::string &endpointUrl)
{
    const Response created = call(
        "CreateSession",
        [&](const RequestHeader &header) {
            return encodeCreateSession(header, endpointUrl, "producao-automatizada", options_.sessionTimeoutMs);
        },
        typeid_::CreateSessionResponse);
    std::string policy = anonymousPolicy(created.endpoints);
    // Only a list without a match is an error. A server that returns no endpoints at all is tried
    // with the usual policy name.
    if (policy.empty() && !created.endpoints.empty())
        throw Error("the server offers no anonymous login with security None", status::BadIdentityTokenRejected);
    if (policy.empty())
        policy = "anonymous";
    {
        std::lock_guard lock(sendMutex_);
        // Must be stored before ActivateSession is sent, because sendRequest() copies it into each
        // header and the server finds the session by it.
        authenticationToken_ = created.authenticationToken;
    }
    call("ActivateSession", [&](const RequestHeader &header) { return encodeActivateSession(header, policy); },
         typeid_::ActivateSessionResponse);
}

// Says goodbye if connected, stops the receiving thread, then resets the state so that connect()
// can start afresh. It joins that thread, so it must not be called from a callback running there.
void Client::disconnect()
{
    if (connected_) {
        try {
            call("CloseSession", [](const RequestHeader &header) { return encodeCloseSession(header); },
                 typeid_::CloseSessionResponse);
        } catch (const std::exception &) {
            // the session ends with the channel anyway
        }
        try {
            // The server sends no answer to this message, so it goes out without a pending entry.
            sendRequest("CLO", [](const RequestHeader &header) { return encodeCloseSecureChannel(header); }, false);
        } catch (const std::exception &) {
        }
    }
    // Set before the shutdown, so that the receiving thread takes the broken read for an intended
    // end and does not report a lost connection.
    stopping_ = true;
    socket_.shutdown();
    if (receiver_.joinable())
        receiver_.join();
    {
        std::lock_guard lock(sendMutex_);
        socket_.close();
    }
    connected_ = false;
    // Wakes callers in other threads that still wait for an answer nobody will read any more.
    failAll("disconnected", status::BadConnectionClosed);
    {
        std::lock_guard lock(subscriptionsMutex_);
        subscriptions_.clear();
    }
    std::lock_guard lock(sendMutex_);
    channelId_ = tokenId_ = 0;
    authenticationToken_ = NodeId{};
    // A renewal cut off by the disconnect would otherwise leave the flag set and block renewals on
    // the next connection.
    renewing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Requests

std::uint32_t Client::sendRequest(const char *type, const Encoder &encode, bool publish)
{
    // Held until the message is sent, so the order of sequence numbers matches the order on the
    // wire.
    std::lock_guard lock(sendMutex_);
    const std::uint32_t requestId = ++requestId_;
    RequestHeader header;
    header.authenticationToken = authenticationToken_;
    header.requestHandle = requestId;
    // A Publish request stays at the server until there is something to report, so it carries 0,
    // which means no time-out.
    header.timeoutHint = publish ? 0 : std::uint32_t(options_.requestTimeoutMs);
    const std::vector<std::uint8_t> message =
        encodeSymmetric(type, channelId_, tokenId_, ++sequenceNumber_, requestId, encode(header));
    if (message.size() > serverReceiveBufferSize_)
        throw Error("request larger than the server accepts in one message", status::BadRequestTooLarge);
    const bool expectsAnswer = std::string(type) != "CLO";
    // The entry is made before sending, since the answer can reach dispatch() before sendAll()
    // returns.
    if (expectsAnswer) {
        auto pending = std::make_shared<Pending>();
        pending->publish = publish;
        std::lock_guard pendingLock(pendingMutex_);
        pending_[requestId] = std::move(pending);
    }
    try {
        socket_.sendAll(message.data(), message.size(), options_.requestTimeoutMs);
    } catch (...) {
        // No answer can be expected after a failed send, so the entry must not stay behind.
        std::lock_guard pendingLock(pendingMutex_);
        pending_.erase(requestId);
        throw;
    }
    return requestId;
}

// Sends a request and sleeps until dispatch(), failTooLarge() or failAll() marks it done, or the
// time runs out. It must not be used from a data change handler: that runs on the thread which
// delivers the answers, so the wait could only time out.
Response Client::call(const char *service, const Encoder &encode, std::uint32_t expectedType)
{
    if (!connected_)
        throw notConnected(service);
    const std::uint32_t requestId = sendRequest("MSG", encode, false);
    std::unique_lock lock(pendingMutex_);
    const auto found = pending_.find(requestId);
    // failAll() may have emptied the map between the send and this lookup. The lock is released
    // first because notConnected() takes the same mutex.
    if (found == pending_.end()) {
        lock.unlock();
        throw notConnected(service);
    }
    // A share of its own keeps the entry alive after failAll() clears the map. If the answer is
    // already in, the wait below returns at once.
    const std::shared_ptr<Pending> pending = found->second;
    const bool answered = responded_.wait_for(lock, std::chrono::milliseconds(options_.requestTimeoutMs),
                                              [&] { return pending->done; });
    // Removed after a time-out as well; a late answer then finds no entry and is dropped.
    pending_.erase(requestId);
    if (!answered)
        throw Error(std::string(service) + ": no answer within " + std::to_string(options_.requestTimeoutMs) + " ms",
                    status::BadTimeout);
    if (!pending->failure.empty())
        throw Error(std::string(service) + ": " + pending->failure, pending->failureCode);
    const Response &response = pending->response;
    // Checked before the type, because a server reports failure with a ServiceFault, whose type
    // differs from the expected one. The other order would hide the real reason.
    if (isBad(response.header.serviceResult))
        throw Error(std::string(service) + " refused: " + statusText(response.header.serviceResult),
                    response.header.serviceResult);
    if (response.typeId != expectedType)
        throw Error(std::string(service) + ": unexpected answer of type " + std::to_string(response.typeId),
                    status::BadUnknownResponse);
    return response;
}

// Adds the recorded reason for the loss, if there is one. The caller must not hold the pending
// mutex.
Error Client::notConnected(const char *service)
{
    std::lock_guard lock(pendingMutex_);
    return Error(std::string(service) + ": not connected"
                     + (connectionFailure_.empty() ? std::string() : " (" + connectionFailure_ + ")"),
                 status::BadServerNotConnected);
}

// Asks for a single node, so both the service result and the one result inside the answer must be
// good.
std::vector<ReferenceDescription> Client::browse(const NodeId &node)
{
    const Response response = call("Browse", [&](const RequestHeader &h) { return encodeBrowse(h, {node}); },
                                   typeid_::BrowseResponse);
    if (response.browseResults.size() != 1)
        throw Error("Browse: the answer has no result for the node", status::BadUnknownResponse);
    const BrowseResult &result = response.browseResults.front();
    if (isBad(result.status))
        throw Error("Browse refused: " + statusText(result.status), result.status);
    return result.references;
}

// Values are matched to nodes by position, hence the check on the count. A bad status of a single
// value is not raised but left in its DataValue.
std::vector<DataValue> Client::read(const std::vector<NodeId> &nodes, std::uint32_t attributeId)
{
    const Response response = call("Read", [&](const RequestHeader &h) { return encodeRead(h, nodes, attributeId); },
                                   typeid_::ReadResponse);
    if (response.values.size() != nodes.size())
        throw Error("Read: the answer has another number of values than asked", status::BadUnknownResponse);
    return response.values;
}

// Returns one status code per item in the order asked. A refused item does not raise, so the
// caller has to look at the codes.
std::vector<std::uint32_t> Client::write(const std::vector<WriteRequestItem> &items)
{
    const Response response = call("Write", [&](const RequestHeader &h) { return encodeWrite(h, items); },
                                   typeid_::WriteResponse);
    if (response.results.size() != items.size())
        throw Error("Write: the answer has another number of results than asked", status::BadUnknownResponse);
    return response.results;
}

// The handler will run on the receiving thread and holds up all other answers while it does.
std::uint32_t Client::createSubscription(double publishingIntervalMs, DataChangeHandler onChange)
{
    const Response response =
        call("CreateSubscription",
             [&](const RequestHeader &h) { return encodeCreateSubscription(h, publishingIntervalMs); },
             typeid_::CreateSubscriptionResponse);
    {
        // Registered before the first Publish request goes out, so the first notification already
        // finds its handler.
        std::lock_guard lock(subscriptionsMutex_);
        subscriptions_[response.subscriptionId] = std::move(onChange);
    }
    for (int i = 0; i < outstandingPublishRequests; ++i)
        sendPublish(response.subscriptionId, {});
    return response.subscriptionId;
}

// Takes the handler off first, so later notifications are no longer delivered even if the server
// refuses. A handler that handlePublish() has already copied can still run once more.
void Client::deleteSubscription(std::uint32_t subscriptionId)
{
    {
        std::lock_guard lock(subscriptionsMutex_);
        subscriptions_.erase(subscriptionId);
    }
    const Response response =
        call("DeleteSubscriptions",
             [&](const RequestHeader &h) { return encodeDeleteSubscriptions(h, subscriptionId); },
             typeid_::DeleteSubscriptionsResponse);
    if (response.results.size() == 1 && isBad(response.results.front()))
        throw Error("DeleteSubscriptions refused: " + statusText(response.results.front()), response.results.front());
}

// Results stand in the order of the items, each with its own status, which is not checked here.
std::vector<MonitoredItemResult> Client::createMonitoredItems(std::uint32_t subscriptionId,
                                                              const std::vector<MonitoredItemRequest> &items)
{
    const Response response =
        call("CreateMonitoredItems",
             [&](const RequestHeader &h) { return encodeCreateMonitoredItems(h, subscriptionId, items); },
             typeid_::CreateMonitoredItemsResponse);
    if (response.monitoredItems.size() != items.size())
        throw Error("CreateMonitoredItems: the answer has another number of results than asked",
                    status::BadUnknownResponse);
    return response.monitoredItems;
}

void Client::deleteMonitoredItems(std::uint32_t subscriptionId, const std::vector<std::uint32_t> &ids)
{
    const Response response =
        call("DeleteMonitoredItems",
             [&](const RequestHeader &h) { return encodeDeleteMonitoredItems(h, subscriptionId, ids); },
             typeid_::DeleteMonitoredItemsResponse);
    // Raises at the first refused id; the ids after it may have been deleted all the same.
    for (std::uint32_t result : response.results)
        if (isBad(result))
            throw Error("DeleteMonitoredItems refused: " + statusText(result), result);
}

// Nobody waits for this request. Its pending entry is marked as publish, which makes dispatch()
// pass the answer to handlePublish().
void Client::sendPublish(std::uint32_t subscriptionId, std::vector<std::uint32_t> acknowledgements)
{
    sendRequest("MSG",
                [&](const RequestHeader &h) { return encodePublish(h, subscriptionId, acknowledgements); }, true);
}

// ---------------------------------------------------------------------------------------------
// Receiving thread

std::vector<std::uint8_t> Client::receiveMessage(int timeoutMs)
{
    std::vector<std::uint8_t> message(messageHeaderSize);
    socket_.receiveExact(message.data(), messageHeaderSize, timeoutMs);
    const MessageHeader header = decodeHeader(message.data(), message.size());
    message.resize(header.size);
    socket_.receiveExact(message.data() + messageHeaderSize, header.size - messageHeaderSize, messageBodyTimeoutMs);
    return message;
}

// Body of the receiving thread. It ends on the stop flag or on an exception, and an exception
// fails all waiting calls with its reason.
void Client::receiveLoop()
{
    try {
        while (!stopping_) {
            renewChannelWhenDue();
            // The short wait brings the loop back to the stop flag and the renewal check even when
            // the server is silent.
            if (!socket_.waitReadable(pollPeriodMs))
                continue;
            dispatch(receiveMessage(messageBodyTimeoutMs));
        }
    } catch (const Error &error) {
        if (!stopping_)
            failAll(error.what(), error.statusCode());
    } catch (const std::exception &error) {
        if (!stopping_)
            failAll(std::string("undecodable message from the server: ") + error.what(), status::BadDecodingError);
    }
    // Reached without the stop flag only after a failure. The callback runs on this thread, so it
    // must not call connect() or disconnect(), which would join the thread from within itself.
    if (!stopping_ && connectionLost_)
        connectionLost_();
}

// Handles one chunk: drops it, stores it as part of an answer, or completes the answer and hands
// it over. An exception raised here ends the receiving loop and with it the connection.
void Client::dispatch(const std::vector<std::uint8_t> &message)
{
    const Chunk chunk = decodeChunk(message);
    if (chunk.header.type == "ERR")
        throw Error("the server closed the channel: " + statusText(chunk.error) + " " + chunk.reason, chunk.error);
    if (chunk.header.type == "CLO")
        throw Error("the server closed the channel", status::BadSecureChannelClosed);

    // Remaining chunks of an answer already failed as too large. The id is forgotten with the last
    // one, which is any chunk not marked 'C'.
    if (dropping_.count(chunk.requestId)) {
        if (chunk.header.chunk != 'C')
            dropping_.erase(chunk.requestId);
        return;
    }
    // Copying the pointer keeps the entry usable after the lock is released, even if the caller
    // times out and removes it meanwhile.
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(pendingMutex_);
        const auto found = pending_.find(chunk.requestId);
        if (found != pending_.end())
            pending = found->second;
    }
    // An abort chunk carries an error instead of answer data, so the limits do not apply to it.
    if (pending && chunk.header.chunk != 'A' && overLimits(*pending, chunk)) {
        failTooLarge(chunk.requestId, pending);
        if (chunk.header.chunk == 'C')
            dropping_.insert(chunk.requestId);
        return;
    }
    if (chunk.header.chunk == 'C') {
        if (pending) {
            // Only the receiving thread touches the collected bytes and the chunk count, so no
            // lock is needed here.
            pending->partial.insert(pending->partial.end(), chunk.body.begin(), chunk.body.end());
            ++pending->chunks;
        }
        return;
    }

    Response response;
    std::string failure;
    std::uint32_t failureCode = 0;
    if (chunk.header.chunk == 'A') {
        failure = "the server aborted the answer: " + statusText(chunk.error) + " " + chunk.reason;
        failureCode = chunk.error;
    } else {
        // Without an entry the last chunk is still decoded on its own, because the answer to a
        // channel renewal arrives that way.
        std::vector<std::uint8_t> body = pending ? std::move(pending->partial) : std::vector<std::uint8_t>{};
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        try {
            response = decodeResponse(body);
        } catch (const DecodeError &error) {
            failure = std::string("undecodable answer: ") + error.what();
            failureCode = status::BadDecodingError;
        }
    }

    // openChannel() registers no entry for a renewal, so its answer is recognised by type.
    // Requests sent from now on carry the new token.
    if (failure.empty() && response.typeId == typeid_::OpenSecureChannelResponse) {
        std::lock_guard lock(sendMutex_);
        if (!isBad(response.header.serviceResult)) {
            tokenId_ = response.tokenId;
            renewAt_ = Clock::now() + std::chrono::milliseconds(response.revisedLifetime * 3 / 4);
            ++renewals_;
        }
        renewing_ = false;
        return;
    }
    if (!pending)
        return;   // the answer to a request that timed out
    if (pending->publish) {
        {
            // No caller waits for a Publish answer and would take the entry off, so it is removed
            // here.
            std::lock_guard lock(pendingMutex_);
            pending_.erase(chunk.requestId);
        }
        if (failure.empty())
            handlePublish(response);
        return;
    }
    {
        // The result and the flag change under the lock that call() waits with, so a woken caller
        // sees a complete answer.
        std::lock_guard lock(pendingMutex_);
        pending->response = std::move(response);
        pending->failure = failure;
        pending->failureCode = failureCode;
        pending->done = true;
    }
    // All callers share one condition variable, so all are woken and each checks its own flag.
    responded_.notify_all();
}

// Tests the total with the new chunk before it is stored. With a limit of 1000 bytes and 900
// collected, a body of 100 passes and one of 101 does not. A chunk limit of 0 means none.
bool Client::overLimits(const Pending &pending, const Chunk &chunk) const
{
    return pending.partial.size() + chunk.body.size() > options_.maxMessageSize
        || (options_.maxChunkCount && pending.chunks + 1 > options_.maxChunkCount);
}

// Fails only this request; the connection goes on, and dispatch() discards the chunks still to
// come.
void Client::failTooLarge(std::uint32_t requestId, const std::shared_ptr<Pending> &pending)
{
    {
        std::lock_guard lock(pendingMutex_);
        // A caller takes its own request off when it wakes; it may not have looked it up yet.
        if (pending->publish)
            pending_.erase(requestId);
        // Swapping with an empty vector gives the memory back, whereas clear() would keep it
        // allocated.
        std::vector<std::uint8_t>().swap(pending->partial);
        pending->failure = "the answer is larger than the client accepts (" + std::to_string(options_.maxMessageSize)
            + " bytes in at most " + std::to_string(options_.maxChunkCount) + " chunks)";
        pending->failureCode = status::BadResponseTooLarge;
        pending->done = true;
    }
    // Done after the lock is released, because the new Publish request takes the pending mutex
    // again.
    if (pending->publish)
        handlePublish(Response{});   // keeps a publish request at the server
    else
        responded_.notify_all();
}

// Delivers the changes, then sends one Publish request in place of the answered one, so the number
// waiting at the server is kept up.
void Client::handlePublish(const Response &response)
{
    const std::uint32_t result = response.header.serviceResult;
    // A time-out only means that the request expired at the server, so it is replaced. After other
    // bad results a new request would just be refused again.
    if (isBad(result) && result != status::BadTimeout)
        return;   // no subscription left, or enough requests queued at the server
    DataChangeHandler handler;
    std::uint32_t resendFor = response.subscriptionId;
    {
        std::lock_guard lock(subscriptionsMutex_);
        const auto found = subscriptions_.find(response.subscriptionId);
        // The handler is copied and called without the lock, so it can run long without blocking
        // threads that add or remove subscriptions.
        if (found != subscriptions_.end())
            handler = found->second;
        else if (!subscriptions_.empty())
            resendFor = subscriptions_.begin()->first;
        else
            return;
    }
    if (handler && !response.changes.empty())
        handler(response.changes);
    // Only a notification that had a handler is acknowledged; an answer without one leaves the
    // list empty.
    std::vector<std::uint32_t> acknowledgements;
    if (response.hasNotification && handler)
        acknowledgements.push_back(response.sequenceNumber);
    if (!stopping_)
        sendPublish(resendFor, std::move(acknowledgements));
}

// Ends every pending request with the same reason. Used when the receiving loop fails and by
// disconnect().
void Client::failAll(const std::string &failure, std::uint32_t code)
{
    {
        std::lock_guard lock(pendingMutex_);
        // The first reason is the real cause, so a later "disconnected" does not replace it in the
        // messages of notConnected().
        if (connectionFailure_.empty())
            connectionFailure_ = failure;
        for (auto &[id, pending] : pending_) {
            pending->failure = failure;
            pending->failureCode = code;
            pending->done = true;
        }
        // Waiting callers hold their own share of the entry and still read the failure from it
        // after this.
        pending_.clear();
    }
    connected_ = false;
    responded_.notify_all();
}

// Called on each turn of the receiving loop, so a due renewal goes out within about one poll
// period when the line is quiet.
void Client::renewChannelWhenDue()
{
    {
        std::lock_guard lock(sendMutex_);
        if (renewing_ || Clock::now() < renewAt_)
            return;
        // Stays set until dispatch() sees the answer; without it each turn of the loop would send
        // another renewal.
        renewing_ = true;
    }
    // Called outside the block because openChannel() locks the send mutex itself.
    openChannel(1);
}

} // namespace ua
