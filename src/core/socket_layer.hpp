// The socket layer for the whole run: started once at entry, released once at exit.
#pragma once

namespace korvel {

class SocketLayer {
  public:
    // Starts the layer; false when it cannot be started with the version the program needs.
    bool start();
    ~SocketLayer();

  private:
    bool started_ = false;
};

}  // namespace korvel
