// The request view: path segments, query inputs and cookies of a request. Boost.URL is used
// header-only; this is the one translation unit that compiles its sources.
#include <boost/url/src.hpp>

#include <boost/url/grammar/hexdig_chars.hpp>
#include <boost/url/params_view.hpp>
#include <boost/url/parse_query.hpp>
#include <boost/url/pct_string_view.hpp>

#include "core/ascii.hpp"
#include "web/pages/http_request.hpp"

namespace korvel {
namespace {

namespace urls = boost::urls;

// The bytes that may stand in a query as they are (RFC 3986 pchar, "/", "?", and "%" of the
// escapes).
bool isQueryChar(unsigned char c) {
    if (isAsciiLetter(static_cast<char>(c)) || isAsciiDigit(static_cast<char>(c))) return true;
    return std::string_view("-._~!$&'()*+,;=:@/?%").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

// True when the "%" at `i` begins an escape: two hexadecimal digits follow it.
bool isEscapeAt(std::string_view s, std::size_t i) {
    return i + 2 < s.size() && urls::grammar::hexdig_chars(s[i + 1]) &&
           urls::grammar::hexdig_chars(s[i + 2]);
}

// A path segment or query as a well-formed percent-encoded text: a byte that a client sent raw
// is escaped, and so is a "%" that begins no escape, which thus stands for itself as it does
// in browsers' URL parsers ("50%", "%zz").
std::string escapeRawBytes(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isQueryChar(c) && (c != '%' || isEscapeAt(s, i))) {
            out += s[i];
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view s) {
    const auto pct = urls::make_pct_string_view(urls::string_view(s.data(), s.size()));
    if (!pct) return std::nullopt;
    return pct->decode();
}

// The path and query of a target; an absolute-form target loses its scheme and authority.
std::pair<std::string_view, std::string_view> pathAndQuery(std::string_view target) {
    if (const auto hash = target.find('#'); hash != std::string_view::npos)
        target = target.substr(0, hash);
    if (!target.empty() && target.front() != '/') {
        if (const auto scheme = target.find("://");
            scheme != std::string_view::npos && target.find_first_of("/?") > scheme) {
            const auto pathStart = target.find_first_of("/?", scheme + 3);
            target =
                pathStart == std::string_view::npos ? std::string_view{} : target.substr(pathStart);
        }
    }
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {target, {}};
    return {target.substr(0, q), target.substr(q + 1)};
}

}  // namespace

bool headerNameEquals(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

NameValueList parseCookies(const NameValueList& headers) {
    NameValueList cookies;
    for (const auto& [name, value] : headers) {
        if (!headerNameEquals(name, "cookie")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const auto semi = rest.find(';');
            const std::string_view piece = trimmed(rest.substr(0, semi), isSpaceOrTab);
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
            const auto eq = piece.find('=');
            if (piece.empty() || eq == std::string_view::npos) continue;
            const std::string_view cookieName = trimmed(piece.substr(0, eq), isSpaceOrTab);
            if (cookieName.empty()) continue;
            cookies.emplace_back(std::string(cookieName),
                                 std::string(trimmed(piece.substr(eq + 1), isSpaceOrTab)));
        }
    }
    return cookies;
}

std::optional<HttpRequestView> makeRequestView(std::string_view target, NameValueList headers,
                                               std::string clientAddress) {
    HttpRequestView view;
    const auto [path, query] = pathAndQuery(target);

    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view raw = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (raw.empty()) continue;
        auto segment = percentDecoded(escapeRawBytes(raw));
        if (!segment) return std::nullopt;
        view.segments.push_back(std::move(*segment));
    }

    if (!query.empty()) {
        const std::string escaped = escapeRawBytes(query);
        const urls::string_view q(escaped.data(), escaped.size());
        if (!urls::parse_query(q)) return std::nullopt;
        const urls::encoding_opts formEncoding(true);  // "+" stands for a space
        for (const auto& p : urls::params_view(q, formEncoding))
            view.query.emplace_back(p.key, p.value);
    }

    view.cookies = parseCookies(headers);
    view.headers = std::move(headers);
    view.clientAddress = std::move(clientAddress);
    return view;
}

}  // namespace korvel
