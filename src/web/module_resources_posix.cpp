#include <cerrno>
#include <mutex>
#include <vector>

#include "core/system_error.hpp"
#include "web/module_resources.hpp"
#include "web/module_resources_posix.hpp"

namespace korvel {
namespace {

struct Tables {
    std::mutex m;
    std::vector<std::pair<const ResourceEntry*, std::size_t>> list;
};

Tables& tables() {
    static Tables* t = new Tables;  // used by static initialisers; lives until the process ends
    return *t;
}

bool typeMatches(const ResourceEntry& e, const ResourceType& type) {
    if (const auto* id = std::get_if<std::uint16_t>(&type)) return e.typeId == *id;
    return e.typeId == 0 && std::get<std::string>(type) == e.typeName;
}

}  // namespace

ResourceTableRegistration::ResourceTableRegistration(const ResourceEntry* entries,
                                                     std::size_t count) {
    auto& t = tables();
    std::lock_guard lock(t.m);
    t.list.emplace_back(entries, count);
}

ModuleResource getModuleResource(const ResourceType& type, const std::string& name) {
    const ResourceEntry* found = nullptr;
    {
        auto& t = tables();
        std::lock_guard lock(t.m);
        for (const auto& [entries, count] : t.list) {
            for (std::size_t i = 0; i < count && found == nullptr; ++i)
                if (typeMatches(entries[i], type) && name == entries[i].name) found = &entries[i];
        }
    }
    if (found == nullptr) raiseError("FindResource", ENOENT);
    if (found->size == 0) raiseError("SizeofResource", ENODATA);
    return {found->data, found->size};
}

}  // namespace korvel
