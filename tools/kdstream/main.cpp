// kdstream: the configuration-data driver (see KdstreamTool.h and docs/kdstream.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/kdstream/KdstreamTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunKdstream(args, std::cout, std::cerr);
}
