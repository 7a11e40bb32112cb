#include "wits0_parse.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvel {
namespace {

constexpr std::string_view korvelPrefix = "KORVEL:";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSeparator(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

bool codeIs(std::string_view line, const char (&code)[5]) {
    return std::memcmp(line.data(), code, 4) == 0;
}

// The recognised line for one line of a frame text, if it is one the system uses.
std::optional<RecognizedLine> recognizeLine(std::string_view line) {
    if (line.size() < 4) return std::nullopt;
    const std::string_view value = line.substr(4);
    if (codeIs(line, "0110")) return RecognizedLine{RecognizedAsZab, value};
    if (codeIs(line, "0722")) return RecognizedLine{RecognizedAsOtkl0, takeDigits(value)};
    if (codeIs(line, "0723")) return RecognizedLine{RecognizedAsOtklDelta, takeDigits(value)};
    if (codeIs(line, "2210") && value.starts_with(korvelPrefix))
        return RecognizedLine{RecognizedAsKorvel, value.substr(korvelPrefix.size())};
    return std::nullopt;
}

// One reading of a KORVEL line while folding: views into the frame text.
struct PendingReading {
    ValueType vt;
    std::uint8_t d;
    std::string_view v;
};

KorvelParam makeParam(UtcTime t, std::uint8_t d, std::string_view v) {
    return KorvelParam{t, d, witsToParamTxt(v)};
}

// The fold's working state: what the lines of one frame text have set so far. Values stay
// views until the record is built at the end.
struct FoldState {
    std::optional<std::string_view> zaboy, otkl0, otklDelta;
    std::optional<PendingReading> zen, az;
    std::vector<PendingReading> toolface;  // oldest first
    std::vector<PendingReading> items;     // oldest first

    void apply(const RecognizedLine& line) {
        switch (line.kind) {
            case RecognizedAsZab:
                zaboy = line.text;
                break;
            case RecognizedAsOtkl0:
                otkl0 = line.text;
                break;
            case RecognizedAsOtklDelta:
                otklDelta = line.text;
                break;
            case RecognizedAsKorvel:
                applyKorvel(line.text);
                break;
        }
    }

    void applyKorvel(std::string_view payload) {
        const std::optional<KorvelPayload> p = readKorvelPayload(payload);
        if (!p) return;
        const PendingReading r{p->vt, p->d, p->v};
        if (vtForItms(r.vt)) items.push_back(r);
        switch (r.vt) {
            case vtOtkl:
                toolface.push_back(r);
                break;
            case vtZen:
                zen = r;
                break;
            case vtAz:
                az = r;
                break;
            default:
                break;
        }
    }
};

ParamTxt textOr(const std::optional<std::string_view>& set, const ParamTxt& old) {
    return set ? witsToParamTxt(*set) : old;
}

KorvelParam paramOr(const std::optional<PendingReading>& set, UtcTime t, const KorvelParam& old) {
    return set ? makeParam(t, set->d, set->v) : old;
}

// Each new toolface reading is pushed at the head; the list keeps its length.
InclList pushReadings(const std::vector<PendingReading>& newest, UtcTime t, const InclList& old) {
    InclList out;
    const std::size_t k = std::min(newest.size(), out.size());
    for (std::size_t i = 0; i < k; ++i) {
        const PendingReading& r = newest[newest.size() - 1 - i];
        out[i] = makeParam(t, r.d, r.v);
    }
    for (std::size_t i = k; i < out.size(); ++i) out[i] = old[i - k];
    return out;
}

// Each new item is appended at the end, the oldest dropped first while the list holds
// maxLastList items or more: the result is the tail of the old items followed by the new.
std::vector<KorvelItem> appendItems(const std::vector<PendingReading>& added, UtcTime t,
                                    const std::vector<KorvelItem>& old) {
    const std::size_t bound = static_cast<std::size_t>(maxLastList);
    const std::size_t total = old.size() + added.size();
    const std::size_t keep = old.size() > bound ? old.size() : std::min(total, bound);
    std::vector<KorvelItem> out;
    out.reserve(keep);
    const std::size_t skip = total - keep;  // from the front of old ++ added
    for (std::size_t i = skip; i < old.size(); ++i) out.push_back(old[i]);
    for (std::size_t i = skip > old.size() ? skip - old.size() : 0; i < added.size(); ++i) {
        const PendingReading& r = added[i];
        out.push_back(KorvelItem{r.vt, makeParam(t, r.d, r.v)});
    }
    return out;
}

}  // namespace

std::string_view takeDigits(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) ++n;
    return n == 0 ? std::string_view("0") : s.substr(0, n);
}

RecognizedLines lineLoop(std::string_view rest, RecognizedLines acc) {
    const char* p = rest.data();
    const char* const end = p + rest.size();
    while (p != end) {
        while (p != end && isSeparator(*p)) ++p;
        const char* const begin = p;
        while (p != end && !isSeparator(*p)) ++p;
        if (p == begin) continue;
        if (auto line = recognizeLine(std::string_view(begin, static_cast<std::size_t>(p - begin))))
            acc.push_back(*line);
    }
    return acc;
}

RecognizedLines recognization(std::string_view frameText) {
    return lineLoop(frameText, {});
}

std::optional<KorvelPayload> readKorvelPayload(std::string_view s) {
    if (s.size() <= 2) return std::nullopt;
    std::size_t i = 2;
    const bool negative = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    const std::size_t digits = i;
    unsigned code = 0;  // kept modulo 256 while reading, so any length of digits is fine
    for (; i < s.size() && isDigit(s[i]); ++i) code = (code * 10u + unsigned(s[i] - '0')) & 0xFFu;
    if (i == digits) return std::nullopt;
    if (negative) code = (256u - code) & 0xFFu;

    // s[i], the byte after the code, is not examined; then a field up to and including "|";
    // then the value up to the next "|" or the end.
    std::string_view value;
    if (i + 1 < s.size()) {
        const std::size_t bar = s.find('|', i + 1);
        if (bar != std::string_view::npos) {
            value = s.substr(bar + 1);
            value = value.substr(0, value.find('|'));
        }
    }
    return KorvelPayload{static_cast<std::uint8_t>(s[0]), static_cast<ValueType>(code), value};
}

CurInfo updateInfo(std::string_view frameText, UtcTime t, const CurInfo& info) {
    const RecognizedLines lines = recognization(frameText);
    FoldState st;
    for (const RecognizedLine& line : lines) st.apply(line);

    return CurInfo{
        info.tz,
        paramOr(st.zen, t, info.zen),
        paramOr(st.az, t, info.az),
        st.toolface.empty() ? info.incl : pushReadings(st.toolface, t, info.incl),
        st.items.empty() ? info.itms : appendItems(st.items, t, info.itms),
        info.srcIsOnline,
        textOr(st.zaboy, info.zaboy),
        textOr(st.otkl0, info.otkl0),
        textOr(st.otklDelta, info.otklDelta),
    };
}

}  // namespace korvel
