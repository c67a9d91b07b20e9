/*
 * Converts signal samples between files and (time, value) pairs, in a text form and a PCM WAV
 * form. Each reader clears its output first, checks the point bound while it collects, and reports
 * an exceeded bound through a flag instead of a message box. Each writer builds the complete file
 * in memory and hands it to WriteFileAtomically in one call. For WAV output, libsndfile works on a
 * MemoryFile through the five Memory callbacks, which share its bytes and its position.
 */
#include "simulator/SignalDataFile.h"

#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/CFormat.h"
#include "foundation/FileRead.h"
#include "foundation/RtfMessage.h"
#include "platform/AtomicFile.h"

namespace {

// A number at the start of a token, as "%lf" reads one: a prefix that reads as
// a number is enough ("1.5V" is 1.5); a leading "+" is allowed.
bool ReadNumber(std::string_view token, double& value) {
    // std::from_chars takes a minus sign but no plus sign, so the plus is removed by hand.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    // from_chars ignores the locale and stops at the first character that does not fit. A number
    // outside the range of double sets ec and is refused.
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr != token.data();
}

// The tokens of a line split at blanks, commas and tabs.
std::vector<std::string_view> SplitLine(std::string_view line) {
    // The views point into the caller's text, so they are valid only as long as that text is.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        // strchr also finds the terminating zero of its string, so a zero byte in the line
        // separates tokens too. A run of separators counts as one: "1, 2" gives two tokens and no
        // empty one between them.
        while (i < line.size() && std::strchr(" ,\t", line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::strchr(" ,\t", line[i]))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// An empty line is skipped here, but a line of blanks alone passes, yields no tokens and so counts
// as a bad line in ReadText.
bool LooksAtLine(std::string_view line) {
    if (line.empty())
        return false;
    const char c = line.front();
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t';
}

void ShowNoValidPoints(const std::string& path) {
    ShowMessageBox("Data File: " + path + "\n" +
                       "\nNo Valid Data Points!\n\nInvalid Data File!\n\n",
                   "Signal Data File Error", kMbOk | kMbIconStop);
}

void ShowWavWarning(const std::string& text) {
    ShowMessageBox(text, ".WAV File Warning", kMbOk | kMbIconExclamation);
}

// Writing a WAV file into memory through libsndfile's virtual I/O, so that the
// file itself is written atomically.
struct MemoryFile {
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* data) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* data) {
    auto* f = static_cast<MemoryFile*>(data);
    sf_count_t base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? f->position
                                           : MemoryLength(data);
    // A position before the start becomes 0. One past the end is kept, and the next write fills
    // the gap with zero bytes.
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}
sf_count_t MemoryRead(void* ptr, sf_count_t count, void* data) {
    auto* f = static_cast<MemoryFile*>(data);
    const sf_count_t left = std::max<sf_count_t>(0, MemoryLength(data) - f->position);
    const sf_count_t n = std::min(count, left);
    std::memcpy(ptr, f->bytes.data() + f->position, static_cast<std::size_t>(n));
    f->position += n;
    return n;
}
sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* data) {
    auto* f = static_cast<MemoryFile*>(data);
    const auto end = static_cast<std::size_t>(f->position + count);
    // The buffer only grows. A write at an earlier position replaces bytes in place, which lets
    // libsndfile go back and update the header once the data length is known.
    if (f->bytes.size() < end)
        f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->position, ptr, static_cast<std::size_t>(count));
    f->position += count;
    return count;
}
sf_count_t MemoryTell(void* data) {
    return static_cast<MemoryFile*>(data)->position;
}

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

} // namespace

