#include "support/PlcSimulator.h"
#include "tagclient/ItemName.h"
#include "tagclient/UaClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

TEST(UaClient, RenewsTheSecureChannelBeforeItsLifetimeRunsOut)
{
    PlcSimulator simulator;
    ASSERT_TRUE(simulator.started()) << simulator.failure().toStdString();
    ua::Client::Options options;
    options.channelLifetimeMs = 1000;   // renewed every 750 ms
    ua::Client client(options);
    client.connect(simulator.endpoint().toStdString());

    const QDeadlineTimer limit(30000);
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
        EXPECT_NE(std::string(error.what()).find("Read"), std::string::npos);
    }
}

} // namespace
