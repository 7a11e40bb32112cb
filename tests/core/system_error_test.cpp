/*
 * Checks how raiseError and currentDirectory report system failures. The thrown
 * std::system_error's text puts the call names first, each followed by a colon, then the system's
 * message. Its code carries the given number in systemErrorCategory. systemFailure runs a callable
 * and hands back what() and the code, or "no failure" if nothing is thrown. On POSIX, getcwd is
 * made to fail by removing the current directory.
 */
#include "core/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/current_dir.hpp"
#endif

namespace korvel {
namespace {

// The failure that `f` raises, taken as every system failure is taken.
std::string systemFailure(const std::function<void()>& f, std::error_code& code) {
    // Only std::system_error is caught, so a throw of any other type escapes and gtest reports the
    // test as failed.
    try {
        f();
    } catch (const std::system_error& e) {
        code = e.code();
        return e.what();
    }
    return "no failure";
}

TEST(SystemErrorTest, AWindowsCallsFailureNamesItFirstAndCarriesTheSystemsCode) {
    // 2 is ERROR_FILE_NOT_FOUND on Windows and ENOENT elsewhere
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the Windows call alone", [] { raiseError("FindResource", 2); },
         "FindResource: " + systemErrorMessage(2)},
        {"with the POSIX call", [] { raiseError("CreateWindowEx", "bind", 2); },
         "CreateWindowEx: bind: " + systemErrorMessage(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code code;
        EXPECT_EQ(systemFailure(c.raise, code), c.text);
        EXPECT_EQ(code, std::error_code(2, systemErrorCategory()));
    }
    // The same failure caught as WinApiError must still expose the Windows call name through
    // call(); a throw of another type escapes this block and fails the test.
    try {
        raiseError("SizeofResource", 2);
    } catch (const WinApiError& e) {
        EXPECT_STREQ(e.call(), "SizeofResource");
    }
}

#ifndef _WIN32
TEST(SystemErrorTest, TheCurrentDirectorysStandInNamesGetcwd) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-gone-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the created directory; entering
    // it and then removing it leaves the process in a directory that no longer exists.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    ASSERT_EQ(::chdir(pattern.c_str()), 0);
    ASSERT_EQ(::rmdir(pattern.c_str()), 0);
    std::error_code code;
    const std::string text = systemFailure([] { currentDirectory(); }, code);
    // Restored before any check, so that later tests run in a directory that exists.
    std::filesystem::current_path(back);
    EXPECT_EQ(text, "GetCurrentDirectory: getcwd: " + systemErrorMessage(ENOENT));
    EXPECT_EQ(code, std::errc::no_such_file_or_directory);
}
#endif

}  // namespace
}  // namespace korvel