bool SignalDataFile::ReadText(const std::string& path, SignalPoints& points,
                              std::size_t maxPoints, bool* overBound) {
    points.clear();
    if (overBound)
        *overBound = false;
    const FileReadResult file = ReadRegularFile(path, kMaxTextBytes);
    if (file.status != FileReadResult::Status::Ok)
        return false;
    const std::string_view data = file.data;
    // Slightly below zero, so that a first point at time 0 passes the strict comparison below.
    double lastTime = -0.00001;
    int badLines = 0;
    bool tooManyBad = false;
    std::size_t start = 0;
    while (start < data.size() && !tooManyBad) {
        std::size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        std::string_view line = data.substr(start, end - start);
        // For a last line without a newline this lands past the end of the data, which ends the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // a line of a file written with CR LF line ends
        if (!LooksAtLine(line))
            continue;
        const std::vector<std::string_view> tokens = SplitLine(line);
        double time = 0, value = 0;
        // Times must rise strictly: after "0,1" the line "0,2" repeats the time and is bad, and so
        // is "0.001,1,7" with its three tokens. A bad line leaves lastTime unchanged.
        if (tokens.size() == 2 && ReadNumber(tokens[0], time) && ReadNumber(tokens[1], value) &&
            time > lastTime) {
            // Tested before the point is added, so a file of exactly maxPoints points is accepted
            // and the next good line makes the read fail.
            if (points.size() >= maxPoints) {
                points.clear();
                if (overBound)
                    *overBound = true;
                return false;
            }
            points.emplace_back(time, value);
            lastTime = time;
            continue;
        }
        if (++badLines > kMaxBadLines)
            tooManyBad = true;
    }
    // Dropping the points already collected sends this case through the same message as a file
    // without any.
    if (tooManyBad)
        points.clear();
    if (points.empty()) {
        ShowNoValidPoints(path);
        return false;
    }
    return true;
}

bool SignalDataFile::ReadWav(const std::string& path, SignalPoints& points,
                             std::size_t maxPoints, bool* overBound) {
    points.clear();
    if (overBound)
        *overBound = false;
    // Only a regular file is opened (a pipe or a device could block for ever).
    const FileReadResult probe = ReadRegularFile(path, 0);
    // Just these two results refuse the file. The probe has a size limit of 0 and serves to learn
    // what kind of file it is; the content is read by libsndfile.
    if (probe.status == FileReadResult::Status::CannotOpen ||
        probe.status == FileReadResult::Status::NotAFile)
        return false;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false; // not a RIFF WAVE file, or one that cannot be read
    // Closes the file on every return from here on.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        return false;
    // WAVEX passes the container test above but not this one, so the user gets the encoding
    // warning instead of a silent failure. The 24 and 32 bit subtypes count as PCM here so that
    // they reach the more exact message about the sample size.
    const bool pcm =
        major == SF_FORMAT_WAV &&
        (subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ||
         subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32);
    if (!pcm) {
        ShowWavWarning(".WAV file is not PCM encoded.\nSupport is provided for PCM format only.");
        return false;
    }
    if (subtype != SF_FORMAT_PCM_U8 && subtype != SF_FORMAT_PCM_S8 && subtype != SF_FORMAT_PCM_16) {
        ShowWavWarning(".WAV file must have either 8 or 16 bits per sample.");
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1)
        return false;
    // The header's frame count is checked against both bounds before it is used to reserve memory.
    // kMaxWavFrames is 32 * 1,048,576 = 33,554,432 frames.
    if (info.frames > kMaxWavFrames) {
        ShowWavWarning("Unable to allocate memory.");
        return false;
    }
    if (info.frames > 0 && static_cast<unsigned long long>(info.frames) > maxPoints) {
        if (overBound)
            *overBound = true;
        return false;
    }
    const bool eightBit = subtype != SF_FORMAT_PCM_16;
    const double step = 1.0 / info.samplerate;
    // Room for 4096 interleaved frames; sf_readf_short counts frames, not single samples.
    std::vector<short> frame(static_cast<std::size_t>(info.channels) * 4096);
    points.reserve(static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0)));
    long long index = 0;
    for (;;) {
        const sf_count_t n = sf_readf_short(file, frame.data(), 4096);
        if (n <= 0)
            break;
        for (sf_count_t k = 0; k < n; ++k) {
            // The first channel of frame k: in a stereo file, frame 3 starts at index 6.
            const short s = frame[static_cast<std::size_t>(k * info.channels)];
            // libsndfile gives an 8-bit sample u as (u - 128) * 256.
            const double value =
                eightBit ? ValueOf8BitSample((s >> 8) + 128) : ValueOf16BitSample(s);
            // Multiplying the index, rather than adding the step each time, keeps rounding errors
            // from piling up over a long file.
            points.emplace_back(static_cast<double>(index) * step, value);
            ++index;
        }
        if (index > kMaxWavFrames)
            break;
        if (points.size() > maxPoints) { // more frames than the header told
            points.clear();
            if (overBound)
                *overBound = true;
            return false;
        }
    }
    if (points.empty())
        return false;
    return true;
}

