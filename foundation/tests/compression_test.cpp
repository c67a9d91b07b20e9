/*
 * Exercises two layers that work on byte buffers: zlib calls that pack and inflate data whole or
 * in chunks, and a scramble keyed by a running counter. PackText and UnpackText are tested as the
 * stored form that joins both, and LooksCompressed as the check that tells this form from plain
 * text. The chunk calls take no stream handle, so the stream's state lives on between them:
 * CompressFinish must close a run of CompressChunk calls, and DecompressBegin comes before the
 * first DecompressChunk. Random input comes from fixed seeds, so a failure repeats on the next
 * run.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "foundation/Compression.h"

namespace {
// The same seed gives the same text in each run, and the few repeated words make it pack well. The
// loop ends at the first size that is not below n; the longest words have 16 characters, so the
// result has n to n + 15 of them. Tests therefore compare with text.size(), not with n.
std::string SampleText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    const char* words[] = {
        "MODULE:", "SAVED_VARIABLES:", "\"x_1\"", "DOUBLE_VARIABLE:", "0.5000000000", "\n", " "};
    while (s.size() < n)
        s += words[rng() % 7];
    return s;
}
} // namespace

TEST(Compression, CompressAllRoundTrip) {
    std::string text = SampleText(200000, 1);
    ByteBuffer out;
    // A complete run reports Z_STREAM_END, not Z_OK, which the chunk calls use for a stream that
    // is still open.
    EXPECT_EQ(CompressAll(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out),
              Z_STREAM_END);
    EXPECT_LT(out.size(), text.size());
    ByteBuffer back;
    EXPECT_EQ(DecompressAll(out.data(), out.size(), back), Z_STREAM_END);
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST(Compression, ChunkedCompressionEqualsWhole) {
    std::string text = SampleText(50000, 2);
    ByteBuffer out;
    ASSERT_EQ(CompressBegin(), Z_OK);
    // A text of 50000 to 50015 characters takes 65 calls: 64 full chunks make 49728 bytes, and
    // std::min cuts the last one to the 272 to 287 that remain. All calls add to the same buffer.
    for (std::size_t pos = 0; pos < text.size(); pos += 777) {
        std::size_t n = std::min<std::size_t>(777, text.size() - pos);
        ASSERT_EQ(CompressChunk(reinterpret_cast<const unsigned char*>(text.data()) + pos, n, out),
                  Z_OK);
    }
    ASSERT_EQ(CompressFinish(out), Z_STREAM_END);
    std::string back, err;
    // The comparison is made on the inflated text, so the packed bytes themselves may differ from
    // those of a one-call run.
    ASSERT_TRUE(DecompressBytes(out, back, &err)) << err;
    EXPECT_EQ(back, text);
}

// A chunk after a finished stream starts a new stream by itself, and keeps its bytes.
TEST(Compression, AChunkWithoutBeginStartsTheStream) {
    ByteBuffer first;
    ASSERT_EQ(CompressAll(reinterpret_cast<const unsigned char*>("one"), 3, first), Z_STREAM_END);
    const std::string text = SampleText(5000, 7);
    ByteBuffer out;
    ASSERT_EQ(CompressChunk(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out),
              Z_OK);
    ASSERT_EQ(CompressFinish(out), Z_STREAM_END);
    std::string back, err;
    ASSERT_TRUE(DecompressBytes(out, back, &err)) << err;
    EXPECT_EQ(back, text);
}

TEST(Compression, ChunkedDecompression) {
    std::string text = SampleText(30000, 3);
    ByteBuffer packed = CompressBytes(text);
    ASSERT_EQ(DecompressBegin(), Z_OK);
    ByteBuffer out;
    int status = Z_OK;
    // The loop stops as soon as the status is no longer Z_OK, so nothing is fed in after the
    // stream's end or after an error. If the input ran out first, the status would still be Z_OK
    // and the check below would fail.
    for (std::size_t pos = 0; pos < packed.size() && status == Z_OK; pos += 1024)
        status = DecompressChunk(packed.data() + pos,
                                 std::min<std::size_t>(1024, packed.size() - pos), out);
    EXPECT_EQ(status, Z_STREAM_END);
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST(Compression, EmptyInput) {
    ByteBuffer packed = CompressBytes(std::string());
    EXPECT_FALSE(packed.empty());
    // Starts non-empty so that the success below must really clear it. An empty text still packs
    // to some bytes, while a buffer of no bytes at all is no stream and is refused with a message.
    std::string back = "x";
    EXPECT_TRUE(DecompressBytes(packed, back));
    EXPECT_EQ(back, "");
    ByteBuffer none;
    std::string err;
    EXPECT_FALSE(DecompressBytes(none, back, &err));
    EXPECT_FALSE(err.empty());
}

TEST(Compression, TruncatedAndGarbageInputFailClearly) {
    ByteBuffer packed = CompressBytes(SampleText(100000, 4));
    // The cuts run from a single byte to all but the last one: even with just one byte missing the
    // data must count as incomplete, not as a shorter text.
    for (std::size_t cut :
         {std::size_t(1), std::size_t(2), std::size_t(10), packed.size() / 2, packed.size() - 1}) {
        ByteBuffer part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
        std::string out, err;
        EXPECT_FALSE(DecompressBytes(part, out, &err)) << cut;
        EXPECT_FALSE(err.empty());
    }
    std::mt19937 rng(5);
    for (int trial = 0; trial < 50; ++trial) {
        ByteBuffer junk(1 + rng() % 5000);
        for (auto& b : junk)
            b = static_cast<unsigned char>(rng());
        // Every second trial gets a header that zlib accepts (0x789C is 30876, a multiple of 31,
        // as the format asks), so the failure has to come from the data behind it. The other
        // trials are random from the first byte on.
        if (trial % 2 == 0 && junk.size() >= 2) {
            junk[0] = 0x78;
            junk[1] = 0x9C;
        } // a valid header, then garbage
        std::string out, err;
        EXPECT_FALSE(DecompressBytes(junk, out, &err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(Compression, OutputBoundIsEnforced) {
    std::string text(1'000'000, 'a');
    ByteBuffer packed = CompressBytes(text);
    std::string out, err;
    EXPECT_FALSE(DecompressBytes(packed, out, &err, 4096));
    EXPECT_NE(err.find("larger than the allowed maximum"), std::string::npos);
    // The bound limits what is written, not just the result code: with 4096 allowed, at most one
    // byte more may be left in the output of a failed call.
    EXPECT_LE(out.size(), 4097u);
    // The bound is inclusive: a text of exactly the allowed size still passes.
    EXPECT_TRUE(DecompressBytes(packed, out, &err, text.size()));
    EXPECT_EQ(out.size(), text.size());
}

TEST(Compression, TrailingBytesAfterStreamAreIgnored) {
    ByteBuffer packed = CompressBytes(std::string("hello"));
    packed.push_back(0x00);
    packed.push_back(0xFF);
    std::string out;
    EXPECT_TRUE(DecompressBytes(packed, out));
    EXPECT_EQ(out, "hello");
}

TEST(Scramble, RoundTripWithCounterCarriedAcrossCalls) {
    ByteBuffer data(5000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 13);
    ByteBuffer s = data;
    std::uint32_t c = 0;
    ScrambleBuffer(s.data(), 1234, c);
    // The counter is passed by reference and goes on at 1234, so the second part gets the key
    // bytes it would have had in a single call. Starting again from 0 here would break the
    // comparison with the whole buffer below.
    ScrambleBuffer(s.data() + 1234, s.size() - 1234, c);
    EXPECT_EQ(c, 5000u);
    EXPECT_NE(s, data);
    ByteBuffer whole = data;
    std::uint32_t c2 = 0;
    ScrambleBuffer(whole, c2);
    EXPECT_EQ(whole, s); // split scrambling equals whole scrambling
    std::uint32_t u = 0;
    // Undone with a split at 10 instead of 1234: the key depends on the counter alone, not on
    // where calls begin, so reader and writer may use different chunk sizes.
    UnscrambleBuffer(s.data(), 10, u);
    UnscrambleBuffer(s.data() + 10, s.size() - 10, u);
    EXPECT_EQ(s, data);
}

// The scramble is part of the stored form: a file written by one build must open in every
// other, so the key sequence is pinned byte for byte (at the counters where each term of the
// key first shows), and so is one stored file.
TEST(Scramble, KeySequenceAndAStoredFileAreFixed) {
    // Two rows start one below a power of two, so that the bytes before and after the step are
    // both pinned: counter 255 with three keys covers 255, 256 and 257.
    static const struct {
        std::uint32_t counter;
        std::vector<unsigned char> keys;
    } rows[] = {
        {0, {0xA7, 0xE2, 0x1D, 0x58, 0x93, 0xCE, 0x09, 0x44}},
        {255, {0x6C, 0x32, 0x77}},
        {65535, {0x07, 0xA6, 0xE3}},
        {16777216, {0xA7}},
    };
    for (const auto& r : rows) {
        // Scrambling zeros brings out the key bytes themselves.
        ByteBuffer zeros(r.keys.size(), 0);
        std::uint32_t c = r.counter;
        ScrambleBuffer(zeros, c);
        EXPECT_EQ(zeros, r.keys) << r.counter;
        EXPECT_EQ(c, r.counter + r.keys.size());
    }
    const ByteBuffer stored = {0xDF, 0x7E, 0xEE, 0x2E, 0x9A, 0xBD, 0x04, 0x4E, 0x89, 0x4E, 0x02,
                               0x83, 0x39, 0x96, 0x33, 0x2F, 0x87, 0xA1, 0x2D, 0xFA, 0xB6, 0x09,
                               0xB0, 0x01, 0x5E, 0xDF, 0x47, 0xE2, 0x1B, 0x02, 0xB7, 0xCA, 0x15};
    std::string text, err;
    // The stored bytes are just read here, not compared with what PackText writes, so a zlib that
    // packs the same text differently does not fail this test.
    ASSERT_TRUE(UnpackText(stored, text, &err)) << err;
    EXPECT_EQ(text, "KDVERSION: 2.0.0\nMODULE:\n");
}

TEST(Scramble, ScrambledDeflateOutputAlwaysLooksCompressed) {
    std::mt19937 rng(6);
    for (int trial = 0; trial < 200; ++trial) {
        std::string text;
        // Lengths run from 0 to 299, so very short texts, where the packed form is little more
        // than its frame, are covered too.
        std::size_t n = rng() % 300;
        for (std::size_t i = 0; i < n; ++i)
            text += static_cast<char>(rng() % 2 ? 'a' + rng() % 26 : ' ');
        ByteBuffer packed = PackText(text);
        ASSERT_TRUE(LooksCompressed(packed.data(), packed.size())) << trial;
        // Stronger than LooksCompressed, which accepts a high byte further in: here the very first
        // byte must be one, so a short buffer is recognised as well.
        EXPECT_GE(packed[0], 0x80);
        std::string back, err;
        ASSERT_TRUE(UnpackText(packed, back, &err)) << err;
        EXPECT_EQ(back, text);
    }
}

TEST(Scramble, PlainTextDoesNotLookCompressed) {
    std::string text = "KDVERSION: 2.0.0\nMODULE:\n";
    EXPECT_FALSE(LooksCompressed(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    std::string high =
        std::string(100, 'a') + "\xFF"; // a high byte after the first 100 does not count
    EXPECT_FALSE(LooksCompressed(reinterpret_cast<const unsigned char*>(high.data()), high.size()));
    // The hundredth byte still counts, and 0x80 is the first high byte.
    std::string last = std::string(99, 'a') + "\x80";
    EXPECT_TRUE(LooksCompressed(reinterpret_cast<const unsigned char*>(last.data()), last.size()));
    last.back() = '\x7F';
    EXPECT_FALSE(LooksCompressed(reinterpret_cast<const unsigned char*>(last.data()), last.size()));
    // Never past the given length: a high byte just beyond it does not count.
    last.back() = '\xFF';
    EXPECT_FALSE(LooksCompressed(reinterpret_cast<const unsigned char*>(last.data()), 99));
    EXPECT_FALSE(LooksCompressed(reinterpret_cast<const unsigned char*>(last.data()), 0));
}

TEST(Compression, StatusTexts) {
    EXPECT_EQ(ZlibStatusText(Z_OK), "");
    EXPECT_EQ(ZlibStatusText(Z_STREAM_END), "");
    EXPECT_FALSE(ZlibStatusText(Z_DATA_ERROR).empty());
    PrintZlibError(Z_OK); // traces nothing, never fails
    PrintZlibError(Z_DATA_ERROR);
}

// The stored form inflated in pieces gives what UnpackText gives, to the byte and to the
// error, for whole, damaged and bounded data; no piece is empty or larger than 64 KiB.
TEST(Compression, ThePiecesOfAnUnpackJoinToTheUnpackedText) {
    const std::string text = SampleText(300000, 7);
    const ByteBuffer packed = PackText(text);
    ByteBuffer truncated(packed.begin(), packed.begin() + packed.size() / 2);
    ByteBuffer damaged = packed;
    // Changes bytes 40, 137, 234 and so on. XOR with a non-zero value alters each byte it touches,
    // and the untouched start lets the inflate begin before it meets the damage.
    for (std::size_t i = 40; i < damaged.size(); i += 97)
        damaged[i] ^= 0x5A;
    ByteBuffer trailing = packed;
    trailing.push_back(0x42);
    struct Case {
        const char* name;
        const ByteBuffer* data;
        std::size_t bound;
    };
    const Case cases[] = {
        {"whole", &packed, kMaxDecompressedSize},
        {"bound at the size", &packed, text.size()},
        {"bound one below", &packed, text.size() - 1},
        {"bound one above", &packed, text.size() + 1},
        {"bound at one window", &packed, 64 * 1024},
        {"truncated", &truncated, kMaxDecompressedSize},
        {"damaged", &damaged, kMaxDecompressedSize},
        {"bytes after the end", &trailing, kMaxDecompressedSize},
        {"empty", nullptr, kMaxDecompressedSize},
    };
    const ByteBuffer none;
    for (const Case& c : cases) {
        const ByteBuffer& data = c.data ? *c.data : none;
        // Both error texts start out equal, so the comparison below also catches one form clearing
        // or setting its error where the other leaves it alone.
        std::string whole, wholeError = "unset";
        const bool ok = UnpackText(data.data(), data.size(), whole, &wholeError, c.bound);
        std::string joined, error = "unset";
        std::size_t largest = 0, emptyPieces = 0;
        const bool piecesOk = UnpackTextPieces(
            data.data(), data.size(),
            [&](const char* p, std::size_t n) {
                joined.append(p, n);
                largest = std::max(largest, n);
                emptyPieces += n == 0;
            },
            &error, c.bound);
        EXPECT_EQ(piecesOk, ok) << c.name;
        EXPECT_EQ(error, wholeError) << c.name;
        // After a failure the joined text is not compared, as pieces may have been handed on
        // before the error showed. A receiver of pieces must wait for the return value before it
        // relies on them.
        if (ok) {
            EXPECT_EQ(joined, whole) << c.name;
        }
        EXPECT_LE(largest, 64u * 1024u) << c.name;
        EXPECT_EQ(emptyPieces, 0u) << c.name;
    }
    std::string out;
    EXPECT_TRUE(UnpackText(packed, out));
    EXPECT_EQ(out, text);
}
