// The big-digit page: zenith, azimuth and the four newest toolface readings in large digits.
#include <string>

#include "web/pages/forest_labels.hpp"
#include "web/pages/html_text.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

// Top-level nodes of the big-digit template.
constexpr std::size_t headNode = 0;         // up to the title; its slot is the title
constexpr std::size_t captionSizeNode = 1;  // up to the caption font size; slot "small"
constexpr std::size_t blockNode = 2;        // up to the blocks; children C0 to C4
constexpr std::size_t bannerNode = 3;       // after the blocks; slot: the offline banner
constexpr std::size_t tailNode = 4;

constexpr std::size_t toolfaceBlocks = 4;

}  // namespace

std::string bigDigitBlock(const TemplateForest& bigDigitPg, const TimeZone& tz,
                          const KorvelParam& p, std::string_view caption) {
    const auto& pieces = nodeAt(bigDigitPg, blockNode).children;
    std::string out;
    out.reserve(256);
    out += labelAt(pieces, 0);
    out += caption;
    out += labelAt(pieces, 1);
    if (isParamPresent(p)) {
        const char mark = static_cast<char>(p.d);
        appendHtmlEscaped(out, std::string_view(&mark, 1));
        out += labelAt(pieces, 2);
        out += getShortTime(tz, p.t);
        out += labelAt(pieces, 3);
        appendHtmlEscaped(out, p.v);
    } else {
        out += "-";
        out += labelAt(pieces, 2);
        out += "--:--";
        out += labelAt(pieces, 3);
        out += "-";
    }
    out += labelAt(pieces, 4);
    return out;
}

std::string bigDigitPage(const HttpRequestView& request, const CurInfo& info,
                         std::string_view pageTitle, const TemplateForest& bigDigitPg) {
    const bool mobile = isMobileBrowser(request);
    std::string out;
    out.reserve(4096);
    out += labelAt(bigDigitPg, headNode);
    out += pageTitle;
    out += labelAt(bigDigitPg, captionSizeNode);
    out += mobile ? std::string_view("large") : slotOf(nodeAt(bigDigitPg, captionSizeNode));
    out += labelAt(bigDigitPg, blockNode);
    out += bigDigitBlock(bigDigitPg, info.tz, info.zen, "Зен");
    out += bigDigitBlock(bigDigitPg, info.tz, info.az, "Аз");
    if (mobile) out += "<br>";
    for (std::size_t i = 0; i < toolfaceBlocks && i < info.incl.size(); ++i)
        out += bigDigitBlock(bigDigitPg, info.tz, info.incl[i], "Откл");
    out += labelAt(bigDigitPg, bannerNode);
    if (!info.srcIsOnline) out += slotOf(nodeAt(bigDigitPg, bannerNode));
    out += labelAt(bigDigitPg, tailNode);
    return out;
}

}  // namespace korvel
