// make_udev_rules: writes the udev rule of the USB boards of a board file.
//
//   make_udev_rules UsbBoards.txt 70-korvane-boards.rules
#include <cstdio>

#include "configdata/UsbBoards.h"
#include "platform/AtomicFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_udev_rules BOARDFILE RULEFILE\n");
        return 2;
    }
    UsbBoardList list = LoadUsbBoards(argv[1]);
    for (const std::string& e : list.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!list.errors.empty())
        return 1;
    FileResult r = WriteFileAtomically(argv[2], UdevRulesText(list.boards));
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    return 0;
}
