// A connection for which the system gives no thread: with the address space used up, the
// server refuses it as at a cap, with a 503 answer, and goes on serving once threads can be
// had again. A test program of its own, as it limits the address space of its process.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_http_client.hpp"
#include "test_server.hpp"
#include "web/http_server.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using test::TestConnection;

// The address space that the process has mapped now.
std::size_t addressSpaceInUse() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the address space to what is in use and `room` more until it is destroyed: a thread
// whose stack reserve does not fit cannot start, while small allocations still find room.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::size_t room) {
        ::getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = addressSpaceInUse() + room;
        set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() {
        if (set_) ::setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isSet() const { return set_; }

  private:
    rlimit old_{};
    bool set_ = false;
};

TEST(ThreadShortageTest, AConnectionThatGetsNoThreadIsRefusedWith503) {
    const std::uint16_t port = test::startTestServer();
    {
        const auto a = test::httpRequest(port, "GET", "/toolface.json");
        ASSERT_TRUE(a && a->status == 200u) << "the server does not answer";
    }

    // Connections are served while threads can be had (a stack that an ended thread left
    // may be taken again), and kept open so that their threads hold their stacks; then each
    // new one must be refused with its 503, never closed without an answer.
    constexpr std::size_t roomForSmallThings = 192 * 1024;  // no stack reserve fits in it
    static_assert(roomForSmallThings < connectionStackReserve);
    std::vector<std::unique_ptr<TestConnection> > served;
    int refused = 0;
    int lost = 0;
    {
        AddressSpaceLimit limit(roomForSmallThings);
        ASSERT_TRUE(limit.isSet());
        for (int i = 0; i < 200 && refused < 5 && lost == 0; ++i) {
            auto c = std::make_unique<TestConnection>(port);
            if (!c->send("GET", "/toolface.json")) {
                ++lost;
                break;
            }
            const auto a = c->receive();
            if (a && a->status == 200u) {
                served.push_back(std::move(c));
            } else if (a && a->status == 503u && c->waitForClose(15s)) {
                ++refused;
                EXPECT_FALSE(a->keepAlive);
                EXPECT_EQ(a->header("Retry-After"), "1");
            } else {
                ++lost;
            }
        }
    }
    EXPECT_EQ(lost, 0) << "a connection closed without an answer, after " << served.size()
                       << " served and " << refused << " refused";
    EXPECT_EQ(refused, 5) << served.size() << " served";
    // with room again, new connections are served, and so are the ones kept
    const auto again = test::httpRequest(port, "GET", "/toolface.json");
    EXPECT_TRUE(again && again->status == 200u);
    for (auto& c : served) {
        ASSERT_TRUE(c->send("GET", "/toolface.json"));
        const auto a = c->receive();
        EXPECT_TRUE(a && a->status == 200u);
    }
}

}  // namespace
}  // namespace korvel
