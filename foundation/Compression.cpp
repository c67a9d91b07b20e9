/*
 * Deflates and inflates byte buffers with zlib and scrambles them with a counter-driven
 * exclusive-or. Each thread has one deflate and one inflate stream, so a sequence of begin, chunk
 * and finish calls must stay on one thread and cannot be interleaved with another of the same
 * direction. Packing deflates first and scrambles second; unpacking reverses that order. All
 * inflating ends up in InflatePiece, which enforces the output bound and writes through a small
 * output object, so the same loop serves growing buffers and piecewise delivery.
 */
#include "foundation/Compression.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The flags tell whether zlib holds memory for a stream, so they must change together with each
// init and end call. The destructor runs at thread exit and releases whatever a sequence left
// open.
struct SharedStreams {
    z_stream deflater{};
    bool deflaterActive = false;
    z_stream inflater{};
    bool inflaterActive = false;
    ~SharedStreams() {
        if (deflaterActive)
            deflateEnd(&deflater);
        if (inflaterActive)
            inflateEnd(&inflater);
    }
};

SharedStreams& Streams() {
    thread_local SharedStreams streams;
    return streams;
}

constexpr std::size_t kOutChunk = 64 * 1024;

// The fixed constant of the scramble. Key of counter 0 is kScrambleConstant,
// whose high bit is set (see the header for why that matters).
constexpr std::uint8_t kScrambleConstant = 0xA7;

// Only the low byte of the mix is used. Counter 1 gives 0xA7 + 0x3B = 0xE2; at counter 256 the
// product leaves the low byte at 0xA7 and the second step turns it into 0xA7 ^ 0x95 = 0x32, so the
// key does not simply repeat every 256 bytes.
inline std::uint8_t ScrambleKey(std::uint32_t counter) {
    std::uint32_t k = kScrambleConstant + counter * 0x3Bu;
    k ^= (counter >> 8) * 0x95u;
    k ^= counter >> 16;
    return static_cast<std::uint8_t>(k);
}

// Runs deflate until it leaves room in the output chunk, the sign that it has taken all its input
// and holds back no output that is ready. The buffer is grown by a full chunk before each call and
// cut back to what was really written.
int DeflateInto(z_stream& zs, int flush, ByteBuffer& output) {
    int status = Z_OK;
    do {
        std::size_t old = output.size();
        output.resize(old + kOutChunk);
        zs.next_out = output.data() + old;
        zs.avail_out = static_cast<uInt>(kOutChunk);
        status = deflate(&zs, flush);
        output.resize(old + (kOutChunk - zs.avail_out));
        if (status == Z_STREAM_ERROR)
            return status;
        // This happens when the previous call filled its chunk exactly and nothing was left to
        // write, so it is not a failure.
        if (status == Z_BUF_ERROR)
            status = Z_OK; // no progress possible: done for now
    } while (zs.avail_out == 0 && status != Z_STREAM_END);
    return status;
}

} // namespace

int CompressBegin() {
    SharedStreams& s = Streams();
    // A stream left unfinished is dropped here, together with any output zlib still held for it.
    if (s.deflaterActive) {
        deflateEnd(&s.deflater);
        s.deflaterActive = false;
    }
    // Zeroed allocator fields make zlib use its default memory functions.
    std::memset(&s.deflater, 0, sizeof(s.deflater));
    int status = deflateInit(&s.deflater, Z_DEFAULT_COMPRESSION);
    s.deflaterActive = status == Z_OK;
    return status;
}

// Output may stay empty after a small chunk, because zlib holds data back until it has enough or
// the stream is finished.
int CompressChunk(const unsigned char* input, std::size_t length, ByteBuffer& output) {
    SharedStreams& s = Streams();
    if (!s.deflaterActive) {
        int status = CompressBegin();
        if (status != Z_OK)
            return status;
    }
    z_stream& zs = s.deflater;
    while (length > 0) {
        // avail_in is a 32-bit count, so input goes in at most 1 GiB at a time. DeflateInto uses
        // up each piece on success, so the pointer can move on by the whole piece.
        std::size_t piece = length > 0x40000000u ? 0x40000000u : length;
        zs.next_in = const_cast<Bytef*>(input);
        zs.avail_in = static_cast<uInt>(piece);
        int status = DeflateInto(zs, Z_NO_FLUSH, output);
        if (status != Z_OK)
            return status;
        input += piece;
        length -= piece;
    }
    return Z_OK;
}

