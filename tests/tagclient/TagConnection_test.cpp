/*
 * Checks the parts of the tag client that need no server: turning item names into node ids,
 * converting text to a tag's type, finding and parsing endpoints, and spacing out reconnection
 * attempts. Each test feeds fixed inputs to a function and compares results, with refusals
 * expected as ua::Error. The endpoint test sets an environment variable and removes it partway, so
 * its order of steps matters.
 */
#include "tagclient/ItemName.h"
#include "tagclient/TagConnection.h"
#include "tagclient/UaClient.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using ua::BuiltinType;

TEST(ItemName, NodeIdTextsNameTheirNodeAndPlainNamesTheServersNamespace)
{
    struct Case {
        std::string name;
        std::string node;
    };
    // The last two rows look like node ids but are malformed, one in its namespace and one in its
    // number. They are not errors: the whole text becomes a string id in namespace 1, so
    // "ns=x;s=A" gives "ns=1;s=ns=x;s=A".
    const Case cases[] = {
        {"ns=1;s=Linha01.Leitura[3]", "ns=1;s=Linha01.Leitura[3]"},
        {"ns=2;i=17", "ns=2;i=17"},
        {"i=2258", "i=2258"},
        {"HeartBit_Linha01", "ns=1;s=HeartBit_Linha01"},
        {"ns=x;s=A", "ns=1;s=ns=x;s=A"},
        {"ns=1;i=abc", "ns=1;s=ns=1;i=abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ua::itemNameOf(ua::nodeIdFromItemName(c.name)), c.node) << c.name;
}

TEST(TagConnection, TextIsConvertedToTheTagsType)
{
    EXPECT_EQ(ua::convertText("1", BuiltinType::Int16).integer, 1);
    EXPECT_EQ(ua::convertText("-5", BuiltinType::Int32).integer, -5);
    EXPECT_EQ(ua::convertText("true", BuiltinType::Boolean).integer, 1);
    EXPECT_EQ(ua::convertText("0", BuiltinType::Boolean).integer, 0);
    // A decimal comma is read like a point.
    EXPECT_DOUBLE_EQ(ua::convertText("1,5", BuiltinType::Double).real, 1.5);
    // A tag whose type is not known takes the text as a string, even when it looks like a number.
    EXPECT_EQ(ua::convertText("1", BuiltinType::Null).type, BuiltinType::String);
    EXPECT_EQ(ua::convertText("abc", BuiltinType::String).text, "abc");
    // Empty text, trailing characters, 40000 above the Int16 limit of 32767, a negative number for
    // an unsigned byte, a Boolean other than 0 or 1, and a real that is not a number.
    for (const auto &[text, type] : std::vector<std::pair<std::string, BuiltinType>>{
             {"", BuiltinType::Int16}, {"1x", BuiltinType::Int16}, {"40000", BuiltinType::Int16},
             {"-1", BuiltinType::Byte}, {"2", BuiltinType::Boolean}, {"nan", BuiltinType::Double}}) {
        try {
            ua::convertText(text, type);
            ADD_FAILURE() << text;
        } catch (const ua::Error &error) {
            // Checking the status code is the reason for the explicit try, as EXPECT_THROW would
            // only look at the type.
            EXPECT_EQ(error.statusCode(), ua::status::BadTypeMismatch);
        }
    }
}

TEST(TagConnection, EndpointsComeFromTheSettingOrTheNameItself)
{
    // The blanks around the address must be trimmed off.
    qputenv("STATION_TAG_SERVERS_PLC1", QByteArray(" opc.tcp://10.0.0.5:4841 "));
    EXPECT_EQ(ua::resolveServerEndpoint("PLC1"), "opc.tcp://10.0.0.5:4841");
    qunsetenv("STATION_TAG_SERVERS_PLC1");
    EXPECT_EQ(ua::resolveServerEndpoint("opc.tcp://h:1"), "opc.tcp://h:1");
    // With the variable removed, the same name that resolved above has no address left and must be
    // refused.
    EXPECT_THROW(ua::resolveServerEndpoint("PLC1"), ua::Error);

    const ua::Endpoint endpoint = ua::parseEndpointUrl("opc.tcp://plc.local:4842/UA/Server");
    EXPECT_EQ(endpoint.host, "plc.local");
    EXPECT_EQ(endpoint.port, 4842);
    // Without a port the default 4840 applies, and the colons inside the brackets belong to the
    // host.
    EXPECT_EQ(ua::parseEndpointUrl("opc.tcp://[::1]").port, 4840);
    for (const char *bad : {"http://h:1", "opc.tcp://:1", "opc.tcp://h:0", "opc.tcp://h:99999", "opc.tcp://h:x"})
        EXPECT_THROW(ua::parseEndpointUrl(bad), ua::Error) << bad;
}

TEST(TagConnection, ReconnectionWaitsDoubleFromOneSecondUpToThirtyAndStartOverOnceConnected)
{
    ua::ReconnectBackoff backoff;
    // The wait after 16000 would double to 32000, but is held at 30000 and stays there.
    const long expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (long wait : expected)
        EXPECT_EQ(backoff.next().count(), wait);
    backoff.reset();
    EXPECT_EQ(backoff.next().count(), 1000);
    // The second wait shows that doubling starts again too, not just the first value.
    EXPECT_EQ(backoff.next().count(), 2000);
}

} // namespace
