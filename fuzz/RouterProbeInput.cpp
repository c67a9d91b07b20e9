#include "fuzz/RouterProbeInput.h"

#include "router/ChipTypes.h"

#include <sstream>

namespace fuzz {
namespace {

bool ReadInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

std::string AfterWord(const std::string& line, const std::string& word) {
    std::size_t at = line.find(word);
    at = line.find_first_not_of(" \t", at + word.size());
    return at == std::string::npos ? std::string() : line.substr(at);
}

} // namespace

ProbeInput ReadProbeInput(const std::string& text) {
    ProbeInput input;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "part") {
            std::string part;
            words >> part;
            if (const router::ChipTypeInfo* info = router::FindChipTypeByPartNumber(part)) {
                input.chip.partNumber = part;
                input.chip.type = info->type;
            }
        } else if (word == "cab") {
            std::string n, lockedWord, hwlocWord;
            int cab = 0, locked = 0, location = 0;
            std::string lockedText, hwlocText;
            words >> n >> lockedWord >> lockedText >> hwlocWord >> hwlocText;
            if (ReadInt(n, cab) && cab >= 1 && cab <= 4 && ReadInt(lockedText, locked) &&
                ReadInt(hwlocText, location)) {
                input.chip.locked[cab] = locked;
                input.chip.hwLoc[cab] = location;
            }
        } else if (word == "cam") {
            input.cams.push_back(std::make_unique<ProbeCam>());
            input.cams.back()->name = AfterWord(line, "cam");
        } else if (word == "subnetlist") {
            std::string cabText;
            words >> cabText;
            ProbeSubNetList s;
            if (input.cams.empty())
                input.cams.push_back(std::make_unique<ProbeCam>());
            s.cam = input.cams.size() - 1;
            ReadInt(cabText, s.cab);
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::size_t first = line.find_first_not_of(' ');
                if (first != std::string::npos && line.substr(first) == "end")
                    break;
                s.lines.push_back(line);
            }
            input.subNetLists.push_back(std::move(s));
        } else if (word == "lut" && !input.subNetLists.empty()) {
            ProbeSubNetList& s = input.subNetLists.back();
            s.hasLut = true;
            for (std::string v; words >> v;) {
                int value = 0;
                if (ReadInt(v, value))
                    s.lut.push_back(value);
            }
        } else if (word == "iocell") {
            input.ioCellLines.push_back(AfterWord(line, "iocell"));
        } else if (word == "wire") {
            input.wireLines.push_back(AfterWord(line, "wire"));
        }
    }
    return input;
}

void RouteProbeInput(ProbeInput& input) {
    router::RecordingRouterNotifier notifier;
    router::RouterOptions options;
    options.notifier = &notifier;
    std::unique_ptr<router::Router> r = router::CreateRouterForChip(input.chip, options);
    if (!r)
        return;
    int id = 0;
    for (const ProbeSubNetList& s : input.subNetLists) {
        ++id;
        if (s.cab == 0) // the chip hands in no sub-netlist without a CAB number
            continue;
        r->vtSubNetList(s.lines, s.cab, id, input.cams[s.cam].get());
        if (s.hasLut)
            r->vLutValues(s.lut);
    }
    if (!input.ioCellLines.empty())
        r->vIOCellNetList(input.ioCellLines);
    for (const std::string& w : input.wireLines)
        if (!w.empty())
            r->vtWireInterConnections(w);
    r->Route();
    r->GetConfigurationBytes();
}

} // namespace fuzz
