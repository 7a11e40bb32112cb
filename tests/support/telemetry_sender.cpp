#include "support/telemetry_sender.hpp"

#include <stdexcept>

namespace korvel::testing {

namespace {
constexpr std::chrono::milliseconds pollStep{20};
}

TelemetrySender::TelemetrySender() : TelemetrySender(Options{}) {}

TelemetrySender::TelemetrySender(Options options)
    : host_(options.address.empty() ? loopbackHost(options.family) : options.address),
      noDelay_(options.noDelay) {
    startTestSockets();
    listener_ = listenOn(host_, options.port);
    port_ = localPort(listener_);
    thread_ = std::thread([this] { serve(); });
}

TelemetrySender::~TelemetrySender() {
    stop_ = true;
    thread_.join();
    closeSocket(listener_);
    for (Connection& c : conns_)
        if (!c.closedByUs) closeSocket(c.s);
}

void TelemetrySender::serve() {
    std::vector<SocketHandle> watch;
    std::vector<int> which;  // connection index per watched socket; -1 for the listener
    char buf[4096];
    while (!stop_) {
        watch.clear();
        which.clear();
        {
            std::lock_guard lock(m_);
            if (listening_) {
                watch.push_back(listener_);
                which.push_back(-1);
            }
            for (std::size_t i = 0; i < conns_.size(); ++i) {
                if (conns_[i].closedByUs || conns_[i].peerClosedAt) continue;
                watch.push_back(conns_[i].s);
                which.push_back(static_cast<int>(i));
            }
        }
        const std::vector<bool> ready = waitReadable(watch, pollStep);
        std::lock_guard lock(m_);
        for (std::size_t k = 0; k < watch.size(); ++k) {
            if (!ready[k]) continue;
            if (which[k] < 0) {
                if (!listening_) continue;
                const SocketHandle s = acceptConnection(listener_);
                if (s == noSocket) continue;
                if (noDelay_) setNoDelay(s);
                conns_.push_back(Connection{s, Clock::now(), {}, 0, false});
                continue;
            }
            Connection& c = conns_[static_cast<std::size_t>(which[k])];
            if (c.closedByUs) continue;  // closed meanwhile: the handle may be another's now
            const long n = receiveSome(c.s, buf, sizeof buf);
            if (n > 0)
                c.received += static_cast<std::size_t>(n);
            else
                c.peerClosedAt = Clock::now();
        }
    }
}

int TelemetrySender::connectionCount() const {
    std::lock_guard lock(m_);
    return static_cast<int>(conns_.size());
}

bool TelemetrySender::waitForConnections(int count, std::chrono::milliseconds timeout) const {
    return waitUntil([&] { return connectionCount() >= count; }, timeout);
}

TelemetrySender::Clock::time_point TelemetrySender::acceptedAt(int index) const {
    std::lock_guard lock(m_);
    return conns_.at(static_cast<std::size_t>(resolveIndex(index))).acceptedAt;
}

std::optional<TelemetrySender::Clock::time_point> TelemetrySender::peerClosedAt(int index) const {
    std::lock_guard lock(m_);
    return conns_.at(static_cast<std::size_t>(resolveIndex(index))).peerClosedAt;
}

bool TelemetrySender::waitForPeerClose(int index, std::chrono::milliseconds timeout) const {
    return waitUntil([&] { return peerClosedAt(index).has_value(); }, timeout);
}

std::size_t TelemetrySender::bytesReceived(int index) const {
    std::lock_guard lock(m_);
    return conns_.at(static_cast<std::size_t>(resolveIndex(index))).received;
}

int TelemetrySender::resolveIndex(int index) const {
    if (index < 0) index = static_cast<int>(conns_.size()) - 1;
    if (index < 0 || index >= static_cast<int>(conns_.size()))
        throw std::out_of_range("no such connection");
    return index;
}

SocketHandle TelemetrySender::openHandle(int index) const {
    std::lock_guard lock(m_);
    if (conns_.empty()) return noSocket;
    const Connection& c = conns_.at(static_cast<std::size_t>(resolveIndex(index)));
    return c.closedByUs ? noSocket : c.s;
}

// Sends happen outside the lock: a peer that does not read may block a send, and the serving
// thread must go on meanwhile. Only the owner's thread sends and closes, so the handle stays
// valid here.
bool TelemetrySender::send(std::string_view bytes, int index) {
    const SocketHandle s = openHandle(index);
    return s != noSocket && sendAll(s, bytes);
}

bool TelemetrySender::sendPieces(const std::vector<std::string>& pieces,
                                 std::chrono::milliseconds pause, int index) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(pause);
        if (!send(pieces[i], index)) return false;
    }
    return true;
}

bool TelemetrySender::sendSplit(std::string_view bytes, const std::vector<std::size_t>& cuts,
                                std::chrono::milliseconds pause, int index) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        if (cut <= from || cut >= bytes.size()) continue;
        pieces.emplace_back(bytes.substr(from, cut - from));
        from = cut;
    }
    pieces.emplace_back(bytes.substr(from));
    return sendPieces(pieces, pause, index);
}

void TelemetrySender::closeConnection(int index, void (*before)(SocketHandle)) {
    std::lock_guard lock(m_);
    if (conns_.empty()) return;
    Connection& c = conns_.at(static_cast<std::size_t>(resolveIndex(index)));
    if (c.closedByUs) return;
    before(c.s);
    closeSocket(c.s);
    c.closedByUs = true;
}

void TelemetrySender::close(int index) {
    closeConnection(index, shutdownSending);
}

void TelemetrySender::reset(int index) {
    closeConnection(index, setLingerZero);
}

void TelemetrySender::closeAll() {
    std::lock_guard lock(m_);
    for (Connection& c : conns_) {
        if (c.closedByUs) continue;
        shutdownSending(c.s);
        closeSocket(c.s);
        c.closedByUs = true;
    }
}

void TelemetrySender::stopListening() {
    std::lock_guard lock(m_);
    if (!listening_) return;
    listening_ = false;
    closeSocket(listener_);
    listener_ = noSocket;
}

}  // namespace korvel::testing