// Without a stream in progress this starts one, so the result is a valid stream of empty content.
// The stream is released whether or not finishing succeeds, and the next chunk begins a new one.
int CompressFinish(ByteBuffer& output) {
    SharedStreams& s = Streams();
    if (!s.deflaterActive) {
        int status = CompressBegin();
        if (status != Z_OK)
            return status;
    }
    z_stream& zs = s.deflater;
    zs.next_in = nullptr;
    zs.avail_in = 0;
    int status = DeflateInto(zs, Z_FINISH, output);
    deflateEnd(&zs);
    s.deflaterActive = false;
    return status;
}

int CompressAll(const unsigned char* input, std::size_t length, ByteBuffer& output) {
    int status = CompressBegin();
    if (status != Z_OK)
        return status;
    status = CompressChunk(input, length, output);
    if (status != Z_OK) {
        // Finishing into a throwaway buffer releases the stream while the caller still gets the
        // first error.
        ByteBuffer ignored;
        CompressFinish(ignored);
        return status;
    }
    return CompressFinish(output);
}

int DecompressBegin() {
    SharedStreams& s = Streams();
    if (s.inflaterActive) {
        inflateEnd(&s.inflater);
        s.inflaterActive = false;
    }
    std::memset(&s.inflater, 0, sizeof(s.inflater));
    int status = inflateInit(&s.inflater);
    s.inflaterActive = status == Z_OK;
    return status;
}

namespace {
int DecompressPiece(const unsigned char* input, std::size_t length, ByteBuffer& output,
                    std::size_t maxOutput);
}

int DecompressChunk(const unsigned char* input, std::size_t length, ByteBuffer& output,
                    std::size_t maxOutput) {
    constexpr std::size_t kMaxPiece = 0x40000000u; // zlib counts input in 32 bits
    // The body runs once even for a length of 0, which still starts the stream if needed. A stream
    // end leaves the loop as a status other than Z_OK, so later pieces are not fed in.
    do {
        std::size_t piece = length < kMaxPiece ? length : kMaxPiece;
        int status = DecompressPiece(input, piece, output, maxOutput);
        if (status != Z_OK)
            return status;
        input += piece;
        length -= piece;
    } while (length > 0);
    return Z_OK;
}

