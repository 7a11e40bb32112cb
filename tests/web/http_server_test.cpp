#include "web/http_server.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "close_probe.hpp"
#include "core/current_dir.hpp"
#include "test_http_client.hpp"
#include "test_server.hpp"
#include "web/http_routes.hpp"
#include "web/module_resources.hpp"
#include "web/pages/pages.hpp"
#include "web/server_values.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using test::httpRequest;
using test::TestConnection;

void noKill(std::thread::id, std::int32_t) {}

struct Server {
    std::uint16_t port = 0;
    ProgCfg cfg;
    InfoHolderPtr holder;
    TerminatorData td;
    WindowHandle probe = nullptr;
};

// A server of its own on a free port, running for the rest of the test program.
Server startServer() {
    setMainThreadKiller(&noKill);
    Server s;
    s.port = test::freePort();
    s.cfg.httpPort = s.port;
    s.cfg.progVer = "0.6";
    s.holder = initInfo();
    s.probe = test::makeCloseProbe();
    s.td = terminatorInit(s.probe);
    std::thread([cfg = s.cfg, holder = s.holder, td = s.td] {
        httpStart(cfg, holder, td);
    }).detach();
    for (int i = 0; i < 200 && !test::canConnect(s.port); ++i) std::this_thread::sleep_for(50ms);
    return s;
}

const Server& sharedServer() {
    static const Server s = startServer();
    return s;
}

const std::string htmlType = "text/html; charset=UTF-8";

TEST(HttpServerTest, EveryRouteAnswers200WithItsContentType) {
    const Server& s = sharedServer();
    struct Case {
        std::string target;
        std::string contentType;
    };
    const std::vector<Case> cases = {
        {"/", htmlType},
        {"/favicon.ico", htmlType},
        {"/toolface.json", "application/json"},
        {"/server_was_shutdown", htmlType},
        {"/priem", htmlType},
        {"/priem?s=20", htmlType},
        {"/priem?s=50%", htmlType},
        {"/?a=%zz", htmlType},
        {"/%ZZ", htmlType},
        {"/dorix.png", "image/png"},
        {"/ToolfaceDiagr.js", "text/javascript; charset=UTF-8"},
        {"/info", htmlType},
        {"/about", htmlType},
        {"/tf", htmlType},
        {"/krug", htmlType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto a = httpRequest(s.port, "GET", c.target);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        EXPECT_EQ(a->contentType, c.contentType);
        EXPECT_FALSE(a->body.empty());
    }
}

TEST(HttpServerTest, SendsTheBytesOfTheRoutes) {
    const Server& s = sharedServer();
    EXPECT_EQ(httpRequest(s.port, "GET", "/dorix.png")->body, loadRawResource(rT_PNG, "DORIXPNG"));
    EXPECT_EQ(httpRequest(s.port, "GET", "/ToolfaceDiagr.js")->body, loadJScript("TFDIAGRJS"));
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->body,
              toolfaceJson(*getInfo(s.holder), '5'));
    EXPECT_EQ(httpRequest(s.port, "GET", "/tf")->body,
              simplePage(splitTemplate(loadHTML("TFDIAGR")), s.cfg));
}

TEST(HttpServerTest, TheClientAddressIsThePeersDottedAddress) {
    const Server& s = sharedServer();
    const TemplateForest infoPg = splitTemplate(loadHTML("INFOPG"));
    const std::string title = progFullNameRus(s.cfg.progVer);
    for (const std::string from : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(from);
        const auto a = httpRequest(s.port, "GET", "/info", {}, from);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->body, infoPage(title, infoPageTexts(s.cfg), from, currentDirectory(), infoPg));
    }
}

TEST(HttpServerTest, HeadAndPostTakeTheSameRouteAsGet) {
    const Server& s = sharedServer();
    for (const std::string target : {"/toolface.json", "/priem", "/dorix.png", "/tf", "/"}) {
        SCOPED_TRACE(target);
        const auto get = httpRequest(s.port, "GET", target);
        ASSERT_TRUE(get.has_value());

        const auto head = httpRequest(s.port, "HEAD", target);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(head->status, 200u);
        EXPECT_EQ(head->contentType, get->contentType);
        EXPECT_EQ(head->header("Content-Length"), std::to_string(get->body.size()));
        EXPECT_TRUE(head->body.empty());

        TestConnection c(s.port);
        ASSERT_TRUE(c.send("POST", target, {{"Content-Type", "application/x-www-form-urlencoded"}},
                           11, "s=3&dost_lim=9"));
        const auto post = c.receive();
        ASSERT_TRUE(post.has_value());
        EXPECT_EQ(post->status, 200u);
        EXPECT_EQ(post->contentType, get->contentType);
        EXPECT_EQ(post->body, get->body);
    }
}

