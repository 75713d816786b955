/*
 * Drives the tag client library through its exported functions against a simulated PLC server,
 * checking results both through the library and at the simulator. Handles are taken in order,
 * connection, then group, then item, and each later call needs the earlier ones. The fixture's
 * tests share one simulator, so a tag value set by one test is still there for the next, while
 * each test opens its own connection. The tests outside the fixture bring their own servers,
 * because they need one that is absent, silent or stopped midway.
 */
#include "support/PlcSimulator.h"

#include "TagClientLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <cstring>
#include <future>
#include <string>

namespace {

const char *const identTag = "ns=1;s=Linha01.Identificador";
const char *const readyTag = "ns=1;s=Linha01.ERPDisponivel";

// Runs the event loop until the condition holds; the limit only keeps a broken test from hanging.
bool waitUntil(const std::function<bool()> &condition, int limitMs = 90000)
{
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        // The condition gets one last look after the deadline, because it may have become true
        // since the check at the top of the loop.
        if (deadline.hasExpired())
            return condition();
        // Each pass handles events for at most 20 ms, so the condition and the deadline are looked
        // at again soon.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TagClientVariant textValue(const char *text)
{
    TagClientVariant value{};
    value.type = 12;
    // The structure starts zeroed and the last byte is never written, so the text stays terminated
    // even when a long one is cut.
    std::strncpy(value.text, text, sizeof value.text - 1);
    return value;
}

// One simulator for the suite; each test opens its own connection.
class TagClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { simulator_ = new PlcSimulator; }
    static void TearDownTestSuite()
    {
        delete simulator_;
        simulator_ = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test calls through a null function
        // pointer. TearDown still runs, and finds connection at -1.
        ASSERT_TRUE(library.loaded());
        ASSERT_TRUE(simulator_->started()) << simulator_->failure().toStdString();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the connection is closed while the
        // library is still loaded. A test that disconnects by itself sets connection to -1 to keep
        // this from doing it again.
        if (connection > 0)
            library.disconnect(connection);
    }

    // Connects with buffering and adds one group.
    void connectWithGroup(bool buffering = true)
    {
        connection = library.connect("", simulator_->endpoint().toUtf8().constData(), buffering ? 1 : 0);
        // ASSERT returns from this helper only, not from the test that called it, which goes on
        // with the handle still at -1 or 0. Tests therefore assert on their item handles as well.
        ASSERT_GT(connection, 0) << library.lastError();
        int rate = 0;
        float deadBand = 0;
        group = library.addGroup(connection, "", &rate, &deadBand);
        ASSERT_GT(group, 0) << library.lastError();
    }
    std::string read(int item)
    {
        TagClientVariant value{};
        int64_t timeStamp = 0;
        // Starts at a value that is not a good quality, so a call that leaves it untouched fails
        // the check below.
        int quality = -1;
        EXPECT_EQ(library.read(connection, group, item, &value, &timeStamp, &quality), 1) << library.lastError();
        EXPECT_EQ(quality, TagQualityGood);
        // The failures above are not fatal, so this line is reached after a failed read too. The
        // value starts zeroed, and an untouched one gives an empty string.
        return value.text;
    }

    static PlcSimulator &simulator() { return *simulator_; }

    TagClientLibrary library;
    int connection = -1;
    int group = -1;

private:
    static inline PlcSimulator *simulator_ = nullptr;
};

TEST_F(TagClientTest, BrowsesTheServersTagsAsItemNames)
{
    connectWithGroup();
    const int count = library.numberOfItems(connection);
    // The names looked for below account for the 36: Leitura runs from 0 to 31, which makes 32,
    // and Identificador, ERPDisponivel and the two HeartBit tags make four more. The server may
    // offer others.
    ASSERT_GE(count, 36) << library.lastError();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[100];
        ASSERT_EQ(library.itemName(connection, i, name, sizeof name), 1) << library.lastError();
        names.emplace_back(name);
    }
    for (const char *expected : {identTag, readyTag, "ns=1;s=Linha01.Leitura[0]", "ns=1;s=Linha01.Leitura[31]",
                                 "ns=1;s=HeartBit_Linha01", "ns=1;s=HeartBit_Linha02"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    char name[100];
    // Valid indexes run from 0 to count - 1, so count is the first one that must be refused.
    EXPECT_EQ(library.itemName(connection, count, name, sizeof name), 0);
}

TEST_F(TagClientTest, WritesTextAsTheTagsTypeAndReadsItBack)
{
    connectWithGroup();
    const int ready = library.addItem(connection, group, readyTag);
    // A name without a namespace is a string node of the server's own namespace.
    const int heartbeat = library.addItem(connection, group, "HeartBit_Linha02");
    ASSERT_GT(ready, 0) << library.lastError();
    ASSERT_GT(heartbeat, 0) << library.lastError();

    const TagClientVariant one = textValue("1");
    ASSERT_EQ(library.write(connection, group, ready, &one, 0), 1) << library.lastError();
    // The simulator knows its tags without the namespace: mid(7) drops the seven characters of
    // "ns=1;s=" and leaves "Linha01.ERPDisponivel". Asking the simulator shows that the value
    // reached the server, and the read through the library then shows that it comes back.
    EXPECT_EQ(simulator().value(QString::fromLatin1(readyTag).mid(7)), QStringLiteral("1"));
    EXPECT_EQ(read(ready), "1");

    // Writing the other value proves that the second write took effect, since the tag holds 1 by
    // now.
    const TagClientVariant zero = textValue("0");
    ASSERT_EQ(library.write(connection, group, ready, &zero, 0), 1) << library.lastError();
    EXPECT_EQ(simulator().value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));

    ASSERT_EQ(library.write(connection, group, heartbeat, &one, 0), 1) << library.lastError();
    EXPECT_FALSE(simulator().waitForEventStartingWith(QStringLiteral("heartbeat Linha02")).isEmpty());
}

TEST_F(TagClientTest, RefusesTextThatDoesNotFitTheTagAndAMissingTag)
{
    connectWithGroup();
    const int ready = library.addItem(connection, group, readyTag);
    ASSERT_GT(ready, 0) << library.lastError();
    // A word, an empty text, a fraction, and a number above 32767, the largest signed 16-bit
    // value. Each must be refused with the conversion message, not rounded, cut or written as
    // zero.
    for (const char *bad : {"abc", "", "1.5", "40000"}) {
        const TagClientVariant value = textValue(bad);
        EXPECT_EQ(library.write(connection, group, ready, &value, 0), 0) << bad;
        EXPECT_NE(library.lastError().find("does not fit"), std::string::npos) << library.lastError();
    }
    // A failed addItem gives -1, unlike a failed write, which gives 0. The server's own status
    // name must show in the error text.
    EXPECT_EQ(library.addItem(connection, group, "ns=1;s=NaoExiste"), -1);
    EXPECT_NE(library.lastError().find("BadNodeIdUnknown"), std::string::npos) << library.lastError();
}

TEST_F(TagClientTest, BufferedReadsFollowTheServersChanges)
{
    connectWithGroup();
    const int character = library.addItem(connection, group, "ns=1;s=Linha01.Leitura[5]");
    ASSERT_GT(character, 0) << library.lastError();
    // Relies on no other test of the suite having set this element, as the simulator is shared.
    // The unbuffered test uses element 6 for that reason, and this test empties element 5 again at
    // its end.
    EXPECT_EQ(read(character), "");

    simulator().command(QStringLiteral("set Linha01.Leitura[5] 37"));
    std::string value;
    // The change arrives on its own time, so the loop alternates waiting and reading, and the
    // value read decides when it ends, not the result of the wait. After 100 tries it gives up and
    // the check below reports the last value.
    for (int attempt = 0; attempt < 100 && value != "37"; ++attempt) {
        ASSERT_GE(library.waitChange(connection, group, character, 100), 0) << library.lastError();
        value = read(character);
    }
    EXPECT_EQ(value, "37");

    // From here on this variable hides the fixture's read(), which is why the loop further down
    // calls this->read().
    TagClientVariant read{};
    int64_t timeStamp = 0;
    int quality = 0;
    ASSERT_EQ(library.read(connection, group, character, &read, &timeStamp, &quality), 1);
    // A VB date counts days from 30 December 1899, so 46000 falls in December 2025. A count
    // started at 1970 would give only about 20000 and fail.
    double date = 0;
    ASSERT_EQ(library.toDate(&timeStamp, &date), 1);
    EXPECT_GT(date, 46000);   // after 2025

    // Going back to empty shows that clearing a tag is also reported as a change, and not taken
    // for a missing value.
    simulator().command(QStringLiteral("set Linha01.Leitura[5] \"\""));
    for (int attempt = 0; attempt < 100 && !value.empty(); ++attempt) {
        library.waitChange(connection, group, character, 100);
        value = this->read(character);
    }
    EXPECT_EQ(value, "");
}

TEST_F(TagClientTest, UnbufferedReadsAskTheServer)
{
    connectWithGroup(false);
    const int character = library.addItem(connection, group, "ns=1;s=Linha01.Leitura[6]");
    ASSERT_GT(character, 0) << library.lastError();
    simulator().command(QStringLiteral("set Linha01.Leitura[6] 65"));
    // Makes sure the simulator has taken the new value before the library is asked. Without
    // buffering a single read must then return it, so no wait loop is needed here.
    ASSERT_EQ(simulator().value(QStringLiteral("Linha01.Leitura[6]")), QStringLiteral("65"));
    EXPECT_EQ(read(character), "65");
}

TEST_F(TagClientTest, RemovingItemsAndGroupAndDisconnectingClosesTheSession)
{
    connectWithGroup();
    const int ready = library.addItem(connection, group, readyTag);
    ASSERT_GT(ready, 0) << library.lastError();
    EXPECT_EQ(library.removeItem(connection, group, ready), 1) << library.lastError();
    // The handle is gone after the first removal, so a second one must fail instead of touching
    // another item.
    EXPECT_EQ(library.removeItem(connection, group, ready), 0);
    EXPECT_EQ(library.removeGroup(connection, group), 1) << library.lastError();
    // Earlier tests closed their sessions on this same simulator. Only events from this position
    // on count, so an old "session-closed" cannot satisfy the wait.
    const qsizetype before = simulator().events().size();
    EXPECT_EQ(library.disconnect(connection), 1) << library.lastError();
    EXPECT_FALSE(simulator()
                     .waitForEvent([](const QString &event) { return event == QLatin1String("session-closed"); }, 20000,
                                   before)
                     .isEmpty());
    // A handle already closed is refused with 0. Resetting connection then keeps TearDown from
    // trying a third time.
    EXPECT_EQ(library.disconnect(connection), 0);
    connection = -1;
}

// The server takes the write and answers nothing (its process held still): the write fails
// with its time-out, the connection stays up, and once the server goes on the next write works.
TEST_F(TagClientTest, AWriteTheServerHoldsFailsWithItsTimeOutAndTheConnectionStays)
{
    connectWithGroup();
    const int ready = library.addItem(connection, group, readyTag);
    ASSERT_GT(ready, 0) << library.lastError();

    simulator().pause();
    const TagClientVariant one = textValue("1");
    // The failure text belongs to the thread that called.
    auto escrita = std::async(std::launch::async, [&] {
        // The write runs on its own thread so that this one stays free to resume the simulator.
        // Result and text are fetched together there, since lastError() called from the test's
        // thread would not see this failure.
        const int result = library.write(connection, group, ready, &one, 0);
        return std::make_pair(result, library.lastError());
    });
    // A generous limit, only so that a write without a time-out fails instead of hanging.
    if (escrita.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Resuming comes first: the wait below, like the destructor of a future from std::async,
        // blocks until the write returns, which might never happen while the server is held.
        simulator().resume();
        escrita.wait();
        FAIL() << "the write did not time out";
    }
    const auto [result, failure] = escrita.get();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(failure, "Write: no answer within 3000 ms");
    EXPECT_EQ(library.connectionState(connection), 1);

    simulator().resume();
    // The held write carried 1, so 0 at the simulator can only come from this one, and also shows
    // that no late handling of the first write came after it.
    const TagClientVariant zero = textValue("0");
    ASSERT_EQ(library.write(connection, group, ready, &zero, 0), 1) << library.lastError();
    EXPECT_EQ(simulator().value(QStringLiteral("Linha01.ERPDisponivel")), QStringLiteral("0"));
    EXPECT_EQ(library.connectionState(connection), 1);
}

TEST(TagClientConnection, AServerThatIsNotThereOrNotNamedGivesNoConnection)
{
    TagClientLibrary library;
    ASSERT_TRUE(library.loaded());
    quint16 port;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // which leaves a port number on which nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const std::string endpoint = "opc.tcp://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(library.connect("", endpoint.c_str(), 1), -1);
    EXPECT_NE(library.lastError().find("cannot connect"), std::string::npos) << library.lastError();

    EXPECT_EQ(library.connect("", "PLC-SEM-ENDERECO", 1), -1);
    // A name that is neither an address nor configured fails with the setting's key in the text,
    // so the user can see what to fill in.
    EXPECT_NE(library.lastError().find("tag_servers/PLC-SEM-ENDERECO"), std::string::npos) << library.lastError();

    // A server that accepts the connection but never answers: the Hello times out.
    QTcpServer silent;
    // The system completes the TCP connection by itself for a listening socket. No event loop runs
    // here to read or answer, so the client gets a connection but no reply.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const std::string silentEndpoint = "opc.tcp://127.0.0.1:" + std::to_string(silent.serverPort());
    EXPECT_EQ(library.connect("", silentEndpoint.c_str(), 1), -1);
    EXPECT_NE(library.lastError().find("timed out"), std::string::npos) << library.lastError();
}

TEST(TagClientConnection, TheServerNameSettingGivesTheEndpoint)
{
    PlcSimulator simulator;
    ASSERT_TRUE(simulator.started()) << simulator.failure().toStdString();
    TagClientLibrary library;
    ASSERT_TRUE(library.loaded());
    // The variable's name is a fixed prefix followed by the server name given to connect(). It is
    // needed only during that call, and is removed before the assertion so that a failure does not
    // leave it set for later tests.
    qputenv("STATION_TAG_SERVERS_PLC-LINHA1", simulator.endpoint().toUtf8());
    const int connection = library.connect("", "PLC-LINHA1", 1);
    qunsetenv("STATION_TAG_SERVERS_PLC-LINHA1");
    ASSERT_GT(connection, 0) << library.lastError();

    int rate = 0;
    float deadBand = 0;
    const int group = library.addGroup(connection, "", &rate, &deadBand);
    const int ident = library.addItem(connection, group, identTag);
    ASSERT_GT(ident, 0) << library.lastError();
    // The server goes away: the buffered value is no longer trusted.
    simulator.stop();
    TagClientVariant value{};
    int64_t timeStamp = 0;
    int quality = 0;
    bool failed = false;
    // Reads may go on succeeding from the buffer until the loss is noticed, so the loop reads
    // until one fails, for at most 200 tries.
    for (int attempt = 0; attempt < 200 && !failed; ++attempt) {
        failed = library.read(connection, group, ident, &value, &timeStamp, &quality) == 0;
        if (!failed)
            library.waitChange(connection, group, ident, 50);
    }
    EXPECT_TRUE(failed);
    // Closing must succeed even though the server can no longer answer.
    EXPECT_EQ(library.disconnect(connection), 1);
}

// The server goes away and comes back on the same endpoint: the library connects again by
// itself, and the handles taken before keep working on the restarted server.
TEST(TagClientConnection, ConnectsAgainWhenTheServerComesBackAndKeepsItsHandles)
{
    PlcSimulator simulator;
    ASSERT_TRUE(simulator.started()) << simulator.failure().toStdString();
    TagClientLibrary library;
    ASSERT_TRUE(library.loaded());
    const int connection = library.connect("", simulator.endpoint().toUtf8().constData(), 1);
    ASSERT_GT(connection, 0) << library.lastError();
    int rate = 0;
    float deadBand = 0;
    const int group = library.addGroup(connection, "", &rate, &deadBand);
    const int ident = library.addItem(connection, group, identTag);
    const int ready = library.addItem(connection, group, readyTag);
    ASSERT_GT(ready, 0) << library.lastError();
    const TagClientVariant one = textValue("1");
    ASSERT_EQ(library.write(connection, group, ready, &one, 0), 1) << library.lastError();
    // The 1 must have arrived before the stop, because the later check for 0 relies on the two
    // server runs holding different values.
    ASSERT_FALSE(simulator.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());
    EXPECT_EQ(library.connectionState(connection), 1);

    simulator.stop();
    // State 0 means the loss has been noticed. Reading earlier could still return the buffered
    // value and make the next checks depend on timing.
    ASSERT_TRUE(waitUntil([&] { return library.connectionState(connection) == 0; }));
    TagClientVariant value{};
    int64_t timeStamp = 0;
    int quality = 0;
    EXPECT_EQ(library.read(connection, group, ident, &value, &timeStamp, &quality), 0);
    EXPECT_EQ(library.write(connection, group, ready, &one, 0), 0);

    ASSERT_TRUE(simulator.restart()) << simulator.failure().toStdString();
    ASSERT_TRUE(waitUntil([&] { return library.connectionState(connection) == 1; })) << library.lastError();
    // The restarted server's own values, not the ones buffered before it went away.
    ASSERT_EQ(library.read(connection, group, ready, &value, &timeStamp, &quality), 1) << library.lastError();
    // The first run was left at 1, so a 0 can only come from the restarted server. The buffered
    // value from before would read as 1.
    EXPECT_STREQ(value.text, "0");
    ASSERT_EQ(library.write(connection, group, ready, &one, 0), 1) << library.lastError();
    EXPECT_FALSE(simulator.waitForEvent([](const QString &e) { return e == QLatin1String("erp-ready 1"); }).isEmpty());
    // Its changes come through the subscription again.
    simulator.command(QStringLiteral("set Linha01.Identificador 1"));
    // The read may fail or still give the old value until the change arrives, so both are repeated
    // within the time limit. The item handle is the one taken before the stop.
    ASSERT_TRUE(waitUntil([&] {
        library.waitChange(connection, group, ident, 50);
        return library.read(connection, group, ident, &value, &timeStamp, &quality) == 1
            && std::string(value.text) == "1";
    }));
    EXPECT_EQ(library.disconnect(connection), 1) << library.lastError();
}

} // namespace
