/*
 * Turns OPC UA service requests into bytes and received bytes back into structures, in the binary
 * encoding and for security policy None. A request encoder writes the common request header and
 * then its own fields, and returns a bare body; encodeOpen or encodeSymmetric puts that body into
 * a chunk with channel and sequence fields. In the other direction decodeChunk strips those fields
 * off one chunk, and decodeResponse takes the joined body and picks a reader by its type id. The
 * encoding carries no field names or offsets, so the order of the read and write calls is the
 * format itself. Nothing is kept between calls: ids, tokens and sequence numbers come in as
 * arguments.
 */
#include "tagclient/UaMessages.h"

#include "tagclient/UaStatus.h"

namespace ua {
namespace {

// The same attribute id that Client::read uses as its default.
constexpr std::uint32_t attributeValue = 13;
// Numeric id, in namespace 0, of the reference type that encodeBrowse follows together with its
// subtypes.
constexpr std::uint32_t hierarchicalReferences = 33;
constexpr std::uint32_t timestampsBoth = 2;

// Writes 8 bytes: three type letters, the chunk letter and the size. The letter is always 'F'
// (final), so each message built here is a single chunk. The size isn't known yet; finishMessage
// fills it in. `type` must have at least three characters.
void writeHeader(Writer &w, const char *type, std::uint32_t placeholderSize = 0)
{
    w.byte(std::uint8_t(type[0]));
    w.byte(std::uint8_t(type[1]));
    w.byte(std::uint8_t(type[2]));
    w.byte('F');
    w.uint32(placeholderSize);
}

std::vector<std::uint8_t> finishMessage(Writer &w)
{
    // Offset 4 is where writeHeader left the size, behind the three type letters and the chunk
    // letter. The size counts the header too: a body of 100 bytes in a MSG chunk gives 8 + 16 +
    // 100 = 124.
    w.patchUint32(4, std::uint32_t(w.size()));
    return w.take();
}

// Starts each service request. The type id comes first because the receiver needs it to know how
// to read the rest. The authentication token ties the request to its session, and the server
// returns the request handle in the response header.
void writeRequestHeader(Writer &w, std::uint32_t typeId, const RequestHeader &header)
{
    w.nodeId(NodeId::numericId(typeId));
    w.nodeId(header.authenticationToken);
    w.int64(dateTimeNow());
    w.uint32(header.requestHandle);
    w.uint32(0);        // return diagnostics
    w.nullString();     // audit entry id
    w.uint32(header.timeoutHint);
    w.nullExtensionObject();
}

void writeReadValueId(Writer &w, const NodeId &node, std::uint32_t attributeId)
{
    w.nodeId(node);
    w.uint32(attributeId);
    w.nullString();          // index range
    w.qualifiedName(0, {});  // data encoding: the default
}

// A signature is an algorithm name and a byte string; with security None both are null, and a null
// byte string is written as length -1.
void writeNullSignature(Writer &w)
{
    w.nullString();
    w.int32(-1);
}

// The argument of arrayLength here and below is a lower bound for the encoded size of one element,
// 4 bytes for a status code.
std::vector<std::uint32_t> readStatusCodes(Reader &r)
{
    std::vector<std::uint32_t> codes(r.arrayLength(4));
    for (auto &code : codes)
        code = r.uint32();
    return codes;
}

// The entries have no fixed length, so each must be decoded to find where the next one starts,
// although the result is dropped.
void skipDiagnosticInfos(Reader &r)
{
    const std::uint32_t count = r.arrayLength(1);
    for (std::uint32_t i = 0; i < count; ++i)
        r.diagnosticInfo();
}

void skipStrings(Reader &r)
{
    const std::uint32_t count = r.arrayLength(4);
    for (std::uint32_t i = 0; i < count; ++i)
        r.string();
}

// Reads every field, including those it drops, since the service's own fields start right behind
// the additional header. It doesn't judge serviceResult; a bad code reaches the caller as data and
// isn't raised here.
ResponseHeader readResponseHeader(Reader &r)
{
    ResponseHeader header;
    r.int64();   // timestamp
    header.requestHandle = r.uint32();
    header.serviceResult = r.uint32();
    r.diagnosticInfo();
    skipStrings(r);       // string table
    r.extensionObject();  // additional header
    return header;
}

// Keeps the parts needed to choose an endpoint and log on, and steps over the rest. Leaving out
// one skipped read would shift all later fields, and with them all later endpoints in the array.
EndpointDescription readEndpoint(Reader &r)
{
    EndpointDescription endpoint;
    endpoint.endpointUrl = r.string();
    // server: application description
    r.string();
    r.string();
    r.localizedText();
    // Application type, followed by the gateway server URI, the discovery profile URI and the
    // discovery URLs.
    r.int32();
    r.string();
    r.string();
    skipStrings(r);
    r.byteString();   // server certificate
    endpoint.securityMode = r.uint32();
    endpoint.securityPolicyUri = r.string();
    const std::uint32_t tokens = r.arrayLength(4);
    for (std::uint32_t i = 0; i < tokens; ++i) {
        UserTokenPolicy policy;
        policy.policyId = r.string();
        policy.tokenType = r.uint32();
        // Issued token type, issuer endpoint URL and security policy URI.
        r.string();
        r.string();
        r.string();
        endpoint.userTokens.push_back(std::move(policy));
    }
    r.string();   // transport profile
    r.byte();     // security level
    return endpoint;
}

void readCreateSession(Reader &r, Response &response)
{
    r.nodeId();   // session id
    // This token, not the session id before it, is what later request headers must carry to belong
    // to the session.
    response.authenticationToken = r.nodeId();
    r.float64();     // revised timeout
    r.byteString();  // server nonce
    r.byteString();  // server certificate
    const std::uint32_t endpoints = r.arrayLength(4);
    for (std::uint32_t i = 0; i < endpoints; ++i)
        response.endpoints.push_back(readEndpoint(r));
    // Each certificate is two byte strings, data and signature, each with a length of 4 bytes, so
    // 8 bytes is the smallest entry.
    const std::uint32_t softwareCertificates = r.arrayLength(8);
    for (std::uint32_t i = 0; i < softwareCertificates; ++i) {
        r.byteString();
        r.byteString();
    }
    r.string();      // signature algorithm
    r.byteString();  // signature
    r.uint32();      // max request message size
}

void readBrowse(Reader &r, Response &response)
{
    // 12 bytes is the smallest result: 4 for the status, 4 for the length of an empty continuation
    // point and 4 for the reference count.
    const std::uint32_t results = r.arrayLength(12);
    for (std::uint32_t i = 0; i < results; ++i) {
        BrowseResult result;
        result.status = r.uint32();
        r.byteString();   // continuation point
        const std::uint32_t references = r.arrayLength(8);
        for (std::uint32_t j = 0; j < references; ++j) {
            ReferenceDescription reference;
            r.nodeId();       // reference type
            r.boolean();      // is forward
            reference.nodeId = r.expandedNodeId();
            reference.browseName = r.qualifiedName();
            r.localizedText();
            reference.nodeClass = r.uint32();
            r.expandedNodeId();   // type definition
            result.references.push_back(std::move(reference));
        }
        response.browseResults.push_back(std::move(result));
    }
    skipDiagnosticInfos(r);
}

// Appends to response.changes instead of replacing it, so several data change notifications in one
// message end up in one list, in the order they arrived. The body has its own Reader, so what is
// read here can't move the position in the surrounding message.
void readDataChanges(const std::vector<std::uint8_t> &body, Response &response)
{
    Reader r(body);
    // The smallest item is 5 bytes: the 4-byte client handle and a data value consisting of its
    // mask byte alone.
    const std::uint32_t items = r.arrayLength(5);
    for (std::uint32_t i = 0; i < items; ++i) {
        ItemChange change;
        change.clientHandle = r.uint32();
        change.value = r.dataValue();
        response.changes.push_back(std::move(change));
    }
    skipDiagnosticInfos(r);
}

void readPublish(Reader &r, Response &response)
{
    response.subscriptionId = r.uint32();
    // Sequence numbers the server still holds for retransmission; read to get past them.
    const std::uint32_t available = r.arrayLength(4);
    for (std::uint32_t i = 0; i < available; ++i)
        r.uint32();
    r.boolean();   // more notifications
    response.sequenceNumber = r.uint32();
    r.int64();     // publish time
    const std::uint32_t notifications = r.arrayLength(3);
    // An empty array is a keep-alive. Its sequence number is that of the next real notification
    // and so mustn't be acknowledged, which is why callers need this flag. It is also true for
    // notifications whose type is skipped below, as those do use up a sequence number.
    response.hasNotification = notifications > 0;
    for (std::uint32_t i = 0; i < notifications; ++i) {
        std::vector<std::uint8_t> body;
        const NodeId type = r.extensionObject(&body);
        // Status changes and events are not asked for; only data changes are read.
        if (type == NodeId::numericId(typeid_::DataChangeNotification))
            readDataChanges(body, response);
    }
    // One status for each acknowledgement sent in the matching Publish request, not for the data
    // changes.
    response.results = readStatusCodes(r);
    skipDiagnosticInfos(r);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Transport

MessageHeader decodeHeader(const std::uint8_t *data, std::size_t size)
{
    Reader r(data, size);
    MessageHeader header;
    // The braces matter: an initializer list is evaluated from left to right, so the letters are
    // read in order. Function arguments would give no such guarantee.
    header.type = {char(r.byte()), char(r.byte()), char(r.byte())};
    header.chunk = char(r.byte());
    header.size = r.uint32();
    // These are the types a server sends; "HEL" is missing because it goes from client to server.
    if (header.type != "ACK" && header.type != "ERR" && header.type != "OPN" && header.type != "MSG"
        && header.type != "CLO")
        throw DecodeError("unknown message type");
    if (header.chunk != 'F' && header.chunk != 'C' && header.chunk != 'A')
        throw DecodeError("unknown chunk type");
    // The lower bound keeps later subtractions of the header size from wrapping around; the upper
    // one limits what a caller would read or allocate for a chunk.
    if (header.size < messageHeaderSize || header.size > maximumMessageSize)
        throw DecodeError("message size out of range");
    return header;
}

// Expects exactly one complete chunk. Which fields of the result are filled depends on its type:
// ACK gives the buffer limits, ERR an error and reason, and the others the channel and sequence
// fields with either a body or, for an abort, an error.
Chunk decodeChunk(const std::uint8_t *data, std::size_t size)
{
    Chunk chunk;
    chunk.header = decodeHeader(data, size);
    // Together with the lower bound in decodeHeader this ensures that `size - messageHeaderSize`
    // below can't go under zero.
    if (chunk.header.size != size)
        throw DecodeError("message size does not match its header");
    Reader r(data + messageHeaderSize, size - messageHeaderSize);
    const std::string &type = chunk.header.type;
    if (type == "ACK") {
        r.uint32();   // protocol version
        chunk.receiveBufferSize = r.uint32();
        chunk.sendBufferSize = r.uint32();
        chunk.maxMessageSize = r.uint32();
        chunk.maxChunkCount = r.uint32();
        return chunk;
    }
    if (type == "ERR") {
        chunk.error = r.uint32();
        chunk.reason = r.string();
        return chunk;
    }
    chunk.secureChannelId = r.uint32();
    // An OPN chunk names its security policy and certificates where the other types carry a token
    // id, because the token is only granted by the answer inside it.
    if (type == "OPN") {
        const std::string policy = r.string();
        if (policy != securityPolicyNone)
            throw DecodeError("secure channel with another security policy than None");
        r.byteString();
        r.byteString();
    } else {
        chunk.tokenId = r.uint32();
    }
    chunk.sequenceNumber = r.uint32();
    chunk.requestId = r.uint32();
    // An abort chunk has an error and a reason in place of a body. It is handled after the request
    // id is read, so the caller can tell which request failed.
    if (chunk.header.chunk == 'A') {
        chunk.error = r.uint32();
        chunk.reason = r.string();
        return chunk;
    }
    // The Reader started behind the header, so its position must be moved by the header size to
    // index `data`. For MSG: 8 bytes of header plus channel, token, sequence number and request id
    // at 4 each puts the body at 24; a chunk of 30 bytes has a body of 6.
    const std::size_t at = messageHeaderSize + r.position();
    chunk.body.assign(data + at, data + size);
    return chunk;
}

// The first message on a new connection, sent before any channel exists, so it has no channel or
// sequence fields. The two limits bound what the server may send in one response.
std::vector<std::uint8_t> encodeHello(const std::string &endpointUrl, std::uint32_t maxMessageSize,
                                      std::uint32_t maxChunkCount)
{
    Writer w;
    writeHeader(w, "HEL");
    w.uint32(0);   // protocol version
    w.uint32(receiveBufferSize);
    w.uint32(receiveBufferSize);   // send buffer size
    w.uint32(maxMessageSize);
    w.uint32(maxChunkCount);
    w.string(endpointUrl);
    return finishMessage(w);
}

// Wraps a body from encodeOpenSecureChannel. Renewal uses it too, then with the id of the existing
// channel.
std::vector<std::uint8_t> encodeOpen(std::uint32_t channelId, std::uint32_t sequenceNumber, std::uint32_t requestId,
                                     const std::vector<std::uint8_t> &body)
{
    Writer w;
    writeHeader(w, "OPN");
    w.uint32(channelId);   // 0 for a new channel
    w.string(securityPolicyNone);
    w.int32(-1);   // sender certificate
    w.int32(-1);   // receiver thumbprint
    w.uint32(sequenceNumber);
    w.uint32(requestId);
    w.raw(body);
    return finishMessage(w);
}

// Wraps any other request body once the channel is open. `channelId` and `tokenId` must be those
// from the latest OpenSecureChannel response the caller has adopted.
std::vector<std::uint8_t> encodeSymmetric(const char *type, std::uint32_t channelId, std::uint32_t tokenId,
                                          std::uint32_t sequenceNumber, std::uint32_t requestId,
                                          const std::vector<std::uint8_t> &body)
{
    Writer w;
    writeHeader(w, type);
    w.uint32(channelId);
    w.uint32(tokenId);
    w.uint32(sequenceNumber);
    w.uint32(requestId);
    w.raw(body);
    return finishMessage(w);
}

// ---------------------------------------------------------------------------------------------
// Requests

std::vector<std::uint8_t> encodeOpenSecureChannel(const RequestHeader &header, std::uint32_t requestType,
                                                  std::uint32_t lifetimeMs)
{
    Writer w;
    writeRequestHeader(w, typeid_::OpenSecureChannelRequest, header);
    w.uint32(0);    // client protocol version
    w.uint32(requestType);
    w.uint32(1);    // security mode: None
    w.int32(-1);    // client nonce
    w.uint32(lifetimeMs);
    return w.take();
}

std::vector<std::uint8_t> encodeCloseSecureChannel(const RequestHeader &header)
{
    Writer w;
    writeRequestHeader(w, typeid_::CloseSecureChannelRequest, header);
    return w.take();
}

// `timeoutMs` is likewise a wish the server may revise.
std::vector<std::uint8_t> encodeCreateSession(const RequestHeader &header, const std::string &endpointUrl,
                                              const std::string &sessionName, double timeoutMs)
{
    Writer w;
    writeRequestHeader(w, typeid_::CreateSessionRequest, header);
    // client description
    w.string("urn:producao-automatizada:tagclient");
    w.string("urn:producao-automatizada");
    w.localizedText("Station tag client");
    w.uint32(1);   // client
    w.nullString();
    w.nullString();
    w.int32(-1);   // discovery urls
    w.nullString();   // server uri
    w.string(endpointUrl);
    w.string(sessionName);
    w.int32(-1);   // client nonce
    w.int32(-1);   // client certificate
    w.float64(timeoutMs);
    w.uint32(0);   // max response size: no limit
    return w.take();
}

// `anonymousPolicyId` should be the policyId of an anonymous entry in the userTokens of the chosen
// endpoint, as servers name their policies freely.
std::vector<std::uint8_t> encodeActivateSession(const RequestHeader &header, const std::string &anonymousPolicyId)
{
    Writer w;
    writeRequestHeader(w, typeid_::ActivateSessionRequest, header);
    writeNullSignature(w);
    w.int32(-1);   // software certificates
    w.int32(-1);   // locales
    // The identity token is encoded in a Writer of its own because an extension object holds it as
    // a finished body behind its type id.
    Writer token;
    token.string(anonymousPolicyId);
    w.extensionObject(NodeId::numericId(typeid_::AnonymousIdentityToken), token.bytes());
    // The first null signature was the client's; this one belongs to the user token.
    writeNullSignature(w);
    return w.take();
}

std::vector<std::uint8_t> encodeCloseSession(const RequestHeader &header)
{
    Writer w;
    writeRequestHeader(w, typeid_::CloseSessionRequest, header);
    w.boolean(true);   // delete subscriptions
    return w.take();
}

std::vector<std::uint8_t> encodeBrowse(const RequestHeader &header, const std::vector<NodeId> &nodes)
{
    Writer w;
    writeRequestHeader(w, typeid_::BrowseRequest, header);
    // A null view id, with the timestamp and version that follow it, means the whole address
    // space.
    w.nodeId(NodeId{});   // view
    w.int64(0);
    w.uint32(0);
    w.uint32(0);          // references per node: no limit
    w.arrayLength(std::int32_t(nodes.size()));
    for (const NodeId &node : nodes) {
        w.nodeId(node);
        w.uint32(0);   // forward
        w.nodeId(NodeId::numericId(hierarchicalReferences));
        // Include subtypes. Without it only references of exactly this type would match, and
        // servers mostly use its subtypes, such as Organizes and HasComponent.
        w.boolean(true);
        // A bit mask of node classes, 1 for objects and 2 for variables, so methods, types and
        // views are left out.
        w.uint32(1 | 2);   // objects and variables
        w.uint32(63);      // every field of the result
    }
    return w.take();
}

// The values come back in the order of `nodes`, without ids, so the caller must match them by
// position.
std::vector<std::uint8_t> encodeRead(const RequestHeader &header, const std::vector<NodeId> &nodes,
                                     std::uint32_t attributeId)
{
    Writer w;
    writeRequestHeader(w, typeid_::ReadRequest, header);
    w.float64(0);   // max age: current value
    w.uint32(timestampsBoth);
    w.arrayLength(std::int32_t(nodes.size()));
    for (const NodeId &node : nodes)
        writeReadValueId(w, node, attributeId);
    return w.take();
}

std::vector<std::uint8_t> encodeWrite(const RequestHeader &header, const std::vector<WriteRequestItem> &items)
{
    Writer w;
    writeRequestHeader(w, typeid_::WriteRequest, header);
    w.arrayLength(std::int32_t(items.size()));
    for (const WriteRequestItem &item : items) {
        w.nodeId(item.nodeId);
        w.uint32(attributeValue);
        w.nullString();
        DataValue value;
        // A data value marks in a mask which parts are present, so the value has to be flagged as
        // well as set. Status and timestamps keep their defaults.
        value.hasValue = true;
        value.value = item.value;
        w.dataValue(value);
    }
    return w.take();
}

// Both counts are in publishing intervals. At 100 ms, a quiet subscription sends a keep-alive
// after 50 × 100 ms = 5 s, and one without Publish requests expires after 3000 × 100 ms = 300 s.
// The standard wants the lifetime count to be at least three times the keep-alive count.
std::vector<std::uint8_t> encodeCreateSubscription(const RequestHeader &header, double publishingIntervalMs)
{
    Writer w;
    writeRequestHeader(w, typeid_::CreateSubscriptionRequest, header);
    w.float64(publishingIntervalMs);
    w.uint32(3000);   // lifetime count
    w.uint32(50);     // keep-alive count
    w.uint32(0);      // notifications per publish: no limit
    w.boolean(true);
    w.byte(0);        // priority
    return w.take();
}

std::vector<std::uint8_t> encodeDeleteSubscriptions(const RequestHeader &header, std::uint32_t subscriptionId)
{
    Writer w;
    writeRequestHeader(w, typeid_::DeleteSubscriptionsRequest, header);
    w.arrayLength(1);
    w.uint32(subscriptionId);
    return w.take();
}

// The server repeats clientHandle with each change, and it is all that identifies the item in an
// ItemChange, so handles should differ within a subscription.
std::vector<std::uint8_t> encodeCreateMonitoredItems(const RequestHeader &header, std::uint32_t subscriptionId,
                                                     const std::vector<MonitoredItemRequest> &items)
{
    Writer w;
    writeRequestHeader(w, typeid_::CreateMonitoredItemsRequest, header);
    w.uint32(subscriptionId);
    w.uint32(timestampsBoth);
    w.arrayLength(std::int32_t(items.size()));
    for (const MonitoredItemRequest &item : items) {
        writeReadValueId(w, item.nodeId, attributeValue);
        w.uint32(2);   // monitoring mode: reporting
        w.uint32(item.clientHandle);
        w.float64(item.samplingInterval);
        w.nullExtensionObject();   // filter
        // One slot keeps just the newest sample: if an item goes 1, 2, 3 within one publishing
        // interval, only 3 is reported.
        w.uint32(1);               // queue size
        w.boolean(true);           // discard oldest
    }
    return w.take();
}

std::vector<std::uint8_t> encodeDeleteMonitoredItems(const RequestHeader &header, std::uint32_t subscriptionId,
                                                     const std::vector<std::uint32_t> &monitoredItemIds)
{
    Writer w;
    writeRequestHeader(w, typeid_::DeleteMonitoredItemsRequest, header);
    w.uint32(subscriptionId);
    w.arrayLength(std::int32_t(monitoredItemIds.size()));
    for (std::uint32_t id : monitoredItemIds)
        w.uint32(id);
    return w.take();
}

// All acknowledgements go to the one subscription given; an empty list is fine and simply asks for
// the next notification.
std::vector<std::uint8_t> encodePublish(const RequestHeader &header, std::uint32_t subscriptionId,
                                        const std::vector<std::uint32_t> &acknowledgements)
{
    Writer w;
    writeRequestHeader(w, typeid_::PublishRequest, header);
    w.arrayLength(std::int32_t(acknowledgements.size()));
    for (std::uint32_t sequence : acknowledgements) {
        w.uint32(subscriptionId);
        w.uint32(sequence);
    }
    return w.take();
}

// ---------------------------------------------------------------------------------------------
// Responses

Response decodeResponse(const std::vector<std::uint8_t> &body)
{
    Reader r(body);
    Response response;
    const NodeId type = r.nodeId();
    // Only `numeric` is compared from here on, so an id from another namespace or of another kind
    // has to be turned away first, or it could pass for a standard type.
    if (type.namespaceIndex != 0 || type.kind != NodeId::Kind::Numeric)
        throw DecodeError("response of an unknown type");
    response.typeId = type.numeric;
    response.header = readResponseHeader(r);
    switch (response.typeId) {
    // These consist of the response header alone. A fault isn't thrown here: it returns like any
    // response, with the reason in header.serviceResult.
    case typeid_::ServiceFault:
    case typeid_::CloseSessionResponse:
        break;
    case typeid_::OpenSecureChannelResponse:
        r.uint32();   // server protocol version
        response.channelId = r.uint32();
        response.tokenId = r.uint32();
        r.int64();    // created at
        response.revisedLifetime = r.uint32();
        r.byteString();   // server nonce
        break;
    case typeid_::CreateSessionResponse:
        readCreateSession(r, response);
        break;
    case typeid_::ActivateSessionResponse:
        // The server nonce, not needed with an anonymous token and security None.
        r.byteString();
        response.results = readStatusCodes(r);
        skipDiagnosticInfos(r);
        break;
    case typeid_::BrowseResponse:
        readBrowse(r, response);
        break;
    case typeid_::ReadResponse: {
        const std::uint32_t values = r.arrayLength(1);
        for (std::uint32_t i = 0; i < values; ++i)
            response.values.push_back(r.dataValue());
        skipDiagnosticInfos(r);
        break;
    }
    case typeid_::WriteResponse:
    case typeid_::DeleteMonitoredItemsResponse:
    case typeid_::DeleteSubscriptionsResponse:
        response.results = readStatusCodes(r);
        skipDiagnosticInfos(r);
        break;
    case typeid_::CreateSubscriptionResponse:
        response.subscriptionId = r.uint32();
        response.revisedPublishingInterval = r.float64();
        // The revised lifetime and keep-alive counts.
        r.uint32();
        r.uint32();
        break;
    case typeid_::CreateMonitoredItemsResponse: {
        const std::uint32_t items = r.arrayLength(12);
        for (std::uint32_t i = 0; i < items; ++i) {
            MonitoredItemResult result;
            result.status = r.uint32();
            result.monitoredItemId = r.uint32();
            // The revised sampling interval and queue size, then the filter result.
            r.float64();
            r.uint32();
            r.extensionObject();
            response.monitoredItems.push_back(result);
        }
        skipDiagnosticInfos(r);
        break;
    }
    case typeid_::PublishResponse:
        readPublish(r, response);
        break;
    default:
        // Without a known layout the rest of the body can't be read, so the type id goes into the
        // text to help find the cause.
        throw DecodeError("response of a type the client did not ask for: " + std::to_string(response.typeId));
    }
    return response;
}

} // namespace ua
