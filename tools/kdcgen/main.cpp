// kdcgen: the C code generator's driver (see KdcgenTool.h and docs/kdcgen.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/kdcgen/KdcgenTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunKdcgen(args, std::cout, std::cerr);
}
