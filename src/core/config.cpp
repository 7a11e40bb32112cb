#include "core/config.hpp"

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "core/ascii.hpp"
#include "core/current_dir.hpp"
#include "core/file_io.hpp"
#include "core/korvel_defs.hpp"
#include "core/text_utf.hpp"

namespace korvel {
namespace {

constexpr std::string_view rootName = "KorvelHTTP";
constexpr std::string_view attrHttpPort = "HTTP_port";
constexpr std::string_view attrHost = "KorvelHost";
constexpr std::string_view attrSrcPort = "KorvelPort";

[[noreturn]] void fail(const std::string& what) {
    throw ConfigError(std::string(cfgFileName) + ": " + what);
}

// A text from the file in double quotes for the one-line diagnostic. Control characters (C0,
// DEL, C1), the line and paragraph separators and bytes that are not UTF-8 are written as
// escapes, and so are backslash and double quote: the report never spans lines.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    char escape[12];
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const auto cp = nextUtf8CodePoint(text, i);
        if (!cp) {  // also a sequence cut short by the end; `i` moved on by one byte
            std::snprintf(escape, sizeof escape, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(text[from])));
            out += escape;
            continue;
        }
        const char32_t u = *cp;
        if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else if (u == '\\' || u == '"') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20 || u == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(u));
            out += escape;
        } else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(u));
            out += escape;
        } else {
            out += text.substr(from, i - from);
        }
    }
    return out + '"';
}

std::string_view nameOf(const rapidxml::xml_base<>* n) {
    return std::string_view(n->name(), n->name_size());
}

std::string_view valueOf(const rapidxml::xml_base<>* n) {
    return std::string_view(n->value(), n->value_size());
}

bool isXmlChar(unsigned long cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Replaces the references of raw attribute text; nullopt when a reference is not one of the
// five predefined entities or a character reference to an XML character, or when the text
// holds "<".
std::optional<std::string> decodeReferences(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<') return std::nullopt;
        if (c != '&') {
            out += c;
            continue;
        }
        const std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) return std::nullopt;
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        i = semi;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8) return std::nullopt;
            unsigned long cp = 0;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    return std::nullopt;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (!isXmlChar(cp)) return std::nullopt;
            out += str2ParamTxt(std::u32string(1, static_cast<char32_t>(cp)));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A run of sign characters, each minus negating what follows, then decimal digits only.
std::int32_t readInteger(std::string_view name, std::string_view text) {
    const auto refuse = [&](const char* fault) {
        fail("attribute " + quoted(name) + " is " + fault + ": " + quoted(text));
    };
    std::size_t i = 0;
    bool negative = false;
    for (; i < text.size() && (text[i] == '+' || text[i] == '-'); ++i)
        if (text[i] == '-') negative = !negative;
    if (i == text.size()) refuse("not an integer");
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') refuse("not an integer");
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL) refuse("out of range");
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) refuse("out of range");
    return static_cast<std::int32_t>(value);
}

void checkNoContent(const rapidxml::xml_node<>* root) {
    for (auto* child = root->first_node(); child; child = child->next_sibling()) {
        switch (child->type()) {
            case rapidxml::node_data:
                for (char c : valueOf(child))
                    if (!isXmlSpace(c)) fail("element \"KorvelHTTP\" holds text");
                break;
            case rapidxml::node_comment:
                fail("element \"KorvelHTTP\" holds a comment");
            case rapidxml::node_pi:
                fail("element \"KorvelHTTP\" holds a processing instruction");
            default:
                fail("element \"KorvelHTTP\" holds content");
        }
    }
}

// The document as UTF-8: a file that begins with a UTF-16 byte-order mark is converted in the
// mark's byte order, the mark dropped; any other file is taken as it is.
std::string documentAsUtf8(std::string bytes) {
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (!littleEndian && !bytes.starts_with("\xFE\xFF")) return bytes;
    const std::string_view units = std::string_view(bytes).substr(2);
    if (units.size() % 2 != 0) fail("not well-formed UTF-16: an odd number of bytes");
    std::optional<std::string> text = decodeUtf16Bytes(units, !littleEndian);
    if (!text) fail("not well-formed UTF-16: a lone surrogate");
    return std::move(*text);
}

}  // namespace

std::string cfgFilePathIn(const std::string& directory) {
    return directory + pathSeparator + std::string(cfgFileName);
}

