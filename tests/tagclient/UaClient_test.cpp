/*
 * Tests the OPC UA client directly, against the PLC simulator and against a small peer written
 * here. The simulator serves for channel renewal and for a server held still. The peer serves for
 * answers over the client's announced limits: its own thread accepts one connection, completes the
 * handshake and answers each Read with the next body a test has queued, cut into chunks. A queued
 * answer can hold back its final chunk until the test calls release(), which lets a test show that
 * the client gave up before the answer was whole.
 */
#include "support/PlcSimulator.h"
#include "tagclient/ItemName.h"
#include "tagclient/UaClient.h"

#include "UaRespostasDeTeste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

TEST(UaClient, RenewsTheSecureChannelBeforeItsLifetimeRunsOut)
{
    PlcSimulator simulator;
    ASSERT_TRUE(simulator.started()) << simulator.failure().toStdString();
    ua::Client::Options options;
    // Renewed every 3 s: the receiving thread, which sends the renewal, looks every 200 ms, and a
    // loaded machine may hold it much longer before the channel's last second runs out.
    options.channelLifetimeMs = 4000;
    ua::Client client(options);
    client.connect(simulator.endpoint().toStdString());

    const QDeadlineTimer limit(60000);
    // Three renewals at 3 s each take about 9 s, more than two lifetimes of 4 s, so the first
    // channel has long run out by then. The limit makes a client that never renews fail below
    // instead of hanging.
    while (client.channelRenewals() < 3 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(client.channelRenewals(), 3);
    // Requests on the renewed channel still get their answers.
    const std::vector<ua::DataValue> values = client.read({ua::nodeIdFromItemName("Linha01.Identificador")});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value.toText(), "0");
    EXPECT_TRUE(client.isConnected());
}

TEST(UaClient, ARequestWithoutAConnectionNamesItsService)
{
    ua::Client client;
    try {
        client.read({ua::NodeId::numericId(85)});
        FAIL() << "read without a connection";
    } catch (const ua::Error &error) {
        EXPECT_EQ(error.statusCode(), ua::status::BadServerNotConnected);
        // The error text must say which service was asked for, as the status alone would not.
        EXPECT_NE(std::string(error.what()).find("Read"), std::string::npos);
    }
}

// A peer that speaks just enough OPC UA for the client to connect (Hello, the secure channel, an
// anonymous session) and answers Read requests with the bodies a test queues, cut into chunks
// of the test's size. node-opcua keeps to the client's limits, so it cannot stand in for a
// server that sends an answer over them; this one does, over a real loopback socket.
class ChunkingPeer {
public:
    struct Answer {
        Bytes body;                // the response body (type id, header, fields)
        std::size_t chunkBody;     // bytes of the body in each chunk
        bool holdFinal = false;    // the final chunk waits for release()
    };

    ChunkingPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        // The socket was bound to port 0, so the system chose the port and it has to be asked for.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The socket already listens when the thread starts, so a client may connect as soon as
        // the constructor returns, even before accept is called.
        thread_ = std::thread([this] { serve(); });
    }
    ~ChunkingPeer()
    {
        // The thread may be waiting in one of three places: for release(), in accept or in recv.
        // Releasing and shutting down both sockets wakes it from each, and without that the join
        // would hang.
        release();
        ::shutdown(listener_, SHUT_RDWR);
        if (connection_ >= 0)
            ::shutdown(connection_, SHUT_RDWR);
        // The descriptors are closed only after the join, so the thread cannot use a number that
        // has been closed and given to something else.
        thread_.join();
        ::close(listener_);
        if (connection_ >= 0)
            ::close(connection_);
    }

    std::string endpoint() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }
    // The limits the client announced in its Hello (after connect()).
    std::uint32_t announcedMessageSize() const { return messageSize_; }
    std::uint32_t announcedChunkCount() const { return chunkCount_; }
    void queue(Answer answer)
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        // Stays true from here on, so later answers with holdFinal set are not held either.
        released_ = true;
        changed_.notify_all();
    }

