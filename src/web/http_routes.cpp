#include "web/http_routes.hpp"
#include "web/http_routes_detail.hpp"

#include <array>

#include "core/ascii.hpp"
#include "core/config.hpp"
#include "core/current_dir.hpp"
#include "core/local_addresses.hpp"
#include "core/text_utf.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

bool firstSegmentIs(const HttpRequestView& r, std::string_view text) {
    return !r.segments.empty() && r.segments.front() == text;
}

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> list) {
    for (const auto item : list)
        if (s == item) return true;
    return false;
}

HTMLContent bigDigitAnswer(const RouteContext& ctx, const HttpRequestView& request) {
    const auto info = getInfo(ctx.holder);
    const PreparedValues& p = *ctx.prepared;
    return makeContent(ContentKind::HTMLTxt,
                       bigDigitPage(request, *info, p.pageTitle(), p.bigDigitForest()));
}

}  // namespace

std::string lowerCasedSegment(std::string_view segment) {
    std::optional<std::u32string> cps = decodeUtf8(segment);
    if (!cps) {
        // not UTF-8: only its ASCII letters have a lower-case form here
        std::string out(segment);
        for (char& c : out) c = asciiLower(c);
        return out;
    }
    for (char32_t& c : *cps) {
        if (c >= U'A' && c <= U'Z') {
            c += 32;
        } else if (c == U'\u0130') {  // LATIN CAPITAL LETTER I WITH DOT ABOVE
            c = U'i';
        } else if (c == U'\u212A') {  // KELVIN SIGN
            c = U'k';
        }
    }
    return str2ParamTxt(*cps);
}

std::optional<HTMLContent> pageBySegment(const RouteContext& ctx, const HttpRequestView& request) {
    if (request.segments.empty()) return std::nullopt;
    const std::string first = lowerCasedSegment(request.segments.front());
    const PreparedValues& p = *ctx.prepared;
    if (isOneOf(first, {"info", "about", "setup"})) {
        const std::string dir = currentDirectory();  // read anew for each request
        return makeContent(
            ContentKind::HTMLTxt,
            infoPage(p.pageTitle(), p.infoTexts(), request.clientAddress, dir, p.infoForest()));
    }
    if (isOneOf(first, {"circle", "krug", "tf"})) return p.circlePage();
    return bigDigitAnswer(ctx, request);
}

std::optional<HTMLContent> routeRequest(const RouteContext& ctx, const HttpRequestView& request) {
    const PreparedValues& p = *ctx.prepared;
    if (firstSegmentIs(request, "toolface.json")) {
        const auto info = getInfo(ctx.holder);
        const char limit = readDostLim(request.cookies);
        return makeContent(ContentKind::JSONTxt, toolfaceJson(*info, limit));
    }
    if (firstSegmentIs(request, "stop") && request.clientAddress == localClientAddress) {
        // The program ends once its answer is out, or has had a short while to go out; the
        // hold comes before the termination, which may end the message loop at once.
        HTMLContent answer = p.stoppingPage();
        answer.keptUntilSent = terminatorHoldExit(ctx.td);
        terminatorTerminate(ctx.td, 30);
        return answer;
    }
    if (firstSegmentIs(request, "server_was_shutdown")) return p.stoppedPage();
    if (firstSegmentIs(request, "priem")) {
        const auto info = getInfo(ctx.holder);
        return makeContent(ContentKind::HTMLTxt,
                           priemPage(p.pageTitle(), *info, request.query, p.priemForest()));
    }
    if (firstSegmentIs(request, "dorix.png")) return p.logo();
    if (firstSegmentIs(request, "ToolfaceDiagr.js")) return p.script();
    if (auto page = pageBySegment(ctx, request)) return page;
    return bigDigitAnswer(ctx, request);
}

}  // namespace korvel
