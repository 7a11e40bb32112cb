// The current-information holder with the acquisition thread's way of writing it: one writer
// folding frames into new records, several readers taking snapshots.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/wits0_parse.hpp"
#include "core/korvel_defs.hpp"

namespace korvel {
namespace {

TEST(InfoHolderConcurrencyTest, ReadersAlwaysSeeWholeRecords) {
    const InfoHolderPtr holder = initInfo();
    constexpr int frames = 3000;
    std::atomic<bool> writing{true};
    std::atomic<int> badSnapshots{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            long lastSeen = -1;
            while (writing.load()) {
                const std::shared_ptr<const CurInfo> s = getInfo(holder);
                // Every frame sets the depth, the zenith and a toolface reading to one number:
                // a snapshot mixing two frames would show two numbers.
                const long n = s->zaboy.empty() ? -1 : std::stol(s->zaboy);
                const bool whole = s->incl.size() == std::size_t(inclinCnt) &&
                                   s->itms.size() <= std::size_t(maxLastList) &&
                                   (n < 0 || (s->zen.v == s->zaboy && s->incl[0].v == s->zaboy &&
                                              s->itms.back().p.v == s->zaboy)) &&
                                   n >= lastSeen;
                if (!whole) ++badSnapshots;
                lastSeen = n;
            }
        });
    }

    for (int i = 0; i < frames; ++i) {
        const std::string n = std::to_string(i);
        const std::string text =
            "&&\n0110" + n + "\n2210KORVEL:9|5|x|" + n + "|\n2210KORVEL:9|4|x|" + n + "|\n!!\n";
        putInfo(holder, updateInfo(text, utcNow(), *getInfo(holder)));
    }
    writing = false;
    for (std::thread& t : readers) t.join();

    EXPECT_EQ(badSnapshots.load(), 0);
    const auto last = getInfo(holder);
    EXPECT_EQ(last->zaboy, std::to_string(frames - 1));
    EXPECT_EQ(last->itms.size(), std::size_t(maxLastList));
}

}  // namespace
}  // namespace korvel
