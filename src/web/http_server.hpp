// The web server thread.
#pragma once

#include "config.hpp"
#include "korvel_defs.hpp"
#include "terminator.hpp"

namespace korvel {

// Loads the server's resources, starts the start-up step thread and serves HTTP on
// cfg.httpPort on the calling thread for the rest of the run.
void httpStart(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td);

}  // namespace korvel
