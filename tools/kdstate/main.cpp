// kdstate: the state-driven reconfiguration driver (see KdstateTool.h and docs/kdstate.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/kdstate/KdstateTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunKdstate(args, std::cout, std::cerr);
}
