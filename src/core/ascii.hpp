// Character tests, case folding and trimming for protocol texts, independent of any locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvel {

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr bool isAsciiLetter(char c) {
    return isAsciiUpper(c) || (c >= 'a' && c <= 'z');
}

// Space and horizontal tab: the optional white space of HTTP fields and cookies.
constexpr bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Space, tab, line feed, vertical tab, form feed and carriage return: isspace in the "C" locale.
constexpr bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Space, tab, carriage return and line feed: the white space of XML.
constexpr bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// White space as Unicode defines it (the property White_Space).
constexpr bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// `s` without the characters at its start for which `isBlank` holds.
template <class Char, class IsBlank>
constexpr std::basic_string_view<Char> trimmedStart(std::basic_string_view<Char> s,
                                                    IsBlank isBlank) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

// `s` without the characters at either end for which `isBlank` holds.
template <class Char, class IsBlank>
constexpr std::basic_string_view<Char> trimmed(std::basic_string_view<Char> s, IsBlank isBlank) {
    s = trimmedStart(s, isBlank);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The lower-case form of an ASCII capital; any other byte unchanged.
constexpr char asciiLower(char c) {
    return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace korvel
