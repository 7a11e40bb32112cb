#include "web/module_resources.hpp"

namespace korvel {
namespace {

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
constexpr std::uint32_t fixedFileInfoSignature = 0xFEEF04BD;

std::uint32_t wordAt(std::string_view bytes, std::size_t offset) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i)
        w |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return w;
}

std::string_view bytesOf(const ModuleResource& r) {
    return {reinterpret_cast<const char*>(r.data), static_cast<std::size_t>(r.size)};
}

}  // namespace

std::string withoutUtf8Bom(std::string_view bytes) {
    if (bytes.size() > 2 && bytes.substr(0, 3) == utf8Bom) bytes.remove_prefix(3);
    return std::string(bytes);
}

std::string loadTextResource(const ResourceType& type, const std::string& name) {
    return withoutUtf8Bom(bytesOf(getModuleResource(type, name)));
}

std::string loadHTML(const std::string& name) {
    return loadTextResource(rT_HTML, name);
}

std::string loadJScript(const std::string& name) {
    return loadTextResource(rT_JSCRIPT, name);
}

std::string loadRawResource(const std::string& typeName, const std::string& name) {
    return std::string(bytesOf(getModuleResource(typeName, name)));
}

std::string fileVersionOfBlock(std::string_view block) {
    // The fixed file information starts with its signature on a 32-bit boundary; it counts
    // only where the signature, dwStrucVersion and dwFileVersionMS all lie inside the block.
    for (std::size_t off = 0; off + 12 <= block.size(); off += 4) {
        if (wordAt(block, off) != fixedFileInfoSignature) continue;
        const std::uint32_t ms = wordAt(block, off + 8);
        return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF);
    }
    return "?";
}

std::string getModuleFileVersion() {
    return fileVersionOfBlock(bytesOf(getModuleResource(rT_VERSION, "VS_VERSION_INFO")));
}

TemplateForest loadAndParseHTML(const std::string& name) {
    return splitTemplate(loadHTML(name));
}

}  // namespace korvel