TEST(HttpServerTest, ConnectionsPersist) {
    const Server& s = sharedServer();
    TestConnection c(s.port);
    for (const std::string target : {"/toolface.json", "/", "/priem", "/dorix.png"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(c.send("GET", target));
        const auto a = c.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        EXPECT_TRUE(a->keepAlive);
    }
    // two requests sent at once are answered in order
    ASSERT_TRUE(
        c.sendRaw("GET /dorix.png HTTP/1.1\r\nHost: x\r\n\r\n"
                  "GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(c.receive()->contentType, "image/png");
    EXPECT_EQ(c.receive()->contentType, "application/json");
}

TEST(HttpServerTest, Http10ClosesUnlessKeptAlive) {
    const Server& s = sharedServer();
    {
        TestConnection c(s.port);
        ASSERT_TRUE(c.send("GET", "/toolface.json", {}, 10));
        const auto a = c.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        EXPECT_FALSE(a->keepAlive);
        EXPECT_TRUE(c.waitForClose(3s).has_value());
    }
    {
        TestConnection c(s.port);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(c.send("GET", "/toolface.json", {{"Connection", "keep-alive"}}, 10));
            const auto a = c.receive();
            ASSERT_TRUE(a.has_value());
            EXPECT_TRUE(a->keepAlive);
        }
    }
    {
        TestConnection c(s.port);
        ASSERT_TRUE(c.send("GET", "/toolface.json", {{"Connection", "close"}}));
        ASSERT_TRUE(c.receive().has_value());
        EXPECT_TRUE(c.waitForClose(3s).has_value());
    }
}

TEST(HttpServerTest, ASilentConnectionIsClosedAfterFiveSeconds) {
    const Server& s = sharedServer();
    TestConnection silent(s.port);
    TestConnection afterAnswer(s.port);
    TestConnection halfRequest(s.port);
    ASSERT_TRUE(afterAnswer.send("GET", "/toolface.json"));
    ASSERT_TRUE(afterAnswer.receive().has_value());
    ASSERT_TRUE(halfRequest.sendRaw("GET /toolface.json HTTP/1.1\r\nHo"));
    for (TestConnection* c : {&silent, &afterAnswer, &halfRequest}) {
        const auto closedAfter = c->waitForClose(30s);
        ASSERT_TRUE(closedAfter.has_value());
        // all three began together; the first waits the whole time-out, the others less, and
        // well before the 10-s deadline of a request's header, with room for a busy machine
        EXPECT_LE(*closedAfter, 9s);
    }
    // the server goes on
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

TEST(HttpServerTest, AConnectionIsNotClosedBeforeItsTimeOut) {
    const Server& s = sharedServer();
    TestConnection c(s.port);
    EXPECT_FALSE(c.waitForClose(3s).has_value());
    ASSERT_TRUE(c.send("GET", "/toolface.json"));
    EXPECT_TRUE(c.receive().has_value());
}

TEST(HttpServerTest, APeerThatTakesNoAnswersIsDroppedAfterTheTimeOut) {
    const Server& s = sharedServer();
    // Far more answers than the two sockets' buffers hold, so that the server's writes stall.
    constexpr int requests = 2000;
    std::string pipeline;
    for (int i = 0; i < requests; ++i)
        pipeline += "GET /ToolfaceDiagr.js HTTP/1.1\r\nHost: x\r\n\r\n";
    TestConnection c(s.port, "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(c.sendRaw(pipeline));
    // Nothing is read. A write that put some bytes into the full send buffer before it waited
    // returns them after its 5 s, and the next write waits again; measured: the connection is
    // dropped after two or three such waits, depending on the answers' size.
    std::this_thread::sleep_for(20s);
    int answers = 0;
    while (answers < requests && c.receive(false, 3s)) ++answers;
    EXPECT_LT(answers, requests) << "the stalled connection was kept";
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

TEST(HttpServerTest, StopFromTheLoopbackAddressRequestsTermination) {
    const Server s = startServer();
    const std::string stoppingPage =
        titledPage(splitTemplate(loadHTML("STOPPINGPG")), progFullNameRus("0.6"));
    ASSERT_FALSE(terminatorIsActive(s.td));
    const auto a = httpRequest(s.port, "GET", "/stop");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->status, 200u);
    EXPECT_EQ(a->body, stoppingPage);
    EXPECT_TRUE(terminatorIsActive(s.td));
    const auto posted = test::takeProbeMessages(s.probe);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), wM_CLOSE), 1);

    // a second stop is answered the same way and posts once more; the stopped page follows
    const auto again = httpRequest(s.port, "GET", "/stop/now");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->body, stoppingPage);
    const auto postedAgain = test::takeProbeMessages(s.probe);
    EXPECT_EQ(std::count(postedAgain.begin(), postedAgain.end(), wM_CLOSE), 1);
    const auto stopped = httpRequest(s.port, "GET", "/server_was_shutdown");
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->body, simplePage(splitTemplate(loadHTML("SHTDWNPG")), s.cfg));
}

TEST(HttpServerTest, StopFromAnotherAddressChangesNothing) {
    const Server s = startServer();
    for (const std::string target : {"/stop", "/stop/now"}) {
        const auto a =
            httpRequest(s.port, "GET", target, {{"User-Agent", "Mozilla/5.0"}}, "127.0.0.2");
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        const auto req = makeRequestView(target, {{"User-Agent", "Mozilla/5.0"}}, "127.0.0.2");
        EXPECT_EQ(a->body, bigDigitPage(*req, *getInfo(s.holder), progFullNameRus("0.6"),
                                        splitTemplate(loadHTML("BIGDIGITPG"))));
    }
    EXPECT_FALSE(terminatorIsActive(s.td));
    EXPECT_TRUE(test::takeProbeMessages(s.probe).empty());
}

