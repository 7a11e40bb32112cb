// Throughput of the acquisition path without the socket: the receive buffer (framer and
// carry-over), the byte filter and updateInfo, over a realistic mix of frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "acquisition/wits0_frame.hpp"
#include "acquisition/wits0_parse.hpp"
#include "core/korvel_defs.hpp"
#include "frame_mix.hpp"

namespace korvel::bench {
namespace {

// Feeds the stream in receives of at most `receiveSize` bytes, as the socket would give them.
void runStream(benchmark::State& state, const std::string& stream, std::size_t receiveSize) {
    CurInfo info;
    std::size_t chunks = 0;
    for (auto _ : state) {
        WitsReceiveBuffer buffer;
        for (std::size_t pos = 0; pos < stream.size();) {
            const std::size_t r = std::min({receiveSize, buffer.freeSize(), stream.size() - pos});
            std::memcpy(buffer.freeSpace(), stream.data() + pos, r);
            pos += r;
            const WitsReceiveBuffer::Step step = buffer.take(r);
            if (step.outcome == WitsReceiveBuffer::Outcome::chunk) {
                info = updateInfo(step.frameText, utcNow(), info);
                ++chunks;
            }
        }
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["chunks/s"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kIsRate);
}

const std::string& stream() {
    static const std::string s = mixStream(2000);
    return s;
}

// The socket gives whatever is there: full 4096-byte receives when frames queue up.
void BM_FullReceives(benchmark::State& state) {
    runStream(state, stream(), witsBufferSize);
}
BENCHMARK(BM_FullReceives);

// One frame per receive, the telemetry computer's usual pace.
void BM_OneFramePerReceive(benchmark::State& state) {
    runStream(state, stream(), mixFrame(0).size());
}
BENCHMARK(BM_OneFramePerReceive);

// Small receives: frames arrive over several receives and are carried over.
void BM_SmallReceives(benchmark::State& state) {
    runStream(state, stream(), 200);
}
BENCHMARK(BM_SmallReceives);

// The pieces alone.
void BM_Filter(benchmark::State& state) {
    const std::string chunk = stream().substr(0, witsBufferSize);
    char out[witsBufferSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(filterFrameBytes(chunk.data(), chunk.size(), out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk.size()));
}
BENCHMARK(BM_Filter);

void BM_UpdateInfoOneFrame(benchmark::State& state) {
    const std::string frame = filterFrameBytes(mixFrame(7));
    const CurInfo info = updateInfo(filterFrameBytes(mixStream(3)), utcNow(), CurInfo{});
    for (auto _ : state) benchmark::DoNotOptimize(updateInfo(frame, utcNow(), info));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_UpdateInfoOneFrame);

}  // namespace
}  // namespace korvel::bench

BENCHMARK_MAIN();
