/*
 * Checks the binary message layer byte by byte: outgoing messages by their size and leading bytes,
 * incoming ones by building them with ua::Writer and decoding them again. Decoding takes two
 * steps: decodeChunk takes the message header apart and hands over the body, and decodeResponse
 * turns that body into a typed response. responseBody supplies the type id and response header, so
 * a test writes just the fields that follow them. Damaged input or an unknown type must raise
 * DecodeError.
 */
#include "tagclient/UaMessages.h"

#include <gtest/gtest.h>

#include "UaRespostasDeTeste.h"

namespace {

TEST(UaMessages, HelloCarriesTheEndpointAndItsOwnSize)
{
    const Bytes hello = ua::encodeHello("opc.tcp://h:1");
    // 8 bytes of message header, 20 for five 32-bit numbers, 4 for the length of the string and 13
    // for its characters: 45 in all.
    ASSERT_EQ(hello.size(), 8u + 20u + 4u + 13u);
    EXPECT_EQ(std::string(hello.begin(), hello.begin() + 4), "HELF");
    // The size field starts at offset 4 with its low byte, which holds the whole size because 45
    // is below 256.
    EXPECT_EQ(hello[4], hello.size());
}

TEST(UaMessages, AcknowledgeAndErrorMessagesAreDecoded)
{
    ua::Writer ack;
    ack.raw({'A', 'C', 'K', 'F', 28, 0, 0, 0});
    for (std::uint32_t v : {0u, 8192u, 8192u, 0u, 0u})
        ack.uint32(v);
    const ua::Chunk acknowledged = ua::decodeChunk(ack.bytes());
    EXPECT_EQ(acknowledged.header.type, "ACK");
    EXPECT_EQ(acknowledged.receiveBufferSize, 8192u);

    ua::Writer err;
    err.raw({'E', 'R', 'R', 'F', 0, 0, 0, 0});
    err.uint32(0x807F0000);
    err.string("busy");
    // The size stays zero until the text is written; the patch then puts 20 there: 8 of header, 4
    // of code, 4 of length and 4 of text.
    err.patchUint32(4, std::uint32_t(err.size()));
    const ua::Chunk error = ua::decodeChunk(err.bytes());
    EXPECT_EQ(error.error, 0x807F0000u);
    EXPECT_EQ(error.reason, "busy");

    Bytes wrongSize = ack.bytes();
    // Claims 40 bytes where the message has 28.
    wrongSize[4] = 40;
    EXPECT_THROW(ua::decodeChunk(wrongSize), ua::DecodeError);
    Bytes unknownType = ack.bytes();
    unknownType[0] = 'X';
    EXPECT_THROW(ua::decodeChunk(unknownType), ua::DecodeError);
}

TEST(UaMessages, AMessageOnTheChannelHandsOverItsBody)
{
    const Bytes body = responseBody(ua::typeid_::ServiceFault, 0x80340000, {});
    const Bytes message = ua::encodeSymmetric("MSG", 5, 6, 7, 8, body);
    const ua::Chunk chunk = ua::decodeChunk(message);
    EXPECT_EQ(chunk.secureChannelId, 5u);
    EXPECT_EQ(chunk.tokenId, 6u);
    EXPECT_EQ(chunk.requestId, 8u);
    EXPECT_EQ(chunk.body, body);
    const ua::Response response = ua::decodeResponse(chunk.body);
    EXPECT_EQ(response.typeId, ua::typeid_::ServiceFault);
    EXPECT_EQ(response.header.serviceResult, 0x80340000u);
    // The 7 comes from the header that responseBody writes, not from the 7 given to
    // encodeSymmetric.
    EXPECT_EQ(response.header.requestHandle, 7u);
}

TEST(UaMessages, PublishResponsesGiveTheDataChangesOfTheirItems)
{
    ua::Writer changes;
    changes.int32(2);
    changes.uint32(11);
    changes.byte(0x01);
    changes.variant(ua::Variant::fromString("1"));
    changes.uint32(12);
    changes.byte(0x02);   // status only
    changes.uint32(0x80340000);
    changes.int32(-1);

    ua::Writer rest;
    rest.uint32(3);       // subscription
    rest.int32(-1);       // available sequence numbers
    rest.boolean(false);
    rest.uint32(41);      // sequence number
    rest.int64(0);
    rest.int32(1);
    rest.extensionObject(ua::NodeId::numericId(ua::typeid_::DataChangeNotification), changes.bytes());
    rest.int32(0);        // results
    rest.int32(-1);       // diagnostics

    const ua::Response response = ua::decodeResponse(responseBody(ua::typeid_::PublishResponse, 0, rest.bytes()));
    EXPECT_EQ(response.subscriptionId, 3u);
    EXPECT_EQ(response.sequenceNumber, 41u);
    EXPECT_TRUE(response.hasNotification);
    ASSERT_EQ(response.changes.size(), 2u);
    EXPECT_EQ(response.changes[0].clientHandle, 11u);
    EXPECT_EQ(response.changes[0].value.value.toText(), "1");
    EXPECT_FALSE(response.changes[1].value.hasValue);
    EXPECT_EQ(response.changes[1].value.status, 0x80340000u);
}

TEST(UaMessages, TruncatedOrUnaskedResponsesRaise)
{
    // Announces two results, but just two bytes follow the count.
    const Bytes read = responseBody(ua::typeid_::ReadResponse, 0, {2, 0, 0, 0, 0x01, 0x04});
    EXPECT_THROW(ua::decodeResponse(read), ua::DecodeError);
    const Bytes unasked = responseBody(9999, 0, {});
    EXPECT_THROW(ua::decodeResponse(unasked), ua::DecodeError);
    EXPECT_THROW(ua::decodeResponse(Bytes{0x03, 0x01, 0x00}), ua::DecodeError);
}

} // namespace
