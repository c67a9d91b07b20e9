// Compression wrappers (zlib) and the byte scramble of circuit files, CAM
// files and clipboard data.
//
// The stream functions share one deflate and one inflate stream per thread
// (the original shared one stream; thread-local keeps that and stays safe).
// Output is appended to std::vector buffers, which grow as needed; the
// inflating forms stop with kStatusTooLarge beyond a bound (default
// kMaxDecompressedSize, 256 MiB).
//
// Stored form (written by the program): the whole text deflated as one zlib
// stream (default level), then scrambled with counter 0. A reader takes a
// file as compressed when one of its first 100 bytes is >= 0x80; the scramble
// guarantees that: the first byte of a zlib stream (CMF) always has its high
// bit clear, and the scramble key of counter 0 has it set, so the first
// scrambled byte always has its high bit set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using ByteBuffer = std::vector<unsigned char>;

// Status codes are zlib's (Z_OK 0, Z_STREAM_END 1, Z_BUF_ERROR -5, ...) and:
constexpr int kStatusTooLarge = -100;  // output would exceed the bound
constexpr int kStatusTruncated = -101; // input ended before the stream end

constexpr std::size_t kMaxDecompressedSize = 256u * 1024u * 1024u;
constexpr std::size_t kCompressionChunk = 1024; // input block size of the readers

// ---- Deflate on the shared stream ----
// Starts the shared deflate stream (default level). Returns Z_OK.
int CompressBegin();
// Deflates one piece; appends the produced bytes to output. Returns Z_OK.
int CompressChunk(const unsigned char* input, std::size_t length, ByteBuffer& output);
// Ends the stream, appending the last output. Returns Z_STREAM_END on success.
int CompressFinish(ByteBuffer& output);
// Begin + one chunk + finish. Appends to output; returns Z_STREAM_END on success.
int CompressAll(const unsigned char* input, std::size_t length, ByteBuffer& output);

// ---- Inflate on the shared stream ----
// Starts the shared inflate stream. Returns Z_OK.
int DecompressBegin();
// Inflates one piece, appending to output (not more than maxOutput bytes in
// total in output). Returns Z_OK (more input wanted), Z_STREAM_END (done),
// kStatusTooLarge, or a zlib error (Z_DATA_ERROR for garbage).
int DecompressChunk(const unsigned char* input, std::size_t length, ByteBuffer& output,
                    std::size_t maxOutput = kMaxDecompressedSize);
// Begin + the input in kCompressionChunk blocks until the stream ends.
// Returns Z_STREAM_END on success; kStatusTruncated when the input ends early;
// kStatusTooLarge; or a zlib error. Output holds what was inflated so far.
// Bytes after the end of the stream are ignored (as the original reader did).
int DecompressAll(const unsigned char* input, std::size_t length, ByteBuffer& output,
                  std::size_t maxOutput = kMaxDecompressedSize);

// Traces a status other than success (Z_OK / Z_STREAM_END) to stderr; never fails.
void PrintZlibError(int status);
// A readable text for a status ("" for success).
std::string ZlibStatusText(int status);

// ---- Convenience forms ----
ByteBuffer CompressBytes(const ByteBuffer& input);
ByteBuffer CompressBytes(const std::string& input);
// true on success; on failure false, output holds the partial result and
// error (when given) a readable text.
bool DecompressBytes(const ByteBuffer& input, ByteBuffer& output, std::string* error = nullptr,
                     std::size_t maxOutput = kMaxDecompressedSize);
bool DecompressBytes(const ByteBuffer& input, std::string& output, std::string* error = nullptr,
                     std::size_t maxOutput = kMaxDecompressedSize);
bool DecompressBytes(const unsigned char* input, std::size_t length, std::string& output,
                     std::string* error = nullptr, std::size_t maxOutput = kMaxDecompressedSize);

// ---- Scramble ----
// Combines every byte with the running counter and one fixed constant
// (shared by circuit files, CAM files and clipboard data), advancing the
// counter by one per byte; the counter is carried across calls.
void ScrambleBuffer(unsigned char* buffer, std::size_t length, std::uint32_t& counter);
void UnscrambleBuffer(unsigned char* buffer, std::size_t length, std::uint32_t& counter);
void ScrambleBuffer(ByteBuffer& buffer, std::uint32_t& counter);
void UnscrambleBuffer(ByteBuffer& buffer, std::uint32_t& counter);

// The stored form of a text: deflated then scrambled from counter 0.
ByteBuffer PackText(const std::string& text);
// The reverse of PackText: unscrambled from counter 0, inflated in
// kCompressionChunk blocks. false with a readable error on damaged data.
bool UnpackText(const unsigned char* data, std::size_t length, std::string& text,
                std::string* error = nullptr, std::size_t maxOutput = kMaxDecompressedSize);
bool UnpackText(const ByteBuffer& data, std::string& text, std::string* error = nullptr,
                std::size_t maxOutput = kMaxDecompressedSize);
// The same inflate (the same text, bound and errors), without the whole text held: each
// block is unscrambled on its way in, and each piece inflated (at most 64 KiB) is handed to
// take as it comes out. On a failure, take may have had some pieces already.
bool UnpackTextPieces(const unsigned char* data, std::size_t length,
                      const std::function<void(const char*, std::size_t)>& take,
                      std::string* error = nullptr, std::size_t maxOutput = kMaxDecompressedSize);
// True when one of the first 100 bytes is >= 0x80 (the readers' rule).
bool LooksCompressed(const unsigned char* data, std::size_t length);
