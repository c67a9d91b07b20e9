// Configuration data: building the stream of a busy image (both families, with
// and without zero skipping and CRC), writing it in every file form, and a
// file of 16 chips in every form.
#include <benchmark/benchmark.h>

#include "configdata/ChipConfigData.h"
#include "foundation/Singleton.h"

namespace {

// An image with runs of data and gaps, as a routed chip with several CAMs has.
ConfigRamImage BusyImage() {
    ConfigRamImage img;
    for (int i = 0; i < ConfigRamImage::kSize; ++i)
        img.bytes[static_cast<std::size_t>(i)] =
            (i % 37) < 20 ? static_cast<std::uint8_t>((i * 29 + 7) & 0xFF) : 0;
    return img;
}

void InstallEnvironment() {
    Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] { return ChipPreference{}; };
}

ChipConfigSettings Settings(bool zeroSkipping, bool crc) {
    ChipConfigSettings s;
    s[ChipConfigSettings::zeroSkipping] = zeroSkipping;
    s[ChipConfigSettings::useCRC] = crc;
    return s;
}

void BM_BuildStream(benchmark::State& state) {
    InstallEnvironment();
    const ConfigRamImage img = BusyImage();
    ChipConfigInputs in;
    in.chipType = static_cast<int>(state.range(0));
    ChipConfigData data(Settings(state.range(1) != 0, state.range(2) != 0));
    for (auto _ : state) {
        data.BuildFromInputs(img, in);
        benchmark::DoNotOptimize(data.GetStream().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ConfigRamImage::kSize);
}
// chip type 0 (first family) and 9 (second); zero skipping; CRC
BENCHMARK(BM_BuildStream)->Args({0, 1, 1})->Args({0, 0, 1})->Args({0, 1, 0})->Args({9, 0, 1});

void BM_WriteForm(benchmark::State& state) {
    InstallEnvironment();
    ChipConfigData data(Settings(false, true));
    ChipConfigInputs in;
    data.BuildFromInputs(BusyImage(), in);
    const int code = static_cast<int>(state.range(0));
    std::string file;
    for (auto _ : state) {
        file.clear();
        int address = 0;
        data.WriteToFile(file, code, address, true, true);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetLabel(FindConfigFormat(code)->filter);
}
BENCHMARK(BM_WriteForm)->DenseRange(0, kConfigFormatCount - 1);

// A board chain of 16 chips of both families: every stream built and all of
// them written into one file of the form (the write command's work).
void BM_SixteenChipsInOneFile(benchmark::State& state) {
    InstallEnvironment();
    const int code = static_cast<int>(state.range(0));
    ChipConfigSettings settings = Settings(true, true);
    std::vector<ConfigRamImage> images(16, BusyImage());
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i].bytes[i * 40] ^= 0x5A; // every chip a little different
    std::string file;
    for (auto _ : state) {
        file.clear();
        int address = 0;
        for (int i = 0; i < 16; ++i) {
            ChipConfigInputs in;
            in.chipType = i % 4 == 3 ? 9 : i % 3; // KV641R4, KV541R4, KV642R4, KV672R4
            in.address1 = i + 1;
            ChipConfigData data(settings);
            data.BuildFromInputs(images[static_cast<std::size_t>(i)], in);
            data.WriteToFile(file, code, address, i == 0, i == 15);
        }
        benchmark::DoNotOptimize(file.data());
    }
    state.SetLabel(FindConfigFormat(code)->filter);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16 *
                            ConfigRamImage::kSize);
}
BENCHMARK(BM_SixteenChipsInOneFile)->DenseRange(0, kConfigFormatCount - 1);

void BM_StreamBits(benchmark::State& state) {
    InstallEnvironment();
    ChipConfigData data(Settings(false, true));
    data.BuildFromInputs(BusyImage(), ChipConfigInputs{});
    for (auto _ : state) {
        std::vector<int> bits = data.GetStreamBits();
        benchmark::DoNotOptimize(bits.data());
    }
}
BENCHMARK(BM_StreamBits);

} // namespace

BENCHMARK_MAIN();