private:
    bool receive(Bytes &message)
    {
        // A message starts with three letters of type, one chunk letter and a four-byte size, low
        // byte first. The size counts these 8 bytes too, so 8 fewer remain to be read.
        message.assign(8, 0);
        if (!receiveExact(message.data(), 8))
            return false;
        const std::uint32_t size = std::uint32_t(message[4]) | std::uint32_t(message[5]) << 8
            | std::uint32_t(message[6]) << 16 | std::uint32_t(message[7]) << 24;
        message.resize(size);
        return receiveExact(message.data() + 8, size - 8);
    }
    bool receiveExact(std::uint8_t *data, std::size_t size)
    {
        while (size > 0) {
            // TCP may deliver a message in pieces, so reading goes on until the whole size is
            // there. Zero means the other side closed, and ends the serving loop like an error
            // does.
            const ssize_t received = ::recv(connection_, data, size, 0);
            if (received <= 0)
                return false;
            data += received;
            size -= std::size_t(received);
        }
        return true;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise SIGPIPE
    // would end the test program.
    void send(const Bytes &message) { ::send(connection_, message.data(), message.size(), MSG_NOSIGNAL); }
    void sendChunks(std::uint32_t requestId, const Answer &answer)
    {
        for (std::size_t at = 0; at < answer.body.size(); at += answer.chunkBody) {
            const std::size_t end = std::min(answer.body.size(), at + answer.chunkBody);
            // Each chunk has its own sequence number, but all carry the same request id, by which
            // the client puts them together.
            Bytes chunk = ua::encodeSymmetric("MSG", 1, 1, ++sequence_, requestId,
                                              Bytes(answer.body.begin() + std::ptrdiff_t(at),
                                                    answer.body.begin() + std::ptrdiff_t(end)));
            const bool final = end == answer.body.size();
            // The fourth byte tells the client whether more chunks follow: C for an intermediate
            // one, F for the last.
            chunk[3] = final ? 'F' : 'C';
            if (final && answer.holdFinal) {
                std::unique_lock lock(mutex_);
                // Blocks the serving thread itself, so no later request is read or answered until
                // release().
                changed_.wait(lock, [this] { return released_; });
            }
            send(chunk);
        }
    }

    void serve()
    {
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection_ < 0)
            return;
        Bytes message;
        while (receive(message)) {
            const std::string type(message.begin(), message.begin() + 3);
            if (type == "HEL") {
                // The Hello's first three numbers are the protocol version and the two buffer
                // sizes, read only to reach the two limits behind them.
                ua::Reader r(message.data() + 8, message.size() - 8);
                r.uint32();
                r.uint32();
                r.uint32();
                messageSize_ = r.uint32();
                chunkCount_ = r.uint32();
                ua::Writer ack;
                // The size 28 is the 8 header bytes plus five numbers of 4 bytes. The two zeros at
                // the end announce no limit on message size or chunk count, and the 65536-byte
                // buffers leave room for chunks with 60000 bytes of body.
                ack.raw({'A', 'C', 'K', 'F', 28, 0, 0, 0});
                for (std::uint32_t v : {0u, 65536u, 65536u, 0u, 0u})
                    ack.uint32(v);
                send(ack.bytes());
            } else if (type == "OPN") {
                // These fields are read past in order because the strings vary in length, and the
                // request id behind them must be returned for the client to match the answer.
                ua::Reader r(message.data() + 8, message.size() - 8);
                r.uint32();
                r.string();
                r.byteString();
                r.byteString();
                r.uint32();
                const std::uint32_t requestId = r.uint32();
                ua::Writer rest;
                rest.uint32(0);
                // Channel 1 and token 1 are the numbers later passed to encodeSymmetric(), so they
                // have to agree.
                rest.uint32(1);         // channel
                rest.uint32(1);         // token
                rest.int64(0);
                // An hour in milliseconds, so that no renewal falls due during a test.
                rest.uint32(3600000);   // lifetime
                rest.int32(-1);
                send(ua::encodeOpen(1, ++sequence_, requestId, responseBody(ua::typeid_::OpenSecureChannelResponse, 0, rest.bytes())));
            } else if (type == "MSG") {
                // Channel, token, sequence number and request id take 16 bytes after the 8-byte
                // header, so the body starts at byte 24. It opens with the node id of the
                // request's type, which picks the answer.
                ua::Reader header(message.data() + 8, 16);
                header.uint32();
                header.uint32();
                header.uint32();
                const std::uint32_t requestId = header.uint32();
                const Bytes body(message.begin() + 24, message.end());
                answer(requestId, ua::Reader(body).nodeId().numeric);
            } else {
                return;   // CLO
            }
        }
    }

    void answer(std::uint32_t requestId, std::uint32_t requestType)
    {
        ua::Writer rest;
        std::uint32_t responseType = 0;
        switch (requestType) {
        case ua::typeid_::CreateSessionRequest:
            responseType = ua::typeid_::CreateSessionResponse;
            rest.nodeId(ua::NodeId::numericId(1, 1));   // session
            rest.nodeId(ua::NodeId::numericId(2, 1));   // authentication token
            rest.float64(60000);
            rest.int32(-1);   // nonce
            rest.int32(-1);   // certificate
            rest.int32(0);    // endpoints
            rest.int32(0);    // software certificates
            rest.nullString();
            rest.int32(-1);
            rest.uint32(0);
            break;
        case ua::typeid_::ActivateSessionRequest:
            responseType = ua::typeid_::ActivateSessionResponse;
            rest.int32(-1);
            rest.int32(0);
            rest.int32(0);
            break;
        case ua::typeid_::CloseSessionRequest:
            responseType = ua::typeid_::CloseSessionResponse;
            break;
        case ua::typeid_::ReadRequest: {
            Answer next;
            {
                std::lock_guard lock(mutex_);
                // With nothing queued the request stays unanswered, so a test must queue an answer
                // before it reads.
                if (answers_.empty())
                    return;
                next = std::move(answers_.front());
                answers_.pop_front();
            }
            // The lock is released by now. sendChunks() may wait for release(), which needs the
            // same mutex.
            sendChunks(requestId, next);
            return;
        }
        default:
            return;
        }
        send(ua::encodeSymmetric("MSG", 1, 1, ++sequence_, requestId, responseBody(responseType, 0, rest.bytes())));
    }

    int listener_ = -1;
    int connection_ = -1;
    std::uint16_t port_ = 0;
    // Set by the serving thread and read by the test's thread, hence atomic.
    std::atomic<std::uint32_t> messageSize_ = 0;
    std::atomic<std::uint32_t> chunkCount_ = 0;
    // Used only on the serving thread, so it needs no lock.
    std::uint32_t sequence_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Answer> answers_;
    bool released_ = false;
    std::thread thread_;
};

