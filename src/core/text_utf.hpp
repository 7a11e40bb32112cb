// Conversions between UTF-8 byte strings and the UTF-16 texts that Windows calls take.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD.
std::wstring toWide(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);

// UTF-16 (wchar_t or char16_t units) to UTF-8; a lone surrogate becomes U+FFFD.
std::string fromWide(std::wstring_view wide);
std::string fromUtf16(std::u16string_view units);

// Decodes UTF-8 strictly; false when the bytes are not well-formed UTF-8.
bool decodeUtf8(std::string_view utf8, std::u32string& out);

// Decodes UTF-16 code units held as bytes, big-endian or little-endian, strictly into UTF-8;
// false when the bytes are an odd number or hold a lone surrogate.
bool decodeUtf16Bytes(std::string_view bytes, bool bigEndian, std::string& out);

}  // namespace korvel
