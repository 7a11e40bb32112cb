/*
 * Move assignment closes the socket it holds, then takes the other's handle and leaves the other
 * unopened.
 */
#include "acquisition/tcp_client.hpp"

namespace korvel {

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    if (this != &other) {
        close();
        h_ = std::exchange(other.h_, noHandle);
    }
    return *this;
}

}  // namespace korvel
