#include "support/pages_test_support.hpp"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace korvel::test {

std::string templateFileBytes(std::string_view name) {
    const std::string path = std::string(KORVEL_RESOURCES_DIR) + "/" + std::string(name) + ".html";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string templateBytes(std::string_view name) {
    std::string bytes = templateFileBytes(name);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return bytes;
}

const TemplateForest& templateForest(std::string_view name) {
    static std::mutex m;
    static std::map<std::string, TemplateForest, std::less<>> forests;
    std::lock_guard lock(m);
    auto it = forests.find(name);
    if (it == forests.end())
        it = forests.emplace(std::string(name), splitTemplate(templateBytes(name))).first;
    return it->second;
}

UtcTime utcAt(int hour, int minute) {
    using namespace std::chrono;
    return UtcTime(sys_days{year{2026} / December / 15} + hours(hour) + minutes(minute));
}

KorvelParam received(int hour, int minute, char mark, std::string value) {
    return KorvelParam{utcAt(hour, minute), static_cast<std::uint8_t>(mark), std::move(value)};
}

CurInfo defaultInfo() {
    CurInfo info;
    info.tz = TimeZone{};
    return info;
}

std::size_t countOf(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

}  // namespace korvel::test
