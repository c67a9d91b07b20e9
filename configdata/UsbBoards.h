// The kinds of USB development board that the program knows, read from the
// data file "UsbBoards.txt" in the Libraries folder (docs/file-formats.md,
// "USB boards").
//
//   BOARD: "<name>" <vendor id> <product id> <interface> <endpoint>
//
// Ids are four hexadecimal digits, the endpoint two (a bulk OUT endpoint:
// bit 7 clear), the interface a decimal number 0..255. One keyword per line,
// "//" starts a comment, blank lines are ignored. Every faulty line is
// reported with its line number; the good lines are kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UsbBoardKind {
    std::string name;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = 0;
    std::uint8_t endpoint = 0x01;
};

struct UsbBoardList {
    std::vector<UsbBoardKind> boards;
    // "<file>, line <n>: <what is wrong>" per fault.
    std::vector<std::string> errors;
};

inline constexpr const char* kUsbBoardsFileName = "UsbBoards.txt";

// The data file of the program: the Libraries folder followed by the name.
std::string UsbBoardsPath();
// Reads the text of a board file (fileName names it in the errors).
UsbBoardList ReadUsbBoards(const std::string& text, const std::string& fileName);
// Reads the file; a missing or unreadable file gives no boards and one error.
UsbBoardList LoadUsbBoards(const std::string& path);

// The udev rule that gives the user at the seat access to every board of
// the list (TAG "uaccess"), one line per board.
std::string UdevRulesText(const std::vector<UsbBoardKind>& boards);
