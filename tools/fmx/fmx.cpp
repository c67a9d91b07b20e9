// fmx: the test driver of the interpreter.
//
//   fmx FILE.Fmx            run the program in the file
//   fmx -e 'TEXT'           run the program text
//   fmx -                   run the program read from standard input
//   fmx --disasm FILE|-e T  print the compiled code instead of running it
//   fmx --opcodes           the operation-code table of docs/evalx.md
//   fmx --builtins          the built-in function table of docs/evalx.md
//
// A run goes through Interpret and the real libFormulex.so beside this program, and
// prints exactly the result text and a line break. On "ERROR" the error text follows on
// the next lines, and the interpreter's own description (with the line and column) goes to
// standard error. Exit status: 0 for a result, 1 for "ERROR", 2 for a usage error.
#include "interpreter/EvalxBuiltins.h"
#include "interpreter/EvalxCompiler.h"
#include "interpreter/FmxFile.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: fmx [--disasm] (FILE.Fmx | -e TEXT | -)\n       fmx --opcodes | --builtins\n");
    return 2;
}

bool ReadProgram(int argc, char** argv, int i, std::string& text) {
    if (i >= argc)
        return false;
    std::string a = argv[i];
    if (a == "-e" || a == "--eval") {
        if (i + 1 >= argc)
            return false;
        text = argv[i + 1];
        return true;
    }
    if (a == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    evalx::Status st = evalx::LoadFmxFile(a, text);
    if (!st.Ok()) {
        std::fprintf(stderr, "fmx: %s\n", st.Description().c_str());
        std::exit(1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string first = argv[1];
    if (first == "--opcodes" || first == "-opcodes") {
        std::fputs(evalx::OpcodesMarkdown().c_str(), stdout);
        return 0;
    }
    if (first == "--builtins" || first == "-builtins") {
        std::fputs(evalx::BuiltinsMarkdown().c_str(), stdout);
        return 0;
    }
    std::string text;
    if (first == "--disasm" || first == "-disasm") {
        if (!ReadProgram(argc, argv, 2, text))
            return Usage();
        evalx::Code code;
        evalx::Status st = evalx::Compile(text, code);
        if (!st.Ok()) {
            std::fprintf(stderr, "fmx: %s\n", st.Description().c_str());
            return 1;
        }
        std::fputs(evalx::Disassemble(code).c_str(), stdout);
        return 0;
    }
    if (!ReadProgram(argc, argv, 1, text))
        return Usage();
    CoInitialize(nullptr);
    Interpret interpret;
    std::string result = interpret.Evaluate(text);
    std::fwrite(result.data(), 1, result.size(), stdout);
    std::fputc('\n', stdout);
    if (result != "ERROR")
        return 0;
    std::string error = interpret.GetErrorText();
    std::fwrite(error.data(), 1, error.size(), stdout);
    if (!error.empty() && error.back() != '\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!interpret.GetErrorDescription().empty())
        std::fprintf(stderr, "Formulex: %s\n", interpret.GetErrorDescription().c_str());
    return 1;
}
