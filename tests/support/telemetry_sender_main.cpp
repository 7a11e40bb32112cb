// korvel_telemetry_sender: a stand-in telemetry computer for whole-program runs. It listens on
// the loopback interface (or an address of a test's own network namespace) and sends WITS
// level 0 bytes to every client that connects.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/telemetry_sender.hpp"

namespace {

using namespace std::chrono_literals;
using korvel::testing::TelemetrySender;
using Clock = std::chrono::steady_clock;

// Printed unchanged by --help, which then exits with status 0; the statuses it lists come from
// usageError (2), a failed TelemetrySender construction in main (1) and the end of the
// --max-seconds loop (0).
constexpr const char* helpText =
    R"(Usage: korvel_telemetry_sender [options]

Listens on the loopback interface (or on a numeric address that a test has made for itself,
inside a network namespace of its own) and plays a WITS level 0 telemetry computer: every
client that connects gets the payload (once, or again every --repeat-ms), and the connection
then stays open and silent unless --then says otherwise. Nothing the client sends is looked at.

Options:
  --host H          127.0.0.1 (default), ::1, or another numeric address of this machine
  --port P          the port to listen on; 0 (default) picks a free one
  --port-file F     write the port number, followed by a newline, to F once listening
  --frames-file F   the payload is the bytes of F as they stand (binary)
  --frame TEXT      the payload is TEXT with the escapes \r \n \t \\ and \xHH; may be
                    given several times, the texts are joined in order (after the file's
                    bytes when both are given)
                    without --frames-file and --frame a built-in frame is sent: zenith,
                    azimuth, a toolface reading, bottom-hole depth and the toolface sector
  --vary            every "{n}" in the payload becomes the number of the send (1, 2, ...)
                    on that connection, so that values change from send to send
  --repeat-ms N     send the payload again every N milliseconds (default: once)
  --count K         at most K sends per connection (default: 1, or unlimited with
                    --repeat-ms)
  --split N         send each payload in pieces of at most N bytes ...
  --pause-ms N      ... pausing N milliseconds between pieces (default 50)
  --then WHAT       after the last send: "silent" (default, keep the connection open),
                    "close" (orderly close) or "reset" (RST)
  --silent          accept connections and never send anything
  --max-seconds S   exit after S seconds (default 0: run until killed)
  --verbose         report connections and sends on standard error
  --help            this text

On start it prints "listening HOST PORT" on standard output. Exit status 0 after
--max-seconds, 2 for a bad command line, 1 when it cannot listen at the address and port.
)";

// Filled by parse: after parsing, count -1 means no limit, repeatMs 0 means a single send, and
// split 0 means the payload goes out in one piece.
struct Settings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string portFile;
    std::string payload;
    bool havePayload = false;
    bool vary = false;
    long repeatMs = 0;
    long count = -1;
    std::size_t split = 0;
    long pauseMs = 50;
    std::string then = "silent";
    bool silent = false;
    long maxSeconds = 0;
    bool verbose = false;
};

// Used only when neither --frames-file nor --frame is given; parse then turns on vary, so on send
// 3 the "{n}" in the second line gives "01103" and the one in the seventh gives "+3|".
const std::string builtInFrame =
    "&&\r\n"
    "0110{n}\r\n"
    "0722045\r\n"
    "072330\r\n"
    "2210KORVEL:8|5|x|12.5|\r\n"
    "2210KORVEL:7|6|x|187.3|\r\n"
    "2210KORVEL:9|4|x|+{n}|\r\n"
    "2210KORVEL:6|7|x|41.2|\r\n"
    "!!\r\n";

// Exits with status 2 before any socket is opened; unescape and number call it too, so a bad
// escape or number counts as a bad command line.
[[noreturn]] void usageError(const std::string& what) {
    std::cerr << "korvel_telemetry_sender: " << what << " (see --help)\n";
    std::exit(2);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies characters through and replaces each recognised backslash escape; for example "\x41"
// gives hi 4 and lo 1, so it emits the byte 65.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has no escape letter after it and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[++i];
        switch (e) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                // Bounds are checked before each digit is read, so "\x4" at the end of the text is
                // refused instead of reading past it.
                const int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
                const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) usageError("\\x needs two hexadecimal digits");
                out += static_cast<char>(hi * 16 + lo);
                // The loop's ++i then steps past the second digit, so scanning resumes after the
                // whole escape.
                i += 2;
                break;
            }
            default:
                usageError(std::string("unknown escape \\") + e);
        }
    }
    return out;
}

// The whole text must be a base-10 number: "12ms" stops at 'm', leaves end off the terminator and
// is refused. An overflow clamps to LONG_MAX, which is above every max used here and is therefore
// refused as well.
long number(const std::string& option, const std::string& text, long min, long max) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < min || v > max)
        usageError(option + " wants a number from " + std::to_string(min) + " to " +
                   std::to_string(max));
    return v;
}

