// The pieces of the WITS level 0 line recogniser ("acquisition/wits0_parse.hpp"), for its own
// source and its tests: the recognised lines of a frame text and the reading of a KORVEL
// payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "acquisition/wits0_parse.hpp"
#include "core/korvel_names.hpp"

namespace korvel {

// The kind of a recognised line.
enum Recognized : std::uint8_t {
    RecognizedAsKorvel,     // "2210" with a value beginning "KORVEL:": the telemetry's parameters
    RecognizedAsZab,        // "0110": the bottom-hole depth
    RecognizedAsOtkl0,      // "0722": the centre of the toolface sector
    RecognizedAsOtklDelta,  // "0723": the half-width of the toolface sector
};

// A recognised line: its kind and the bytes paired with it, a view into the frame text.
struct RecognizedLine {
    Recognized kind;
    std::string_view text;
    bool operator==(const RecognizedLine&) const = default;
};

using RecognizedLines = std::vector<RecognizedLine>;

// The recognised lines of a frame text, in line order. Every byte below 0x20 separates lines.
// Nothing in the program calls it: updateInfo folds the lines in one pass of its own.
RecognizedLines recognization(std::string_view frameText);

// The line loop over what is left of a frame text: each recognised line is appended to `acc`.
RecognizedLines lineLoop(std::string_view rest, RecognizedLines acc);

// The leading ASCII digits of `s`, or "0" when it does not begin with one.
std::string_view takeDigits(std::string_view s);

// What a KORVEL payload (the bytes after "KORVEL:") carries.
struct KorvelPayload {
    std::uint8_t d;      // the reliability mark, byte 0
    ValueType vt;        // the decimal code from byte 2, reduced modulo 256
    std::string_view v;  // the value field
    bool operator==(const KorvelPayload&) const = default;
};

// Reads a payload; nothing when it has 2 bytes or fewer or no code where the code begins.
std::optional<KorvelPayload> readKorvelPayload(std::string_view payload);

}  // namespace korvel
