#include "core/text_utf.hpp"

#include <boost/locale/encoding_utf.hpp>

#include "core/korvel_defs.hpp"

namespace korvel {
namespace {

// One code point from `s` at `i`, advancing `i`; -1 for an ill-formed sequence (one byte
// consumed).
long nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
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
        return -1;
    }
    if (i + len > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return static_cast<long>(cp);
}

template <class Str>
Str encodeUtf16(std::string_view utf8) {
    Str out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        long cp = nextCodePoint(utf8, i);
        if (cp < 0) cp = 0xFFFD;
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

template <class View>
std::string decodeUtf16(View units) {
    std::u32string cps;
    cps.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = static_cast<char16_t>(units[i]);
        if (sizeof(units[0]) == 4) u = static_cast<char32_t>(units[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
            const char32_t lo = static_cast<char16_t>(units[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cps += 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
                continue;
            }
        }
        cps += u;  // a lone surrogate is mapped to U+FFFD by the encoder
    }
    return str2ParamTxt(cps);
}

}  // namespace

std::wstring toWide(std::string_view utf8) {
    if constexpr (sizeof(wchar_t) == 2) {
        return encodeUtf16<std::wstring>(utf8);
    } else {
        std::wstring out;
        for (std::size_t i = 0; i < utf8.size();) {
            const long cp = nextCodePoint(utf8, i);
            out += static_cast<wchar_t>(cp < 0 ? 0xFFFD : cp);
        }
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

bool decodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const long cp = nextCodePoint(utf8, i);
        if (cp < 0) return false;
        out += static_cast<char32_t>(cp);
    }
    return true;
}

bool decodeUtf16Bytes(std::string_view bytes, bool bigEndian, std::string& out) {
    out.clear();
    if (bytes.size() % 2 != 0) return false;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    namespace conv = boost::locale::conv;
    try {
        out = conv::utf_to_utf<char>(units.data(), units.data() + units.size(), conv::stop);
    } catch (const conv::conversion_error&) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace korvel
