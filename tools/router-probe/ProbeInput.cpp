/*
 * Turns the probe text into a ProbeInput and later plays that input to a router. Reader takes
 * lines from one LineSource and picks a handler by the first word; the sub-netlist handler goes on
 * reading from the same source, so the main loop resumes after its last line. Order in the text
 * matters, because a sub-netlist belongs to the latest CAM and look-up values to the latest
 * sub-netlist. HandInputs then works from the collected lists alone.
 */
#include "tools/router-probe/ProbeInput.h"

#include "router/ChipTypes.h"

#include <sstream>

namespace probe {
namespace {

// stoi throws for text without a number and for one out of range, and both become false. Comparing
// the used length rejects "12x", but the value is 12 by then, so a caller must not rely on it
// after a false.
bool ReadInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// The rest of the line after its first word (which is `word`), without the blanks before it.
std::string RestAfter(const std::string& line, const std::string& word) {
    // The first match of the word is the directive itself, since only blanks can stand before it.
    // Blanks inside and after the rest are kept, and a directive with nothing behind it gives an
    // empty string.
    const std::size_t start = line.find_first_not_of(' ', line.find(word) + word.size());
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The lines of the text one by one, without a '\r' before the '\n', counted from 1.
class LineSource {
public:
    explicit LineSource(const std::string& text) : m_in(text) {}
    bool Next(std::string& line) {
        if (!std::getline(m_in, line))
            return false;
        // Counted only for a line that was really read, so at the end of the text the number stays
        // that of the last line.
        ++m_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    int Number() const { return m_number; }

private:
    std::istringstream m_in;
    int m_number = 0;
};

class Reader {
public:
    explicit Reader(const std::string& text) : m_lines(text) {}

    ProbeInput Read() {
        std::string line;
        while (m_lines.Next(line)) {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word) || word[0] == '#')
                continue;
            Directive(word, line, words);
        }
        if (!m_input.havePart)
            m_input.problems.push_back({0, "no part line"});
        // Moves the result out, so a Reader is good for one Read only.
        return std::move(m_input);
    }

private:
    void Problem(const std::string& text) { m_input.problems.push_back({m_lines.Number(), text}); }

    void Directive(const std::string& word, const std::string& line, std::istringstream& words) {
        if (word == "part")
            Part(words);
        else if (word == "circuit")
            m_input.circuitPath = RestAfter(line, word);
        else if (word == "cab")
            Cab(words);
        else if (word == "cam")
            Cam(line);
        else if (word == "subnetlist")
            SubNetList(words);
        else if (word == "lut")
            Lut(words);
        else if (word == "iocell")
            m_input.ioCellLines.push_back(RestAfter(line, word));
        else if (word == "setbit")
            SetBit(words);
        else if (word == "wire")
            m_input.wireLines.push_back(RestAfter(line, word));
        else
            Problem("unknown directive \"" + word + "\"");
    }

    void Part(std::istringstream& words) {
        std::string part;
        words >> part;
        const router::ChipTypeInfo* info = router::FindChipTypeByPartNumber(part);
        if (!info) {
            Problem("unknown part number \"" + part + "\"");
            return;
        }
        m_input.chip.partNumber = part;
        m_input.chip.type = info->type;
        m_input.havePart = true;
    }

    void Cab(std::istringstream& words) {
        std::string n, lockedWord, locked, hwlocWord, hwloc;
        words >> n >> lockedWord >> locked >> hwlocWord >> hwloc;
        int cab = 0, lockedCount = 0, location = 0;
        // Everything is checked before anything is stored, so a bad line leaves the CAB's earlier
        // values as they were. The range 1 to 4 also fits the chip's arrays, whose five entries
        // leave index 0 unused.
        if (!ReadInt(n, cab) || cab < 1 || cab > 4 || lockedWord != "locked" ||
            !ReadInt(locked, lockedCount) || hwlocWord != "hwloc" || !ReadInt(hwloc, location)) {
            Problem("expected \"cab <1-4> locked <n> hwloc <n>\"");
            return;
        }
        m_input.chip.locked[cab] = lockedCount;
        m_input.chip.hwLoc[cab] = location;
    }

    void Cam(const std::string& line) {
        ProbeCam cam;
        cam.name = RestAfter(line, "cam");
        m_input.cams.push_back(cam);
    }

    // Its lines up to a line "end" (blanks before it allowed) are taken verbatim.
    void SubNetList(std::istringstream& words) {
        // The nameless CAM keeps the index below valid; with an empty list, size() - 1 would wrap
        // around.
        if (m_input.cams.empty()) {
            Problem("subnetlist before any cam");
            m_input.cams.push_back(ProbeCam{});
        }
        std::string cabText;
        words >> cabText;
        ProbeSubNetList s;
        // An index rather than a pointer, because the vector may move its CAMs when later ones are
        // added.
        s.cam = m_input.cams.size() - 1;
        // The reset to 0 is needed because a text such as "3x" fails but has already stored 3.
        if (!ReadInt(cabText, s.cab)) {
            Problem("expected \"subnetlist <cab>\"");
            s.cab = 0; // read on to its "end", handed in as the chip does one without a CAB
        }
        bool ended = false;
        std::string line;
        while (!ended && m_lines.Next(line)) {
            const std::size_t first = line.find_first_not_of(' ');
            // What follows the leading blanks must be exactly "end"; "end " with a blank behind it
            // is an ordinary line. Blank lines and lines starting with '#' are kept here too,
            // since they do not pass through the main loop.
            ended = first != std::string::npos && line.compare(first, std::string::npos, "end") == 0;
            if (!ended)
                s.lines.push_back(line);
        }
        if (!ended)
            Problem("subnetlist without \"end\""); // at the text's last line
        m_input.subNetLists.push_back(std::move(s));
    }

    void Lut(std::istringstream& words) {
        if (m_input.subNetLists.empty()) {
            Problem("lut before any subnetlist");
            return;
        }
        ProbeSubNetList& s = m_input.subNetLists.back();
        // Set even when no value follows, so an empty list is still handed to the router. A second
        // lut line for the same sub-netlist adds to the first.
        s.hasLut = true;
        for (std::string v; words >> v;) {
            int value = 0;
            if (ReadInt(v, value))
                s.lut.push_back(value);
            else
                Problem("look-up value \"" + v + "\" is not a number");
        }
    }

    void SetBit(std::istringstream& words) {
        std::string bankText, bitText;
        words >> bankText >> bitText;
        int bank = 0, bit = 0;
        // Both numbers are checked against the image's size here, as they are later used directly
        // as a RAM position.
        if (!ReadInt(bankText, bank) || !ReadInt(bitText, bit) || bank < 0 ||
            bank >= router::kRamBanks || bit < 0 || bit >= router::kBitsPerBank) {
            Problem("expected \"setbit <bank 0-23> <bit 0-255>\"");
            return;
        }
        m_input.setBits.emplace_back(bank, bit);
    }

    LineSource m_lines;
    ProbeInput m_input;
};

} // namespace

ProbeInput ReadProbeInput(const std::string& text) {
    return Reader(text).Read();
}

std::string FirstProblemText(const ProbeInput& input, const std::string& name) {
    if (input.problems.empty())
        return {};
    const ProbeProblem& p = input.problems.front();
    return name + (p.line > 0 ? ":" + std::to_string(p.line) : std::string()) + ": " + p.text;
}

int HandInputs(router::Router& router, ProbeInput& input) {
    int id = 0;
    for (const ProbeSubNetList& s : input.subNetLists) {
        // Counted before the skip, so a sub-netlist without a CAB still uses up an id: for CABs 2,
        // 0 and 3 the router gets the ids 1 and 3, and the function returns 3.
        ++id;
        if (s.cab == 0)
            continue;
        // The router gets the address of the CAM inside input.cams, so that vector must not grow
        // or shrink while the router may still write to it.
        router.vtSubNetList(s.lines, s.cab, id, &input.cams[s.cam]);
        // The look-up values carry no id of their own, so they must follow their sub-netlist
        // before the next one is handed over.
        if (s.hasLut)
            router.vLutValues(s.lut);
    }
    if (!input.ioCellLines.empty())
        router.vIOCellNetList(input.ioCellLines);
    for (const std::string& w : input.wireLines)
        if (!w.empty())
            router.vtWireInterConnections(w);
    return id;
}

} // namespace probe
