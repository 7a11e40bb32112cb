// The page builders: pure functions from a template forest and the request's data to the
// bytes of a page.
#pragma once

#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "web/pages/http_request.hpp"
#include "web/pages/text2tree.hpp"

namespace korvel {

// Big-digit page (default page).
bool isMobileBrowser(const HttpRequestView& request);
std::string bigDigitBlock(const TemplateForest& bigDigitPg, const TimeZone& tz,
                          const KorvelParam& p, std::string_view caption);
std::string bigDigitPage(const HttpRequestView& request, const CurInfo& info,
                         std::string_view pageTitle, const TemplateForest& bigDigitPg);

// Information page. Its texts from the configuration record are the same for the whole run and
// built once; only the current directory is given anew for each request.
struct InfoPageTexts {
    std::string heading;   // the full name with the version, four non-breaking spaces before
                           // the closing piece
    std::string httpPort;  // decimal
    std::string srcHost;   // escaped for HTML
    std::string srcPort;   // decimal
};
InfoPageTexts infoPageTexts(const ProgCfg& cfg);
std::string infoSettingsBlock(const TemplateForest& infoPg, const InfoPageTexts& texts,
                              std::string_view clientAddress, std::string_view currentDir);
std::string infoPage(std::string_view pageTitle, const InfoPageTexts& texts,
                     std::string_view clientAddress, std::string_view currentDir,
                     const TemplateForest& infoPg);

// Pages of two top-level nodes: node 0, the title, node 1.
std::string simplePage(const TemplateForest& forest, const ProgCfg& cfg);
std::string titledPage(const TemplateForest& forest, std::string_view pageTitle);

// Parameter table page.
int priemRowCount(const NameValueList& query);
std::string priemRow(const TemplateForest& priemPg, const TimeZone& tz, const KorvelItem& item);
std::string priemPage(std::string_view pageTitle, const CurInfo& info, const NameValueList& query,
                      const TemplateForest& priemPg);

// Toolface JSON document and its limit cookie.
char readDostLim(const NameValueList& cookies);
std::string toolfaceJson(const CurInfo& info, char limitDigit);

}  // namespace korvel
