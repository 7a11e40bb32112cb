// The resources built into the executable (page templates, script, logo, version block), and
// its version number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "web/pages/text2tree.hpp"

namespace korvel {

// A resource type: a predefined numeric type or a custom type name.
using ResourceType = std::variant<std::uint16_t, std::string>;

inline constexpr std::uint16_t rT_VERSION = 16;
inline constexpr std::uint16_t rT_HTML = 23;
inline const std::string rT_PNG = "PNG";
inline const std::string rT_JSCRIPT = "JSCRIPT";

// The bytes of a resource inside the loaded executable; valid for the life of the process.
struct ModuleResource {
    const unsigned char* data = nullptr;
    std::int32_t size = 0;  // at least 1
};

// Finds a resource of the executable; raises WinApiError naming the call that failed
// ("GetModuleHandle", "FindResource", "LoadResource", "LockResource", "SizeofResource").
ModuleResource getModuleResource(const ResourceType& type, const std::string& name);

// The bytes without a leading UTF-8 byte-order mark.
std::string withoutUtf8Bom(std::string_view bytes);

// A copy of a text resource without its leading UTF-8 byte-order mark.
std::string loadTextResource(const ResourceType& type, const std::string& name);
std::string loadHTML(const std::string& name);
std::string loadJScript(const std::string& name);

// The forest of the RT_HTML resource `name`.
// Nothing in the program calls it: the server loads its templates once at start-up and splits
// each once, at its first use (web/server_values.hpp).
TemplateForest loadAndParseHTML(const std::string& name);

// A copy of all the bytes of a resource whose type is given by name.
std::string loadRawResource(const std::string& typeName, const std::string& name);

// The file version in a version block, "major.minor" of dwFileVersionMS; "?" when the block
// holds no fixed file information.
std::string fileVersionOfBlock(std::string_view block);

// The file version of the executable's own version block.
std::string getModuleFileVersion();

}  // namespace korvel
