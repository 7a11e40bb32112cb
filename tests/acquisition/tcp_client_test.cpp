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
        // Older systems do not report the times; the probe count is the system's.
        if (!seen.idle || !seen.interval)
            std::printf("note: this system does not report the keep-alive times\n");
        if (seen.idle) {
            EXPECT_EQ(*seen.idle, tcpKeepAliveIdle.count()) << sender.host();
        }
        if (seen.interval) {
            EXPECT_EQ(*seen.interval, tcpKeepAliveInterval.count()) << sender.host();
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