namespace {

// Where an inflate puts its bytes: appended to a growing buffer (through a window, so that
// the buffer takes only what was produced and no room is cleared in it for every block of
// input), or into one window handed on after every call of the inflate.
struct BufferOutput {
    ByteBuffer& buffer;
    std::unique_ptr<unsigned char[]> window{new unsigned char[kOutChunk]};
    std::size_t Size() const { return buffer.size(); }
    // The requested size can be ignored, because InflatePiece asks for at most kOutChunk, the size
    // of the window.
    unsigned char* Room(std::size_t) { return window.get(); }
    void Produced(std::size_t, std::size_t produced) {
        buffer.insert(buffer.end(), window.get(), window.get() + produced);
    }
};

// Holds only a reference to take, which must outlive this object. The window is overwritten by the
// next inflate call, so take must use or copy the bytes before it returns. It must not inflate
// anything else on the same thread, since that would replace the shared stream midway.
struct WindowOutput {
    const std::function<void(const char*, std::size_t)>& take;
    std::unique_ptr<unsigned char[]> window{new unsigned char[kOutChunk]};
    // Counts all bytes handed on, since the window itself keeps no total for the bound.
    std::size_t size = 0;
    std::size_t Size() const { return size; }
    unsigned char* Room(std::size_t) { return window.get(); }
    void Produced(std::size_t, std::size_t produced) {
        size += produced;
        if (produced > 0)
            take(reinterpret_cast<const char*>(window.get()), produced);
    }
};

// Feeds one block to the shared inflate stream and loops until the block is used up, the stream
// ends or an error stops it. Z_OK means that more input is wanted. The bound covers everything the
// output already holds, not just this block.
template <class Output>
int InflatePiece(const unsigned char* input, std::size_t length, Output& output,
                 std::size_t maxOutput) {
    SharedStreams& s = Streams();
    if (!s.inflaterActive) {
        int status = DecompressBegin();
        if (status != Z_OK)
            return status;
    }
    z_stream& zs = s.inflater;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(length);
    for (;;) {
        // Also keeps the subtraction below from wrapping when the output is over the bound on
        // entry.
        if (output.Size() > maxOutput)
            return kStatusTooLarge;
        // With a bound of 10 and 8 bytes held, room is 3: producing 2 is accepted, while a third
        // byte brings the size to 11 and fails the check below.
        std::size_t room = maxOutput - output.Size() + 1; // one byte more tells "too large"
        std::size_t chunk = room < kOutChunk ? room : kOutChunk;
        zs.next_out = output.Room(chunk);
        zs.avail_out = static_cast<uInt>(chunk);
        uInt inBefore = zs.avail_in;
        int status = inflate(&zs, Z_NO_FLUSH);
        std::size_t produced = chunk - zs.avail_out;
        output.Produced(chunk, produced);
        if (output.Size() > maxOutput)
            return kStatusTooLarge;
        if (status == Z_STREAM_END)
            return Z_STREAM_END;
        // No dictionary is ever supplied, so such a stream cannot be continued and is reported as
        // bad data.
        if (status == Z_NEED_DICT)
            return Z_DATA_ERROR;
        // With no input left, this only means that the last call filled the window exactly and
        // nothing more was waiting.
        if (status == Z_BUF_ERROR)
            return zs.avail_in == 0 ? Z_OK : Z_BUF_ERROR;
        if (status != Z_OK)
            return status;
        // Used-up input alone is not enough to stop: a full window may mean that inflate still has
        // output to deliver, so the loop goes round again.
        if (zs.avail_out != 0 && zs.avail_in == 0)
            return Z_OK; // all input used
        if (produced == 0 && zs.avail_in == inBefore)
            return Z_BUF_ERROR; // no progress: never hang
    }
}

int DecompressPiece(const unsigned char* input, std::size_t length, ByteBuffer& output,
                    std::size_t maxOutput) {
    BufferOutput out{output};
    return InflatePiece(input, length, out, maxOutput);
}

// Begin, then the input in kCompressionChunk blocks (each unscrambled on the way when a
// counter is given) until the stream ends; the stream is ended in every case.
template <class Output>
int InflateInBlocks(const unsigned char* input, std::size_t length, std::uint32_t* counter,
                    Output& output, std::size_t maxOutput) {
    int status = DecompressBegin();
    if (status != Z_OK)
        return status;
    unsigned char block[kCompressionChunk];
    std::size_t pos = 0;
    status = Z_OK;
    while (pos < length) {
        std::size_t piece = length - pos < kCompressionChunk ? length - pos : kCompressionChunk;
        const unsigned char* in = input + pos;
        if (counter) {
            // The caller's input is const, so the block is unscrambled in a local copy. The
            // counter runs on from block to block, which keeps the keys in step with the byte
            // positions.
            std::memcpy(block, in, piece);
            UnscrambleBuffer(block, piece, *counter);
            in = block;
        }
        status = InflatePiece(in, piece, output, maxOutput);
        pos += piece;
        // Z_STREAM_END leaves here too, so the rest of the input is not looked at.
        if (status != Z_OK)
            break;
    }
    SharedStreams& s = Streams();
    if (s.inflaterActive) {
        inflateEnd(&s.inflater);
        s.inflaterActive = false;
    }
    // Empty input ends here as well, since the loop never runs and the status is still Z_OK.
    if (status == Z_OK)
        return kStatusTruncated; // input ended before the stream end
    return status;
}

} // namespace

// Appends to output, and bytes already in it count towards maxOutput.
int DecompressAll(const unsigned char* input, std::size_t length, ByteBuffer& output,
                  std::size_t maxOutput) {
    BufferOutput out{output};
    return InflateInBlocks(input, length, nullptr, out, maxOutput);
}

std::string ZlibStatusText(int status) {
    switch (status) {
    case Z_OK:
    case Z_STREAM_END:
        return "";
    case Z_NEED_DICT:
        return "zlib: a dictionary is needed";
    case Z_ERRNO:
        return "zlib: file error";
    case Z_STREAM_ERROR:
        return "zlib: stream error";
    case Z_DATA_ERROR:
        return "zlib: the compressed data is damaged (data error)";
    case Z_MEM_ERROR:
        return "zlib: out of memory";
    case Z_BUF_ERROR:
        return "zlib: no progress possible (buffer error)";
    case Z_VERSION_ERROR:
        return "zlib: version mismatch";
    case kStatusTooLarge:
        return "the expanded data is larger than the allowed maximum";
    case kStatusTruncated:
        return "the compressed data ends before its end (truncated)";
    default:
        return "zlib: unknown status " + std::to_string(status);
    }
}

void PrintZlibError(int status) {
    if (status == Z_OK || status == Z_STREAM_END)
        return;
    std::fprintf(stderr, "Compression:PrintZlibError %d: %s\n", status,
                 ZlibStatusText(status).c_str());
}

