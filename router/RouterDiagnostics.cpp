// Router diagnostics: the folder beside the circuit and the dump files.
#include "router/Router.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace router {

namespace {

// Numbers 1 to 4 don't map in numeric order: 3 gives CL10 and 4 gives CL00. Any other number gives
// an empty text, so the line that FormatNodeTreeArrays or FormatComponentArrays is building ends
// after the SubNetList ID.
const char* LocationText(int location) {
    switch (location) {
    case 1:
        return ", HWCabLoc: CL01";
    case 2:
        return ", HWCabLoc: CL11";
    case 3:
        return ", HWCabLoc: CL10";
    case 4:
        return ", HWCabLoc: CL00";
    default:
        return "";
    }
}

std::string CabHeading(int cab) {
    return "CAB" + std::to_string(cab) + "\n----\n\n";
}

} // namespace

// The folder name is computed whether or not diagnostics are on; the option decides only if the
// folder is created. A circuit path of "work/amp.kd2" gives "work/RouterDiagnostics/", while an
// empty path or one without '/' gives an empty string.
std::string Router::CreateDiagnosticsFolder() const {
    const std::string& path = vmOptions.circuitPath;
    std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos)
        return std::string();
    // The trailing slash matters because WriteDiagnosticsFile joins folder and file name without
    // adding a separator.
    std::string folder = path.substr(0, slash + 1) + "RouterDiagnostics/";
    if (vmOptions.diagnostics) {
        std::error_code ignored; // a folder that cannot be made leaves the dumps unwritten
        std::filesystem::create_directories(folder, ignored);
    }
    return folder;
}