// A ReadResponse with one value: an Int32 array of `count` elements.
Bytes readResponseWithArray(std::size_t count)
{
    ua::Writer rest;
    rest.int32(1);
    // The mask says that only a value follows, with no status or timestamps. The type byte then
    // carries 0x80 to mark an array, and its length comes before the elements.
    rest.byte(0x01);
    rest.byte(std::uint8_t(ua::BuiltinType::Int32) | 0x80);
    rest.int32(std::int32_t(count));
    for (std::size_t i = 0; i < count; ++i)
        rest.int32(std::int32_t(i));
    // An empty list of diagnostics ends the response.
    rest.int32(0);
    return responseBody(ua::typeid_::ReadResponse, 0, rest.bytes());
}

Bytes readResponseWithValue(std::int32_t value)
{
    ua::Writer rest;
    rest.int32(1);
    ua::DataValue dataValue;
    dataValue.hasValue = true;
    dataValue.value.type = ua::BuiltinType::Int32;
    dataValue.value.integer = value;
    rest.dataValue(dataValue);
    rest.int32(0);
    return responseBody(ua::typeid_::ReadResponse, 0, rest.bytes());
}

TEST(UaClient, AnAnswerOverTheAnnouncedLimitsFailsBeforeItIsWholeAndTheConnectionGoesOn)
{
    struct Case {
        const char *name;
        // The oversize answer, made from the limits the client announced.
        std::function<ChunkingPeer::Answer(std::uint32_t messageSize, std::uint32_t chunkCount)> answer;
    };
    const Case cases[] = {
        // An intermediate chunk passes the size, in fewer chunks than the count.
        {"bodies past the maximum message size",
         [](std::uint32_t messageSize, std::uint32_t) {
             // With a limit of 262144 this makes 65536 + 20000 = 85536 elements, or 342144 bytes.
             // In pieces of 60000 that is six chunks, under the limit of eight, and the fifth
             // brings the total to about 300000, past the size, while the sixth is still held.
             return ChunkingPeer::Answer{readResponseWithArray(messageSize / 4 + 20000), 60000, true};
         }},
        {"more chunks than the maximum chunk count",
         [](std::uint32_t, std::uint32_t chunkCount) {
             const Bytes body = readResponseWithArray(400);
             // Dividing by the count plus two gives about ten chunks for a limit of eight. The
             // ninth passes the count before the held last one, and the body of some 1600 bytes
             // stays far below the size limit.
             return ChunkingPeer::Answer{body, body.size() / (chunkCount + 2) + 1, true};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client, so the client is destroyed first, while the peer still
        // serves the connection.
        ChunkingPeer peer;
        ua::Client::Options options;
        options.maxMessageSize = 256 * 1024;
        options.maxChunkCount = 8;
        ua::Client client(options);
        client.connect(peer.endpoint());
        // The answers are built from these numbers, so the Hello must have carried the options
        // unchanged.
        ASSERT_EQ(peer.announcedMessageSize(), options.maxMessageSize);
        ASSERT_EQ(peer.announcedChunkCount(), options.maxChunkCount);

        // Both answers are queued before the first read, as each Read takes the one at the front.
        // The second cannot go out early: the peer's thread is held at the first one's final
        // chunk.
        peer.queue(c.answer(peer.announcedMessageSize(), peer.announcedChunkCount()));
        peer.queue({readResponseWithValue(7), 1000, false});
        try {
            // The final chunk has not been sent at this point, so a client that judged the size
            // only on a whole message would time out here with another status.
            const std::vector<ua::DataValue> values = client.read({ua::NodeId::numericId(85)});
            ADD_FAILURE() << "the oversize answer was taken: " << values.front().value.toText();
        } catch (const ua::Error &error) {
            EXPECT_EQ(error.statusCode(), ua::status::BadResponseTooLarge) << error.what();
        }
        // The rest of the oversize answer is dropped; the next request gets its own answer.
        peer.release();
        // The held chunk now arrives ahead of this answer, still under the old request id. It must
        // not be taken for the reply or break the connection.
        const std::vector<ua::DataValue> values = client.read({ua::NodeId::numericId(85)});
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].value.toText(), "7");
        EXPECT_TRUE(client.isConnected());
    }
}

