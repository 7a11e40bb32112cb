// How many connections the server holds at once, from one peer address and in all.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace korvel {

struct ConnectionCaps {
    std::size_t perPeer;
    std::size_t total;
};

// 64 from one address leave every other computer of the network served. The total bounds the
// address space of the 32-bit program (2 GiB): each connection takes its thread's 256-KiB
// stack reserve and at most about 200 KiB of heap (read buffer, body, answer), so 1024 of
// them stay under 0.5 GiB beside the executable, its libraries and the rest of the heap.
inline constexpr ConnectionCaps serverConnectionCaps{64, 1024};

// The connections now open, by peer address; shared by the accepting thread, which admits
// them, and the connection threads, whose slots give them back.
class ConnectionCount {
  public:
    explicit ConnectionCount(ConnectionCaps caps);

    // Holds one admitted connection until it is destroyed.
    class Slot {
      public:
        Slot(Slot&&) noexcept = default;
        Slot& operator=(Slot&&) noexcept = default;
        ~Slot();

      private:
        friend class ConnectionCount;
        struct State;
        Slot(std::shared_ptr<State> state, std::string peer);
        std::shared_ptr<State> state_;
        std::string peer_;
    };

    // A slot for one more connection from `peer`, or nothing when that would pass a cap.
    std::optional<Slot> admit(const std::string& peer);

  private:
    std::shared_ptr<Slot::State> state_;
};

}  // namespace korvel
