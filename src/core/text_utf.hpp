// The one UTF codec of the program: UTF-8 encoded and decoded, and conversions between UTF-8
// byte strings and the UTF-16 texts that Windows calls take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The code point of the UTF-8 sequence at `i` (i < utf8.size()), advancing `i` past it;
// nothing for an ill-formed sequence, and then `i` advances by one byte.
std::optional<char32_t> nextUtf8CodePoint(std::string_view utf8, std::size_t& i);

// Code points to UTF-8; a surrogate or a value above U+10FFFF becomes U+FFFD.
std::string encodeUtf8(std::u32string_view codePoints);

// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD.
std::wstring toWide(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);

// UTF-16 (wchar_t or char16_t units) to UTF-8; a lone surrogate becomes U+FFFD.
std::string fromWide(std::wstring_view wide);
std::string fromUtf16(std::u16string_view units);

// Decodes UTF-8 strictly; nothing when the bytes are not well-formed UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view utf8);

// Decodes UTF-16 code units held as bytes, big-endian or little-endian, strictly into UTF-8;
// nothing when the bytes are an odd number or hold a lone surrogate.
std::optional<std::string> decodeUtf16Bytes(std::string_view bytes, bool bigEndian);

}  // namespace korvel
