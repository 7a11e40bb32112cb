// The parameter table page: the most recent parameters, one row each, oldest first.
#include <algorithm>
#include <span>
#include <string>

#include "core/ascii.hpp"
#include "core/korvel_names.hpp"
#include "core/text_utf.hpp"
#include "web/pages/clamped_integer.hpp"
#include "web/pages/forest_labels.hpp"
#include "web/pages/html_text.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

constexpr std::size_t headNode = 0;    // up to the title; its slot is the title
constexpr std::size_t tableNode = 1;   // up to the header row's end; children R0 to R5
constexpr std::size_t bannerNode = 2;  // the table's end; slot: the offline banner
constexpr std::size_t tailNode = 3;

constexpr int defaultRows = 10;
constexpr int minRows = 1;
constexpr int maxRows = maxLastList;

}  // namespace

int priemRowCount(const NameValueList& query) {
    const auto s = std::find_if(query.begin(), query.end(),
                                [](const auto& input) { return input.first == "s"; });
    if (s == query.end()) return defaultRows;
    const std::optional<std::u32string> text = decodeUtf8(s->second);
    if (!text) return defaultRows;
    const std::u32string_view number = trimmed(std::u32string_view(*text), isUnicodeWhiteSpace);
    const auto rows =
        clampedInteger(std::span<const char32_t>(number.data(), number.size()), minRows, maxRows);
    return rows.value_or(defaultRows);
}

std::string priemRow(const TemplateForest& priemPg, const TimeZone& tz, const KorvelItem& item) {
    const auto& pieces = nodeAt(priemPg, tableNode).children;
    std::string out;
    out.reserve(160 + item.p.v.size());
    out += labelAt(pieces, 0);
    out += std::to_string(static_cast<unsigned>(item.vt));
    out += labelAt(pieces, 1);
    out += getShortTime(tz, item.p.t);
    out += labelAt(pieces, 2);
    out += getParamShortName(item.vt);
    out += labelAt(pieces, 3);
    if (item.p.v.empty())
        out += slotOf(nodeAt(pieces, 3));  // keeps the cell's height
    else
        appendHtmlEscaped(out, item.p.v);
    out += labelAt(pieces, 4);
    const char mark = static_cast<char>(item.p.d);
    appendHtmlEscaped(out, std::string_view(&mark, 1));
    out += labelAt(pieces, 5);
    return out;
}

std::string priemPage(std::string_view pageTitle, const CurInfo& info, const NameValueList& query,
                      const TemplateForest& priemPg) {
    const auto rows = static_cast<std::size_t>(priemRowCount(query));
    const std::size_t first = info.itms.size() > rows ? info.itms.size() - rows : 0;
    std::string out;
    out.reserve(4096);
    out += labelAt(priemPg, headNode);
    out += pageTitle;
    out += labelAt(priemPg, tableNode);
    for (std::size_t i = first; i < info.itms.size(); ++i)
        out += priemRow(priemPg, info.tz, info.itms[i]);
    out += labelAt(priemPg, bannerNode);
    if (!info.srcIsOnline) out += slotOf(nodeAt(priemPg, bannerNode));
    out += labelAt(priemPg, tailNode);
    return out;
}

}  // namespace korvel