// The start-up step counter once it is above 0, or 0 when it is not within 30 s: the step
// comes a second after the loads, later when the machine is busy.
std::int32_t stepCountedSoon(const TerminatorData& td) {
    for (int i = 0; i < 300 && terminatorGetInitStep(td) == 0; ++i)
        std::this_thread::sleep_for(100ms);
    return terminatorGetInitStep(td);
}

TEST(HttpServerTest, APortThatCannotBeOpenedEndsTheServerSilently) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io, {asio::ip::tcp::v4(), 0}, false);
    const std::int32_t takenPort = taken.local_endpoint().port();
    const std::vector<std::int32_t> ports = {takenPort, 0, -1, 65536};
    std::vector<TerminatorData> tds;
    std::vector<std::future<void>> runs;
    for (const std::int32_t port : ports) {
        ProgCfg cfg;
        cfg.httpPort = port;
        cfg.progVer = "0.6";
        tds.push_back(terminatorInit(nullptr));
        runs.push_back(std::async(std::launch::async,
                                  [cfg, td = tds.back()] { httpStart(cfg, initInfo(), td); }));
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i]);
        ASSERT_EQ(runs[i].wait_for(10s), std::future_status::ready);
        EXPECT_NO_THROW(runs[i].get());
    }
    // the start-up step is counted all the same, one second after the loads
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i]);
        EXPECT_EQ(stepCountedSoon(tds[i]), 1);
    }
    EXPECT_TRUE(test::canConnect(static_cast<std::uint16_t>(takenPort)));  // still ours
}

TEST(HttpServerTest, TheStartUpStepIsCountedOneSecondAfterTheLoads) {
    const Server s = startServer();
    EXPECT_LE(terminatorGetInitStep(s.td), 1);
    EXPECT_EQ(stepCountedSoon(s.td), 1);
    // and only once
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(terminatorGetInitStep(s.td), 1);
}

TEST(HttpServerTest, MalformedRequestsGetAnErrorOrACloseAndTheServerGoesOn) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"garbage", std::string("\x01\x02\xFF garbage \x00\r\n\r\n", 18)},
        {"no version", "GET /\r\n\r\n"},
        {"bad method characters", "G(T / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"oversized header",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9 * 1024, 'a') + "\r\n\r\n"},
        {"100 KiB request line", "GET /" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\n\r\n"},
        {"body over 64 KiB",
         "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n" + std::string(70000, 'b')},
        {"bad content length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
        {"bad chunk", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        conn.sendRaw(c.bytes);
        const auto a = conn.receive();
        if (a) {
            EXPECT_GE(a->status, 400u);
            EXPECT_LT(a->status, 500u);
        }
        EXPECT_TRUE(conn.waitForClose(7s).has_value());
        EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
    }
}

// The resident memory of this process (client and server), where the system shows it.
std::optional<std::size_t> residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    if (!(statm >> size >> resident)) return std::nullopt;
    return resident * 4096;
}

TEST(HttpServerTest, AnEndlessChunkLineOrTrailerIsRefusedWithBoundedMemory) {
    const Server& s = sharedServer();
    const std::string chunkedHead =
        "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string head;
        char filler;
    };
    const std::vector<Case> cases = {
        {"chunk extension", chunkedHead + "1;ext=", 'a'},
        {"chunk-size line", chunkedHead + "0", '0'},
        {"trailer", chunkedHead + "0\r\nX-Trailer: ", 'a'},
    };
    constexpr std::size_t flood = 64 * 1024 * 1024;
    const std::string piece(64 * 1024, 'a');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string filler(piece.size(), c.filler);
        const auto before = residentBytes();
        TestConnection conn(s.port);
        ASSERT_TRUE(conn.sendRaw(c.head));
        std::size_t sent = 0;
        while (sent < flood && conn.sendRaw(filler)) sent += filler.size();
        // the server refused the request long before it was all sent
        EXPECT_LT(sent, flood);
        if (const auto a = conn.receive(false, 3s)) {
            EXPECT_TRUE(a->status == 400u || a->status == 413u || a->status == 431u) << a->status;
        }
        EXPECT_TRUE(conn.waitForClose(7s).has_value());
        if (before) {
            EXPECT_LT(*residentBytes(), *before + 24 * 1024 * 1024);
        }
    }
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

TEST(HttpServerTest, ARequestFramedAnyOtherWayThanChunkedOrLengthIsRefused) {
    const Server& s = sharedServer();
    // behind each header a body that, if taken for the next request, would be answered
    const std::string smuggled = "GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::vector<std::string> framings = {
        "Transfer-Encoding: gzip",
        "Transfer-Encoding: identity",
        "Transfer-Encoding: xchunked",
        "Transfer-Encoding: chunkedx",
        "Transfer-Encoding: chunked, chunked",
        "Transfer-Encoding: chunked, gzip",
        "Transfer-Encoding: gzip, chunked",
        "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked",
        "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked",
        "Transfer-Encoding:",
        "Content-Length: 3\r\nTransfer-Encoding: chunked",
    };
    for (const auto& framing : framings) {
        SCOPED_TRACE(framing);
        TestConnection conn(s.port);
        ASSERT_TRUE(conn.sendRaw("POST / HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n0\r\n\r\n" +
                                 smuggled));
        const auto a = conn.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 400u);
        EXPECT_TRUE(conn.waitForClose(7s).has_value());  // and no second answer came
    }
    // the one coding "chunked", in any case and with spaces around it, is read as before
    for (const std::string coding : {"chunked", "Chunked", " chunked\t"}) {
        SCOPED_TRACE(coding);
        TestConnection conn(s.port);
        ASSERT_TRUE(conn.sendRaw("POST /toolface.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding:" +
                                 coding + "\r\n\r\n3\r\ns=1\r\n0\r\n\r\n" + smuggled));
        for (int i = 0; i < 2; ++i) {
            const auto a = conn.receive();
            ASSERT_TRUE(a.has_value());
            EXPECT_EQ(a->status, 200u);
            EXPECT_EQ(a->contentType, "application/json");
        }
    }
}

