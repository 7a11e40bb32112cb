// The data-source client's sockets: keep-alive switched on with its probe times, so that a
// link that vanishes without a word fails the receive.
#include "acquisition/tcp_client.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "keepalive_probe.hpp"
#include "support/telemetry_sender.hpp"

namespace korvel::testing {
namespace {

using namespace std::chrono_literals;

TEST(TcpClientTest, KeepAliveIsOnWithItsProbeTimes) {
    for (const LoopbackFamily family : {LoopbackFamily::v4, LoopbackFamily::v6}) {
        if (!loopbackAvailable(family)) continue;
        TelemetrySender sender(TelemetrySender::Options{family, 0});
        TcpConnection c = tcpConnect(sender.host(), std::to_string(sender.port()));
        if (!c.isOpen() && family == LoopbackFamily::v6) continue;  // no IPv6 by AI_ADDRCONFIG
        ASSERT_TRUE(c.isOpen()) << sender.host();
        const KeepAliveSeen seen = keepAliveOf(c.handle());
        EXPECT_TRUE(seen.on) << sender.host();
#ifdef _WIN32
        // Systems before Windows 10 1703 (and Wine) do not report the times and the count,
        // and keep their own count; where they are reported they are ours.
        if (!seen.idle || !seen.interval || !seen.probes)
            std::printf("note: this system does not report the keep-alive times and count\n");
        if (seen.idle) {
            EXPECT_EQ(*seen.idle, tcpKeepAliveIdle.count()) << sender.host();
        }
        if (seen.interval) {
            EXPECT_EQ(*seen.interval, tcpKeepAliveInterval.count()) << sender.host();
        }
        if (seen.probes) {
            EXPECT_EQ(*seen.probes, tcpKeepAliveProbes) << sender.host();
        }
#else
        EXPECT_EQ(seen.idle, tcpKeepAliveIdle.count()) << sender.host();
        EXPECT_EQ(seen.interval, tcpKeepAliveInterval.count()) << sender.host();
        EXPECT_EQ(seen.probes, tcpKeepAliveProbes) << sender.host();
#endif
    }
}

}  // namespace
}  // namespace korvel::testing
