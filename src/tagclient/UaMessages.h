#pragma once

// The UA TCP messages and the services the tag client uses: Hello/Acknowledge, the secure
// channel (security policy None), session, Browse, Read, Write, subscriptions and Publish.
// Requests are encoded whole; responses are decoded from one complete message.

#include "tagclient/UaBinary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ua {

// Binary encoding ids of the messages (the "DefaultBinary" node of each type).
namespace typeid_ {
constexpr std::uint32_t ServiceFault = 397;
constexpr std::uint32_t AnonymousIdentityToken = 321;
constexpr std::uint32_t OpenSecureChannelRequest = 446;
constexpr std::uint32_t OpenSecureChannelResponse = 449;
constexpr std::uint32_t CloseSecureChannelRequest = 452;
constexpr std::uint32_t CreateSessionRequest = 461;
constexpr std::uint32_t CreateSessionResponse = 464;
constexpr std::uint32_t ActivateSessionRequest = 467;
constexpr std::uint32_t ActivateSessionResponse = 470;
constexpr std::uint32_t CloseSessionRequest = 473;
constexpr std::uint32_t CloseSessionResponse = 476;
constexpr std::uint32_t BrowseRequest = 527;
constexpr std::uint32_t BrowseResponse = 530;
constexpr std::uint32_t ReadRequest = 631;
constexpr std::uint32_t ReadResponse = 634;
constexpr std::uint32_t WriteRequest = 673;
constexpr std::uint32_t WriteResponse = 676;
constexpr std::uint32_t CreateMonitoredItemsRequest = 751;
constexpr std::uint32_t CreateMonitoredItemsResponse = 754;
constexpr std::uint32_t DeleteMonitoredItemsRequest = 781;
constexpr std::uint32_t DeleteMonitoredItemsResponse = 784;
constexpr std::uint32_t CreateSubscriptionRequest = 787;
constexpr std::uint32_t CreateSubscriptionResponse = 790;
constexpr std::uint32_t DataChangeNotification = 811;
constexpr std::uint32_t PublishRequest = 826;
constexpr std::uint32_t PublishResponse = 829;
constexpr std::uint32_t DeleteSubscriptionsRequest = 847;
constexpr std::uint32_t DeleteSubscriptionsResponse = 850;
} // namespace typeid_

inline const std::string securityPolicyNone = "http://opcfoundation.org/UA/SecurityPolicy#None";

// Transport limits the client offers in its Hello.
constexpr std::uint32_t receiveBufferSize = 65536;
constexpr std::uint32_t maximumMessageSize = 16 * 1024 * 1024;
constexpr std::uint32_t maximumChunkCount = maximumMessageSize / receiveBufferSize + 1;
constexpr std::size_t messageHeaderSize = 8;

// ---------------------------------------------------------------------------------------------
// Transport

struct MessageHeader {
    std::string type;       // "ACK", "ERR", "OPN", "MSG", "CLO" ("HEL" and "RHE" are refused)
    char chunk = 'F';       // 'F' final, 'C' intermediate, 'A' abort
    std::uint32_t size = 0; // the whole message, header included
};

// Reads the 8-byte header; raises DecodeError for an unknown type or a size out of range.
MessageHeader decodeHeader(const std::uint8_t *data, std::size_t size);

// One message from the server, with its header, as the transport hands it over.
struct Chunk {
    MessageHeader header;
    // ACK
    std::uint32_t receiveBufferSize = 0;
    std::uint32_t sendBufferSize = 0;
    std::uint32_t maxMessageSize = 0;
    std::uint32_t maxChunkCount = 0;
    // ERR and 'A' chunks
    std::uint32_t error = 0;
    std::string reason;
    // OPN, MSG, CLO
    std::uint32_t secureChannelId = 0;
    std::uint32_t tokenId = 0;
    std::uint32_t sequenceNumber = 0;
    std::uint32_t requestId = 0;
    std::vector<std::uint8_t> body;   // the service message after the sequence header
};

Chunk decodeChunk(const std::uint8_t *data, std::size_t size);
inline Chunk decodeChunk(const std::vector<std::uint8_t> &message) { return decodeChunk(message.data(), message.size()); }

// The client's limits for a response: the size of its bodies together and its number of chunks.
std::vector<std::uint8_t> encodeHello(const std::string &endpointUrl, std::uint32_t maxMessageSize = maximumMessageSize,
                                      std::uint32_t maxChunkCount = maximumChunkCount);
// An OPN message with the security policy None.
std::vector<std::uint8_t> encodeOpen(std::uint32_t channelId, std::uint32_t sequenceNumber, std::uint32_t requestId,
                                     const std::vector<std::uint8_t> &body);
// A MSG or CLO message on an open channel.
std::vector<std::uint8_t> encodeSymmetric(const char *type, std::uint32_t channelId, std::uint32_t tokenId,
                                          std::uint32_t sequenceNumber, std::uint32_t requestId,
                                          const std::vector<std::uint8_t> &body);

