// kd2: the circuit-file driver (see Kd2Tool.h and docs/kd2.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/kd2/Kd2Tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunKd2(args, std::cout, std::cerr);
}