std::string cfgFilePath() {
    return cfgFilePathIn(currentDirectory());
}

std::string xpProgCfgWrite(const ProgCfg& cfg) {
    rapidxml::xml_document<> doc;
    auto* decl = doc.allocate_node(rapidxml::node_declaration);
    decl->append_attribute(doc.allocate_attribute("version", "1.0"));
    decl->append_attribute(doc.allocate_attribute("encoding", "UTF-8"));
    doc.append_node(decl);
    auto* root =
        doc.allocate_node(rapidxml::node_element, rootName.data(), nullptr, rootName.size());
    const std::string http = std::to_string(cfg.httpPort);
    const std::string src = std::to_string(cfg.srcPort);
    root->append_attribute(doc.allocate_attribute(attrHttpPort.data(), http.c_str(),
                                                  attrHttpPort.size(), http.size()));
    root->append_attribute(doc.allocate_attribute(attrHost.data(), cfg.srcHost.c_str(),
                                                  attrHost.size(), cfg.srcHost.size()));
    root->append_attribute(
        doc.allocate_attribute(attrSrcPort.data(), src.c_str(), attrSrcPort.size(), src.size()));
    doc.append_node(root);
    std::string out;
    rapidxml::print(std::back_inserter(out), doc);  // indented
    return out;
}

ProgCfg xpProgCfgRead(std::string document) {
    document = documentAsUtf8(std::move(document));
    if (document.find('\0') != std::string::npos) fail("not well-formed XML: a NUL byte");
    rapidxml::xml_document<> doc;
    // rapidxml would translate references without checking them: it copies an unknown entity
    // ("&foo;") and a lone "&" through unchanged, takes "<" inside a value, reads hexadecimal
    // digits in a decimal reference ("&#1A;" is 20) and writes a character reference to any
    // number below 0x110000 as UTF-8, NUL and surrogates included. The file is refused for
    // each of these, so the attribute values are taken raw and decodeReferences translates them.
    constexpr int flags = rapidxml::parse_no_entity_translation |
                          rapidxml::parse_validate_closing_tags | rapidxml::parse_comment_nodes |
                          rapidxml::parse_pi_nodes;
    try {
        doc.parse<flags>(document.data());
    } catch (const rapidxml::parse_error& e) {
        fail(std::string("not well-formed XML: ") + e.what());
    }
    const rapidxml::xml_node<>* root = nullptr;
    for (auto* n = doc.first_node(); n; n = n->next_sibling()) {
        if (n->type() != rapidxml::node_element) continue;
        if (root) fail("more than one root element");
        root = n;
    }
    if (!root) fail("no root element");
    if (nameOf(root) != rootName)
        fail("the root element is " + quoted(nameOf(root)) + ", not \"KorvelHTTP\"");
    checkNoContent(root);

    std::optional<std::string> http, host, src;
    for (auto* a = root->first_attribute(); a; a = a->next_attribute()) {
        const std::string_view name = nameOf(a);
        std::optional<std::string>* slot = name == attrHttpPort  ? &http
                                           : name == attrHost    ? &host
                                           : name == attrSrcPort ? &src
                                                                 : nullptr;
        if (!slot) fail("unexpected attribute " + quoted(name));
        if (*slot) fail("attribute \"" + std::string(name) + "\" is given twice");
        auto decoded = decodeReferences(valueOf(a));
        if (!decoded) fail("attribute \"" + std::string(name) + "\" is not well-formed");
        if (decoded->empty()) fail("attribute \"" + std::string(name) + "\" is empty");
        *slot = std::move(decoded);
    }
    for (auto [slot, name] :
         {std::pair{&http, attrHttpPort}, std::pair{&host, attrHost}, std::pair{&src, attrSrcPort}})
        if (!*slot) fail("attribute \"" + std::string(name) + "\" is missing");

    ProgCfg cfg;
    cfg.httpPort = readInteger(attrHttpPort, *http);
    cfg.srcHost = *host;
    cfg.srcPort = readInteger(attrSrcPort, *src);
    return cfg;
}

ProgCfg loadProgCfg() {
    const std::string path = cfgFilePath();
    if (!isExistingFile(path)) {
        writeWholeFile(path, xpProgCfgWrite(defaultProgCfg));  // a failed write is not reported
        return defaultProgCfg;
    }
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) fail("cannot be read");
    return xpProgCfgRead(std::move(*bytes));
}

}  // namespace korvel
