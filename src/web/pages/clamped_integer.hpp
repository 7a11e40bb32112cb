// Reading a decimal integer typed by a user (a query input, a cookie) and clamping it to a
// range, for any number of digits.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace korvel {

// The integer written as an optional minus sign followed by ASCII decimal digits, clamped
// to lo..hi; nothing when the characters are anything else (empty, no digits, other
// characters among or after the digits).
template <class Char>
std::optional<int> clampedInteger(std::span<const Char> text, int lo, int hi) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == Char('-')) {
        negative = true;
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    long long magnitude = 0;  // saturates above any bound that can matter
    constexpr long long cap = 1'000'000'000;
    for (; i < text.size(); ++i) {
        const Char c = text[i];
        if (c < Char('0') || c > Char('9')) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<long long>(c - Char('0'));
        if (magnitude > cap) magnitude = cap;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < lo) return lo;
    if (value > hi) return hi;
    return static_cast<int>(value);
}

}  // namespace korvel
