// The socket layer for the whole run: started once at entry, released once at exit.
#pragma once

#include <optional>
#include <string>

namespace korvel {

class SocketLayer {
  public:
    // Starts the layer. The failure's text when it cannot be started with the version the
    // program needs; where the layer needs no start-up, it never fails.
    std::optional<std::string> start();
    ~SocketLayer();

  private:
    bool started_ = false;
};

}  // namespace korvel