// Does not check the diagnostics option itself; vCompleteRouting tests DiagnosticsOn() before it
// calls. With append the text goes after what the file already holds, otherwise it replaces it.
// Binary mode keeps each '\n' as a single byte on every platform.
void Router::WriteDiagnosticsFile(const char* name, const std::string& text, bool append) const {
    std::ofstream out(vmDiagnosticsFolder + name,
                      std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out << text; // a dump that cannot be written is skipped without a word
}

// Any kind other than kKindIPModule selects the chip arrays.
std::string Router::FormatNodeTreeArrays(int kind) const {
    std::string text =
        kind == kKindIPModule ? "CAMa Node Tree Array\n\n" : "Chip Node Tree Array\n\n";
    for (int cab = 1; cab <= 4; ++cab) {
        text += CabHeading(cab);
        const NodeTreeArray& trees =
            kind == kKindIPModule ? vmIPModNodeTreeArray[cab - 1] : vmChipNodeTreeArray[cab - 1];
        for (const auto& t : trees) {
            text += "Node ID: " + t->vtNodeID + "\n";
            text += "CMCabID: " + std::to_string(t->vtCMCabID) +
                    ", SubNetList ID: " + std::to_string(t->vtSubNetListID) +
                    LocationText(t->vtHWCabLoc) + "\n";
            text += "Branches:\n";
            // Branches are a flat list of three strings each. The bound i + 2 < size skips an
            // incomplete last group: 7 strings print two branches, from 0 and 3, and an empty list
            // prints none.
            for (std::size_t i = 0; i + 2 < t->vtBranches.size(); i += 3)
                text += "  NodeRelationship: " + t->vtBranches[i] +
                        ",  Type: " + t->vtBranches[i + 1] + ",  ID: " + t->vtBranches[i + 2] +
                        "\n";
            // Core routing extends this list in place, so a dump made afterwards can also show
            // nodes added on the way, such as "HB1" or "HB2".
            text += "Associated Nodes: ";
            for (const std::string& n : t->vtAssociatedNodes)
                text += n + "  ";
            text += "\n\n";
        }
        text += "\n\n\n";
    }
    return text;
}

std::string Router::FormatComponentArrays(int kind) const {
    std::string text =
        kind == kKindIPModule ? "CAMa Component Array\n\n" : "Chip Component Array\n\n";
    for (int cab = 1; cab <= 4; ++cab) {
        text += CabHeading(cab);
        const ComponentArray& components =
            kind == kKindIPModule ? vmIPModComponentArray[cab - 1] : vmChipComponentArray[cab - 1];
        for (const auto& c : components) {
            text += "Component InstanceID: " + c->vtInstanceID + ", Type: " + c->vtType + "\n";
            text += "CMCabID: " + std::to_string(c->vtCMCabID) +
                    ", SubNetList ID: " + std::to_string(c->vtSubNetListID) +
                    LocationText(c->vtHWCabLoc) + "\n";
            text += "Nodes:";
            for (const std::string& n : c->vtNodes)
                text += "  " + n;
            // For CAM components this is the id vCheckForIllegalConnection compares with "FB1" and
            // "FB2".
            text += "\nAssociated Component InstanceID: " + c->vtAssociatedInstanceID + "\n\n";
        }
        text += "\n\n\n";
    }
    return text;
}

// Header and one line per bit, bank 0 to 23 and bit address 255 down to 0:
//
//      Bank  ABP   Value  Description
//         3    7       1  <description>
std::string Router::FormatAllRamBits() const {
    // The first record of each bank and bit address names it.
    std::array<std::array<const std::string*, kBitsPerBank>, kRamBanks> names{};
    // The range tests must come before the lookup in names, which they protect. The table holds
    // pointers into vmAllRamBits, valid here because nothing changes that list before the text is
    // built.
    for (const vBitInfo& entry : vmAllRamBits)
        if (entry.Bank >= 0 && entry.Bank < kRamBanks && entry.BitAddress >= 0 &&
            entry.BitAddress < kBitsPerBank && !names[entry.Bank][entry.BitAddress])
            names[entry.Bank][entry.BitAddress] = &entry.Description;

    std::string text;
    // Room for 24 banks of 256 bits at about 40 characters a line. This only saves reallocations;
    // longer descriptions still fit.
    text.reserve(6144 * 40);
    char line[64];
    std::snprintf(line, sizeof line, "%5s%5s%8s%2s", "Bank", "ABP", "Value", " ");
    text += line;
    text += "Description\n\n";
    for (int b = 0; b < kRamBanks; ++b)
        for (int a = kBitsPerBank - 1; a >= 0; --a) {
            // Same column widths as the header, 5 + 5 + 8 + 2 = 20 characters, so the descriptions
            // line up. A bit without a record still gets its line, ending after the value.
            std::snprintf(line, sizeof line, "%5d%5d%8d%2s", b, a, vmRamImage[b][a], " ");
            text += line;
            if (names[b][a])
                text += *names[b][a];
            text += '\n';
        }
    return text;
}

// Rows appear in table order, the order in which vCoreRoutingStep2and3 tries them; in step 2 the
// first acceptable row ends the search.
std::string Router::FormatIndexedRoutes() const {
    auto routes = [](const FamilyTable<std::unique_ptr<TokenArray>>& table) {
        std::string text;
        for (const auto& row : table) {
            for (const std::string& token : *row)
                text += token + ",";
            text += "\n\n";
        }
        return text;
    };
    return "\nStep 2 Routes \n\n" + routes(vtStep2Routes) + "\n\nStep 3 Routes \n\n" +
           routes(vtStep3Routes);
}

void Router::DumpNodeTreeArrays(int kind) {
    WriteDiagnosticsFile(kind == kKindIPModule ? "IPModNodeTreeArray.txt" : "ChipNodeTreeArray.txt",
                         FormatNodeTreeArrays(kind), true);
}

void Router::DumpComponentArrays(int kind) {
    WriteDiagnosticsFile(kind == kKindIPModule ? "IPModComponentArray.txt"
                                               : "ChipComponentArray.txt",
                         FormatComponentArrays(kind), true);
}

// Replaces the file, unlike the node tree and component dumps, so it holds only the latest RAM
// image.
void Router::DumpAllRamBits() {
    WriteDiagnosticsFile("AllRamBits.txt", FormatAllRamBits(), false);
}

} // namespace router
