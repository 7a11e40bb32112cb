// Test helper: what the recording stand-in of the shell's outside calls
// (fake_shell_calls.cpp, linked in place of the real ones) was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell_notify_icon.hpp"

namespace korvel::test {

struct SentRecord {
    std::uint32_t message;
    NotifyIconRecord record;
};

inline std::vector<SentRecord> sentRecords;
inline bool shellAccepts = true;

inline std::vector<std::string> openedAddresses;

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