// The server holds a request unanswered (its process held still, the connection open): the
// request fails with its time-out, the session stays, and once the server goes on, its late
// answer is dropped and the next request gets its own.
TEST(UaClient, ARequestTheServerHoldsTimesOutAndTheSessionGoesOn)
{
    PlcSimulator simulator;
    ASSERT_TRUE(simulator.started()) << simulator.failure().toStdString();
    // Gives this tag a value different from the 0 of the tags read at the end, so that a mixed-up
    // answer would show.
    simulator.command(QStringLiteral("set Linha01.Leitura[0] 7"));
    ASSERT_EQ(simulator.value(QStringLiteral("Linha01.Leitura[0]")), QStringLiteral("7"));
    ua::Client::Options options;
    options.requestTimeoutMs = 500;
    ua::Client client(options);
    client.connect(simulator.endpoint().toStdString());
    const ua::NodeId caractere = ua::nodeIdFromItemName("Linha01.Leitura[0]");
    ASSERT_EQ(client.read({caractere}).at(0).value.toText(), "7");

    simulator.pause();
    // Runs on another thread so that this one can resume the simulator if the read never returns.
    auto lida = std::async(std::launch::async, [&] { return client.read({caractere}); });
    // A generous limit, only so that a read without a time-out fails instead of hanging.
    if (lida.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // The server must go on before the wait, which would otherwise block for as long as the
        // read hangs.
        simulator.resume();
        lida.wait();
        FAIL() << "the read did not time out";
    }
    try {
        // An exception thrown by the read on its thread is thrown again here by get().
        const std::vector<ua::DataValue> values = lida.get();
        ADD_FAILURE() << "the held server answered: " << values.at(0).value.toText();
    } catch (const ua::Error &error) {
        EXPECT_EQ(error.statusCode(), ua::status::BadTimeout) << error.what();
        EXPECT_EQ(std::string(error.what()), "Read: no answer within 500 ms");
    }
    EXPECT_TRUE(client.isConnected());

    simulator.resume();
    // The late answer holds one value, 7, while this request expects two zeros. A client that
    // matched answers by arrival and not by request would fail on the count already.
    const std::vector<ua::DataValue> values =
        client.read({ua::nodeIdFromItemName("Linha01.Identificador"), ua::nodeIdFromItemName("Linha01.ERPDisponivel")});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value.toText(), "0");
    EXPECT_EQ(values[1].value.toText(), "0");
    // Reading the first tag again shows that the request that timed out did not leave it
    // unreadable.
    EXPECT_EQ(client.read({caractere}).at(0).value.toText(), "7");
    EXPECT_TRUE(client.isConnected());
}

} // namespace