// ---------------------------------------------------------------------------------------------
// Requests

struct RequestHeader {
    NodeId authenticationToken;
    std::uint32_t requestHandle = 0;
    std::uint32_t timeoutHint = 0;   // milliseconds
};

struct MonitoredItemRequest {
    NodeId nodeId;
    std::uint32_t clientHandle = 0;
    double samplingInterval = 0;
};

struct WriteRequestItem {
    NodeId nodeId;
    Variant value;
};

// requestType: 0 issues a new channel, 1 renews the current one.
std::vector<std::uint8_t> encodeOpenSecureChannel(const RequestHeader &header, std::uint32_t requestType,
                                                  std::uint32_t lifetimeMs);
std::vector<std::uint8_t> encodeCloseSecureChannel(const RequestHeader &header);
std::vector<std::uint8_t> encodeCreateSession(const RequestHeader &header, const std::string &endpointUrl,
                                              const std::string &sessionName, double timeoutMs);
std::vector<std::uint8_t> encodeActivateSession(const RequestHeader &header, const std::string &anonymousPolicyId);
std::vector<std::uint8_t> encodeCloseSession(const RequestHeader &header);
// The hierarchical references of a node, forward, with browse name and node class.
std::vector<std::uint8_t> encodeBrowse(const RequestHeader &header, const std::vector<NodeId> &nodes);
// The Value attribute (13) of the nodes, or another attribute.
std::vector<std::uint8_t> encodeRead(const RequestHeader &header, const std::vector<NodeId> &nodes,
                                     std::uint32_t attributeId = 13);
std::vector<std::uint8_t> encodeWrite(const RequestHeader &header, const std::vector<WriteRequestItem> &items);
std::vector<std::uint8_t> encodeCreateSubscription(const RequestHeader &header, double publishingIntervalMs);
std::vector<std::uint8_t> encodeDeleteSubscriptions(const RequestHeader &header, std::uint32_t subscriptionId);
std::vector<std::uint8_t> encodeCreateMonitoredItems(const RequestHeader &header, std::uint32_t subscriptionId,
                                                     const std::vector<MonitoredItemRequest> &items);
std::vector<std::uint8_t> encodeDeleteMonitoredItems(const RequestHeader &header, std::uint32_t subscriptionId,
                                                     const std::vector<std::uint32_t> &monitoredItemIds);
// Acknowledges the notification messages received so far.
std::vector<std::uint8_t> encodePublish(const RequestHeader &header, std::uint32_t subscriptionId,
                                        const std::vector<std::uint32_t> &acknowledgements);

// ---------------------------------------------------------------------------------------------
// Responses

struct ResponseHeader {
    std::uint32_t requestHandle = 0;
    std::uint32_t serviceResult = 0;
};

struct UserTokenPolicy {
    std::string policyId;
    std::uint32_t tokenType = 0;   // 0 anonymous
};

struct EndpointDescription {
    std::string endpointUrl;
    std::uint32_t securityMode = 0;   // 1 None
    std::string securityPolicyUri;
    std::vector<UserTokenPolicy> userTokens;
};

struct ReferenceDescription {
    NodeId nodeId;
    std::string browseName;
    std::uint32_t nodeClass = 0;   // 1 Object, 2 Variable
};

struct BrowseResult {
    std::uint32_t status = 0;
    std::vector<ReferenceDescription> references;
};

struct MonitoredItemResult {
    std::uint32_t status = 0;
    std::uint32_t monitoredItemId = 0;
};

struct ItemChange {
    std::uint32_t clientHandle = 0;
    DataValue value;
};

// A decoded response. Only the fields of its type are filled.
struct Response {
    std::uint32_t typeId = 0;
    ResponseHeader header;
    // OpenSecureChannel
    std::uint32_t channelId = 0;
    std::uint32_t tokenId = 0;
    std::uint32_t revisedLifetime = 0;
    // CreateSession
    NodeId authenticationToken;
    std::vector<EndpointDescription> endpoints;
    // Browse
    std::vector<BrowseResult> browseResults;
    // Read
    std::vector<DataValue> values;
    // ActivateSession, Write, DeleteMonitoredItems, DeleteSubscriptions, Publish: one status per operation
    std::vector<std::uint32_t> results;
    // CreateSubscription and Publish
    std::uint32_t subscriptionId = 0;
    double revisedPublishingInterval = 0;
    // CreateMonitoredItems
    std::vector<MonitoredItemResult> monitoredItems;
    // Publish
    std::uint32_t sequenceNumber = 0;
    bool hasNotification = false;
    std::vector<ItemChange> changes;
};

// Decodes the body of an OPN or MSG message. Raises DecodeError for a malformed message or a
// type the client never asks for.
Response decodeResponse(const std::vector<std::uint8_t> &body);

} // namespace ua
