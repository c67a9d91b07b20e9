/*
 * Parses the board file into a UsbBoardList and formats such a list as udev rules. LoadUsbBoards
 * reads the file and passes its text to ReadUsbBoards, which splits it into lines, tokenizes each
 * one and checks the fields with ParseHex and ParseDecimal. Faults are gathered as texts instead
 * of ending the read, so a caller has to look at errors as well as boards.
 */
#include "configdata/UsbBoards.h"

#include <cstdio>

#include "foundation/FileRead.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"
#include "platform/Folders.h"

namespace {

enum BoardKeyword : int { kBoard = 1 };

const KeywordRecord kBoardKeywords[] = {
    {"BOARD:", kBoard, 5,
     "BOARD: requires 5 parameters, example BOARD: \"Development Board\" 1209 4B44 0 01"},
    {"", 9999, 0, ""},
};

constexpr std::uintmax_t kMaxBoardFileBytes = 1024 * 1024;

// Exactly `digits` hexadecimal digits.
bool ParseHex(const std::string& text, std::size_t digits, unsigned& value) {
    // The exact length also bounds the value: four digits reach FFFF at most and two reach FF,
    // which is why the narrowing casts in ReadUsbBoards lose nothing.
    if (text.size() != digits)
        return false;
    value = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

bool ParseDecimal(const std::string& text, int max, int& value) {
    // Three digits reach 999 at most, so the sum cannot overflow before it is compared with max.
    // Signs and blanks fail the digit test.
    if (text.empty() || text.size() > 3)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

} // namespace

std::string UsbBoardsPath() {
    return Folders::LibrariesFolder() + kUsbBoardsFileName;
}

UsbBoardList ReadUsbBoards(const std::string& text, const std::string& fileName) {
    UsbBoardList list;
    ip_parse parser(kBoardKeywords);
    int lineNo = 0;
    std::size_t pos = 0;
    // With <= a last line without a newline is still read, and an empty text counts as one empty
    // line. After the last line pos becomes size + 1, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        std::vector<std::string> t = parser.Tokenize(line);
        if (t.empty())
            continue;
        auto error = [&](const std::string& what) {
            list.errors.push_back(fileName + ", line " + std::to_string(lineNo) + ": " + what);
        };
        if (parser.GetKeywordId(t[0]) != kBoard) {
            error("\"" + t[0] + "\" is not a keyword of the board file.");
            continue;
        }
        // Six tokens are the keyword and its five parameters.
        if (t.size() != 6) {
            error(kBoardKeywords[0].usage);
            continue;
        }
        UsbBoardKind kind;
        // The chain below parses each field inside its own condition, so the first bad field gives
        // the line's single error and the later fields are not looked at. A board is added only
        // when every test has passed.
        unsigned vendor = 0, product = 0, endpoint = 0;
        kind.name = t[1];
        if (kind.name.empty())
            error("The board has no name.");
        else if (!ParseHex(t[2], 4, vendor))
            error("\"" + t[2] + "\" is not a vendor id of four hexadecimal digits.");
        else if (!ParseHex(t[3], 4, product))
            error("\"" + t[3] + "\" is not a product id of four hexadecimal digits.");
        else if (!ParseDecimal(t[4], 255, kind.interfaceNumber))
            error("\"" + t[4] + "\" is not an interface number from 0 to 255.");
        else if (!ParseHex(t[5], 2, endpoint) || (endpoint & 0x80) || endpoint == 0)
            error("\"" + t[5] + "\" is not the address of an OUT endpoint (01 to 0F).");
        else {
            kind.vendorId = static_cast<std::uint16_t>(vendor);
            kind.productId = static_cast<std::uint16_t>(product);
            kind.endpoint = static_cast<std::uint8_t>(endpoint);
            list.boards.push_back(kind);
        }
    }
    return list;
}

UsbBoardList LoadUsbBoards(const std::string& path) {
    FileReadResult file = ReadRegularFile(path, kMaxBoardFileBytes);
    if (file.status != FileReadResult::Status::Ok) {
        UsbBoardList list;
        list.errors.push_back(path + ": the file of USB boards cannot be read.");
        return list;
    }
    return ReadUsbBoards(file.data, path);
}

std::string UdevRulesText(const std::vector<UsbBoardKind>& boards) {
    std::string text = "# USB development boards of KorvaneDesigner2 (made from " +
                       std::string(kUsbBoardsFileName) +
                       "): the user at the seat\n# may open them to download configuration "
                       "data.\n";
    for (const UsbBoardKind& b : boards) {
        // The buffer holds just the fixed-length rule; the name, whose length is not limited, is
        // appended outside it. The ids are printed in lower case with leading zeros, as sysfs
        // shows them, because udev compares them as text: 4B44 becomes 4b44.
        char line[160];
        std::snprintf(line, sizeof line,
                      "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%04x\", ATTR{idProduct}==\"%04x\", "
                      "TAG+=\"uaccess\"\n",
                      b.vendorId, b.productId);
        text += "# " + b.name + "\n" + line;
    }
    return text;
}