TEST(HttpServerTest, ARefusedClientReadsItsAnswerThoughItSentMore) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string bytes;  // the refused request and what comes after it, sent at once
        unsigned status;
    };
    const std::string more(64 * 1024, 'm');
    const std::vector<Case> cases = {
        {"64-KiB header",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n", 431},
        {"100-KiB request line", "GET /" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"bad request line, then more", "G(T / HTTP/1.1\r\nHost: x\r\n\r\n" + more, 400},
        {"unknown transfer coding and a large body",
         "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" +
             std::string(192 * 1024, 'b'),
         400},
        {"body over its limit",
         "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 150000\r\n\r\n" + std::string(150000, 'b'),
         413},
        {"bad chunk, then more",
         "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + more, 400},
    };
    // Every request is refused within its first 16 KiB. A client sends them whole before it
    // reads, or reads the answer after those 16 KiB and then sends the rest. Closed at once,
    // the connection would be reset by the bytes that come after the close: the answer may be
    // lost (at once on Windows), or the client's sending fails.
    constexpr std::size_t refusedWithin = 16 * 1024;
    constexpr std::size_t piece = 4 * 1024;
    constexpr int rounds = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool readFirst : {false, true}) {
            SCOPED_TRACE(readFirst ? "the rest after the answer" : "sent whole");
            for (int round = 0; round < rounds; ++round) {
                SCOPED_TRACE(round);
                TestConnection conn(s.port);
                const std::string_view bytes = c.bytes;
                ASSERT_TRUE(conn.sendRaw(readFirst ? bytes.substr(0, refusedWithin) : bytes));
                const auto a = conn.receive();
                ASSERT_TRUE(a.has_value());
                EXPECT_EQ(a->status, c.status);
                EXPECT_FALSE(a->keepAlive);
                if (!readFirst) continue;
                for (std::size_t at = refusedWithin; at < bytes.size(); at += piece)
                    ASSERT_TRUE(conn.sendRaw(bytes.substr(at, piece))) << "at " << at;
            }
        }
    }
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

// The header's limit is 8 KiB from the request line to the empty line, whether the request is
// the first of its connection or a later one, and however its bytes come.
TEST(HttpServerTest, OneHeaderLimitForEveryRequestOfAConnection) {
    const Server& s = sharedServer();
    const std::string start = "GET / HTTP/1.1\r\nHost: x\r\nUser-Agent: ";
    const auto requestOf = [&](std::size_t headerSize) {
        return start + std::string(headerSize - start.size() - 4, 'a') + "\r\n\r\n";
    };
    const std::string small = "GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Size {
        std::size_t header;
        unsigned status;
    };
    const Size sizes[] = {{8100, 200}, {8192, 200}, {8193, 431}, {8201, 431}, {8250, 431}};
    enum class Way { first, afterAnother, afterItself, requestLineApart };
    for (const Size& size : sizes) {
        const std::string request = requestOf(size.header);
        ASSERT_EQ(request.size(), size.header);
        for (const Way way :
             {Way::first, Way::afterAnother, Way::afterItself, Way::requestLineApart}) {
            SCOPED_TRACE(std::to_string(size.header) + " bytes, way " +
                         std::to_string(static_cast<int>(way)));
            TestConnection conn(s.port);
            if (way == Way::afterAnother || (way == Way::afterItself && size.status == 200)) {
                ASSERT_TRUE(conn.sendRaw(way == Way::afterAnother ? small : request));
                const auto a = conn.receive();
                ASSERT_TRUE(a.has_value());
                ASSERT_EQ(a->status, 200u);
            }
            if (way == Way::requestLineApart) {
                ASSERT_TRUE(conn.sendRaw(std::string_view(request).substr(0, 16)));
                std::this_thread::sleep_for(50ms);
                ASSERT_TRUE(conn.sendRaw(std::string_view(request).substr(16)));
            } else {
                ASSERT_TRUE(conn.sendRaw(request));
            }
            const auto a = conn.receive();
            ASSERT_TRUE(a.has_value());
            EXPECT_EQ(a->status, size.status);
        }
    }
}

