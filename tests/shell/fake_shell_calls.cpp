// The shell's outside calls for the tests: every record and address is kept, nothing reaches
// a tray or a browser.
#include "notify_capture.hpp"
#include "shell/shell_execute.hpp"

namespace korvel {

bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record) {
    test::sentRecords.push_back({message, record});
    return test::shellAccepts;
}

std::intptr_t shellExecute(const std::string& file) {
    test::openedAddresses.push_back(file);
    return 42;
}

}  // namespace korvel
