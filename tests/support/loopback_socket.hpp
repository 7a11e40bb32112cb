// A small socket layer for the tests' own servers on the loopback interface: listen, accept,
// send, orderly close and reset. POSIX sockets or Winsock, picked by the build.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

// A socket descriptor (a POSIX file descriptor or a Winsock SOCKET), held as an integer so
// that this header needs no platform header.
using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle noSocket = ~SocketHandle{0};

enum class LoopbackFamily { v4, v6 };

// "127.0.0.1" or "::1".
std::string loopbackHost(LoopbackFamily family);

// Starts the platform's socket layer once for the process (Winsock 2.2); a no-op elsewhere.
void startTestSockets();

// True when a socket can be bound to the family's loopback address and listen there.
bool loopbackAvailable(LoopbackFamily family);

// A listening socket on the loopback address; port 0 picks a free one. Raises
// std::runtime_error when the port cannot be taken.
SocketHandle listenLoopback(LoopbackFamily family, std::uint16_t port);

// The same on a numeric IPv4 or IPv6 address of this machine, for a test that has made its
// own network (an address inside a network namespace of its own).
SocketHandle listenOn(const std::string& address, std::uint16_t port);

std::uint16_t localPort(SocketHandle s);

// Which of the sockets become readable (or closed/failed) within the timeout.
std::vector<bool> waitReadable(const std::vector<SocketHandle>& sockets,
                               std::chrono::milliseconds timeout);

// The next pending connection of a listening socket, or noSocket.
SocketHandle acceptConnection(SocketHandle listener);

// Sends every byte; false when the connection fails.
bool sendAll(SocketHandle s, std::string_view bytes);

// Up to `size` bytes: their count, 0 at the end of the stream, -1 on failure.
long receiveSome(SocketHandle s, char* buffer, std::size_t size);

// Ends our sending direction (FIN); the socket stays open.
void shutdownSending(SocketHandle s);

// Makes the next close reset the connection (SO_LINGER with 0 s).
void setLingerZero(SocketHandle s);

// Sends every send call's bytes at once, in a segment of their own (TCP_NODELAY).
void setNoDelay(SocketHandle s);

void closeSocket(SocketHandle s);

// A port on the family's loopback address that nothing listens on right now.
std::uint16_t unusedLoopbackPort(LoopbackFamily family);

}  // namespace korvel::testing
