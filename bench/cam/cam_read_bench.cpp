// Reading a 2,000-line CAM definition: the library index and every circuit
// load read CAM texts, so this is the path a user waits for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cam/CAMg.h"

namespace {

// A definition of about 2,000 lines that uses every kind of section: netlists
// with sub-netlists, dialog items with a look-up table, line drawings, raw
// equation texts, notes and a revision history.
std::string MakeDefinition() {
    // The MODULE section opened here stays open until ENDMODULE at the very end, and the sections
    // between are closed in turn. A new section has to go between these two.
    std::string text = "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: Bench module\n"
                       "MODULE_ID: BenchModule\nMODULE_VERSION: 100\nCHIPVERSION: KVx41\n"
                       "MODULE_SOURCE: Bench\nMODULE_FUNCTION: Test\n";
    text += "CIRCUIT:\n";
    // Each netlist takes 58 lines: 5 at its head, 4 sub-netlists of 13 and its end line. The 20 of
    // them make 1,160 lines, about half of the text.
    for (int n = 0; n < 20; ++n) {
        text += "NETLIST: \"net" + std::to_string(n) + "\"\n";
        text += "INPUT: Vin 1 0 left 0 20\nOUTPUT: Vout 1 0 right 60 20\nCLOCKA:\nCLOCKB:\n";
        for (int s = 0; s < 4; ++s) {
            text += "SUBNET:\n";
            for (int l = 0; l < 10; ++l)
                text += " opamp OA" + std::to_string(l) + " n" + std::to_string(l) + " n" +
                        std::to_string(l + 1) + "\n";
            // Line l names the nodes l and l + 1, so the tenth, OA9, ends at n10, the node named
            // here. A different number of amplifiers needs a different node.
            text += " SUBNETOUTPUT: n10\nENDSUBNET:\n";
        }
        text += "ENDNETLIST:\n";
    }
    text += "ENDCIRCUIT:\nDIALOGITEMS:\nDIALOGITEMLIST: \"default\"\n";
    // The items are named V0 to V99. The dialog equations further down use V1, so that one has to
    // stay.
    for (int v = 0; v < 100; ++v)
        text += "VALUE: \"V" + std::to_string(v) + "\" \"Value " + std::to_string(v) +
                "\" 1.5 \"0 to 10\"\n";
    text += "RADIO: \"Mode\" \"Mode\" A B C\n";
    text += "LUT: \"Table\" \"Table\" \"-2 to 2\" 256 1\nENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n";
    text += "SYMBOL:\nLINEDRAWING: \"body\"\n";
    for (int p = 0; p < 100; ++p)
        text += "POLYLINE: \"RGB(10, 20, 30)\" 0 0 10 10 20 0 30 10\n";
    text += "TEXT: BLUE 1 2 1.0 \"label\"\nENDLINEDRAWING:\nENDSYMBOL:\n";
    text += "DIALOGEQUATIONS:\n";
    for (int l = 0; l < 500; ++l)
        text += "double x" + std::to_string(l) + " = V1 * " + std::to_string(l) + ";\n";
    text += "ENDDIALOGEQUATIONS:\nSIMEQUATIONS:\n";
    for (int l = 0; l < 300; ++l)
        text += "y" + std::to_string(l) + " = x * 2;\n";
    text += "ENDSIMEQUATIONS:\nNOTES:\nNOTETEXT: \"usage\"\n";
    for (int l = 0; l < 100; ++l)
        text += "A line of the module's notes.\n";
    text += "ENDNOTETEXT:\nENDNOTES:\nENDMODULE:\n";
    return text;
}

// Writes the definition once as plain text, then loads it and lets the CAM write it back as the
// second file, so both read benchmarks work on the same module.
struct Files {
    std::string plain, compressed;
    int lines = 0;
    Files() {
        auto dir = std::filesystem::temp_directory_path() / "cam_bench";
        std::filesystem::create_directories(dir);
        plain = (dir / "plain.cam").string();
        compressed = (dir / "compressed.cam").string();
        const std::string text = MakeDefinition();
        // The comparison adds 1 for each newline, so this is the true line count, reported later
        // as a counter.
        for (char c : text)
            lines += c == '\n';
        // The temporary stream is closed at the end of this statement, so the text is fully on
        // disk before the CAM loads it below.
        std::ofstream(plain) << text;
        CAMg cam("bench", nullptr);
        if (cam.LoadCAMFromFile(plain) != 0)
            std::fprintf(stderr, "%s", cam.GetMessageText().c_str());
        cam.WriteCamFile(compressed);
    }
};

// The files are made on the first call. The benchmarks make that call before their timed loop, so
// the set-up is not measured.
const Files& TheFiles() {
    static const Files files;
    return files;
}

// Each iteration loads into a new CAMg, so no state carries over from the previous read. Its
// construction and destruction are part of the measured time.
void ReadCam(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        CAMg cam("bench", nullptr);
        int result = cam.LoadCAMFromFile(path);
        benchmark::DoNotOptimize(result);
        if (result != 0)
            state.SkipWithError("the definition did not load");
    }
    state.counters["lines"] = TheFiles().lines;
}

void BM_ReadPlainCam(benchmark::State& state) {
    ReadCam(state, TheFiles().plain);
}
void BM_ReadCompressedCam(benchmark::State& state) {
    ReadCam(state, TheFiles().compressed);
}

// The definition is loaded once ahead of the loop, so only the writing is timed. The name with
// ".out" leaves the file that BM_ReadCompressedCam reads untouched, and each iteration writes over
// the last one's output.
void BM_WriteCam(benchmark::State& state) {
    CAMg cam("bench", nullptr);
    cam.LoadCAMFromFile(TheFiles().plain);
    const std::string path = TheFiles().compressed + ".out";
    for (auto _ : state)
        cam.WriteCamFile(path);
}

} // namespace

BENCHMARK(BM_ReadPlainCam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompressedCam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCam)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
