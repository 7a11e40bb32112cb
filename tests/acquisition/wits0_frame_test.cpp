/*
 * Checks the WITS frame cutter, the byte filter and the receive buffer that joins them, each
 * against tables of inputs. cutFrame looks at the bytes held so far and chooses one of four
 * results. It can drop them (all, or all before a possible start of a start marker), carry them
 * over from the first start marker, give a chunk from that marker to the end of the last end
 * marker, or report an overflow. filterFrameBytes turns bytes below 0x20 into line feeds and
 * removes 0x7F and above. WitsReceiveBuffer is filled through freeSpace and take, and keeps its
 * carried bytes at its start.
 */
#include "acquisition/wits0_frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using Kind = FrameCut::Kind;

// Start and end markers, four bytes each; the offsets in the tables below count them that way.
const std::string S = "&&\r\n";
const std::string E = "!!\r\n";

struct CutCase {
    std::string name;
    std::string bytes;
    FrameCut expected;
};

// Builders of expected cuts. The last field is the offset from which bytes are kept: the input
// size when all is dropped, the start marker for a carry, and the chunk end for a chunk, so bytes
// after the last end marker stay for the next receive.
FrameCut dropAll(std::size_t count) {
    return {Kind::dropAll, 0, 0, count};
}
// Dropped up to `keepFrom`: the bytes from there on may begin a start marker.
FrameCut dropBefore(std::size_t keepFrom) {
    // Same kind as dropAll; only the kept offset differs, which lets a begun marker survive.
    return {Kind::dropAll, 0, 0, keepFrom};
}
FrameCut carryFrom(std::size_t s) {
    return {Kind::carryOver, 0, 0, s};
}
FrameCut chunk(std::size_t s, std::size_t e) {
    // The chunk end doubles as the kept offset, so a tail after the chunk is carried.
    return {Kind::chunk, s, e, e};
}

