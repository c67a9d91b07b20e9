// Signal data files: the samples that a data-file generator plays, as (time,
// value) pairs in ascending time.
//
// Two forms, each with its reader and its writer side by side:
//
//   text (".txt", ".csv", any extension but ".wav"): one point per line, the
//     time in seconds and the value in volts separated by blanks, commas or
//     tabs ("0.001,1"). A line is looked at only when it starts with a digit,
//     a blank or a tab; every other line (a heading, a comment, a leading sign
//     or point) is skipped. A looked-at line that does not hold exactly two
//     numbers, or whose time is not above the time of the last accepted point
//     (-0.00001 at the start), is a bad line: 25 are tolerated, the 26th ends
//     the reading with no valid point.
//
//   PCM WAV (".wav"), read and written through libsndfile: 8-bit (unsigned)
//     or 16-bit (signed) samples, any number of channels, of which only the
//     first is used. An 8-bit sample s gives (2s - 255) / 255, a 16-bit one
//     (2s + 1) / 65535, so that both cover -1 ... +1; the time starts at 0 and
//     grows by 1 / (samples per second) per frame.
//
// A data file is untrusted input: the readers stop at their size bounds and
// never trust a count the file gives. The messages are the system's own and go
// through the message sink (foundation/RtfMessage.h).
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using SignalPoints = std::vector<std::pair<double, double>>; // (time s, value)

class SignalDataFile {
public:
    // Largest text file read, and most frames of a WAV file.
    static constexpr std::size_t kMaxTextBytes = 512u << 20;
    static constexpr long long kMaxWavFrames = 32ll << 20;
    static constexpr int kMaxBadLines = 25;

    // The text form. False without a message when the file cannot be opened;
    // false with the "Signal Data File Error" message when it holds no valid
    // point (or too many bad lines). points is replaced in every case. A file
    // of more than maxPoints points is not read to its end: false without a
    // message and *overBound set (the caller tells).
    static constexpr std::size_t kNoPointBound = std::numeric_limits<std::size_t>::max();
    static bool ReadText(const std::string& path, SignalPoints& points,
                         std::size_t maxPoints = kNoPointBound, bool* overBound = nullptr);
    // The WAV form: values -1 ... +1. False without a message when the file
    // is no RIFF WAVE file or cannot be read; false with a ".WAV File Warning"
    // message when it is not PCM or its samples are not 8 or 16 bits; more
    // frames than maxPoints as ReadText.
    static bool ReadWav(const std::string& path, SignalPoints& points,
                        std::size_t maxPoints = kNoPointBound, bool* overBound = nullptr);

    // Writes the points as text lines "%.17g %.17g" (time, value) in the C
    // locale whatever the process's, atomically.
    // False with the reason in error.
    static bool WriteText(const std::string& path, const SignalPoints& points,
                          std::string* error = nullptr);
    // Writes a mono PCM WAV file of the values (clamped to -1 ... +1) at the
    // rate with 8 or 16 bits; the exact inverse of the reader's conversion for
    // the values it yields. False with the reason in error.
    static bool WriteWav(const std::string& path, const std::vector<double>& values,
                         int samplesPerSecond, int bitsPerSample, std::string* error = nullptr);

    // The reader's value of a sample: 8-bit unsigned, 16-bit signed.
    static double ValueOf8BitSample(int sample) { return (2.0 * sample - 255.0) / 255.0; }
    static double ValueOf16BitSample(int sample) { return (2.0 * sample + 1.0) / 65535.0; }
};