Settings parse(int argc, char** argv) {
    Settings s;
    std::string frames;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument by advancing the loop's i, so that value is not read again as
        // an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(a + " wants a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << helpText;
            std::exit(0);
        } else if (a == "--host") {
            s.host = value();
        } else if (a == "--port") {
            s.port = static_cast<std::uint16_t>(number(a, value(), 0, 65535));
        } else if (a == "--port-file") {
            s.portFile = value();
        } else if (a == "--frames-file") {
            const std::string name = value();
            std::ifstream in(name, std::ios::binary);
            if (!in) usageError("cannot read " + name);
            s.payload.append(std::istreambuf_iterator<char>(in), {});
            s.havePayload = true;
        } else if (a == "--frame") {
            // --frame texts are gathered separately and appended after the loop, so they follow
            // the file's bytes whatever order the options came in.
            frames += unescape(value());
            s.havePayload = true;
        } else if (a == "--vary") {
            s.vary = true;
        } else if (a == "--repeat-ms") {
            s.repeatMs = number(a, value(), 1, 86400000);
        } else if (a == "--count") {
            s.count = number(a, value(), 1, 2147483647);
        } else if (a == "--split") {
            s.split = static_cast<std::size_t>(number(a, value(), 1, 1 << 30));
        } else if (a == "--pause-ms") {
            s.pauseMs = number(a, value(), 0, 86400000);
        } else if (a == "--then") {
            s.then = value();
            if (s.then != "silent" && s.then != "close" && s.then != "reset")
                usageError("--then wants silent, close or reset");
        } else if (a == "--silent") {
            s.silent = true;
        } else if (a == "--max-seconds") {
            s.maxSeconds = number(a, value(), 0, 86400 * 365);
        } else if (a == "--verbose") {
            s.verbose = true;
        } else {
            usageError("unknown argument " + a);
        }
    }
    s.payload += frames;
    // With no payload given, the built-in frame always varies, even without --vary.
    if (!s.havePayload) {
        s.payload = builtInFrame;
        s.vary = true;
    }
    // Only an unset count is changed here; an explicit --count is always at least 1 and is kept.
    if (s.count < 0) s.count = s.repeatMs > 0 ? -1 : 1;
    return s;
}

// Scans left to right and replaces each "{n}" with the send number; the replaced text is not
// scanned again. A trailing "{n" compares unequal, so it is copied as it stands. For example,
// "+{n}|" on send 12 becomes "+12|".
std::string payloadFor(const Settings& s, long sendNumber) {
    if (!s.vary) return s.payload;
    std::string out;
    const std::string n = std::to_string(sendNumber);
    for (std::size_t i = 0; i < s.payload.size();) {
        if (s.payload.compare(i, 3, "{n}") == 0) {
            out += n;
            i += 3;
        } else {
            out += s.payload[i++];
        }
    }
    return out;
}

// One entry per sender connection, at the same index as the sender's own numbering.
struct ConnState {
    long sends = 0;
    Clock::time_point next;
    bool done = false;    // nothing more to send
    bool closed = false;  // our side is closed
};

}  // namespace

int main(int argc, char** argv) {
    const Settings s = parse(argc, argv);
    std::optional<TelemetrySender> sender;
    try {
        TelemetrySender::Options options;
        options.port = s.port;
        // The host is always passed as the listening address, including the default 127.0.0.1.
        options.address = s.host;
        sender.emplace(options);
    } catch (const std::exception& e) {
        std::cerr << "korvel_telemetry_sender: " << e.what() << "\n";
        return 1;
    }
    // std::endl flushes, so a process reading this program's output sees the port as soon as
    // listening has begun.
    std::cout << "listening " << sender->host() << " " << sender->port() << std::endl;
    if (!s.portFile.empty()) {
        // Written only after the sender is listening, so a reader of the file never gets a port
        // that is not yet open.
        std::ofstream(s.portFile) << sender->port() << "\n";
    }

    const auto started = Clock::now();
    std::vector<ConnState> conns;
    // A maxSeconds of 0 loops until the process is killed; otherwise leaving the loop returns
    // status 0.
    while (s.maxSeconds == 0 || Clock::now() - started < std::chrono::seconds(s.maxSeconds)) {
        const int count = sender->connectionCount();
        // Connections are numbered in order of acceptance, so appending entries keeps conns[i]
        // matched to sender index i. With --silent each entry starts out done.
        while (static_cast<int>(conns.size()) < count) {
            conns.push_back(ConnState{0, Clock::now(), s.silent, false});
            if (s.verbose) std::cerr << "accepted connection " << conns.size() - 1 << "\n";
        }
        for (std::size_t i = 0; i < conns.size(); ++i) {
            ConnState& c = conns[i];
            const int index = static_cast<int>(i);
            // Checked once per pass until our side is closed: the client's close ends all sending,
            // and our side is closed in turn.
            if (!c.closed && sender->peerClosedAt(index)) {
                c.done = c.closed = true;
                if (s.verbose) std::cerr << "connection " << i << " closed by the client\n";
                sender->close(index);
                continue;
            }
            // Once done, the entry is skipped for good, apart from the peer-close check above
            // while our side stays open.
            if (c.done || Clock::now() < c.next) continue;
            const std::string bytes = payloadFor(s, ++c.sends);
            std::vector<std::size_t> cuts;
            if (s.split > 0)
                for (std::size_t at = s.split; at < bytes.size(); at += s.split) cuts.push_back(at);
            const bool ok =
                sender->sendSplit(bytes, cuts, std::chrono::milliseconds(s.pauseMs), index);
            if (s.verbose)
                std::cerr << "send " << c.sends << " on connection " << i << (ok ? "" : " failed")
                          << "\n";
            // The send limit is reached only when count > 0, so -1 repeats without end. A failed
            // send always closes our side, whatever --then says.
            if (!ok || (s.count > 0 && c.sends >= s.count)) {
                c.done = true;
                c.closed = !ok || s.then != "silent";
                if (!ok || s.then == "close")
                    sender->close(index);
                else if (s.then == "reset")
                    sender->reset(index);
            } else {
                // The interval is measured from the end of this send, pauses between pieces
                // included, so the sends drift later than a fixed schedule would.
                c.next = Clock::now() + std::chrono::milliseconds(s.repeatMs);
            }
        }
        // Poll period: new connections, peer closes and due sends are noticed within about 5 ms
        // plus the time taken by that pass's sends.
        std::this_thread::sleep_for(5ms);
    }
    return 0;
}
