// The acquisition thread: the TCP client of the telemetry computer's WITS level 0 output.
#pragma once

#include "config.hpp"
#include "korvel_defs.hpp"
#include "terminator.hpp"

namespace korvel {

// Runs the connection cycle on the calling thread until termination is requested.
void witsReadThread(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td);

}  // namespace korvel
