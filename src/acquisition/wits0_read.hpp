// The acquisition thread: the TCP client of the telemetry computer's WITS level 0 output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/terminator.hpp"

namespace korvel {

// The pause between a lost or failed connection and the next attempt.
inline constexpr std::chrono::microseconds witsReconnectWait = std::chrono::seconds{2};

// The port for name resolution: the low 16 bits of srcPort as an unsigned decimal number.
std::string witsPortText(std::int32_t srcPort);

// Runs the connection cycle on the calling thread until termination is requested. A failure
// other than a failed connect or receive closes the connection and escapes to the caller.
void witsReadThread(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td);

}  // namespace korvel
