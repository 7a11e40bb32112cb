/*
 * Tests loading the program's embedded resources and reading its version information. Templates
 * come back through loadHTML with one leading UTF-8 byte order mark removed, while loadJScript and
 * loadRawResource return bytes unchanged. rawBytes supplies the unprocessed bytes to compare
 * against. A failed load throws a WinApiError naming the Windows call that failed. The last part
 * parses the executable's version block as a tree with a small recursive reader (u16, aligned,
 * parseNode, utf16Text) to check its fixed information, string tables and translation list.
 */
#include "web/module_resources.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/system_error.hpp"

namespace korvel {
namespace {

// The three-byte UTF-8 byte order mark that template bytes are compared against.
const std::string bom = "\xEF\xBB\xBF";

// Unprocessed resource bytes, the reference each loader's output is checked against; the size is
// cast to size_t for the string constructor.
std::string rawBytes(const ResourceType& type, const std::string& name) {
    const ModuleResource r = getModuleResource(type, name);
    return std::string(reinterpret_cast<const char*>(r.data), static_cast<std::size_t>(r.size));
}

// Returns the call name carried by a thrown WinApiError, or "no failure" if f returns; any other
// exception escapes and fails the test.
std::string failedCall(const std::function<void()>& f) {
    try {
        f();
    } catch (const WinApiError& e) {
        return e.call();
    }
    return "no failure";
}

// These four templates carry a mark in the module, so loadHTML must return everything after the
// first three bytes.
TEST(ModuleResourcesTest, TemplatesWithAByteOrderMarkLoseIt) {
    for (const std::string name : {"BIGDIGITPG", "INFOPG", "SHTDWNPG", "STOPPINGPG"}) {
        SCOPED_TRACE(name);
        const std::string raw = rawBytes(rT_HTML, name);
        // If a template had no mark, this assertion ends the test before the comparison below
        // strips three real bytes.
        ASSERT_EQ(raw.substr(0, 3), bom);
        EXPECT_EQ(loadHTML(name), raw.substr(3));
    }
}

TEST(ModuleResourcesTest, TemplatesAndScriptWithoutAByteOrderMarkComeWhole) {
    for (const std::string name : {"PRIEMPG", "TFDIAGR"}) {
        SCOPED_TRACE(name);
        const std::string raw = rawBytes(rT_HTML, name);
        // The counterpart: these templates have no mark, so nothing may be removed from them.
        ASSERT_NE(raw.substr(0, 3), bom);
        EXPECT_EQ(loadHTML(name), raw);
    }
    // The script is compared whole as well.
    EXPECT_EQ(loadJScript("TFDIAGRJS"), rawBytes(rT_JSCRIPT, "TFDIAGRJS"));
}

TEST(ModuleResourcesTest, TemplatesEndTheirLinesWithCrLf) {
    for (const std::string name :
         {"BIGDIGITPG", "INFOPG", "PRIEMPG", "SHTDWNPG", "STOPPINGPG", "TFDIAGR"}) {
        SCOPED_TRACE(name);
        const std::string t = loadHTML(name);
        // Requiring at least one LF keeps the loop below from passing on a template with no line
        // ends at all.
        ASSERT_NE(t.find('\n'), std::string::npos);
        // Each LF found must follow a CR; i > 0 keeps t[i - 1] inside the string when the text
        // starts with an LF.
        for (std::size_t i = t.find('\n'); i != std::string::npos; i = t.find('\n', i + 1))
            ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "LF without CR at " << i;
    }
}

TEST(ModuleResourcesTest, TheScriptIsAscii) {
    // Every byte of the script must be below 0x80.
    for (const char c : loadJScript("TFDIAGRJS")) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
}

TEST(ModuleResourcesTest, ShortTextResources) {
    struct Case {
        const char* name;
        std::string text;
    };
    // A resource holding only a mark yields empty text. One byte, or two bytes that are only the
    // start of a mark, come back unchanged. A mark followed by text loses only the mark.
    const std::vector<Case> cases = {
        {"TESTBOMONLY", ""},
        {"TESTONEBYTE", "x"},
        {"TESTTWOBOMBYTES", "\xEF\xBB"},
        {"TESTBOMTEXT", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadHTML(c.name), c.text);
    }
}

TEST(ModuleResourcesTest, RawResourcesKeepAByteOrderMark) {
    // A raw load keeps the mark that loadHTML would strip.
    EXPECT_EQ(loadRawResource("PNG", "TESTBOMRAW"), bom + "text");
}

TEST(ModuleResourcesTest, FailuresNameTheCall) {
    // The first failing call is named: an unknown name, a name asked for under the wrong type, and
    // an unknown type all fail at FindResource, while a resource that exists but is empty fails at
    // SizeofResource.
    EXPECT_EQ(failedCall([] { loadHTML("NOSUCHPAGE"); }), "FindResource");
    EXPECT_EQ(failedCall([] { loadJScript("BIGDIGITPG"); }), "FindResource");  // wrong type
    EXPECT_EQ(failedCall([] { loadRawResource("NOSUCHTYPE", "DORIXPNG"); }), "FindResource");
    EXPECT_EQ(failedCall([] { loadHTML("TESTEMPTY"); }), "SizeofResource");
}

TEST(ModuleResourcesTest, AFailureCarriesTheSystemMessage) {
    try {
        loadHTML("NOSUCHPAGE");
        FAIL() << "no failure";
    } catch (const WinApiError& e) {
        // what() is the call name, ": ", then the system's text for the error code, which must not
        // be empty.
        EXPECT_EQ(std::string(e.what()), "FindResource: " + systemErrorMessage(e.code().value()));
        EXPECT_FALSE(systemErrorMessage(e.code().value()).empty());
    }
}

TEST(ModuleResourcesTest, WithoutUtf8Bom) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},         {"\xEF", "\xEF"}, {"\xEF\xBB", "\xEF\xBB"}, {bom, ""},
        {bom + "a", "a"}, {bom + bom, bom}, {"a" + bom, "a" + bom},
    };
    // Only one complete mark at the very start is removed: partial marks and marks after other
    // text stay, and a doubled mark loses just its first copy.
    for (const auto& [in, out] : cases) EXPECT_EQ(withoutUtf8Bom(in), out);
}

