#include "acquisition/wits0_parse.hpp"
#include "acquisition/wits0_parse_detail.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/ascii.hpp"

namespace korvel {
namespace {

constexpr std::string_view korvelPrefix = "KORVEL:";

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

// The recognised lines of a frame text, in line order, handed to `f` one by one. The line
// split passes over the text once.
template <class F>
void forEachRecognizedLine(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        while (p != end && isSeparator(*p)) ++p;
        const char* const begin = p;
        while (p != end && !isSeparator(*p)) ++p;
        if (p == begin) continue;
        if (auto line = recognizeLine(std::string_view(begin, static_cast<std::size_t>(p - begin))))
            f(*line);
    }
}

// One reading of a KORVEL line while folding: views into the frame text.
struct PendingReading {
    ValueType vt;
    std::uint8_t d;
    std::string_view v;
};

// The newest `capacity` readings of a fold, oldest first, and how many there were in all.
// Older ones cannot reach the record: both lists it feeds are bounded by 20.
template <std::size_t capacity>
class LastReadings {
  public:
    void push(const PendingReading& r) { ring_[count_++ % capacity] = r; }
    std::size_t total() const { return count_; }
    std::size_t kept() const { return std::min(count_, capacity); }
    // The i-th kept reading, oldest first.
    const PendingReading& operator[](std::size_t i) const {
        return ring_[(count_ - kept() + i) % capacity];
    }

  private:
    std::array<PendingReading, capacity> ring_{};
    std::size_t count_ = 0;
};

KorvelParam makeParam(UtcTime t, std::uint8_t d, std::string_view v) {
    return KorvelParam{t, d, witsToParamTxt(v)};
}

// The fold's working state: what the lines of one frame text have set so far. Values stay
// views until the record is built at the end.
struct FoldState {
    std::optional<std::string_view> zaboy, otkl0, otklDelta;
    std::optional<PendingReading> zen, az;
    LastReadings<inclinCnt> toolface;
    LastReadings<maxLastList> items;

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
        if (vtForItms(r.vt)) items.push(r);
        switch (r.vt) {
            case vtOtkl:
                toolface.push(r);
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
InclList pushReadings(const LastReadings<inclinCnt>& added, UtcTime t, const InclList& old) {
    InclList out;
    const std::size_t k = added.kept();
    for (std::size_t i = 0; i < k; ++i) {
        const PendingReading& r = added[k - 1 - i];
        out[i] = makeParam(t, r.d, r.v);
    }
    for (std::size_t i = k; i < out.size(); ++i) out[i] = old[i - k];
    return out;
}

// Each new item is appended at the end, the oldest dropped first while the list holds
// maxLastList items or more: the result is the tail of the old items followed by the new, at
// most maxLastList in all (also for a list that somehow held more).
std::vector<KorvelItem> appendItems(const LastReadings<maxLastList>& added, UtcTime t,
                                    const std::vector<KorvelItem>& old) {
    const std::size_t bound = static_cast<std::size_t>(maxLastList);
    const std::size_t total = old.size() + added.total();
    const std::size_t keep = std::min(total, bound);
    std::vector<KorvelItem> out;
    out.reserve(keep);
    const std::size_t skip = total - keep;  // from the front of old ++ added
    for (std::size_t i = skip; i < old.size(); ++i) out.push_back(old[i]);
    // The added readings needed are the newest, at most `bound`: LastReadings keeps them all.
    const std::size_t fromAdded = keep - (skip < old.size() ? old.size() - skip : 0);
    for (std::size_t i = added.kept() - fromAdded; i < added.kept(); ++i) {
        const PendingReading& r = added[i];
        out.push_back(KorvelItem{r.vt, makeParam(t, r.d, r.v)});
    }
    return out;
}

}  // namespace

std::string_view takeDigits(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isAsciiDigit(s[n])) ++n;
    return n == 0 ? std::string_view("0") : s.substr(0, n);
}

RecognizedLines lineLoop(std::string_view rest, RecognizedLines acc) {
    forEachRecognizedLine(rest, [&](const RecognizedLine& line) { acc.push_back(line); });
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
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        code = (code * 10u + unsigned(s[i] - '0')) & 0xFFu;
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
    // The left fold over the recognised lines, taken as the line loop gives them.
    FoldState st;
    forEachRecognizedLine(frameText, [&](const RecognizedLine& line) { st.apply(line); });

    return CurInfo{
        info.tz,
        paramOr(st.zen, t, info.zen),
        paramOr(st.az, t, info.az),
        st.toolface.total() == 0 ? info.incl : pushReadings(st.toolface, t, info.incl),
        st.items.total() == 0 ? info.itms : appendItems(st.items, t, info.itms),
        info.srcIsOnline,
        textOr(st.zaboy, info.zaboy),
        textOr(st.otkl0, info.otkl0),
        textOr(st.otklDelta, info.otklDelta),
    };
}

}  // namespace korvel
