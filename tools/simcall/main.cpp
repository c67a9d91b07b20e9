// simcall: calls the models of KD20.sim from the shell, through the built library loaded with
// dlopen, so that what is tried is exactly what the simulator gets.
//
//   simcall [--library FILE] find EQUATIONFILE
//   simcall [--library FILE] exec ID [name=value ...] [text:name=value ...]
//   simcall [--library FILE] run ID SCRIPT
#include "simmodels/KD20Sim.h"
#include "tools/simcall/SimScript.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the exit status too, so main can end with it. Status 2 marks a wrong command line, id,
// argument or script; 1 marks a file or library that cannot be used.
int Usage() {
    std::cerr << "usage: simcall [--library FILE] find EQUATIONFILE\n"
                 "       simcall [--library FILE] exec ID [name=value ...] [text:name=value ...]\n"
                 "       simcall [--library FILE] run ID SCRIPT\n";
    return 2;
}

// KD20.sim beside this program (the build and an installed tree both keep it in bin/).
std::string DefaultLibrary() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "KD20.sim";
    // readlink writes no terminating NUL, so the string is built from the returned count.
    std::string self(path, static_cast<std::size_t>(n));
    const auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/KD20.sim";
}

bool ReadFile(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    content = text.str();
    return true;
}

bool ParseId(const std::string& word, SimModelId& id) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // An empty word also leaves *end at NUL, so it needs its own test; "51x" stops at the x and is
    // refused. The range is checked before the cast, which could otherwise change the value.
    if (word.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<SimModelId>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string library = DefaultLibrary();
    // The option counts only as the first argument; erasing its two words puts the command at
    // args[0] and its operand at args[1].
    if (args.size() >= 2 && args[0] == "--library") {
        library = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2)
        return Usage();

    // RTLD_NOW makes an unresolved function fail here and not in the middle of a model call. The
    // handle stays open until the process ends, because execute and find point into the library.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::cerr << "simcall: cannot load " << library << ": " << dlerror() << "\n";
        return 1;
    }
    auto execute =
        reinterpret_cast<SimExecuteFunctionProc>(dlsym(handle, KD20SIM_EXECUTE_FUNCTION));
    auto find = reinterpret_cast<SimFindFunctionIdProc>(dlsym(handle, KD20SIM_FIND_FUNCTION_ID));
    if (!execute || !find) {
        std::cerr << "simcall: " << library << " does not export the model interface\n";
        return 1;
    }

    const std::string& command = args[0];
    if (command == "find" && args.size() == 2) {
        std::string text;
        if (!ReadFile(args[1], text)) {
            std::cerr << "simcall: cannot read " << args[1] << "\n";
            return 1;
        }
        // find gets a C string, so the text ends at the first NUL byte of the file. An unknown
        // equation prints -1 and still exits with 0.
        std::cout << find(text.c_str()) << "\n";
        return 0;
    }
    SimModelId id = 0;
    if (!ParseId(args[1], id)) {
        std::cerr << "simcall: not a model id: " << args[1] << "\n";
        return 2;
    }
    if (command == "exec") {
        simcall::CallInputs inputs;
        for (std::size_t i = 2; i < args.size(); ++i) {
            std::string error;
            const auto a = simcall::ParseAssignment(args[i], error);
            if (!a) {
                std::cerr << "simcall: " << error << "\n";
                return 2;
            }
            inputs.Add(*a);
        }
        // Both structures are taken after the last Add and rely on storage in inputs, which has to
        // live until execute returns.
        const SimNumericInputs numeric = inputs.Numeric();
        const SimTextInputs texts = inputs.Texts();
        SimResultText result = execute(id, &numeric, &texts);
        // The text is copied by its length before SimFreeResultText releases it; a null text
        // prints as [].
        std::cout << "[" << (result.text ? std::string(result.text, result.length) : "") << "]\n";
        SimFreeResultText(&result);
        return 0;
    }
    if (command == "run" && args.size() == 3) {
        std::string script, out, error;
        if (!ReadFile(args[2], script)) {
            std::cerr << "simcall: cannot read " << args[2] << "\n";
            return 1;
        }
        if (!simcall::RunScript(execute, id, script, out, error)) {
            std::cout << out;
            std::cerr << "simcall: " << args[2] << ": " << error << "\n";
            return 2;
        }
        std::cout << out;
        return 0;
    }
    // Reached by an unknown command or a wrong number of words, but only once args[1] has parsed
    // as an id; otherwise the id error comes first.
    return Usage();
}