TEST(HttpServerTest, AfterARefusalTheConnectionLingersOnlyBriefly) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string piece;                // sent again and again after the refused request
        std::chrono::milliseconds pause;  // between the pieces
    };
    const std::vector<Case> cases = {
        {"endless flood", std::string(64 * 1024, 'f'), 0ms},
        {"slow trickle", "t", 200ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        ASSERT_TRUE(conn.sendRaw("G(T / HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto a = conn.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 400u);
        // the server reads on for a while, then closes, and the next pieces are refused
        const auto start = std::chrono::steady_clock::now();
        bool refused = false;
        while (!refused && std::chrono::steady_clock::now() - start < 30s) {
            refused = !conn.sendRaw(c.piece, 3s);
            std::this_thread::sleep_for(c.pause);
        }
        EXPECT_TRUE(refused) << "the connection was kept for 30 s";
    }
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

TEST(HttpServerTest, EmptyLinesBeforeARequestAreSkipped) {
    const Server& s = sharedServer();
    const std::string get = "GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string post =
        "POST /toolface.json HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\ns=1";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // sent one after the other
        int answers;                      // all of them 200
    };
    const std::vector<Case> cases = {
        {"CRLF after a body", {post + "\r\n" + get}, 2},
        {"bare LF after a body", {post + "\n" + get}, 2},
        {"CRLF after a body, sent apart", {post, "\r", "\n", get}, 2},
        {"empty lines before the first request", {"\r\n\n\r\n" + get}, 1},
        {"empty lines sent apart", {"\r\n", "\n", "\r", "\n" + get}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        for (const auto& piece : c.pieces) {
            ASSERT_TRUE(conn.sendRaw(piece));
            std::this_thread::sleep_for(20ms);  // mostly read apart, though either way serves
        }
        for (int i = 0; i < c.answers; ++i) {
            const auto a = conn.receive();
            ASSERT_TRUE(a.has_value()) << "answer " << i;
            EXPECT_EQ(a->status, 200u);
            EXPECT_EQ(a->contentType, "application/json");
            EXPECT_TRUE(a->keepAlive);
        }
        // and the connection goes on
        ASSERT_TRUE(conn.send("GET", "/toolface.json"));
        EXPECT_EQ(conn.receive()->status, 200u);
    }
}

TEST(HttpServerTest, AnEndlessRunOfEmptyLinesIsCutOff) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string piece;
        std::chrono::milliseconds pause;
    };
    const std::vector<Case> cases = {
        {"flood", std::string(8 * 1024, '\n'), 0ms},
        {"one CRLF a second", "\r\n", 1s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        const auto start = std::chrono::steady_clock::now();
        bool refused = false;
        while (!refused && std::chrono::steady_clock::now() - start < 40s) {
            refused = !conn.sendRaw(c.piece, 3s) || conn.waitForClose(c.pause).has_value();
        }
        ASSERT_TRUE(refused) << "empty lines were taken for 40 s";
        // refused like any other line that is no request line, within the header's deadline
        EXPECT_LE(std::chrono::steady_clock::now() - start, 30s);
        if (const auto a = conn.receive(false, 1s)) {
            EXPECT_EQ(a->status, 400u);
        }
    }
}

TEST(HttpServerTest, AClientThatExpects100ContinueGetsItBeforeItSendsTheBody) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string header;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"length", "Content-Length: 3\r\nExpect: 100-continue", "s=1"},
        {"chunked", "Transfer-Encoding: chunked\r\nExpect: 100-continue", "3\r\ns=1\r\n0\r\n\r\n"},
        {"any case, spaces", "Content-Length: 3\r\nExpect:  100-Continue ", "s=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        ASSERT_TRUE(
            conn.sendRaw("POST /toolface.json HTTP/1.1\r\nHost: x\r\n" + c.header + "\r\n\r\n"));
        const auto interim = conn.receive();
        ASSERT_TRUE(interim.has_value()) << "no interim answer before the body";
        EXPECT_EQ(interim->status, 100u);
        EXPECT_TRUE(interim->body.empty());
        ASSERT_TRUE(conn.sendRaw(c.body));
        const auto a = conn.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        EXPECT_EQ(a->contentType, "application/json");
        ASSERT_TRUE(conn.send("GET", "/toolface.json"));
        EXPECT_EQ(conn.receive()->status, 200u);
    }
}

TEST(HttpServerTest, NoInterimAnswerWhereNoBodyIsAwaited) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string request;  // sent whole
        unsigned status;      // the first answer
    };
    const std::vector<Case> cases = {
        {"no body", "GET /toolface.json HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n\r\n", 200},
        {"HTTP/1.0",
         "POST /toolface.json HTTP/1.0\r\nHost: x\r\nContent-Length: 3\r\nExpect: "
         "100-continue\r\n\r\ns=1",
         200},
        {"body sent with the header",
         "POST /toolface.json HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: "
         "100-continue\r\n\r\ns=1",
         200},
        {"body over its limit, refused at once",
         "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nExpect: 100-continue\r\n\r\n",
         413},
        {"unknown transfer coding, refused at once",
         "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\nExpect: 100-continue\r\n\r\n",
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestConnection conn(s.port);
        ASSERT_TRUE(conn.sendRaw(c.request));
        const auto a = conn.receive();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, c.status);
    }
}

#ifndef _WIN32
// The output of a shell command and its exit status.
std::pair<std::string, int> runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {out, -1};
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    return {out, ::pclose(pipe)};
}

TEST(HttpServerTest, CurlPostsItsBodyAfter100Continue) {
    if (runCommand("curl --version >/dev/null 2>&1").second != 0) GTEST_SKIP() << "no curl";
    const Server& s = sharedServer();
    // curl waits this long for the interim answer before it sends the body anyway; the
    // verbose output shows whether the answer came
    const std::string url = "http://127.0.0.1:" + std::to_string(s.port) + "/toolface.json";
    const auto [out, status] = runCommand(
        "head -c 4000 /dev/zero | tr '\\0' s | curl -sv --max-time 60 --expect100-timeout 30 "
        "-H 'Expect: 100-continue' --data-binary @- -o /dev/null -w 'status=%{http_code}\\n' " +
        url + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("< HTTP/1.1 100 Continue"), std::string::npos) << out;
    EXPECT_NE(out.find("status=200"), std::string::npos) << out;
}
#endif

