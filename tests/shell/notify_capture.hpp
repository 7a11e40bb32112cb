// Test helper: a notification sender that keeps every record instead of showing it, and a
// ShellExecuteProc that keeps every address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell_execute.hpp"
#include "shell_notify_icon.hpp"

namespace korvel::test {

struct SentRecord {
    std::uint32_t message;
    NotifyIconRecord record;
};

inline std::vector<SentRecord> sentRecords;
inline bool shellAccepts = true;

inline bool captureRecord(std::uint32_t message, const NotifyIconRecord& record) {
    sentRecords.push_back({message, record});
    return shellAccepts;
}

inline std::vector<std::string> openedAddresses;

inline std::intptr_t captureOpen(const std::string& file) {
    openedAddresses.push_back(file);
    return 42;
}

// Both replaced for the life of the test program.
inline void captureShell() {
    setNotifyIconSender(&captureRecord);
    setShellExecuteProc(&captureOpen);
}

// The text of a UTF-16 field up to its first 0 unit.
template <class Field>
std::u16string fieldText(const Field& field) {
    std::u16string s;
    for (char16_t u : field) {
        if (u == 0) break;
        s += u;
    }
    return s;
}

}  // namespace korvel::test
