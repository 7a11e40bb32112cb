#include "acquisition/wits0_read.hpp"

#include <thread>
#include <utility>

#include "acquisition/tcp_client.hpp"
#include "acquisition/wits0_frame.hpp"
#include "acquisition/wits0_parse.hpp"

namespace korvel {
namespace {

void putOnline(const InfoHolderPtr& holder, bool online) {
    CurInfo next = *getInfo(holder);
    next.srcIsOnline = online;
    putInfo(holder, std::move(next));
}

// Receives and processes frames until the stream ends, a receive fails, an unfinished frame
// fills the buffer, or termination is requested.
void receiveLoop(TcpConnection& conn, const InfoHolderPtr& holder, const TerminatorData& td) {
    WitsReceiveBuffer buffer;  // fresh for each connection, nothing carried over
    for (;;) {
        const std::optional<std::size_t> r = conn.receive(buffer.freeSpace(), buffer.freeSize());
        const bool terminating = terminatorIsActive(td);
        if (!r || *r == 0 || terminating) return;

        const WitsReceiveBuffer::Step step = buffer.take(*r);
        if (step.outcome == WitsReceiveBuffer::Outcome::overflow) return;
        if (step.outcome == WitsReceiveBuffer::Outcome::nothing) continue;

        const UtcTime t = utcNow();  // one time stamp for the whole chunk
        putInfo(holder, updateInfo(step.frameText, t, *getInfo(holder)));
        if (terminatorIsActive(td)) return;
    }
}

}  // namespace

std::string witsPortText(std::int32_t srcPort) {
    return std::to_string(static_cast<std::uint16_t>(static_cast<std::uint32_t>(srcPort)));
}

void witsReadThread(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td) {
    for (;;) {
        TcpConnection conn = tcpConnect(cfg.srcHost, witsPortText(cfg.srcPort));
        if (conn.isOpen()) {
            putOnline(holder, true);
            receiveLoop(conn, holder, td);
            conn.close();
            if (terminatorIsActive(td)) return;  // srcIsOnline stays true
        }
        putOnline(holder, false);
        std::this_thread::sleep_for(witsReconnectWait);
        if (terminatorIsActive(td)) return;
    }
}

}  // namespace korvel
