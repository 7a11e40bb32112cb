#include <windows.h>

#include "core/system_error.hpp"
#include "core/text_utf.hpp"
#include "web/module_resources.hpp"

namespace korvel {

ModuleResource getModuleResource(const ResourceType& type, const std::string& name) {
    const HMODULE module = GetModuleHandleW(nullptr);
    if (module == nullptr) raiseLastError("GetModuleHandle");

    const std::wstring wideName = toWide(name);
    std::wstring wideType;
    LPCWSTR typeArg = nullptr;
    if (const auto* id = std::get_if<std::uint16_t>(&type)) {
        typeArg = MAKEINTRESOURCEW(*id);
    } else {
        wideType = toWide(std::get<std::string>(type));
        typeArg = wideType.c_str();
    }

    const HRSRC found = FindResourceW(module, wideName.c_str(), typeArg);
    if (found == nullptr) raiseLastError("FindResource");
    const HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) raiseLastError("LoadResource");
    const void* locked = LockResource(loaded);
    if (locked == nullptr) raiseLastError("LockResource");
    const DWORD size = SizeofResource(module, found);
    if (size == 0) raiseLastError("SizeofResource");
    return {static_cast<const unsigned char*>(locked), static_cast<std::int32_t>(size)};
}

}  // namespace korvel
