// Framing of the WITS level 0 byte stream: where the frames of a receive buffer begin and
// end, what is carried over to the next receive, and the byte filter applied to the frames.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr std::size_t witsBufferSize = 4096;
inline constexpr std::string_view witsStartMarker = "&&\r\n";
inline constexpr std::string_view witsEndMarker = "!!\r\n";

// What one look at the receive buffer decides.
struct FrameCut {
    enum class Kind {
        dropAll,    // no whole start marker: every byte is dropped but a tail that may be
                    // the beginning of one ("&", "&&" or "&&" CR), which is carried over
        carryOver,  // a start marker but no end marker after it: keep the bytes from it on
        chunk,      // frames from chunkBegin to chunkEnd; the bytes from chunkEnd on are kept
        overflow,   // one unfinished frame fills the whole buffer: the connection ends
    };
    Kind kind = Kind::dropAll;
    std::size_t chunkBegin = 0;  // chunk: the first start marker
    std::size_t chunkEnd = 0;    // chunk: just after the last end marker
    std::size_t keepFrom = 0;    // the first byte carried over; the count when nothing is
    bool operator==(const FrameCut&) const = default;
};

// Looks at the first `count` bytes of a receive buffer of witsBufferSize bytes. A caller that
// knows that no end marker begins before `endSearchFrom` (bytes it has looked at before) may
// say so; the result is the same, the search shorter.
FrameCut cutFrame(const char* buffer, std::size_t count, std::size_t endSearchFrom = 0);

// The byte filter: copies the bytes 0x20 to 0x7E, in order, to `out` (room for `size`
// bytes), each byte below 0x20 as LF, so that any control byte still ends a line, and drops
// 0x7F and the bytes from 0x80 up; gives the count written.
std::size_t filterFrameBytes(const char* in, std::size_t size, char* out);
std::string filterFrameBytes(std::string_view chunk);

// The receive buffer of one connection with its count of carried-over bytes.
class WitsReceiveBuffer {
  public:
    // Where the next receive goes, and how many bytes it may bring.
    char* freeSpace() { return buf_.data() + n_; }
    std::size_t freeSize() const { return witsBufferSize - n_; }
    std::size_t carried() const { return n_; }

    enum class Outcome { nothing, chunk, overflow };
    struct Step {
        Outcome outcome = Outcome::nothing;
        std::string_view frameText;  // chunk: the filtered frames, valid until the next step
    };

    // Takes `received` new bytes behind the carried-over ones: cuts out the chunk, filters
    // it, and moves the bytes to carry over to the start of the buffer. After an overflow
    // the buffer must not be used again.
    Step take(std::size_t received);

  private:
    std::array<char, witsBufferSize> buf_{};
    std::array<char, witsBufferSize> filtered_{};
    std::size_t n_ = 0;
};

}  // namespace korvel
