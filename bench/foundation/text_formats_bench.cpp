// Hot paths of the text formats: the tokenizer over many lines, the line
// reader on a large compressed (scrambled, deflated) file, and saved-variable
// blocks.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Compression.h"
#include "foundation/GenericVariable.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ip_parse.h"

namespace {

// Cycles through four line shapes by i % 4, so i = 5 gives "x_5" DOUBLE_VARIABLE:. The tokenizer,
// stream and compressed-file benchmarks share this text, so changing a shape shifts the figures of
// all three.
LineArray SampleLines(int n) {
    LineArray lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        // Only multiples of 4 get here, so the last number runs 0, 4, ... 496 and starts again: i
        // = 504 gives in504 with 4.
        case 0: lines.push_back("INPUT: \"in" + std::to_string(i) + "\" 1 0 left -10 " + std::to_string(i % 500) + "\n"); break;
        case 1: lines.push_back("\"x_" + std::to_string(i) + "\" DOUBLE_VARIABLE: 12.5000000000\n"); break;
        case 2: lines.push_back("   // a comment line with some words in it\n"); break;
        default: lines.push_back("CLOCKA: CLOCKB: SUBNET: R1 C2 \"quoted token\" ENDSUBNET: // tail\n"); break;
        }
    }
    return lines;
}

void BM_TokenizeLines(benchmark::State& state) {
    LineArray lines = SampleLines(static_cast<int>(state.range(0)));
    ip_parse p;
    std::string token;
    for (auto _ : state) {
        long ids = 0;
        for (const std::string& line : lines) {
            // The position belongs to one line, so it restarts at 0 for each; the parser itself is
            // reused throughout.
            int pos = 0;
            while (p.NextToken(line, pos, token)) ids += p.GetKeywordId(token);
        }
        benchmark::DoNotOptimize(ids);
    }
    // Items are lines, not tokens.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TokenizeLines)->Arg(10000)->Arg(100000);

void BM_TokenStreamOverReader(benchmark::State& state) {
    LineArray lines = SampleLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration needs a new reader, and its construction
        // is part of the measured time.
        cStdioFileArray f("memoryfile.mem", lines);
        ip_parse p;
        std::string err, token;
        long n = 0;
        while (p.NextStreamToken(token, f, err)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TokenStreamOverReader)->Arg(100000);

// Appends whole blocks of 1000 lines until the text has at least the requested size, which counts
// unpacked text, not the file on disk. The process id in the name keeps parallel runs apart; the
// caller deletes the file.
std::string LargeCompressedFile(std::size_t bytes) {
    auto path = std::filesystem::temp_directory_path() / ("kv_bench_" + std::to_string(::getpid()) + ".kd2");
    std::string text;
    LineArray lines = SampleLines(1000);
    while (text.size() < bytes)
        for (const std::string& l : lines) text += l;
    ByteBuffer packed = PackText(text);
    // The temporary stream closes at the end of this statement, so the data is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                static_cast<std::streamsize>(packed.size()));
    return path.string();
}

void BM_ReadLargeCompressedFile(benchmark::State& state) {
    std::string path = LargeCompressedFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        cStdioFileArray f;
        int n = f.Open(path);
        if (n < 0) state.SkipWithError(f.GetErrorText().c_str());
        benchmark::DoNotOptimize(n);
    }
    // The rate counts the requested unpacked size and leaves out the last block's overshoot.
    state.SetBytesProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadLargeCompressedFile)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_SavedVariablesRoundTrip(benchmark::State& state) {
    GenericVariableList l;
    for (int i = 0; i < state.range(0); ++i) {
        l.SetDouble("x_" + std::to_string(i), i * 0.1);
        l.SetInt("n_" + std::to_string(i), i);
        l.SetText("t_" + std::to_string(i), "some text with blanks " + std::to_string(i));
    }
    for (auto _ : state) {
        LineArray lines;
        l.Write(lines, "bench");
        GenericVariableList back;
        bool ok = back.Read(lines);
        benchmark::DoNotOptimize(ok);
    }
    // Each i stores a double, an int and a text, so 1000 gives 3000 variables per round trip.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_SavedVariablesRoundTrip)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
