// How the listening socket is set up on this platform.
#pragma once

namespace korvel {

// True when the listening socket may reuse a port whose earlier connections are still in
// their closing wait. Windows' SO_REUSEADDR would also let it take a port that another
// program listens on, so there it stays off.
bool listenReusesAddress();

}  // namespace korvel
