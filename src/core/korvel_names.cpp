#include "core/korvel_names.hpp"

#include <array>
#include <string_view>

namespace korvel {
namespace {

struct VtRow {
    std::string_view name;  // empty: the code has no name of its own
    bool forItms;
};

// Codes 0 to 42; every higher code is nameless and outside the list.
constexpr std::array<VtRow, 43> vtTable{{
    {"Синхр", true},  {"", false},      {"", false},      {"Заб", false},   {"Откл", true},
    {"Зенит", true},  {"Азим", true},   {"Темп", true},   {"Гамм", true},   {"Обор", true},
    {"Rпл", true},    {"Вибр", true},   {"Давл", true},   {"ДавлВ", true},  {"Резис", true},
    {"Uбатт", true},  {"Rгр", true},    {"Uбтт", false},  {"ТипОп", false}, {"ОтклТ", false},
    {"КоррО", false}, {"КоррЗ", false}, {"КоррА", false}, {"Магн!", true},  {"Вибр!", true},
    {"", true},       {"Ампл", true},   {"Rнапр", true},  {"", true},       {"Стат", true},
    {"", false},      {"ДМК", false},   {"МП", true},     {"КЗам", false},  {"УзПол", false},
    {"", false},      {"Gx", true},     {"Gy", true},     {"Gz", true},     {"Bx", true},
    {"By", true},     {"Bz", true},     {"КДС", true},
}};

std::array<std::string, 256> buildNames() {
    std::array<std::string, 256> names;
    for (int code = 0; code < 256; ++code) {
        if (code < static_cast<int>(vtTable.size()) && !vtTable[code].name.empty())
            names[code] = std::string(vtTable[code].name);
        else
            names[code] = "\xE2\x84\x96" + std::to_string(code);  // U+2116 NUMERO SIGN
    }
    return names;
}

}  // namespace

bool vtForItms(ValueType code) {
    return code < vtTable.size() && vtTable[code].forItms;
}

const std::string& getParamShortName(ValueType code) {
    static const std::array<std::string, 256> names = buildNames();  // built once, thread-safe
    return names[code];
}

}  // namespace korvel
