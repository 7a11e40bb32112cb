// The information page: what the server is, its version, its pages, and for a browser on
// the server's own computer the settings and the stop link.
#include <string>

#include "core/local_addresses.hpp"
#include "web/pages/forest_labels.hpp"
#include "web/pages/html_text.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

constexpr std::size_t headNode = 0;      // up to the title; its slot is the title
constexpr std::size_t headingNode = 1;   // up to the opening tag of the heading
constexpr std::size_t settingsNode = 2;  // logo, description, links; children B0 to B4
constexpr std::size_t tailNode = 3;

}  // namespace

InfoPageTexts infoPageTexts(const ProgCfg& cfg) {
    InfoPageTexts t;
    t.heading.append(progNamePrefixRus).append(cfg.progVer);
    t.heading.append("&nbsp;&nbsp;&nbsp;&nbsp;");
    t.heading.append(progNameClosing);
    t.httpPort = std::to_string(cfg.httpPort);
    t.srcHost = htmlEscape(cfg.srcHost);
    t.srcPort = std::to_string(cfg.srcPort);
    return t;
}

std::string infoSettingsBlock(const TemplateForest& infoPg, const InfoPageTexts& texts,
                              std::string_view clientAddress, std::string_view currentDir) {
    // only a browser on the server's own computer that connects over the loopback address
    if (clientAddress != localClientAddress) return {};
    const auto& pieces = nodeAt(infoPg, settingsNode).children;
    std::string out;
    out.reserve(2048);
    out += labelAt(pieces, 0);
    out += texts.httpPort;
    out += labelAt(pieces, 1);
    out += texts.srcHost;
    out += labelAt(pieces, 2);
    out += texts.srcPort;
    out += labelAt(pieces, 3);
    appendHtmlEscaped(out, cfgFilePathIn(std::string(currentDir)));
    out += labelAt(pieces, 4);
    return out;
}

std::string infoPage(std::string_view pageTitle, const InfoPageTexts& texts,
                     std::string_view clientAddress, std::string_view currentDir,
                     const TemplateForest& infoPg) {
    std::string out;
    out.reserve(8192);
    out += labelAt(infoPg, headNode);
    out += pageTitle;
    out += labelAt(infoPg, headingNode);
    out += texts.heading;
    out += labelAt(infoPg, settingsNode);
    out += infoSettingsBlock(infoPg, texts, clientAddress, currentDir);
    out += labelAt(infoPg, tailNode);
    return out;
}

}  // namespace korvel
