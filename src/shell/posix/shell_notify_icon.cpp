// Shell_NotifyIconW: the icons are kept by window and identifier; a balloon is one line on
// standard error.
#include "shell/posix/layer.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/stderr_text.hpp"
#include "core/text_utf.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {
namespace {

// Icons are kept only by window and identifier; the tip, icon and callback of a record are not
// stored.
struct TrayArea {
    std::mutex m;
    std::set<std::pair<WindowHandle, std::uint32_t>> icons;
};

TrayArea& trayArea() {
    // Never deleted, so the set is still there for calls made while the process is exiting.
    static TrayArea* area = new TrayArea;  // lives until the process ends
    return *area;
}

template <std::size_t N>
std::string fieldText(const std::array<char16_t, N>& field) {
    // Counts units up to the first zero, or the whole array when there is none, so a field without
    // a terminator still stops at N.
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return fromUtf16(std::u16string_view(field.data(), n));
}

void writeBalloon(const NotifyIconRecord& r) {
    writeToStderr(fieldText(r.szInfoTitle) + ": " + fieldText(r.szInfo) + "\n");
}

}  // namespace

// Adding works only for a new key, modifying or focusing only for a present one, deleting only
// when something was removed; any other message is refused.
bool trayShellNotify(std::uint32_t message, const NotifyIconRecord& record) {
    auto& area = trayArea();
    const auto key = std::make_pair(record.hWnd, record.uID);
    bool accepted = false;
    {
        std::lock_guard lock(area.m);
        const bool present = area.icons.count(key) != 0;
        switch (message) {
            case nIM_ADD:
                accepted = !present && area.icons.insert(key).second;
                break;
            case nIM_MODIFY:
            case nIM_SETFOCUS:
                accepted = present;
                break;
            case nIM_DELETE:
                accepted = area.icons.erase(key) != 0;
                break;
            default:
                break;
        }
    }
    // The balloon is written after the lock is released, and only for an accepted add or modify
    // that carries the info flag.
    if (accepted && (message == nIM_ADD || message == nIM_MODIFY) &&
        (record.uFlags & nIF_INFO) != 0)
        writeBalloon(record);
    return accepted;
}

namespace imported {

bool c_Shell_NotifyIcon(std::uint32_t message, void* data) {
    return trayShellNotify(message, *static_cast<const NotifyIconRecord*>(data));
}

}  // namespace imported

bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record) {
    // The copy is made because c_Shell_NotifyIcon takes a pointer that is not const.
    NotifyIconRecord copy = record;
    return imported::c_Shell_NotifyIcon(message, &copy);
}

}  // namespace korvel