bool SignalDataFile::WriteText(const std::string& path, const SignalPoints& points,
                               std::string* error) {
    std::string text;
    // An estimate that saves reallocations; longer lines still fit because the string grows.
    text.reserve(points.size() * 40);
    char line[96];
    // The numbers have a "." whatever locale the program runs in (the reader
    // splits at commas).
    const CLocaleScope inC;
    for (const auto& [time, value] : points) {
        // The reader takes a line that starts with a digit or a blank: a time just below
        // zero (the reader's first time may be down to -0.00001, and -0 is one) starts
        // with a blank.
        std::snprintf(line, sizeof line, std::signbit(time) ? " %.17g %.17g\n" : "%.17g %.17g\n",
                      time, value);
        text += line;
    }
    const FileResult result = WriteFileAtomically(path, text);
    if (!result)
        SetError(error, result.error);
    return result.ok;
}

bool SignalDataFile::WriteWav(const std::string& path, const std::vector<double>& values,
                              int samplesPerSecond, int bitsPerSample, std::string* error) {
    if (bitsPerSample != 8 && bitsPerSample != 16) {
        SetError(error, "A WAV file is written with 8 or 16 bits per sample.");
        return false;
    }
    if (samplesPerSecond < 1) {
        SetError(error, "A WAV file needs a positive sample rate.");
        return false;
    }
    // Has to outlive the libsndfile handle, whose callbacks write into it until sf_close.
    MemoryFile memory;
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    info.samplerate = samplesPerSecond;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | (bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) {
        SetError(error, std::string("The WAV file could not be made: ") + sf_strerror(nullptr));
        return false;
    }
    std::vector<short> samples;
    samples.reserve(values.size());
    for (double v : values) {
        v = std::clamp(v, -1.0, 1.0);
        if (bitsPerSample == 8) {
            // The sample u whose value (2u - 255) / 255 is nearest, given to
            // libsndfile as (u - 128) * 256.
            const int u =
                std::clamp(static_cast<int>(std::lround((v * 255.0 + 255.0) / 2.0)), 0, 255);
            samples.push_back(static_cast<short>((u - 128) * 256));
        } else {
            // Solves v = (2s + 1) / 65535 for s: 1 gives 32767 and -1 gives -32768. For 0 the
            // result -0.5 rounds away from zero to -1.
            const long s = std::lround((v * 65535.0 - 1.0) / 2.0);
            samples.push_back(static_cast<short>(std::clamp(s, -32768l, 32767l)));
        }
    }
    // With one channel a frame is one sample, so the returned count can be compared with the
    // number of samples.
    const sf_count_t written =
        sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing completes the header in memory, so it must come before memory.bytes is used. Done
    // ahead of the check, it also releases the handle when the write fell short.
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size())) {
        SetError(error, "The WAV samples could not be written.");
        return false;
    }
    const FileResult result = WriteFileAtomically(path, memory.bytes);
    if (!result)
        SetError(error, result.error);
    return result.ok;
}