TEST(ModuleResourcesTest, TheLogoIsA93By67RgbPng) {
    const std::string png = loadRawResource(rT_PNG, "DORIXPNG");
    // 33 bytes cover the 8-byte signature plus the whole IHDR chunk (4 length + 4 type + 13 data +
    // 4 CRC), so every offset read below exists.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG stores integers big-endian, so each byte shifts in below the previous ones.
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), 93u);
    EXPECT_EQ(be32(20), 67u);
    // IHDR data starts at 16: width at 16, height at 20, then bit depth and colour type.
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // colour type: RGB
}

// The file version of hand-made blocks: 32-bit little-endian words.
std::string blockOf(std::initializer_list<std::uint32_t> words, std::size_t extraBytes = 0) {
    std::string b;
    for (const std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) b += static_cast<char>((w >> (8 * i)) & 0xFF);
    // Words are written low byte first, so 0x0001'0002 becomes 02 00 01 00; extraBytes zero bytes
    // go in front to push every word off a 4-byte boundary.
    return std::string(extraBytes, '\0') + b;
}

TEST(FileVersionTest, ScansForTheFixedFileInformation) {
    constexpr std::uint32_t sig = 0xFEEF04BD;
    struct Case {
        const char* name;
        std::string block;
        std::string version;
    };
    // The cases expect the signature to be found only at a 4-byte-aligned offset, with at least 12
    // bytes from it. The word two after it gives the version as high.low 16-bit halves, so (10 <<
    // 16) | 20 reads "10.20". Only the first signature counts, and "?" marks any miss.
    const std::vector<Case> cases = {
        {"empty", "", "?"},
        {"no signature", blockOf({1, 2, 3, 4, 5, 6}), "?"},
        {"at the start", blockOf({sig, 0x10000, 0x0000'0006}), "0.6"},
        {"10.20", blockOf({0, sig, 0x10000, (10u << 16) | 20u, 0}), "10.20"},
        {"largest numbers", blockOf({sig, 0, 0xFFFF'FFFF}), "65535.65535"},
        {"first signature counts", blockOf({sig, 0, 0x0001'0002, sig, 0, 0x0003'0004}), "1.2"},
        {"off a 32-bit boundary", blockOf({sig, 0, 0x0001'0002}, 2), "?"},
        {"fewer than 12 bytes from it", blockOf({0, sig, 0}), "?"},
        {"one byte short", blockOf({sig, 0, 0x0001'0002}).substr(0, 11), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileVersionOfBlock(c.block), c.version);
    }
}

TEST(FileVersionTest, TheExecutablesVersionIs06) {
    // Agrees with the fixed information checked in the version block test below.
    EXPECT_EQ(getModuleFileVersion(), "0.6");
}

// The version block's tree: every node is wLength, wValueLength, wType, a UTF-16 key and its
// value and children, each on a 32-bit boundary.
struct VersionNode {
    std::string key;
    std::string value;  // raw bytes
    // Counts 16-bit characters when type is 1 and bytes otherwise, as parseNode reads it.
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::vector<VersionNode> children;
};

// Little-endian 16-bit read; at + 1 must lie inside b.
std::uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Rounds up to the next multiple of 4: 5 becomes 8, 8 stays 8.
std::size_t aligned(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Reads a node at start and recurses into its children. For the root, the key "VS_VERSION_INFO"
// has 15 characters, so p goes 6 → 36, then past the null terminator to 38, and is aligned to 40
// where the value begins.
VersionNode parseNode(const std::string& b, std::size_t start) {
    VersionNode n;
    const std::size_t end = start + u16(b, start);
    n.valueLength = u16(b, start + 2);
    n.type = u16(b, start + 4);
    std::size_t p = start + 6;
    while (u16(b, p) != 0) n.key += static_cast<char>(u16(b, p)), p += 2;
    p = aligned(p + 2);
    // Text values count 16-bit characters, so their byte length is doubled.
    const std::size_t valueBytes = n.type == 1 ? n.valueLength * 2u : n.valueLength;
    n.value = b.substr(p, valueBytes);
    p = aligned(p + valueBytes);
    // Children fill the rest of the node up to its wLength; each child's own length, padded to 4,
    // moves p to the next one.
    while (p < end) {
        n.children.push_back(parseNode(b, p));
        p = aligned(p + u16(b, p));
    }
    return n;
}

std::string utf16Text(const std::string& v) {
    std::string s;
    // Stops at a null unit or when fewer than two bytes remain.
    for (std::size_t i = 0; i + 1 < v.size() && u16(v, i) != 0; i += 2)
        s += static_cast<char>(u16(v, i));
    return s;
}

TEST(VersionBlockTest, HoldsTheFixedInformationStringTablesAndTranslation) {
    const std::string b = rawBytes(rT_VERSION, "VS_VERSION_INFO");
    // The root's length must equal the whole resource, so the tree covers every byte.
    ASSERT_EQ(u16(b, 0), b.size());
    const VersionNode root = parseNode(b, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    // 52 bytes are 13 32-bit words of fixed file information.
    ASSERT_EQ(root.value.size(), 52u);
    // Signature, structure version, then file and product version word pairs 6, 0, which read as
    // 0.6.
    const std::string fixed = blockOf({0xFEEF04BD, 0x00010000, 6, 0, 6, 0, 0x3F, 0, 4, 1, 0, 0, 0});
    EXPECT_EQ(root.value, fixed);

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& sfi = root.children[0];
    EXPECT_EQ(sfi.key, "StringFileInfo");
    // Table key, then string name, then text.
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const auto& table : sfi.children)
        for (const auto& s : table.children) tables[table.key][s.key] = utf16Text(s.value);
    ASSERT_EQ(tables.size(), 2u);
    for (const std::string t : {"040904b0", "041904e3"}) {
        SCOPED_TRACE(t);
        auto& tab = tables[t];
        EXPECT_EQ(tab["FileDescription"], "KorvelHTTP");
        EXPECT_EQ(tab["FileVersion"], "0, 6, 0, 0");
        EXPECT_EQ(tab["InternalName"], "KorvelHTTP");
        EXPECT_EQ(tab["ProductName"], "KorvelHTTP");
        EXPECT_EQ(tab["ProductVersion"], "0, 6, 0, 0");
        EXPECT_FALSE(tab["CompanyName"].empty());
        EXPECT_FALSE(tab["LegalCopyright"].empty());
        EXPECT_EQ(tab["OriginalFilename"], "KorvelHTTP.exe");
    }
    // Only the second table has a Comments entry.
    EXPECT_EQ(tables["041904e3"]["Comments"], "KorvelHTTP");
    EXPECT_EQ(tables["040904b0"].count("Comments"), 0u);

    const VersionNode& vfi = root.children[1];
    EXPECT_EQ(vfi.key, "VarFileInfo");
    ASSERT_EQ(vfi.children.size(), 1u);
    EXPECT_EQ(vfi.children[0].key, "Translation");
    // The two language and code page pairs as little-endian 16-bit values, matching the table keys
    // 040904b0 and 041904e3.
    EXPECT_EQ(vfi.children[0].value, std::string("\x09\x04\xB0\x04\x19\x04\xE3\x04", 8));
}

}  // namespace
}  // namespace korvel
