// Fuzz target: an arbitrary byte stream, cut at arbitrary points into receives, through the
// receive buffer, the byte filter and updateInfo, as the acquisition thread runs them. Each
// step is checked against plain reference versions and the record's invariants.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "acquisition/wits0_frame.hpp"
#include "acquisition/wits0_parse_detail.hpp"
#include "core/korvel_defs.hpp"
#include "core/korvel_names.hpp"

namespace {

using namespace korvel;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The framing decision written the plain way, with the string searches.
FrameCut referenceCut(std::string_view buf) {
    const std::size_t s = buf.find(witsStartMarker);
    if (s == std::string_view::npos) {
        // The longest tail that the next receive may complete to a start marker is kept.
        for (std::size_t k = witsStartMarker.size() - 1; k > 0; --k)
            if (buf.ends_with(witsStartMarker.substr(0, k)))
                return {FrameCut::Kind::dropAll, 0, 0, buf.size() - k};
        return {FrameCut::Kind::dropAll, 0, 0, buf.size()};
    }
    const std::size_t last = buf.rfind(witsEndMarker);
    if (last == std::string_view::npos || last < s + witsStartMarker.size()) {
        if (s == 0 && buf.size() == witsBufferSize) return {FrameCut::Kind::overflow, 0, 0, 0};
        return {FrameCut::Kind::carryOver, 0, 0, s};
    }
    const std::size_t e = last + witsEndMarker.size();
    return {FrameCut::Kind::chunk, s, e, e};
}

// The update written as the line-by-line fold over a mutable record.
CurInfo referenceUpdate(std::string_view text, UtcTime t, CurInfo info) {
    for (const RecognizedLine& line : recognization(text)) {
        switch (line.kind) {
            case RecognizedAsZab:
                info.zaboy = std::string(line.text);
                break;
            case RecognizedAsOtkl0:
                info.otkl0 = std::string(line.text);
                break;
            case RecognizedAsOtklDelta:
                info.otklDelta = std::string(line.text);
                break;
            case RecognizedAsKorvel: {
                const auto p = readKorvelPayload(line.text);
                if (!p) break;
                const KorvelParam param{t, p->d, std::string(p->v)};
                if (vtForItms(p->vt)) {
                    if (info.itms.size() >= std::size_t(maxLastList))
                        info.itms.erase(info.itms.begin());
                    info.itms.push_back(KorvelItem{p->vt, param});
                }
                if (p->vt == vtOtkl) {
                    for (std::size_t i = info.incl.size() - 1; i > 0; --i)
                        info.incl[i] = info.incl[i - 1];
                    info.incl[0] = param;
                } else if (p->vt == vtZen) {
                    info.zen = param;
                } else if (p->vt == vtAz) {
                    info.az = param;
                }
                break;
            }
        }
    }
    return info;
}

// The byte filter written the plain way: control bytes become LF, 0x7F and up are dropped.
std::string referenceFilter(std::string_view raw) {
    std::string out;
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20)
            out += '\n';
        else if (c < 0x7F)
            out += ch;
    }
    return out;
}

bool passesFilter(unsigned char c) {
    return c == '\n' || (c >= 0x20 && c <= 0x7E);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CurInfo info;  // the zone is fixed: the target must not depend on the machine's clock
    info.tz = TimeZone{std::chrono::minutes(-150)};
    info.srcIsOnline = true;
    WitsReceiveBuffer buffer;
    std::string shadow;  // what the buffer should hold: the carried-over bytes
    UtcTime t = nullTime + std::chrono::hours(24 * 60000);

    // The stream is a series of receives, each a 2-byte length followed by its bytes.
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::size_t want =
            (std::size_t(data[pos]) << 8 | data[pos + 1]) % buffer.freeSize() + 1;
        pos += 2;
        const std::size_t r = want < size - pos ? want : size - pos;
        if (r == 0) break;
        std::memcpy(buffer.freeSpace(), data + pos, r);
        shadow.append(reinterpret_cast<const char*>(data + pos), r);
        pos += r;

        const FrameCut expected = referenceCut(shadow);
        check(cutFrame(shadow.data(), shadow.size()) == expected,
              "cutFrame agrees with the reference");
        const WitsReceiveBuffer::Step step = buffer.take(r);

        if (expected.kind == FrameCut::Kind::overflow) {
            check(step.outcome == WitsReceiveBuffer::Outcome::overflow, "overflow reported");
            buffer = WitsReceiveBuffer{};  // a new connection starts with a fresh buffer
            shadow.clear();
            continue;
        }
        if (expected.kind == FrameCut::Kind::chunk) {
            check(step.outcome == WitsReceiveBuffer::Outcome::chunk, "chunk reported");
            const std::string_view raw(shadow.data() + expected.chunkBegin,
                                       expected.chunkEnd - expected.chunkBegin);
            check(step.frameText == referenceFilter(raw),
                  "filtered chunk agrees with the reference");
            for (char c : step.frameText)
                check(passesFilter(static_cast<unsigned char>(c)), "only LF and 0x20-0x7E pass");
            check(step.frameText.substr(0, 4) == "&&\n\n", "chunk starts with the start marker");
            check(step.frameText.size() >= 8 &&
                      step.frameText.substr(step.frameText.size() - 4) == "!!\n\n",
                  "chunk ends with the end marker");

            t += std::chrono::seconds(1);
            const CurInfo before = info;
            CurInfo next = updateInfo(step.frameText, t, info);
            check(info == before, "the input record is unchanged");
            check(next == referenceUpdate(step.frameText, t, info),
                  "fold agrees with the reference");
            check(next.incl.size() == std::size_t(inclinCnt), "incl holds 20 readings");
            check(next.itms.size() <= std::size_t(maxLastList), "itms holds at most 20 items");
            for (const KorvelItem& item : next.itms) check(vtForItms(item.vt), "itms codes belong");
            check(next.tz == info.tz && next.srcIsOnline == info.srcIsOnline,
                  "zone and link state untouched");
            if (recognization(step.frameText).empty()) check(next == info, "nothing recognised");
            info = std::move(next);
        } else {
            check(step.outcome == WitsReceiveBuffer::Outcome::nothing, "nothing reported");
        }
        shadow.erase(0, expected.keepFrom);
        check(buffer.carried() == shadow.size(), "carried-over count");
        check(std::memcmp(buffer.freeSpace() - buffer.carried(), shadow.data(), shadow.size()) == 0,
              "carried-over bytes at the buffer's start");
        check(expected.kind != FrameCut::Kind::chunk || buffer.carried() <= witsBufferSize - 8,
              "at most 4088 bytes carried after a chunk");
        check(expected.kind != FrameCut::Kind::dropAll || buffer.carried() < witsStartMarker.size(),
              "at most the beginning of a start marker carried without one");
    }
    return 0;
}
