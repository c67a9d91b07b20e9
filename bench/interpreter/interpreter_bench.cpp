// The interpreter's hot path: compile and run a CAM's dialog equations (a 150-line
// program) and one interpreted simulation step, in EvalX and, side by side, the same
// computation in Lua 5.4. The programs live in interpreter/tests/scripts (the test suite
// checks their results) and bench/interpreter (the Lua forms, which give the same texts).
// RunRatio prints EvalX's run time over Lua's for each program, measured in one run.
#include "interpreter/EvalxCompiler.h"
#include "interpreter/EvalxMachine.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The CPU time of this thread: what the code cost, not what other programs on the machine took.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

const std::string& Program(const char* name) {
    static std::string dialog =
        ReadFile(std::string(KV_SOURCE_DIR) + "/interpreter/tests/scripts/dialog_biquad.evx");
    static std::string sim =
        ReadFile(std::string(KV_SOURCE_DIR) + "/interpreter/tests/scripts/sim_biquad_step.evx");
    static std::string dialogLua =
        ReadFile(std::string(KV_SOURCE_DIR) + "/bench/interpreter/dialog_biquad.lua");
    static std::string simLua =
        ReadFile(std::string(KV_SOURCE_DIR) + "/bench/interpreter/sim_biquad_step.lua");
    std::string n = name;
    return n == "dialog" ? dialog : n == "sim" ? sim : n == "dialog.lua" ? dialogLua : simLua;
}

void EvalxCompileRun(benchmark::State& state, const char* name) {
    const std::string& text = Program(name);
    std::size_t bytes = 0;
    for (auto _ : state) {
        evalx::Code code;
        evalx::Status st = evalx::Compile(text, code);
        evalx::Value v;
        if (st.Ok())
            st = evalx::Run(code, {}, &v);
        if (!st.Ok())
            state.SkipWithError(st.Description().c_str());
        bytes = v.s.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["result_bytes"] = static_cast<double>(bytes);
}

void EvalxCompileOnly(benchmark::State& state, const char* name) {
    const std::string& text = Program(name);
    for (auto _ : state) {
        evalx::Code code;
        evalx::Status st = evalx::Compile(text, code);
        benchmark::DoNotOptimize(st);
    }
}

void EvalxRunOnly(benchmark::State& state, const char* name) {
    evalx::Code code;
    evalx::Compile(Program(name), code);
    for (auto _ : state) {
        evalx::Value v;
        evalx::Status st = evalx::Run(code, {}, &v);
        benchmark::DoNotOptimize(st);
        benchmark::DoNotOptimize(v);
    }
}

// The whole road of the CAM code: Interpret, CoCreateInstance, ExecuteDirect, Release.
void EvalxInterpret(benchmark::State& state, const char* name) {
    KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    Interpret interpret;
    const std::string& text = Program(name);
    for (auto _ : state) {
        std::string r = interpret.Evaluate(text);
        if (r == "ERROR")
            state.SkipWithError(interpret.GetErrorText().c_str());
        benchmark::DoNotOptimize(r);
    }
}

void LuaLoadRun(benchmark::State& state, const char* name) {
    const std::string& text = Program(name);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        if (luaL_loadbuffer(L, text.data(), text.size(), name) != LUA_OK ||
            lua_pcall(L, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        std::size_t n = 0;
        const char* r = lua_tolstring(L, -1, &n);
        benchmark::DoNotOptimize(r);
        lua_pop(L, 1);
    }
    lua_close(L);
}

void LuaLoadOnly(benchmark::State& state, const char* name) {
    const std::string& text = Program(name);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        luaL_loadbuffer(L, text.data(), text.size(), name);
        lua_pop(L, 1);
    }
    lua_close(L);
}

void LuaRunOnly(benchmark::State& state, const char* name) {
    const std::string& text = Program(name);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadbuffer(L, text.data(), text.size(), name);
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pcall(L, 0, 1, 0);
        lua_pop(L, 1);
    }
    lua_close(L);
}

// EvalX's run and Lua's run of the same program, alternating in one benchmark, so that both
// meet the same machine load: run_ratio is EvalX's time over Lua's (the aim is at most 0.5).
// Each timing covers `batch` runs, so that the clock's own cost stays out of short programs.
void RunRatio(benchmark::State& state, const char* name, int batch) {
    const std::string luaName = std::string(name) + ".lua";
    evalx::Code code;
    evalx::Compile(Program(name), code);
    const std::string& text = Program(luaName.c_str());
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_loadbuffer(L, text.data(), text.size(), name);
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    std::chrono::nanoseconds evalxTime{}, luaTime{};
    auto runEvalx = [&] {
        auto start = ThreadTime();
        for (int k = 0; k < batch; ++k) {
            evalx::Value v;
            evalx::Status st = evalx::Run(code, {}, &v);
            benchmark::DoNotOptimize(st);
            benchmark::DoNotOptimize(v);
        }
        evalxTime += ThreadTime() - start;
    };
    auto runLua = [&] {
        auto start = ThreadTime();
        for (int k = 0; k < batch; ++k) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            lua_pcall(L, 0, 1, 0);
            lua_pop(L, 1);
        }
        luaTime += ThreadTime() - start;
    };
    // One of each after the other, in both orders, so that neither always runs first.
    for (auto _ : state) {
        runEvalx();
        runLua();
        runLua();
        runEvalx();
    }
    lua_close(L);
    const double runs = 2.0 * batch * static_cast<double>(state.iterations());
    if (luaTime.count() > 0 && runs > 0) {
        state.counters["run_ratio"] =
            std::chrono::duration<double>(evalxTime) / std::chrono::duration<double>(luaTime);
        state.counters["evalx_us"] =
            std::chrono::duration<double, std::micro>(evalxTime).count() / runs;
        state.counters["lua_us"] =
            std::chrono::duration<double, std::micro>(luaTime).count() / runs;
    }
}

} // namespace

BENCHMARK_CAPTURE(RunRatio, dialog, "dialog", 1);
BENCHMARK_CAPTURE(RunRatio, sim_step, "sim", 32);
BENCHMARK_CAPTURE(EvalxCompileRun, dialog, "dialog");
BENCHMARK_CAPTURE(LuaLoadRun, dialog, "dialog.lua");
BENCHMARK_CAPTURE(EvalxInterpret, dialog, "dialog");
BENCHMARK_CAPTURE(EvalxCompileOnly, dialog, "dialog");
BENCHMARK_CAPTURE(LuaLoadOnly, dialog, "dialog.lua");
BENCHMARK_CAPTURE(EvalxRunOnly, dialog, "dialog");
BENCHMARK_CAPTURE(LuaRunOnly, dialog, "dialog.lua");
BENCHMARK_CAPTURE(EvalxCompileRun, sim_step, "sim");
BENCHMARK_CAPTURE(LuaLoadRun, sim_step, "sim.lua");
BENCHMARK_CAPTURE(EvalxInterpret, sim_step, "sim");
BENCHMARK_CAPTURE(EvalxCompileOnly, sim_step, "sim");
BENCHMARK_CAPTURE(LuaLoadOnly, sim_step, "sim.lua");
BENCHMARK_CAPTURE(EvalxRunOnly, sim_step, "sim");
BENCHMARK_CAPTURE(LuaRunOnly, sim_step, "sim.lua");

BENCHMARK_MAIN();