TEST(CutFrameTest, MarkersTable) {
    const std::string body = "0110a\r\n";    // 7 bytes
    const std::string frame = S + body + E;  // 15 bytes
    // Worked offsets: in "junk" + frame the marker starts at 4 and the 15-byte frame ends at 19;
    // in S + E + "x" + E + "y" the chunk runs to the second end marker at 13, leaving "y"; in
    // "&&&&\r\n" the marker is the last two ampersands, at 2. A trailing part of a start marker is
    // kept only while it can still grow into one: "&\r" and a lone "\r" cannot, so "x&\r" is
    // dropped whole.
    const CutCase cases[] = {
        {"nothing", "", dropAll(0)},
        {"no start marker", "garbage", dropAll(7)},
        {"end marker alone", E, dropAll(4)},
        {"one ampersand at the end is kept", "xx&", dropBefore(2)},
        {"two ampersands at the end are kept", "xx&&", dropBefore(2)},
        {"start marker cut off by one byte is kept", "xx&&\r", dropBefore(2)},
        {"the beginning of a start marker alone", "&&\r", dropBefore(0)},
        {"three ampersands: the last two may begin a marker", "x&&&", dropBefore(2)},
        {"an ampersand before CR is no beginning", "x&\r", dropAll(3)},
        {"CR at the end alone is no beginning", "xx\r", dropAll(3)},
        {"a broken marker before an ampersand", "&&\rx&", dropBefore(4)},
        {"start marker without LF", "&&\r!!\r\n", dropAll(7)},
        {"a start, no end", S + "abc", carryFrom(0)},
        {"garbage, a start, no end", "zz" + S + "abc", carryFrom(2)},
        {"end marker cut off", S + body + "!!\r", carryFrom(0)},
        {"one frame", frame, chunk(0, 15)},
        {"empty frame", S + E, chunk(0, 8)},
        {"garbage before the frame", "junk" + frame, chunk(4, 19)},
        {"bytes after the frame are carried over", frame + "tail", chunk(0, 15)},
        {"a complete frame and part of the next", frame + S + "0110b", chunk(0, 15)},
        {"two frames make one chunk", frame + frame, chunk(0, 30)},
        {"bytes between frames stay in the chunk", frame + "xy" + frame, chunk(0, 32)},
        {"stray end marker before the start", E + S + body, carryFrom(4)},
        {"stray end marker, then a frame", "x" + E + frame, chunk(5, 20)},
        {"end marker cut off right after the start", "&&\r\n!!\r", carryFrom(0)},
        {"two start markers, one end", S + S + E, chunk(0, 12)},
        {"the last end marker ends the chunk", S + E + "x" + E + "y", chunk(0, 13)},
        {"repeated ampersands", "&&&&\r\n" + body + E, chunk(2, 17)},
        {"bytes that are not ASCII around", "\xff\x80" + frame + "\xfe", chunk(2, 17)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutFrame(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
}

TEST(CutFrameTest, FullBuffer) {
    // A start marker at offset 0 with no end, in exactly witsBufferSize bytes, is the overflow:
    // carrying it would free nothing. Shifted right by one byte it is carried from 1, and one byte
    // short of full it is carried from 0.
    const std::string unfinished = S + std::string(witsBufferSize - S.size(), 'x');
    EXPECT_EQ(cutFrame(unfinished.data(), unfinished.size()).kind, Kind::overflow);

    const std::string shifted = "y" + S + std::string(witsBufferSize - S.size() - 1, 'x');
    EXPECT_EQ(cutFrame(shifted.data(), shifted.size()), carryFrom(1));

    const std::string almost = S + std::string(witsBufferSize - S.size() - 1, 'x');
    EXPECT_EQ(cutFrame(almost.data(), almost.size()), carryFrom(0));

    // The end marker fills the last four bytes, so a frame of exactly the buffer size is still a
    // chunk.
    const std::string finished = S + std::string(witsBufferSize - 2 * S.size(), 'x') + E;
    EXPECT_EQ(cutFrame(finished.data(), finished.size()), chunk(0, witsBufferSize));

    const std::string noStart(witsBufferSize, 'x');
    EXPECT_EQ(cutFrame(noStart.data(), noStart.size()), dropAll(witsBufferSize));

    const std::string noStartBegun = std::string(witsBufferSize - 3, 'x') + "&&\r";
    // The last three bytes may begin a start marker, so only the noise before them goes.
    EXPECT_EQ(cutFrame(noStartBegun.data(), noStartBegun.size()), dropBefore(witsBufferSize - 3));
}

TEST(FilterTest, ControlBytesBecomeLineFeedsAndOthersOutsideAsciiGo) {
    std::string all;
    // Bytes 0x00 to 0x1F each give a line feed, so the expected text opens with 32 of them; 0x20
    // to 0x7E pass unchanged; 0x7F to 0xFF give nothing.
    std::string filtered = std::string(0x20, '\n');
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
        if (c >= 0x20 && c <= 0x7E) filtered += static_cast<char>(c);
    }
    EXPECT_EQ(filterFrameBytes(all), filtered);

    struct Case {
        std::string in, out;
    };
    // A CR LF pair becomes two line feeds, and the two-byte UTF-8 letter "\xc3\xa9" vanishes, as
    // do lone bytes from 0x80 and DEL.
    const Case cases[] = {
        {"", ""},
        {"&&\r\n0110a\r\n!!\r\n", "&&\n\n0110a\n\n!!\n\n"},
        {"072319\r0722044", "072319\n0722044"},
        {"98\t7", "98\n7"},
        {"9\x7f"
         "8.\xff"
         "6",
         "98.6"},
        {"\x80\x81\xc3\xa9", ""},
        {" ~", " ~"},
        {std::string("\x1f\x0b\x0c\x00", 4), "\n\n\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(filterFrameBytes(c.in), c.out) << c.in;
}

// Every length and alignment of a text that mixes printable bytes, control bytes and bytes
// from 0x7F up, against the filter written byte by byte.
TEST(FilterTest, AnySliceAgreesWithTheRule) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // 37 and 100 share no factor, so every 100 steps k takes each of 0..99 once: 70 printable
        // bytes from 0x20, 20 control bytes, 10 bytes from 0x7F to 0x88.
        const int k = (i * 37) % 100;
        text += static_cast<char>(k < 70 ? 0x20 + k : k < 90 ? k - 70 : 0x7F + k - 90);
    }
    // The frame at the end brings real markers and separators into the longer slices.
    text += "&&\r\n0110abc\r\n0722\t45\r\n!!\r\n";
    for (std::size_t from = 0; from < 16; ++from) {
        // Sizes grow by 7 from each of 16 offsets, so slices also end at many different positions.
        for (std::size_t size = 0; from + size <= text.size(); size += 7) {
            const std::string_view in(text.data() + from, size);
            std::string expected;
            for (const char c : in) {
                // Compared as unsigned, so bytes from 0x80 do not read as negative and slip under
                // 0x7F.
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x7F) expected += u < 0x20 ? '\n' : c;
            }
            EXPECT_EQ(filterFrameBytes(in), expected)
                << "from " << from << ", " << size << " bytes";
        }
    }
}

// The receive buffer over a sequence of receives: what each one gives.
struct Receive {
    std::string bytes;
    WitsReceiveBuffer::Outcome outcome;
    std::string frameText;  // filtered, when a chunk
    // Bytes the buffer still holds for the next receive after this one.
    std::size_t carried;
};

struct SequenceCase {
    std::string name;
    std::vector<Receive> receives;
};

using Outcome = WitsReceiveBuffer::Outcome;

TEST(ReceiveBufferTest, SequencesOfReceives) {
    const std::string f1 = S + "0110a\r\n" + E;
    const std::string t1 = "&&\n\n0110a\n\n!!\n\n";
    const std::string f2 = S + "0110b\r\n" + E;
    const std::string t2 = "&&\n\n0110b\n\n!!\n\n";
    // Carried counts traced: "x&" keeps the lone '&' (1); "noise&&\r" keeps "&&\r" (3); "noise" +
    // f1 + "tail" keeps "tail" (4) with no start marker in it, and it is dropped as garbage once
    // f2 follows; E + S + "0110" keeps S + "0110" (8); a begun "&&" followed by "x" is dropped
    // entirely (0).
    const SequenceCase cases[] = {
        {"one frame in one receive", {{f1, Outcome::chunk, t1, 0}}},
        {"a frame over two receives",
         {{f1.substr(0, 9), Outcome::nothing, "", 9}, {f1.substr(9), Outcome::chunk, t1, 0}}},
        {"the start marker split after each of its bytes",
         {{"x&", Outcome::nothing, "", 1},
          {"&", Outcome::nothing, "", 2},
          {"\r", Outcome::nothing, "", 3},
          {"\n0110a\r\n!!\r\n", Outcome::chunk, t1, 0}}},
        {"the start marker split after its CR",
         {{"noise&&\r", Outcome::nothing, "", 3}, {f1.substr(3), Outcome::chunk, t1, 0}}},
        {"a begun start marker that is not completed is dropped",
         {{"&&", Outcome::nothing, "", 2},
          {"x\r\n0110a\r\n!!\r\n", Outcome::nothing, "", 0},
          {f2, Outcome::chunk, t2, 0}}},
        {"a begun start marker after a chunk",
         {{f1 + "&", Outcome::chunk, t1, 1}, {f2.substr(1), Outcome::chunk, t2, 0}}},
        {"a frame and part of the next",
         {{f1 + f2.substr(0, 6), Outcome::chunk, t1, 6}, {f2.substr(6), Outcome::chunk, t2, 0}}},
        {"two frames in one receive", {{f1 + f2, Outcome::chunk, t1 + t2, 0}}},
        {"garbage before, tail after",
         {{"noise" + f1 + "tail", Outcome::chunk, t1, 4}, {f2, Outcome::chunk, t2, 0}}},
        {"stray end marker, then a frame over two receives",
         {{E + S + "0110", Outcome::nothing, "", 8}, {"a\r\n" + E, Outcome::chunk, t1, 0}}},
        {"no start marker drops everything",
         {{"0110a\r\n" + E, Outcome::nothing, "", 0}, {f1, Outcome::chunk, t1, 0}}},
        {"bytes filtered out of a chunk",
         {{S +
               "01\x7f"
               "10a\xc3\xa9\r\n" +
               E,
           Outcome::chunk, t1, 0}}},
    };
    for (const auto& c : cases) {
        WitsReceiveBuffer buf;
        int k = 0;
        for (const Receive& r : c.receives) {
            // take is only ever given as many bytes as the free space can hold.
            ASSERT_LE(r.bytes.size(), buf.freeSize()) << c.name;
            std::copy(r.bytes.begin(), r.bytes.end(), buf.freeSpace());
            const auto step = buf.take(r.bytes.size());
            EXPECT_EQ(step.outcome, r.outcome) << c.name << ", receive " << k;
            EXPECT_EQ(step.frameText, r.frameText) << c.name << ", receive " << k;
            EXPECT_EQ(buf.carried(), r.carried) << c.name << ", receive " << k;
            // The free size must equal the whole buffer less the carried bytes, which shows the
            // carried bytes sit at its start.
            EXPECT_EQ(buf.freeSize(), witsBufferSize - r.carried) << c.name << ", receive " << k;
            ++k;
        }
    }
}

TEST(ReceiveBufferTest, UnfinishedFrameFillingTheBufferOverflows) {
    WitsReceiveBuffer buf;
    // The marker at offset 0 makes all 2004 bytes carried; this needs witsBufferSize above 2004.
    // Filling the rest then leaves a full buffer with no end marker, which moving cannot free.
    const std::string first = S + std::string(2000, 'x');
    std::copy(first.begin(), first.end(), buf.freeSpace());
    EXPECT_EQ(buf.take(first.size()).outcome, Outcome::nothing);
    EXPECT_EQ(buf.freeSize(), witsBufferSize - first.size());
    const std::string rest(buf.freeSize(), 'x');
    std::copy(rest.begin(), rest.end(), buf.freeSpace());
    EXPECT_EQ(buf.take(rest.size()).outcome, Outcome::overflow);
}

TEST(ReceiveBufferTest, CarriedBytesMoveToTheStart) {
    // A start marker late in a full buffer: the bytes from it on are kept and the buffer can
    // take the rest of the frame.
    WitsReceiveBuffer buf;
    // 4000 bytes of noise, then the marker: the take drops the noise and moves the witsBufferSize
    // - 4000 bytes from the marker on to the start, leaving 4000 bytes free for the end.
    const std::string first = std::string(4000, 'x') + S + "0110";
    const std::string padded = first + std::string(witsBufferSize - first.size(), 'y');
    std::copy(padded.begin(), padded.end(), buf.freeSpace());
    EXPECT_EQ(buf.take(padded.size()).outcome, Outcome::nothing);
    EXPECT_EQ(buf.carried(), witsBufferSize - 4000);
    const std::string end = "\r\n" + E;
    std::copy(end.begin(), end.end(), buf.freeSpace());
    const auto step = buf.take(end.size());
    EXPECT_EQ(step.outcome, Outcome::chunk);
    // The 'y' padding received after "0110" is part of the same line and stays in the chunk.
    EXPECT_EQ(step.frameText,
              "&&\n\n0110" + std::string(witsBufferSize - first.size(), 'y') + "\n\n!!\n\n");
}

}  // namespace
}  // namespace korvel
