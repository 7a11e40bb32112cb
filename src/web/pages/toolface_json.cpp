// The toolface document "toolface.json" read by the circle page's script, and the limit
// digit from its cookie "dost_lim".
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "core/ascii.hpp"
#include "web/pages/clamped_integer.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

// The limit digit returned when there is no "dost_lim" cookie or its value yields no integer.
constexpr char defaultLimit = '5';
// Caps the readings counted in "tfs"; the count includes readings that pass the limit but are then
// dropped as non-numbers, so fewer than ten may be written.
constexpr std::size_t maxListed = 10;

// Counts the ASCII digits starting at from; gives 0 when from is at the end or at a non-digit.
std::size_t digitRun(std::string_view s, std::size_t from) {
    std::size_t i = from;
    while (i < s.size() && isAsciiDigit(s[i])) ++i;
    return i - from;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t intDigits = digitRun(s, i);
    // Rejects an empty integer part and a leading zero followed by more digits, e.g. "012"; s[i]
    // exists here because intDigits is at least one.
    if (intDigits == 0 || (intDigits > 1 && s[i] == '0')) return false;
    i += intDigits;
    if (i < s.size() && s[i] == '.') {
        const std::size_t n = digitRun(s, i + 1);
        if (n == 0) return false;
        i += 1 + n;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t n = digitRun(s, i);
        if (n == 0) return false;
        i += n;
    }
    return i == s.size();
}

// A decimal text (-?[0-9]+(\.[0-9]+)?) with the leading zeros of its integer digits removed;
// any other text that is already a JSON number unchanged; nothing for the rest.
std::optional<std::string> asJsonNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t intStart = i;
    const std::size_t intDigits = digitRun(s, i);
    i += intDigits;
    bool plainDecimal = intDigits > 0;
    if (plainDecimal && i < s.size()) {
        const std::size_t n = s[i] == '.' ? digitRun(s, i + 1) : 0;
        // Plain only when the digits end the text or are followed by '.' and digits that end it;
        // "1e5" is not plain and goes to the JSON check unchanged.
        plainDecimal = n > 0 && i + 1 + n == s.size();
    }
    if (plainDecimal) {
        // Skips zeros but keeps the last integer digit: "-007.50" gives z = 3 and "-7.50", "000"
        // gives "0".
        std::size_t z = intStart;
        while (z + 1 < intStart + intDigits && s[z] == '0') ++z;
        std::string out(s.substr(0, intStart));
        out += s.substr(z);
        return out;
    }
    if (isJsonNumber(s)) return std::string(s);
    return std::nullopt;
}

}  // namespace

char readDostLim(const NameValueList& cookies) {
    const auto cookie = std::find_if(cookies.begin(), cookies.end(),
                                     [](const auto& c) { return c.first == "dost_lim"; });
    if (cookie == cookies.end()) return defaultLimit;
    const std::string_view value = trimmedStart(std::string_view(cookie->second), isAsciiSpace);
    const auto limit = clampedInteger(std::span<const char>(value.data(), value.size()), 1, 9);
    // A value from clampedInteger, asked for 1 to 9, becomes its digit character, e.g. 7 gives
    // '7'.
    return limit ? static_cast<char>('0' + *limit) : defaultLimit;
}

std::string toolfaceJson(const CurInfo& info, char limitDigit) {
    // incl must hold at least one reading, since front() is read unchecked; a leading '+' in its
    // text sets "Magn".
    const KorvelParam& newest = info.incl.front();
    const bool magnetic = !newest.v.empty() && newest.v.front() == '+';
    const auto limit = static_cast<unsigned char>(limitDigit);

    std::string out;
    out.reserve(160);
    out += R"({"KorvelOnline":)";
    out += info.srcIsOnline ? "true" : "false";
    out += R"(, "Magn":)";
    out += magnetic ? "true" : "false";
    out += R"(, "otkl0":)";
    // An offset that is no number is written as 0.
    out += asJsonNumber(info.otkl0).value_or("0");
    out += R"(, "otklDelta":)";
    out += asJsonNumber(info.otklDelta).value_or("0");
    out += R"(, "tfs":[)";
    std::size_t kept = 0;
    for (const KorvelParam& p : info.incl) {
        if (kept == maxListed) break;
        if (p.d < limit) continue;
        ++kept;
        std::string_view text = p.v;
        while (!text.empty() && text.front() == '+') text.remove_prefix(1);
        // A reading that is no number is left out, so the document stays valid JSON.
        const auto number = asJsonNumber(text);
        if (!number) continue;
        // The last byte is '[' only before the first listed value, so commas fall between values.
        if (out.back() != '[') out += ',';
        out += *number;
    }
    out += "]}";
    return out;
}

}  // namespace korvel