// A failure shows only in the trace on stderr; the returned buffer then holds whatever was
// produced before it.
ByteBuffer CompressBytes(const ByteBuffer& input) {
    ByteBuffer out;
    int status = CompressAll(input.data(), input.size(), out);
    if (status != Z_STREAM_END)
        PrintZlibError(status);
    return out;
}

ByteBuffer CompressBytes(const std::string& input) {
    ByteBuffer out;
    int status =
        CompressAll(reinterpret_cast<const unsigned char*>(input.data()), input.size(), out);
    if (status != Z_STREAM_END)
        PrintZlibError(status);
    return out;
}

bool DecompressBytes(const ByteBuffer& input, ByteBuffer& output, std::string* error,
                     std::size_t maxOutput) {
    // Clearing first makes the bound apply to this result alone. It also means input and output
    // must be different buffers.
    output.clear();
    int status = DecompressAll(input.data(), input.size(), output, maxOutput);
    if (status == Z_STREAM_END)
        return true;
    if (error)
        *error = ZlibStatusText(status);
    return false;
}

bool DecompressBytes(const unsigned char* input, std::size_t length, std::string& output,
                     std::string* error, std::size_t maxOutput) {
    ByteBuffer out;
    int status = DecompressAll(input, length, out, maxOutput);
    // Done before the status is looked at, so a failed call also replaces output, with the partial
    // text.
    output.assign(reinterpret_cast<const char*>(out.data()), out.size());
    if (status == Z_STREAM_END)
        return true;
    if (error)
        *error = ZlibStatusText(status);
    return false;
}

bool DecompressBytes(const ByteBuffer& input, std::string& output, std::string* error,
                     std::size_t maxOutput) {
    return DecompressBytes(input.data(), input.size(), output, error, maxOutput);
}

// Works in place. Because the counter is carried on, scrambling 10 bytes and then 5 gives the same
// result as 15 at once; starting a buffer at another counter value needs that same value to
// reverse it.
void ScrambleBuffer(unsigned char* buffer, std::size_t length, std::uint32_t& counter) {
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] ^= ScrambleKey(counter++);
}

void UnscrambleBuffer(unsigned char* buffer, std::size_t length, std::uint32_t& counter) {
    // The combination is an exclusive-or, so the inverse is the same step.
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] ^= ScrambleKey(counter++);
}

void ScrambleBuffer(ByteBuffer& buffer, std::uint32_t& counter) {
    ScrambleBuffer(buffer.data(), buffer.size(), counter);
}

void UnscrambleBuffer(ByteBuffer& buffer, std::uint32_t& counter) {
    UnscrambleBuffer(buffer.data(), buffer.size(), counter);
}

// Deflating has to come first: the stored form is recognised by its first byte, for example 0x78 ^
// 0xA7 = 0xDF, which is above 0x7F. An empty text still gives a non-empty result, as a zlib stream
// has a header and an end.
ByteBuffer PackText(const std::string& text) {
    ByteBuffer out = CompressBytes(text);
    std::uint32_t counter = 0;
    ScrambleBuffer(out, counter);
    return out;
}

bool UnpackText(const unsigned char* data, std::size_t length, std::string& text,
                std::string* error, std::size_t maxOutput) {
    // Unscrambling works in place, so it needs a copy of the whole input; UnpackTextPieces copies
    // only a block at a time.
    ByteBuffer plain(data, data + length);
    std::uint32_t counter = 0;
    UnscrambleBuffer(plain, counter);
    return DecompressBytes(plain, text, error, maxOutput);
}

bool UnpackText(const ByteBuffer& data, std::string& text, std::string* error,
                std::size_t maxOutput) {
    return UnpackText(data.data(), data.size(), text, error, maxOutput);
}

// Pieces are cut wherever the window fills or a block of input ends, so a line or a multi-byte
// character may be split between two calls of take.
bool UnpackTextPieces(const unsigned char* data, std::size_t length,
                      const std::function<void(const char*, std::size_t)>& take,
                      std::string* error, std::size_t maxOutput) {
    WindowOutput out{take};
    std::uint32_t counter = 0;
    int status = InflateInBlocks(data, length, &counter, out, maxOutput);
    if (status == Z_STREAM_END)
        return true;
    if (error)
        *error = ZlibStatusText(status);
    return false;
}

// Empty data counts as not compressed. Plain text is told apart only while its first 100 bytes are
// all below 0x80.
bool LooksCompressed(const unsigned char* data, std::size_t length) {
    std::size_t n = length < 100 ? length : 100;
    for (std::size_t i = 0; i < n; ++i)
        if (data[i] >= 0x80)
            return true;
    return false;
}
