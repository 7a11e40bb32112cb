// The tests' telemetry sender itself, seen from a plain client connection.
#include "support/telemetry_sender.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "acquisition/tcp_client.hpp"

namespace korvel::testing {
namespace {

using namespace std::chrono_literals;

// Far beyond what the loopback interface takes, for a loaded machine; a wait met returns at once.
constexpr auto patience = 30s;

std::string receiveAll(TcpConnection& c) {
    std::string got;
    char buf[256];
    for (;;) {
        const auto n = c.receive(buf, sizeof buf);
        if (!n || *n == 0) return got;
        got.append(buf, *n);
    }
}

TEST(TelemetrySenderTest, SendsPiecesInOrderAndCloses) {
    TelemetrySender sender;
    TcpConnection c = tcpConnect(sender.host(), std::to_string(sender.port()));
    ASSERT_TRUE(c.isOpen());
    ASSERT_TRUE(sender.waitForConnections(1, patience));
    EXPECT_TRUE(sender.sendSplit("abcdefgh", {2, 5}, 10ms));
    EXPECT_TRUE(sender.sendPieces({"12", "34"}, 10ms));
    sender.close();
    EXPECT_EQ(receiveAll(c), "abcdefgh1234");
}

TEST(TelemetrySenderTest, SeesThePeerCloseAndWhatItSends) {
    TelemetrySender sender;
    TcpConnection c = tcpConnect(sender.host(), std::to_string(sender.port()));
    ASSERT_TRUE(sender.waitForConnections(1, patience));
    EXPECT_FALSE(sender.peerClosedAt(0));
    c.close();
    EXPECT_TRUE(sender.waitForPeerClose(0, patience));
    EXPECT_GE(*sender.peerClosedAt(0), sender.acceptedAt(0));
    EXPECT_EQ(sender.bytesReceived(0), 0u);
}

TEST(TelemetrySenderTest, ResetEndsTheClientsReceive) {
    TelemetrySender sender;
    TcpConnection c = tcpConnect(sender.host(), std::to_string(sender.port()));
    ASSERT_TRUE(sender.waitForConnections(1, patience));
    sender.reset();
    char buf[16];
    const auto n = c.receive(buf, sizeof buf);
    EXPECT_TRUE(!n || *n == 0);
}

TEST(TelemetrySenderTest, StopListeningRefusesNewConnections) {
    TelemetrySender sender;
    const std::string port = std::to_string(sender.port());
    sender.stopListening();
    // The freed port may already belong to another test's listener running in parallel, so
    // what counts is that this sender accepts nothing more.
    TcpConnection late = tcpConnect(sender.host(), port);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sender.connectionCount(), 0);
}

}  // namespace
}  // namespace korvel::testing
