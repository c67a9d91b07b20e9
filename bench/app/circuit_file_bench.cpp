// Circuit files and wire routing, the work behind opening, saving and editing
// a sheet:
//   BM_OpenCircuit     opening a circuit of 16 chips full of CAMs and wires
//                      (read, inflate, every block, ids, the CAMs' set-up, the
//                      clean-up and one paint pass)
//   BM_LoadBlocks      the load alone (LoadCircuitFile), without the paint pass
//   BM_InflateOnly     the raw zlib inflate of the same file, the floor of a load
//                      (aim: a load within 2x of it)
//   BM_OpenOverInflate both in one run, alternating: open_ratio is the open's time over
//                      the raw inflate's (thread CPU time; the aim is at most 10)
//   BM_SaveCircuit     saving the same circuit
//   BM_Route1000Wires  routing 1,000 wires on a sheet with 50 CAMs
//
// `circuit_file_bench --write-circuit PATH` only writes the 16-chip circuit to
// PATH (for timing KD20 itself on it, bench/app/kd20_window_bench.py).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/CircuitBuilder.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/Compression.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "wiring/CompoundWire.h"

#include "bench/app/SixteenChips.h"

namespace {

using bench::BigCircuit;
using bench::Circuit;
using bench::Environment;
using bench::kModule;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_OpenCircuit(benchmark::State& state) {
    BigCircuit& circuit = Circuit();
    SchematicSheet sheet;
    for (auto _ : state) {
        OpenResult r = OpenCircuit(sheet, circuit.path);
        benchmark::DoNotOptimize(r.report);
    }
    state.counters["CAMs"] = circuit.cams;
    state.counters["wires"] = circuit.wires;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(ReadBytes(circuit.path).size()));
}
BENCHMARK(BM_OpenCircuit)->Unit(benchmark::kMillisecond);

void BM_LoadBlocks(benchmark::State& state) {
    BigCircuit& circuit = Circuit();
    SchematicSheet sheet;
    for (auto _ : state) {
        state.PauseTiming();
        sheet.ResetForNewCircuit();
        state.ResumeTiming();
        std::string report = LoadCircuitFile(sheet, circuit.path);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_LoadBlocks)->Unit(benchmark::kMillisecond);

void BM_InflateOnly(benchmark::State& state) {
    std::string bytes = ReadBytes(Circuit().path);
    for (auto _ : state) {
        std::string text;
        UnpackText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void BM_OpenOverInflate(benchmark::State& state) {
    BigCircuit& circuit = Circuit();
    const std::string bytes = ReadBytes(circuit.path);
    SchematicSheet sheet;
    std::chrono::nanoseconds open{}, inflate{};
    for (auto _ : state) {
        auto start = ThreadTime();
        OpenResult r = OpenCircuit(sheet, circuit.path);
        benchmark::DoNotOptimize(r.report);
        auto opened = ThreadTime();
        std::string text;
        UnpackText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text);
        benchmark::DoNotOptimize(text);
        inflate += ThreadTime() - opened;
        open += opened - start;
    }
    if (inflate.count() > 0)
        state.counters["open_ratio"] =
            std::chrono::duration<double>(open) / std::chrono::duration<double>(inflate);
}
BENCHMARK(BM_OpenOverInflate)->Unit(benchmark::kMillisecond);

void BM_SaveCircuit(benchmark::State& state) {
    BigCircuit& circuit = Circuit();
    SchematicSheet sheet;
    OpenCircuit(sheet, circuit.path);
    std::string out = circuit.path + ".saved.kd2";
    for (auto _ : state) {
        bool ok = SaveCircuit(sheet, out);
        benchmark::DoNotOptimize(ok);
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_SaveCircuit)->Unit(benchmark::kMillisecond);

// 50 CAMs in a 10 x 5 grid on one chip object and 1,000 wires between random
// pairs of their contacts, routed around the CAMs (the wires of a random
// pair share contacts, so they are kept out of each other's obstacles).
void BM_Route1000Wires(benchmark::State& state) {
    Environment();
    SchematicSheet sheet;
    sheet.ResetForNewCircuit();
    chip owner(GetChipTypeFromName("KV641R4"), 0, 0);
    std::vector<Contact*> contacts;
    for (int k = 0; k < 50; ++k) {
        auto* cam = new CAMg("bench", &sheet);
        cam->LoadCAMFromFile(kModule);
        cam->SetCurrentNetlistName("gain");
        cam->MoveTo(DPoint(5 + (k % 10) * 9.0, 5 + (k / 10) * 9.0));
        cam->SetOwner(&owner);
        Singleton<CAMManager>::Instance().AddCam(cam);
    }
    sheet.LayOut();
    for (auto it = Singleton<CAMManager>::Instance().Begin();
         it != Singleton<CAMManager>::Instance().End(); ++it)
        for (const auto& c : (*it)->GetContacts())
            contacts.push_back(c.get());
    sheet.BuildObjectRectList(); // the CAMs' rectangles
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, contacts.size() - 1);
    for (int k = 0; k < 1000; ++k) {
        auto* w = new CompoundWire("", &sheet.GetLayer(), sheet.GetAvoidanceObjects());
        std::size_t a = pick(random), b = pick(random);
        while (b == a)
            b = pick(random);
        w->ConnectEnd(contacts[a], 0);
        w->ConnectEnd(contacts[b], 1);
        w->SetOwner(&owner);
        sheet.AppendWire(w);
    }
    int routed = 0;
    for (auto _ : state) {
        routed = 0;
        for (CompoundWire* w : sheet.GetWires())
            routed += w->Reroute() ? 1 : 0;
    }
    state.counters["routed"] = routed;
    state.counters["obstacles"] = static_cast<double>(sheet.GetAvoidanceObjects()->size());
    sheet.ClearCircuit();
}
BENCHMARK(BM_Route1000Wires)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-circuit") {
        std::ifstream in(Circuit().path, std::ios::binary);
        std::ofstream out(argv[2], std::ios::binary);
        out << in.rdbuf();
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
