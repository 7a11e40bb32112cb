// How many connections the server holds at once, from one peer address and in all, and which
// connection makes room for a new one when a cap is reached. A full server first closes the
// connection that has waited longest for a request (an idle keep-alive connection, or one that
// has sent nothing yet): of the new connection's own address at the per-address cap, of any
// address at the total. Connections in the middle of a request or an answer are never closed
// for this, and neither is one whose request has come, though its thread has not read it yet:
// before a waiting connection is closed, its socket is asked whether bytes wait in its receive
// buffer, and one that has them is passed over for the next longest waiting. Only when no
// candidate is left is the new connection refused. The local computer (127.0.0.1) has a few
// places beyond the total that no other address can take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace korvel {

struct ConnectionCaps {
    std::size_t perPeer;       // connections from one address
    std::size_t total;         // connections from all addresses, the local reserve aside
    std::size_t localReserve;  // of 127.0.0.1's connections, this many do not count in total
    std::size_t closing;       // connections closed to make room whose threads still run
};

// 64 from one address leave every other computer of the network served. The total bounds the
// address space of the 32-bit program (2 GiB): each connection takes its thread's 256-KiB
// stack reserve and at most about 200 KiB of heap (read buffer, body, answer), so the 1024,
// the 16 of the local reserve and 64 still closing stay near 0.5 GiB beside the executable,
// its libraries and the rest of the heap. A closed connection's thread ends as soon as its
// blocked receive wakes, so the 64 still closing are a bound that is hardly ever reached.
inline constexpr ConnectionCaps serverConnectionCaps{64, 1024, 16, 64};

// The address whose connections have the local reserve: the computer that runs the server.
inline constexpr const char* localPeer = "127.0.0.1";

// The connections now open, by peer address; shared by the accepting thread, which admits
// them and closes waiting ones to make room, and the connection threads, which mark theirs
// waiting or busy and whose slots give them back. Marking takes no lock and no system call;
// making room asks each candidate's socket once, under the lock.
class ConnectionCount {
  public:
    // The system's handle of a connection's socket, wide enough for every platform's.
    using SocketHandle = std::uint64_t;
    // Ends both directions of a socket (a shutdown, not a close): its owner's blocked receive
    // wakes with the end of the stream, and the peer reads the end of the stream.
    using Shutdown = std::function<void(SocketHandle)>;
    // True when bytes from the peer wait unread in the socket's receive buffer; asks without
    // waiting and without changing the socket. A peer that has only closed its side has none.
    using HasUnread = std::function<bool(SocketHandle)>;

    ConnectionCount(ConnectionCaps caps, Shutdown shutdown, HasUnread hasUnread);

    struct State;
    struct Entry;

    // Holds one admitted connection until it is destroyed. A new slot's connection is waiting
    // since its admission, until its owner marks it busy; what it may have sent meanwhile
    // keeps it from being closed to make room.
    class Slot {
      public:
        Slot(Slot&&) noexcept = default;
        Slot& operator=(Slot&&) noexcept = default;
        ~Slot();

        // The connection waits for the first byte of a request: from now on it may be closed
        // to make room for a new one. False when it already has been.
        bool markWaiting();
        // The connection has a request's first byte: it is busy until it waits again. False
        // when it has been closed to make room before it could mark this.
        bool markBusy();

      private:
        friend class ConnectionCount;
        Slot(std::shared_ptr<State> state, std::list<Entry>::iterator entry);
        std::shared_ptr<State> state_;
        std::list<Entry>::iterator entry_;
    };

    // A slot for one more connection from `peer` on `socket`, after closing the waiting
    // connection that makes room for it where a cap is reached; nothing when no waiting
    // connection can. Later admissions may ask the socket and shut it down until the slot is
    // destroyed: it must stay open that long.
    std::optional<Slot> admit(const std::string& peer, SocketHandle socket);

  private:
    std::shared_ptr<State> state_;
};

}  // namespace korvel