TEST(HttpServerTest, ARequestThatTricklesInIsClosedAtItsDeadline) {
    const Server& s = sharedServer();
    struct Case {
        const char* name;
        std::string start;  // sent at once; the deadline runs from here
        char trickle;       // then one byte of it every second
    };
    const std::vector<Case> cases = {
        {"header", "GET / HTTP/1.1\r\nX-Slow: ", 'a'},
        {"body", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", 'b'},
        {"chunked body", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n",
         'c'},
    };
    struct Outcome {
        std::optional<std::chrono::milliseconds> closedAfter;
    };
    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        clients.emplace_back([&, i] {
            TestConnection conn(s.port);
            const auto start = std::chrono::steady_clock::now();
            if (!conn.sendRaw(cases[i].start)) return;
            // one byte a second: the 5-s idle time-out never strikes
            while (std::chrono::steady_clock::now() - start < 40s) {
                const bool taken = conn.sendRaw(std::string(1, cases[i].trickle), 1s);
                if (!taken || conn.waitForClose(1s)) {
                    outcomes[i].closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
                    return;
                }
            }
        });
    }
    // a request that comes slowly but within its time is served, and its connection goes on
    TestConnection timely(s.port);
    for (const char b : std::string("GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n")) {
        ASSERT_TRUE(timely.sendRaw(std::string(1, b)));
        std::this_thread::sleep_for(100ms);
    }
    const auto a = timely.receive();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->status, 200u);
    ASSERT_TRUE(timely.send("GET", "/toolface.json"));
    EXPECT_TRUE(timely.receive().has_value());

    for (auto& c : clients) c.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(outcomes[i].closedAfter.has_value()) << "the trickle was kept for 40 s";
        // never before its 10-s deadline; the upper bound leaves room for a busy machine
        EXPECT_GE(*outcomes[i].closedAfter, 9s);
        EXPECT_LE(*outcomes[i].closedAfter, 30s);
    }
}

// Time-outs that no set-up outlasts: a server that a test fills with connections keeps each
// of them however slowly a busy machine builds the crowd, and closes one only to make room.
constexpr ServerTimeouts patientTimeouts{std::chrono::minutes(10), std::chrono::minutes(10),
                                         std::chrono::minutes(10)};

// A server of its own with the given caps and patient time-outs, on a free port, running for
// the rest of the test program.
std::uint16_t startCappedServer(ConnectionCaps caps) {
    return test::startTestServer(caps, patientTimeouts);
}

// A connection from `from` that the server holds busy: its first request is answered, and
// the header of the next one, sent with it, is half in.
const std::string halfHeader = "GET /toolface.json HTTP/1.1\r\nHo";
std::unique_ptr<TestConnection> busyConnection(std::uint16_t port, const std::string& from,
                                               const std::string& target = "/toolface.json") {
    auto c = std::make_unique<TestConnection>(port, from);
    EXPECT_TRUE(c->sendRaw("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n" + halfHeader));
    const auto a = c->receive();
    EXPECT_TRUE(a && a->status == 200u) << from << target;
    return c;
}

std::vector<std::unique_ptr<TestConnection>> busyConnections(std::uint16_t port, int count,
                                                             const std::string& from) {
    std::vector<std::unique_ptr<TestConnection>> held;
    for (int i = 0; i < count; ++i) held.push_back(busyConnection(port, from));
    return held;
}

// Sends the rest of the half-sent header: the request is answered, and the connection goes on.
void finishRequest(TestConnection& c) {
    ASSERT_TRUE(c.sendRaw("st: x\r\n\r\n"));
    const auto a = c.receive();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->status, 200u);
}

// True when a request on `c` is answered.
bool isServed(TestConnection& c) {
    if (!c.send("GET", "/toolface.json")) return false;
    const auto a = c.receive();
    return a && a->status == 200u;
}

// True when a new connection from `from` is refused with a 503 answer and then closed.
bool isRefused(std::uint16_t port, const std::string& from) {
    TestConnection c(port, from);
    const auto a = c.receive(false, 15s);
    if (!a) return false;
    EXPECT_EQ(a->status, 503u);
    EXPECT_EQ(a->header("Retry-After"), "1");
    EXPECT_FALSE(a->keepAlive);
    EXPECT_EQ(a->header("Content-Length"), std::to_string(a->body.size()));
    EXPECT_FALSE(a->body.empty());
    return a->status == 503u && c.waitForClose(15s).has_value();
}

