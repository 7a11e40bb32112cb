/*
 * A UTF codec built on two primitives: nextUtf8CodePoint strictly decodes one UTF-8 sequence, and
 * encodeUtf8 writes code points back out. The UTF-16 conversions pass through code points.
 * encodeUtf16 reads UTF-8 with nextUtf8CodePoint and splits large values into surrogate pairs,
 * while decodeUtf16 joins pairs with codePointsOfUtf16 and hands the result to encodeUtf8. The
 * lenient forms put U+FFFD in place of bad input; decodeUtf8 and decodeUtf16Bytes return nothing
 * instead.
 */
#include "core/text_utf.hpp"

namespace korvel {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

constexpr bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

constexpr bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// An ill-formed UTF-8 sequence costs one byte and yields one U+FFFD unit. For example, U+1F600
// becomes 0xF600 after the subtraction, which gives the units 0xD800+0x3D = 0xD83D and
// 0xDC00+0x200 = 0xDE00.
template <class Str>
Str encodeUtf16(std::string_view utf8) {
    Str out;
    // No input byte ever yields more than one unit: a 4-byte sequence gives 2 units and every
    // shorter or bad one gives 1. The byte count is therefore enough room.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = nextUtf8CodePoint(utf8, i).value_or(replacementCharacter);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<typename Str::value_type>(0xD800 + (cp >> 10));
            out += static_cast<typename Str::value_type>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<typename Str::value_type>(cp);
        }
    }
    return out;
}

// The code points of UTF-16 units (or of UTF-32 units where wchar_t has 32 bits), a pair of
// surrogates joined into one; a lone surrogate is kept as it is. False when there is one.
template <class View>
bool codePointsOfUtf16(View units, std::u32string& cps) {
    bool wellFormed = true;
    cps.clear();
    cps.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The cast through char16_t keeps a 16-bit unit in the range 0..0xFFFF. A 32-bit wchar_t
        // above U+10FFFF is kept here and later replaced by encodeUtf8.
        const char32_t u = sizeof(units[0]) == 4 ? static_cast<char32_t>(units[i])
                                                 : static_cast<char16_t>(units[i]);
        if (isHighSurrogate(u) && i + 1 < units.size()) {
            const char32_t lo = static_cast<char16_t>(units[i + 1]);
            if (isLowSurrogate(lo)) {
                // For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cps += 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
                continue;
            }
        }
        if (isHighSurrogate(u) || isLowSurrogate(u)) wellFormed = false;
        cps += u;
    }
    return wellFormed;
}

// The well-formedness result is ignored here, because encodeUtf8 replaces any lone surrogate
// anyway.
template <class View>
std::string decodeUtf16(View units) {
    std::u32string cps;
    codePointsOfUtf16(units, cps);
    return encodeUtf8(cps);  // a lone surrogate becomes U+FFFD
}

}  // namespace

// The lead byte fixes the length, the payload bits and the least value that length may hold. For
// example, C3 A9 gives len 2, then (0x03 << 6) | 0x29 = 0xE9. Any failure advances `i` by one byte
// only, so the caller resumes at the next byte. A stray continuation byte or a byte from F8 up
// takes the else branch.
std::optional<char32_t> nextUtf8CodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return std::nullopt;
    }
    // This is a truncated sequence at the end of the input.
    if (i + len > s.size()) {
        ++i;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // This rejects overlong forms such as C0 80, which decodes to 0 and is below 0x80. It also
    // rejects values past U+10FFFF, such as those from leads F4 90 or F5, and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || isHighSurrogate(cp) || isLowSurrogate(cp)) {
        ++i;
        return std::nullopt;
    }
    i += len;
    return cp;
}

// Every code point writes at least one byte, so the reserve is a lower bound.
std::string encodeUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        if (isHighSurrogate(c) || isLowSurrogate(c) || c > 0x10FFFF) c = replacementCharacter;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // After the replacement above, c is at most 0x10FFFF, so c >> 18 is at most 4 and fits
            // the lead byte.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A 16-bit wchar_t, as on Windows, gets UTF-16. A wider wchar_t gets one unit per code point, with
// no surrogates.
std::wstring toWide(std::string_view utf8) {
    if constexpr (sizeof(wchar_t) == 2) {
        return encodeUtf16<std::wstring>(utf8);
    } else {
        std::wstring out;
        for (std::size_t i = 0; i < utf8.size();)
            out += static_cast<wchar_t>(nextUtf8CodePoint(utf8, i).value_or(replacementCharacter));
        return out;
    }
}

std::u16string toUtf16(std::string_view utf8) {
    return encodeUtf16<std::u16string>(utf8);
}

std::string fromWide(std::wstring_view wide) {
    return decodeUtf16(wide);
}

std::string fromUtf16(std::u16string_view units) {
    return decodeUtf16(units);
}

// The first ill-formed sequence fails the whole input. Empty input gives an empty string.
std::optional<std::u32string> decodeUtf8(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = nextUtf8CodePoint(utf8, i);
        if (!cp) return std::nullopt;
        out += *cp;
    }
    return out;
}

// Each pair of bytes makes one unit. For example, 00 41 gives 0x0041 when big-endian and 0x4100
// when little-endian. Empty input gives an empty string.
std::optional<std::string> decodeUtf16Bytes(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    std::u32string cps;
    // Unlike fromUtf16, a lone surrogate fails here rather than becoming U+FFFD.
    if (!codePointsOfUtf16(std::u16string_view(units), cps)) return std::nullopt;
    return encodeUtf8(cps);
}

}  // namespace korvel
