#include "core/file_io.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace korvel {
namespace {

std::filesystem::path fsPath(const std::string& utf8Path) {
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

}  // namespace

bool isExistingFile(const std::string& utf8Path) {
    std::error_code ec;
    const auto st = std::filesystem::status(fsPath(utf8Path), ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

std::optional<std::string> readWholeFile(const std::string& utf8Path) {
    std::ifstream in(fsPath(utf8Path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const std::string& utf8Path, const std::string& bytes) {
    std::ofstream out(fsPath(utf8Path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace korvel
