#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "find_window.hpp"
#include "notify_capture.hpp"
#include "tray_icon.hpp"
#include "tray_window_posix.hpp"
#include "win_error.hpp"

namespace korvel {
namespace {

// Another process's window, as far as the mark goes: a socket bound under the same name.
class ForeignMark {
  public:
    ForeignMark() {
        const std::string name = windowMarkName("KorvelHTTP", "KorvelHTTP");
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.data(), name.size());
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())) == 0;
    }
    ~ForeignMark() { ::close(fd_); }
    bool bound() const { return bound_; }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

TEST(WindowMarkTest, MarkOfAnotherProcessIsFoundAndBlocksCreation) {
    test::captureShell();
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr);
    {
        const ForeignMark other;
        ASSERT_TRUE(other.bound());
        EXPECT_NE(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr);
        EXPECT_EQ(findWindow("KorvelHTTP", "other"), nullptr);
        try {
            trayIconInit(terminatorInit(), "http://127.0.0.1/info");
            ADD_FAILURE() << "the window was created under a name that is taken";
        } catch (const WinApiError& e) {
            EXPECT_EQ(e.call(), "CreateWindowEx");
            EXPECT_EQ(e.code(), static_cast<unsigned long>(EADDRINUSE));
        }
        EXPECT_TRUE(test::sentRecords.empty()) << "no icon without a window";
    }
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr) << "the mark ends with its socket";
}

TEST(WindowMarkTest, MarkNameHoldsClassAndTitle) {
    EXPECT_EQ(windowMarkName("KorvelHTTP", "KorvelHTTP"),
              std::string("\0KorvelHTTP\0KorvelHTTP", 22));
    EXPECT_NE(windowMarkName("ab", "c"), windowMarkName("a", "bc"));
}

}  // namespace
}  // namespace korvel
