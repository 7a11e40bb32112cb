// The acquisition thread over a live connection: what the frames it receives do to the
// current information.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "reader_run.hpp"

namespace korvel::testing {
namespace {

// Markers as sent on the wire, each ended with CR LF.
const std::string S = "&&\r\n";
const std::string E = "!!\r\n";
// Pause around and between pieces, which spaces each piece in time from the bytes sent before and
// after it.
constexpr auto pieceGap = 150ms;

// Each line gets CR LF, and the lines are wrapped in the markers.
std::string frame(const std::vector<std::string>& lines) {
    std::string f = S;
    for (const std::string& l : lines) f += l + "\r\n";
    return f + E;
}

// A sender and a reader connected to it. sender is declared before run, so it is built first and
// run's initializer can use it, and run is destroyed before it. The constructor waits for the one
// connection and the online state, then keeps the record as it was just after connecting.
struct Connected {
    TelemetrySender sender;
    ReaderRun run{cfgFor(sender), &sender};
    std::shared_ptr<const CurInfo> afterConnect;

    explicit Connected(TelemetrySender::Options options = {}) : sender(options) {
        EXPECT_TRUE(sender.waitForConnections(1, patience));
        EXPECT_TRUE(run.waitOnline(true, patience));
        afterConnect = run.info();
    }
};

TEST(WitsPortTextTest, LowSixteenBits) {
    // 70000 - 65536 = 4464; -1 has all sixteen low bits set, so 65535; INT32_MIN has none of them,
    // so 0.
    const std::pair<std::int32_t, std::string> cases[] = {
        {5021, "5021"}, {70000, "4464"}, {65535, "65535"},     {65536, "0"},
        {0, "0"},       {-1, "65535"},   {INT32_MAX, "65535"}, {INT32_MIN, "0"},
    };
    for (const auto& [port, text] : cases) EXPECT_EQ(witsPortText(port), text) << port;
}

TEST(ReaderFramesTest, OneFrameInOneReceive) {
    Connected c;
    // before and after bracket the send and the update, so the stamp given to the values must fall
    // between them.
    const UtcTime before = utcNow();
    ASSERT_TRUE(c.sender.send(frame({"0110987.6", "0722045.5", "072330", "2210KORVEL:8|5|x|12.5|",
                                     "2210KORVEL:7|6|x|187.3|", "2210KORVEL:9|4|x|+15|"})));
    ASSERT_TRUE(c.run.waitInfo([](const CurInfo& i) { return i.zaboy == "987.6"; }, patience));
    const UtcTime after = utcNow();
    const auto info = c.run.info();
    EXPECT_TRUE(info->srcIsOnline);
    EXPECT_EQ(info->otkl0, "045");
    EXPECT_EQ(info->otklDelta, "30");
    EXPECT_EQ(info->zen.v, "12.5");
    EXPECT_EQ(info->zen.d, '8');
    EXPECT_EQ(info->az.v, "187.3");
    EXPECT_EQ(info->incl[0].v, "+15");
    // The zenith, the azimuth and the toolface reading.
    EXPECT_EQ(info->itms.size(), 3u);
    EXPECT_GE(info->zen.t, before);
    EXPECT_LE(info->zen.t, after);
    EXPECT_EQ(info->az.t, info->zen.t);
    EXPECT_EQ(info->incl[0].t, info->zen.t);
    EXPECT_EQ(c.sender.connectionCount(), 1);
    EXPECT_EQ(c.sender.bytesReceived(0), 0u) << "nothing is ever sent";
}

TEST(ReaderFramesTest, FrameOverTwoReceivesUpdatesOnlyAfterTheSecond) {
    Connected c;
    const std::string f = frame({"0110split", "2210KORVEL:8|5|x|1.5|"});
    // A whole frame ahead of the first piece, in the same segment and so in the same receive:
    // its update shows that the piece behind it has been taken too, and what that update holds
    // shows that the piece was only carried over.
    ASSERT_TRUE(c.sender.send(frame({"072377"}) + f.substr(0, 12)));
    ASSERT_TRUE(c.run.waitInfo([](const CurInfo& i) { return i.otklDelta == "77"; }, patience));
    const auto afterPiece = c.run.info();
    EXPECT_EQ(afterPiece->zaboy, c.afterConnect->zaboy) << "a partial frame was folded in";
    EXPECT_EQ(afterPiece->zen, c.afterConnect->zen) << "a partial frame was folded in";
    ASSERT_TRUE(c.sender.send(f.substr(12)));
    // Waits for a record other than afterPiece, the one the second piece produces.
    ASSERT_TRUE(c.run.waitReplaced(afterPiece, patience));
    EXPECT_EQ(c.run.info()->zaboy, "split");
    EXPECT_EQ(c.run.info()->zen.v, "1.5");
    EXPECT_TRUE(c.run.info()->srcIsOnline);
    EXPECT_EQ(c.sender.connectionCount(), 1);
}

TEST(ReaderFramesTest, TwoFramesInOneReceiveShareOneTimeStamp) {
    Connected c;
    ASSERT_TRUE(c.sender.send(frame({"2210KORVEL:1|4|x|10|", "2210KORVEL:1|5|x|zen|"}) +
                              frame({"2210KORVEL:2|4|x|20|", "2210KORVEL:2|6|x|az|"})));
    ASSERT_TRUE(c.run.waitInfo([](const CurInfo& i) { return i.az.v == "az"; }, patience));
    const auto info = c.run.info();
    // Newest first: the second frame's toolface is at incl[0], and both frames form one chunk with
    // one stamp.
    EXPECT_EQ(info->incl[0].v, "20");
    EXPECT_EQ(info->incl[1].v, "10");
    EXPECT_EQ(info->zen.v, "zen");
    EXPECT_EQ(info->incl[0].t, info->incl[1].t);
    EXPECT_EQ(info->zen.t, info->az.t);
    EXPECT_EQ(info->zen.t, info->incl[0].t);
}

struct PiecesCase {
    std::string name;
    std::vector<std::string> pieces;
    std::string zaboy;  // after the pieces and a closing frame
};

TEST(ReaderFramesTest, PiecesTable) {
    // Traces: "9\r8\t7.6" splits into "9", "8" and "7.6", so only "9" is a depth line. The cases
    // expecting "unset" lose their frame, so the depth written by the opening frame stays.
    const PiecesCase cases[] = {
        {"garbage before the start marker", {"noise\x01\xff" + frame({"0110a"})}, "a"},
        {"stray end marker before a start marker", {E + S + "0110b", "\r\n" + E}, "b"},
        {"0x7F and bytes from 0x80 removed",
         {S +
          "0110"
          "98\x7f"
          "7.\x80\xc3\xa9"
          "6\r\n" +
          E},
         "987.6"},
        {"CR and TAB end a value", {S + "0110" + "9\r8\t7.6\r\n" + E}, "9"},
        {"a frame over two receives", {S + "01", "10c\r\n" + E}, "c"},
        {"a frame and the first part of the next",
         {frame({"0110d"}) + S + "0110", "e\r\n" + E},
         "e"},
        {"the end marker over two receives", {S + "0110h\r\n!", "!\r\n"}, "h"},
        {"a start marker over two receives", {"&&", "\r\n0110f\r\n" + E}, "f"},
        {"a start marker over four receives", {"junk&", "&", "\r", "\n0110i\r\n" + E}, "i"},
        {"a begun start marker not completed: the frame is lost",
         {"&&", "x\r\n0110j\r\n" + E},
         "unset"},
        {"no start marker: everything dropped", {"0110g\r\n" + E}, "unset"},
    };
    Connected c;
    int k = 0;
    for (const PiecesCase& pc : cases) {
        // The opening frame sets the depth to "unset" and the delta to a fresh mark, "1000" for
        // the first case. The closing frame sets mark + "1", "1001", and once that shows, the
        // pieces sent before it have been handled.
        const std::string mark = std::to_string(100 + k++);
        ASSERT_TRUE(c.sender.send(frame({"0110unset", "0723" + mark + "0"})));
        ASSERT_TRUE(
            c.run.waitInfo([&](const CurInfo& i) { return i.otklDelta == mark + "0"; }, patience));
        std::this_thread::sleep_for(pieceGap);
        ASSERT_TRUE(c.sender.sendPieces(pc.pieces, pieceGap)) << pc.name;
        std::this_thread::sleep_for(pieceGap);
        ASSERT_TRUE(c.sender.send(frame({"0723" + mark + "1"})));
        ASSERT_TRUE(
            c.run.waitInfo([&](const CurInfo& i) { return i.otklDelta == mark + "1"; }, patience))
            << pc.name;
        EXPECT_EQ(c.run.info()->zaboy, pc.zaboy) << pc.name;
    }
    EXPECT_TRUE(c.run.info()->srcIsOnline);
    EXPECT_EQ(c.sender.connectionCount(), 1);
}

// A serial-to-TCP bridge that forwards each byte as it comes: every byte in a segment of its
// own, each one received apart.
TEST(ReaderFramesTest, OneBytePerSegment) {
    TelemetrySender::Options options;
    // With no delay the sender pushes each small send out at once rather than merging them.
    options.noDelay = true;
    Connected c(options);
    const std::string f =
        "\xff" + frame({"0110bytewise", "0722045", "072330", "2210KORVEL:8|5|x|12.5|"});
    std::vector<std::size_t> cuts;
    // A cut after every byte, so each byte goes alone, the leading 0xFF noise included.
    for (std::size_t i = 1; i < f.size(); ++i) cuts.push_back(i);
    ASSERT_TRUE(c.sender.sendSplit(f, cuts, 10ms));
    ASSERT_TRUE(c.run.waitInfo([](const CurInfo& i) { return i.zaboy == "bytewise"; }, patience));
    const auto info = c.run.info();
    EXPECT_EQ(info->otkl0, "045");
    EXPECT_EQ(info->otklDelta, "30");
    EXPECT_EQ(info->zen.v, "12.5");
    EXPECT_TRUE(info->srcIsOnline);
    EXPECT_EQ(c.sender.connectionCount(), 1);
}

// A frame (behind a byte of noise) cut into two receives at each of its split points.
TEST(ReaderFramesTest, EverySplitPointOfAFrame) {
    Connected c;
    const std::size_t size = ("~" + frame({"0110at00"})).size();
    for (std::size_t cut = 1; cut < size; ++cut) {
        // The value keeps the length of "at00", so the 19-byte frame stays the same size for every
        // cut from 1 to 18. Cut 7 sends "at07" and cut 12 sends "at12", and each new value shows
        // that frame arrived.
        std::string value = cut < 10 ? "at0" : "at";
        value += std::to_string(cut);
        std::string f = "~";
        f += frame({"0110" + value});
        ASSERT_TRUE(c.sender.sendSplit(f, {cut}, pieceGap)) << cut;
        ASSERT_TRUE(c.run.waitInfo([&](const CurInfo& i) { return i.zaboy == value; }, patience))
            << "the frame cut after byte " << cut << " was lost";
    }
    EXPECT_TRUE(c.run.info()->srcIsOnline);
    EXPECT_EQ(c.sender.connectionCount(), 1);
}

// Lines ended by CR alone, by TAB or by other control bytes stay apart.
TEST(ReaderFramesTest, EveryControlByteSeparatesLines) {
    struct Case {
        std::string name;
        std::string body;  // between the markers
        std::string otkl0, otklDelta, zaboy;
    };
    const Case cases[] = {
        {"CR only", "072319\r0722044\r0110cr\r", "044", "19", "cr"},
        {"TAB", "072318\t0722043\t0110tab\t", "043", "18", "tab"},
        {"mixed",
         std::string("\r\r072317\x0b\x0c"
                     "0722042\x00\x1f"
                     "0110mix\n\r\t",
                     29),
         "042", "17", "mix"},
        {"CR LF", "072316\r\n0722041\r\n0110crlf\r\n", "041", "16", "crlf"},
    };
    Connected c;
    for (const Case& k : cases) {
        ASSERT_TRUE(c.sender.send(S + k.body + E)) << k.name;
        // Each case has its own depth, so the wait tells the cases apart.
        ASSERT_TRUE(c.run.waitInfo([&](const CurInfo& i) { return i.zaboy == k.zaboy; }, patience))
            << k.name;
        EXPECT_EQ(c.run.info()->otkl0, k.otkl0) << k.name;
        EXPECT_EQ(c.run.info()->otklDelta, k.otklDelta) << k.name;
    }
}

TEST(ReaderFramesTest, TerminationWhileConnectedEndsAtTheNextReceive) {
    Connected c;
    ASSERT_TRUE(c.sender.send(frame({"0110first"})));
    ASSERT_TRUE(c.run.waitInfo([](const CurInfo& i) { return i.zaboy == "first"; }, patience));
    c.run.terminate();
    // A second thread, terminated too, whose link cannot be made: it sees the flag after its
    // first 2-s reconnect wait. Once it has ended, a thread that looked at the flag while it
    // waited for bytes would have ended as well.
    {
        // cfgFor points at an unused port, so this reader can never connect.
        ReaderRun witness(cfgFor("127.0.0.1", unusedLoopbackPort(LoopbackFamily::v4)));
        witness.terminate();
        ASSERT_TRUE(witness.waitEnded(patience));
    }
    EXPECT_FALSE(c.run.ended()) << "a receive on a silent connection does not see the flag";
    // The frame makes the receive return, after which the reader sees the flag and ends.
    ASSERT_TRUE(c.sender.send(frame({"0110second"})));
    ASSERT_TRUE(c.run.waitEnded(patience));
    EXPECT_EQ(c.run.info()->zaboy, "first") << "the bytes of the last receive are not processed";
    EXPECT_TRUE(c.run.info()->srcIsOnline);
    EXPECT_TRUE(c.sender.waitForPeerClose(0, patience)) << "the connection is closed";
    EXPECT_EQ(c.sender.connectionCount(), 1);
}

TEST(ReaderFramesTest, PortAbove65535WrapsToItsLowBits) {
    // 4464 is the low sixteen bits of 70000. A fixed port may already be in use here, hence the
    // skip.
    std::unique_ptr<TelemetrySender> sender;
    try {
        sender =
            std::make_unique<TelemetrySender>(TelemetrySender::Options{LoopbackFamily::v4, 4464});
    } catch (const std::exception& e) {
        GTEST_SKIP() << "port 4464 is taken here: " << e.what();
    }
    ReaderRun run(cfgFor("127.0.0.1", 70000), sender.get());
    ASSERT_TRUE(sender->waitForConnections(1, patience));
    ASSERT_TRUE(run.waitOnline(true, patience));
    ASSERT_TRUE(sender->send(frame({"0110wrapped"})));
    EXPECT_TRUE(run.waitInfo([](const CurInfo& i) { return i.zaboy == "wrapped"; }, patience));
}

TEST(ReaderFramesTest, IPv6Loopback) {
    if (!loopbackAvailable(LoopbackFamily::v6)) GTEST_SKIP() << "this machine has no ::1";
    TelemetrySender sender(TelemetrySender::Options{LoopbackFamily::v6, 0});
    ReaderRun run(cfgFor("::1", sender.port()), &sender);
    // Each attempt's outcome replaces the record: online once connected; offline, again every
    // 2 s, while the resolver gives nothing to connect to.
    const auto seen = run.info();
    // Ends on either outcome: online, or a new record from a failed attempt.
    ASSERT_TRUE(waitUntil([&] { return run.info()->srcIsOnline || run.info() != seen; }, patience))
        << "no attempt gave an outcome";
    if (!run.info()->srcIsOnline)
        GTEST_SKIP() << "::1 exists, but the resolver gives no IPv6 address (AI_ADDRCONFIG)";
    ASSERT_TRUE(sender.waitForConnections(1, patience));
    ASSERT_TRUE(sender.send(frame({"0110six"})));
    EXPECT_TRUE(run.waitInfo([](const CurInfo& i) { return i.zaboy == "six"; }, patience));
}

}  // namespace
}  // namespace korvel::testing