// True when a new connection from `from` is answered within a few tries.
bool isServedSoon(std::uint16_t port, const std::string& from) {
    for (int i = 0; i < 150; ++i) {
        const auto a = httpRequest(port, "GET", "/toolface.json", {}, from);
        if (a && a->status == 200u) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// True when `c` has been closed by the server with the end of the stream, long before its
// idle time-out.
bool isClosedCleanly(TestConnection& c) {
    return c.waitForClose(15s).has_value() && !c.wasReset();
}

TEST(HttpServerTest, APeerAddressHoldsAtMost64Connections) {
    const std::uint16_t port = startCappedServer(serverConnectionCaps);
    const std::string greedy = "127.0.0.3";
    ASSERT_EQ(serverConnectionCaps.perPeer, 64u);
    auto held = busyConnections(port, 64, greedy);
    EXPECT_TRUE(isRefused(port, greedy));
    // every other address is still served, also while the greedy one asks again
    EXPECT_EQ(httpRequest(port, "GET", "/toolface.json", {}, "127.0.0.1")->status, 200u);
    EXPECT_EQ(httpRequest(port, "GET", "/toolface.json", {}, "127.0.0.4")->status, 200u);
    EXPECT_TRUE(isRefused(port, greedy));
    // a connection that is done with its request waits for the next one: it makes room
    finishRequest(*held.front());
    EXPECT_TRUE(isServedSoon(port, greedy));
    EXPECT_TRUE(isClosedCleanly(*held.front()));
    for (std::size_t i = 1; i < held.size(); ++i) finishRequest(*held[i]);
}

TEST(HttpServerTest, AtItsCapAnAddressClosesItsLongestWaitingConnection) {
    const std::uint16_t port = startCappedServer({2, 10, 2, 8});
    const std::string from = "127.0.0.21";
    {
        // connections that have sent nothing wait from their admission, in the order in
        // which they came; another address's is never closed for this one's cap
        TestConnection other(port, "127.0.0.22");
        TestConnection oldest(port, from);
        TestConnection kept(port, from);
        EXPECT_TRUE(isServed(kept));
        TestConnection newcomer(port, from);
        EXPECT_TRUE(isServed(newcomer));
        EXPECT_TRUE(isClosedCleanly(oldest));
        EXPECT_TRUE(isServed(kept));
        EXPECT_TRUE(isServed(other));
    }
    {
        // a kept-alive connection that waits makes room; a busy one never does
        const std::string again = "127.0.0.24";
        auto busy = busyConnection(port, again);
        TestConnection idle(port, again);
        EXPECT_TRUE(isServed(idle));
        EXPECT_TRUE(isServedSoon(port, again));
        EXPECT_TRUE(isClosedCleanly(idle));
        finishRequest(*busy);
    }
}

TEST(HttpServerTest, AtTheTotalTheLongestWaitingConnectionOfAnyAddressMakesRoom) {
    const std::uint16_t port = startCappedServer({2, 3, 2, 8});
    TestConnection oldest(port, "127.0.0.31");
    auto busy = busyConnection(port, "127.0.0.32");
    TestConnection waiting(port, "127.0.0.33");
    EXPECT_TRUE(isServedSoon(port, "127.0.0.34"));
    EXPECT_TRUE(isClosedCleanly(oldest));
    EXPECT_TRUE(isServed(waiting));
    finishRequest(*busy);
}

TEST(HttpServerTest, BusyConnectionsAreNeverClosedAndANewcomerIsRefusedWith503) {
    const std::uint16_t port = startCappedServer({2, 3, 2, 8});
    auto held = busyConnections(port, 2, "127.0.0.41");
    held.push_back(busyConnection(port, "127.0.0.42"));
    EXPECT_TRUE(isRefused(port, "127.0.0.41"));  // its own cap
    EXPECT_TRUE(isRefused(port, "127.0.0.43"));  // the total
    for (auto& c : held) finishRequest(*c);
    // done with their requests, they wait and make room
    EXPECT_TRUE(isServedSoon(port, "127.0.0.43"));
}

TEST(HttpServerTest, TheLocalComputerIsServedWhenTheOthersFillTheServer) {
    const std::uint16_t port = startCappedServer({2, 3, 2, 8});
    auto held = busyConnections(port, 2, "127.0.0.51");
    held.push_back(busyConnection(port, "127.0.0.52"));
    EXPECT_TRUE(isRefused(port, "127.0.0.53"));
    // the reserve of two: one held, and the information page beside it
    held.push_back(busyConnection(port, "127.0.0.1"));
    held.push_back(busyConnection(port, "127.0.0.1", "/info"));
    // the reserve and the local computer's own cap taken, all busy
    EXPECT_TRUE(isRefused(port, "127.0.0.1"));
    EXPECT_TRUE(isRefused(port, "127.0.0.53"));
    for (auto& c : held) finishRequest(*c);
}

// Lets the test program hold as many sockets as the system allows it: a full server and its
// clients in one process need some two thousand.
void raiseDescriptorLimit() {
#ifndef _WIN32
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

// Busy connections that fill a server but for one place: each has had a request answered
// and sent half the header of the next with it, which its thread is reading. The server's
// patient time-outs keep them however long a busy machine takes to build the crowd.
class BusyHolders {
  public:
    BusyHolders(std::uint16_t port, const std::vector<std::string>& from) : crowd_(port, from) {
        served_ = crowd_.exchange(wholeRequest + halfHeader);
    }

    // True when every holder has been busy from its start until now: each sends the rest of
    // its request, is answered and sends half of the next one. Once one has failed, false
    // without asking again.
    bool holding() {
        if (served_ == crowd_.size()) served_ = crowd_.exchange("st: x\r\n\r\n" + halfHeader);
        return served_ == crowd_.size();
    }

    static inline const std::string wholeRequest = "GET /toolface.json HTTP/1.1\r\nHost: x\r\n\r\n";

  private:
    test::TestCrowd crowd_;
    std::size_t served_ = 0;
};

TEST(HttpServerTest, ARequestThatHasComeIsNeverLostToMakingRoom) {
    raiseDescriptorLimit();
    ASSERT_EQ(serverConnectionCaps.perPeer, 64u);
    ASSERT_EQ(serverConnectionCaps.total, 1024u);
    struct Case {
        const char* name;
        std::vector<std::string> holders;
        std::string first;
        std::string second;
    };
    std::vector<std::string> perAddress(63, "127.0.0.61");
    std::vector<std::string> total;
    for (int a = 0; a < 16; ++a)
        total.insert(total.end(), a < 15 ? 64 : 63, "127.0.0." + std::to_string(101 + a));
    const std::vector<Case> cases = {
        {"at an address's cap", perAddress, "127.0.0.61", "127.0.0.61"},
        {"at the total", total, "127.0.0.121", "127.0.0.122"},
    };
    constexpr int rounds = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t port = startCappedServer(serverConnectionCaps);
        BusyHolders holders(port, c.holders);
        // Each round starts at a full server: every holder has just been asked, and is busy.
        // Two connections, one after the other, each sending a whole request at once: the
        // first takes the server's last place, and has its request in before the second
        // comes, whether or not its thread has read it yet. It is served; the second makes
        // room only by closing a connection that waits with nothing sent (an idle one of the
        // round before), else it is refused. The place of the round before is free when its
        // connection waits for its next request; in the moments after its answer it is still
        // busy, and then the first is refused with a 503 and the round is tried again, up to
        // as many times as there are rounds.
        //
        // What each of the pair read: its 200, its whole 503 and the end of the stream, or
        // neither (a reset, or a close without an answer).
        struct Tally {
            const char* which;
            int served = 0, refused = 0, lost = 0;
        };
        Tally first{"first"}, second{"second"};
        int resetAfterRefusal = 0;  // a request that came after the refusal's close
        const auto tally = [&](Tally& t, const std::optional<test::HttpAnswer>& answer,
                               TestConnection& conn) {
            if (answer && answer->status == 200u) {
                ++t.served;
            } else if (answer && answer->status == 503u && conn.waitForClose(3s)) {
                ++t.refused;
                if (conn.wasReset()) ++resetAfterRefusal;
            } else {
                ++t.lost;
                ADD_FAILURE() << t.which << " lost: " << (answer ? answer->status : 0u)
                              << (conn.wasReset() ? ", reset" : "");
            }
        };
        std::vector<std::unique_ptr<TestConnection>> before;
        for (int tries = 0; first.served < rounds && tries < 2 * rounds; ++tries) {
            ASSERT_TRUE(holders.holding()) << first.served;
            auto firstConn = std::make_unique<TestConnection>(port, c.first);
            ASSERT_TRUE(firstConn->sendRaw(BusyHolders::wholeRequest));
            auto secondConn = std::make_unique<TestConnection>(port, c.second);
            ASSERT_TRUE(secondConn->sendRaw(BusyHolders::wholeRequest));
            const auto a = firstConn->receive();
            const auto b = secondConn->receive();
            tally(first, a, *firstConn);
            tally(second, b, *secondConn);
            // the served ones stay, waiting, until the next round has made room
            before.clear();
            before.push_back(std::move(firstConn));
            before.push_back(std::move(secondConn));
        }
        EXPECT_TRUE(holders.holding()) << "a busy connection was closed";
        EXPECT_EQ(first.served, rounds) << first.refused << " refused";
        EXPECT_EQ(first.lost, 0);
        EXPECT_EQ(second.lost, 0) << second.served << " served, " << second.refused << " refused";
        std::printf(
            "%s: first %d served, %d refused, %d lost; second %d served, %d refused, "
            "%d lost; %d reset after the refusal\n",
            c.name, first.served, first.refused, first.lost, second.served, second.refused,
            second.lost, resetAfterRefusal);
    }
}

TEST(HttpServerTest, AQueryThatIsNoUtf8IsServedOrRefused) {
    const Server& s = sharedServer();
    TestConnection conn(s.port);
    conn.send("GET", "/priem?s=%FF%FE");
    const auto a = conn.receive();
    if (a) {
        EXPECT_TRUE(a->status == 200u || a->status >= 400u);
    }
    EXPECT_EQ(httpRequest(s.port, "GET", "/toolface.json")->status, 200u);
}

TEST(HttpServerTest, ManyClientsAtOnceWhileTheDataChanges) {
    const Server s = startServer();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        int n = 0;
        while (!stop) {
            CurInfo next = *getInfo(s.holder);
            next.srcIsOnline = !next.srcIsOnline;
            next.incl[0] = KorvelParam{utcNow(), '9', std::to_string(n++ % 360)};
            putInfo(s.holder, std::move(next));
            std::this_thread::sleep_for(1ms);
        }
    });
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            TestConnection c(s.port);
            for (int i = 0; i < 15; ++i) {
                const char* target = (i + t) % 3 == 0   ? "/"
                                     : (i + t) % 3 == 1 ? "/priem"
                                                        : "/toolface.json";
                if (!c.send("GET", target)) return;
                const auto a = c.receive();
                if (a && a->status == 200u) ++ok;
            }
        });
    }
    for (auto& c : clients) c.join();
    stop = true;
    writer.join();
    EXPECT_EQ(ok.load(), 6 * 15);
}

}  // namespace
}  // namespace korvel
