#include <winsock2.h>

#include "socket_layer.hpp"

namespace korvel {

// Windows Sockets 2.2, requested and required.
bool SocketLayer::start() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        return false;
    }
    started_ = true;
    return true;
}

SocketLayer::~SocketLayer() {
    if (started_) WSACleanup();
}

}  // namespace korvel
