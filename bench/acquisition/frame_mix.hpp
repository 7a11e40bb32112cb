// A realistic WITS level 0 stream for the benchmarks: frames with the bottom-hole depth, the
// toolface sector and 20 KORVEL lines of varied codes and values, CR LF line ends.
#pragma once

#include <cstddef>
#include <string>

namespace korvel::bench {

inline std::string mixFrame(std::size_t n) {
    static const int codes[] = {4, 5,  6,  7,  8,  9, 4,  11, 12, 13,
                                4, 15, 16, 17, 23, 4, 26, 29, 36, 0};
    std::string f = "&&\r\n";
    f += "0110" + std::to_string(1000 + n % 9000) + "." + std::to_string(n % 10) + "\r\n";
    f += "0722" + std::to_string(n % 360) + ".5\r\n";
    f += "0723" + std::to_string(15 + n % 30) + "\r\n";
    for (std::size_t i = 0; i < 20; ++i) {
        const int code = codes[(i + n) % 20];
        f += "2210KORVEL:" + std::to_string(1 + (n + i) % 9) + "|" + std::to_string(code) + "|" +
             std::to_string(i) + "|" + (i % 3 == 0 ? "+" : "") +
             std::to_string((n * 7 + i * 13) % 360) + "." + std::to_string(i % 10) + "|\r\n";
    }
    return f + "!!\r\n";
}

// `frames` frames one after another.
inline std::string mixStream(std::size_t frames) {
    std::string s;
    for (std::size_t n = 0; n < frames; ++n) s += mixFrame(n);
    return s;
}

}  // namespace korvel::bench
