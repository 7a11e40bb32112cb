// Reads back the keep-alive settings of a connected socket, as far as the platform reports
// them.
#pragma once

#include <optional>

#include "acquisition/tcp_client.hpp"

namespace korvel::testing {

struct KeepAliveSeen {
    bool on = false;
    // Seconds and count; empty where the platform does not report them.
    std::optional<int> idle, interval, probes;
};

KeepAliveSeen keepAliveOf(TcpConnection::Handle s);

}  // namespace korvel::testing
