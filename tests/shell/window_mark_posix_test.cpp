#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "notify_capture.hpp"
#include "shell/find_window.hpp"
#include "shell/posix/layer.hpp"
#include "shell/tray_icon.hpp"

namespace korvel {
namespace {

// Another process's window, as far as the mark goes: a socket bound under the name of its
// user's window.
class ForeignMark {
  public:
    explicit ForeignMark(unsigned long userId = ::getuid()) {
        const std::string name = windowMarkName(trayWindowClass, trayWindowTitle, userId);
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
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr);
    {
        const ForeignMark other;
        ASSERT_TRUE(other.bound());
        EXPECT_NE(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr);
        EXPECT_EQ(findWindow("KorvelHTTP", "other"), nullptr);
        // the copy that took the mark after this one looked for it: this one gives way
        EXPECT_THROW(trayIconInit(terminatorInit(), "http://127.0.0.1/info"), WindowMarkTaken);
        EXPECT_TRUE(test::sentRecords.empty()) << "no icon without a window";
    }
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr) << "the mark ends with its socket";
}

// FindWindowW sees the windows of the caller's own session only: another user's copy is no
// copy of ours.
TEST(WindowMarkTest, MarkOfAnotherUserIsNotOurs) {
    const ForeignMark otherUser(::getuid() + 1);
    ASSERT_TRUE(otherUser.bound());
    EXPECT_EQ(findWindow(trayWindowClass, trayWindowTitle), nullptr);
}

TEST(WindowMarkTest, MarkNameHoldsUserClassAndTitle) {
    EXPECT_EQ(windowMarkName("KorvelHTTP", "KorvelHTTP", 1000),
              std::string("\0KorvelWindow.1000\0KorvelHTTP\0KorvelHTTP", 40));
    EXPECT_EQ(windowMarkName("a", "b"), windowMarkName("a", "b", ::getuid()));
    EXPECT_NE(windowMarkName("ab", "c", 0), windowMarkName("a", "bc", 0));
    EXPECT_NE(windowMarkName("a", "b", 0), windowMarkName("a", "b", 1));
}

}  // namespace
}  // namespace korvel
