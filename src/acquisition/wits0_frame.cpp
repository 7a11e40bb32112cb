#include "acquisition/wits0_frame.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvel {
namespace {

bool markerAt(const char* p, std::string_view marker) {
    return std::memcmp(p, marker.data(), marker.size()) == 0;
}

// The first position of a whole start marker in [0, count), or count.
std::size_t firstStart(const char* buf, std::size_t count) {
    const std::size_t len = witsStartMarker.size();
    if (count < len) return count;
    const char* const last = buf + (count - len);  // the last place a marker may begin
    for (const char* p = buf; p <= last;) {
        const void* hit =
            std::memchr(p, witsStartMarker[0], static_cast<std::size_t>(last - p) + 1);
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit);
        if (markerAt(p, witsStartMarker)) return static_cast<std::size_t>(p - buf);
        ++p;
    }
    return count;
}

// Just after the last whole end marker that begins at `from` or later, or 0 when none does.
std::size_t lastEndAfter(const char* buf, std::size_t from, std::size_t count) {
    const std::size_t len = witsEndMarker.size();
    if (count < from + len) return 0;
    for (std::size_t i = count - len + 1; i-- > from;) {
        // The marker's last byte is the rarest test that fails fast on most frame bytes.
        if (buf[i + 3] == '\n' && markerAt(buf + i, witsEndMarker)) return i + len;
    }
    return 0;
}

// How many of the last (at most 3) bytes before `count` are the beginning of a start marker
// that the next receive may complete.
std::size_t startMarkerBegun(const char* buf, std::size_t count) {
    for (std::size_t k = std::min(count, witsStartMarker.size() - 1); k > 0; --k) {
        if (std::memcmp(buf + (count - k), witsStartMarker.data(), k) == 0) return k;
    }
    return 0;
}

}  // namespace

FrameCut cutFrame(const char* buffer, std::size_t count, std::size_t endSearchFrom) {
    const std::size_t s = firstStart(buffer, count);
    if (s == count)
        return FrameCut{FrameCut::Kind::dropAll, 0, 0, count - startMarkerBegun(buffer, count)};
    const std::size_t e =
        lastEndAfter(buffer, std::max(s + witsStartMarker.size(), endSearchFrom), count);
    if (e == 0) {
        if (s == 0 && count == witsBufferSize) return FrameCut{FrameCut::Kind::overflow, 0, 0, 0};
        return FrameCut{FrameCut::Kind::carryOver, 0, 0, s};
    }
    return FrameCut{FrameCut::Kind::chunk, s, e, e};
}

namespace {

// What the filter writes for each byte: LF for the control bytes, the byte itself otherwise;
// and 1 for the bytes that it keeps, those below 0x7F.
constexpr std::array<char, 256> filterTable = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = c < 0x20 ? '\n' : char(c);
    return t;
}();
constexpr std::array<std::uint8_t, 256> keepTable = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = 1;
    return t;
}();

std::size_t filterBytewise(const char* in, std::size_t size, char* out) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        // Branch-free: a byte is always written and kept only when it passes.
        out[j] = filterTable[c];
        j += keepTable[c];
    }
    return j;
}

}  // namespace

std::size_t filterFrameBytes(const char* in, std::size_t size, char* out) {
    // Eight bytes at a time, as one word: a word without 0x7F or bytes from 0x80 up (nearly
    // every word of a frame) keeps all its bytes, and only its control bytes change to LF. The
    // sums below stay within each byte: its low 7 bits plus at most 0x60 never carry.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x80 * ones;
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        const std::uint64_t low = w & (0x7F * ones);
        if ((((low + ones) | w) & high) != 0) {  // a byte of 0x7F or more
            j += filterBytewise(in + i, 8, out + j);
            continue;
        }
        const std::uint64_t control = ~(low + 0x60 * ones) & high;  // the bytes below 0x20
        const std::uint64_t mask = (control >> 7) * 0xFF;
        w = (w & ~mask) | ('\n' * ones & mask);
        std::memcpy(out + j, &w, 8);
        j += 8;
    }
    return j + filterBytewise(in + i, size - i, out + j);
}

std::string filterFrameBytes(std::string_view chunk) {
    std::string out(chunk.size(), '\0');
    out.resize(filterFrameBytes(chunk.data(), chunk.size(), out.data()));
    return out;
}

WitsReceiveBuffer::Step WitsReceiveBuffer::take(std::size_t received) {
    const std::size_t m = n_ + received;
    // The carried-over bytes hold no end marker after their start marker (or none at all, when
    // they follow a chunk or begin a start marker): only a marker that reaches into the new
    // bytes can be one.
    const std::size_t tail = witsEndMarker.size() - 1;
    const FrameCut cut = cutFrame(buf_.data(), m, n_ > tail ? n_ - tail : 0);
    Step step;
    if (cut.kind == FrameCut::Kind::overflow) {
        n_ = 0;
        step.outcome = Outcome::overflow;
        return step;
    }
    if (cut.kind == FrameCut::Kind::chunk) {
        const std::size_t len = filterFrameBytes(buf_.data() + cut.chunkBegin,
                                                 cut.chunkEnd - cut.chunkBegin, filtered_.data());
        step.outcome = Outcome::chunk;
        step.frameText = std::string_view(filtered_.data(), len);
    }
    n_ = m - cut.keepFrom;
    if (n_ > 0 && cut.keepFrom > 0) std::memmove(buf_.data(), buf_.data() + cut.keepFrom, n_);
    return step;
}

}  // namespace korvel
