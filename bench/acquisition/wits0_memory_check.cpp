// Memory over a long run: 10^6 frames through the receive buffer, the filter and updateInfo,
// with the holder replaced after every chunk as the acquisition thread does. Prints the peak
// resident set size at checkpoints; it should stay flat after the first frames.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/wits0_frame.hpp"
#include "acquisition/wits0_parse.hpp"
#include "core/korvel_defs.hpp"
#include "frame_mix.hpp"

namespace {

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main() {
    using namespace korvel;
    constexpr std::size_t total = 1'000'000;
    constexpr std::size_t distinct = 1000;  // frames with different values, cycled
    std::vector<std::string> frames;
    for (std::size_t n = 0; n < distinct; ++n) frames.push_back(bench::mixFrame(n));

    const InfoHolderPtr holder = initInfo();
    WitsReceiveBuffer buffer;
    std::size_t chunks = 0;
    std::printf("%10s %14s\n", "frames", "peak RSS KiB");
    std::printf("%10d %14ld\n", 0, peakRssKiB());
    for (std::size_t n = 0; n < total; ++n) {
        const std::string& f = frames[n % distinct];
        // Each frame arrives in one or two receives.
        const std::size_t cut = n % 3 == 0 ? f.size() / 2 : f.size();
        for (std::size_t pos = 0; pos < f.size();) {
            const std::size_t r = std::min((pos == 0 ? cut : f.size()) - pos, buffer.freeSize());
            std::memcpy(buffer.freeSpace(), f.data() + pos, r);
            pos += r;
            const WitsReceiveBuffer::Step step = buffer.take(r);
            if (step.outcome == WitsReceiveBuffer::Outcome::chunk) {
                putInfo(holder, updateInfo(step.frameText, utcNow(), *getInfo(holder)));
                ++chunks;
            }
        }
        const std::size_t done = n + 1;
        if (done == 1000 || done == 10'000 || done == 100'000 || done == total)
            std::printf("%10zu %14ld\n", done, peakRssKiB());
    }
    const auto info = getInfo(holder);
    std::printf("chunks %zu, items %zu, last depth %s\n", chunks, info->itms.size(),
                info->zaboy.c_str());
    return chunks == total ? 0 : 1;
}
