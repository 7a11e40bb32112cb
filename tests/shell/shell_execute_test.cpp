#include "shell/shell_execute.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvel {
namespace {

#ifdef _WIN32
TEST(ShellExecuteTest, MissingFileIsReportedThroughTheResult) {
    EXPECT_LE(shellExecute("C:\\korvel-no-such-folder\\no-such-file.korvel"), 32);
}
#else
namespace fs = std::filesystem;

// PATH set to a folder of our own for the duration of a test.
class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("korvel-open-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const char* old = std::getenv("PATH");
        oldPath_ = old ? old : "";
        ::setenv("PATH", dir_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // An xdg-open that writes its argument count and arguments, one a line, to a file (PATH
    // holds nothing else, so other commands are named in full).
    void fakeOpener() {
        const fs::path script = dir_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ echo $#; for a in \"$@\"; do echo \"$a\"; done; } > '"
                              << (dir_ / "args.tmp").string() << "'\n/bin/mv '"
                              << (dir_ / "args.tmp").string() << "' '" << (dir_ / "args").string()
                              << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string waitForArgs() {
        // the opener runs on its own; a loaded machine may start it late
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir_ / "args") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(dir_ / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::string oldPath_;
};

TEST_F(ShellExecuteTest, AddressIsOneArgumentAndNoShellSeesIt) {
    fakeOpener();
    const std::string address = "http://127.0.0.1:8080/info?a=1&b=$(touch pwned) ;x";
    EXPECT_GT(shellExecute(address), 32);
    EXPECT_EQ(waitForArgs(), "1\n" + address + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellExecuteTest, MissingOpenerIsReportedThroughTheResult) {
    EXPECT_LE(shellExecute("http://127.0.0.1/info"), 32);
}

TEST_F(ShellExecuteTest, OpenerThatIsNotExecutableIsNotUsed) {
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\n";
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_LE(shellExecute("http://127.0.0.1/info"), 32);
}
#endif

}  // namespace
}  // namespace korvel
