// Signal data files of a data-file generator, in both forms the generator reads: the bytes as
// a text file and as a ".wav" file. What a reader yields is a run of points in ascending
// time; the text form's points, written by the text writer, read back to the same points,
// and a WAV file's values lie in -1 ... +1 at its own sample rate.
#include <cmath>
#include <cstring>

#include "foundation/RtfMessage.h"
#include "fuzz/FuzzSupport.h"
#include "simulator/SignalDataFile.h"

namespace {

// The same number, its sign included; any two NaNs are the same (a NaN's payload is not
// written).
bool Same(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckAscending(const SignalPoints& points, double after) {
    for (const auto& point : points) {
        KV_FUZZ_EXPECT(point.first > after, "a point's time is not above the one before");
        after = point.first;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingMessageSink messages; // the readers' message boxes answer OK
    InstallMessageSink(&messages);
    const std::string bytes = fuzz::Text(data, size);

    SignalPoints points;
    if (SignalDataFile::ReadText(fuzz::WriteScratchFile(bytes, 0, ".txt"), points)) {
        KV_FUZZ_EXPECT(!points.empty(), "a text file read with no point");
        CheckAscending(points, -0.00001);
        const std::string saved = fuzz::ScratchPath(1, ".txt");
        std::string error;
        KV_FUZZ_EXPECT(SignalDataFile::WriteText(saved, points, &error), error);
        SignalPoints again;
        KV_FUZZ_EXPECT(SignalDataFile::ReadText(saved, again), "the written points do not read");
        KV_FUZZ_EXPECT(again.size() == points.size(), "the written points read back fewer");
        for (std::size_t k = 0; k < points.size(); ++k)
            KV_FUZZ_EXPECT(Same(again[k].first, points[k].first) &&
                               Same(again[k].second, points[k].second),
                           "point " + std::to_string(k) + " reads back changed");
    } else {
        KV_FUZZ_EXPECT(points.empty(), "a refused text file left points");
    }

    if (SignalDataFile::ReadWav(fuzz::WriteScratchFile(bytes, 2, ".wav"), points)) {
        KV_FUZZ_EXPECT(!points.empty(), "a WAV file read with no point");
        KV_FUZZ_EXPECT(points.front().first == 0, "a WAV file's time does not start at 0");
        CheckAscending(points, -1);
        KV_FUZZ_EXPECT(points.size() <=
                           static_cast<std::size_t>(SignalDataFile::kMaxWavFrames) + 4096,
                       "more frames than the reader's bound");
        for (const auto& point : points)
            KV_FUZZ_EXPECT(point.second >= -1 && point.second <= 1,
                           "a WAV value outside -1 ... +1");
    }
    InstallMessageSink(nullptr);
    return 0;
}
