// The router's inputs: CAM sub-netlists with their look-up values, the IO-cell
// netlist and the wire-interconnection lines, and the pre-processing that rewrites
// a CAM sub-netlist before its components are built.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool Is(const TokenArray& line, std::string_view word) {
    return line.size() >= 2 && line[0] == word;
}

// A two-way switch across an op-amp (between its output and its input): the op-amp's reset
// switch, which goes with the feedback switch of the op-amp, not with a capacitor's plate.
bool IsOpAmpResetSwitch(const TokenArray& sw, const TokenizedNetList& lines) {
    if (!Is(sw, "dynswitch2") || sw.size() < 4)
        return false;
    for (auto& l : lines) {
        const TokenArray& op = *l;
        if (Is(op, "opamp") && op.size() >= 4 &&
            ((op[2] == sw[2] && op[3] == sw[3]) || (op[2] == sw[3] && op[3] == sw[2])))
            return true;
    }
    return false;
}

void AppendSplit(TokenizedNetList& lines, const std::string& text) {
    lines.push_back(std::make_unique<TokenArray>(SplitIntoTokens(text, " ")));
}

// The nine lines a SAR line stands for; `sarComp` is the family's comparator line.
void AppendSarLines(TokenizedNetList& lines, const std::string& input, const std::string& clock,
                    bool secondFamily) {
    AppendSplit(lines, "dynswitch3  SAR_lsb1  SAR_node1  NegRef  SigGnd  " + clock + "  1Swap2");
    AppendSplit(lines, "capcomp1 SAR_c1  SAR_node2  SAR_node1  128");
    AppendSplit(lines,
                "dynswitch3  SAR_usb1  SAR_node2  SAR_compIN  SigGnd  " + clock + "  2SwapOpen");
    AppendSplit(lines,
                "dynswitch3  SAR_lsb2  SAR_node3 " + input + " SigGnd  " + clock + "  phase1");
    AppendSplit(lines, "capcomp2 SAR_c2 SAR_node4  SAR_node3  255");
    AppendSplit(lines,
                "dynswitch3  SAR_usb2  SAR_node4  SAR_compIN  SigGnd  " + clock + "  phase2");
    AppendSplit(lines, "comp sarcomp SAR_compOUT SAR_compIN " + clock + " phase2  hyst0  SAR" +
                           (secondFamily ? " invertOut" : ""));
    AppendSplit(lines, "swapFromComparator");
    AppendSplit(lines, "capCompPreCharge");
}

// A module of the chip as the router's CAM.
class ModuleCam : public RouterCam {
public:
    explicit ModuleCam(RoutableModule& module) : module_(module) {}
    std::string GetCurrentNetlistName() const override { return module_.GetCurrentNetlistName(); }
    void SetCAMCabNum(int cab) override { module_.SetCAMCabNum(cab); }
    void SetCamHWLocation(int location) override { module_.SetCamHWLocation(location); }

private:
    RoutableModule& module_;
};

} // namespace

void Router::vtSubNetList(const LineArray& lines, int cab, int subNetListId,
                          RoutableModule& module) {
    std::unique_ptr<RouterCam>& cam = vmModuleCams[&module];
    if (!cam)
        cam = std::make_unique<ModuleCam>(module);
    vtSubNetList(lines, cab, subNetListId, cam.get());
}

void Router::vtSubNetList(const std::vector<std::string>& lines, int cab, int subNetListId,
                          RouterCam* cam) {
    RouterTraceScope trace("Router:vtSubNetList");
    // The CAB number comes from the CAM's saved data; it indexes the CAB arrays.
    if (cab < 1 || cab > 4) {
        ReportRoutingFailure(tags::kSubNetListCab);
        return;
    }
    vtCurrentSubNetList = vtTokenizeSubNetList(lines);
    vtAddToComponentAndNodeTreeArrays(kKindIPModule, cab, subNetListId,
                                      cam ? cam->GetCurrentNetlistName() : std::string());
    auto subNetList = std::make_unique<vtIPMSubNetList>();
    subNetList->vtCam = cam;
    subNetList->vtCMCabID = cab;
    subNetList->vtSubNetListID = subNetListId;
    subNetList->vtTokenLines = std::move(vtCurrentSubNetList);
    vtCurrentSubNetList.clear();
    if (cam)
        cam->SetCAMCabNum(cab);
    vmIPMSubNetLists.push_back(std::move(subNetList));
    vtCorrelateComponentsAndNodes1(cab, subNetListId);
}

void Router::vLutValues(const std::vector<int>& values) {
    RouterTraceScope trace("Router:vLutValues");
    constexpr int kFirstLutBank = 16;
    constexpr std::size_t kMaxValues = (kRamBanks - kFirstLutBank) * kBitsPerBank / 8;
    for (std::size_t i = 0; i < values.size() && i < kMaxValues; ++i)
        for (int k = 0; k < 8; ++k) {
            std::size_t position = 8 * i + k;
            vmRamImage[kFirstLutBank + position / kBitsPerBank][position % kBitsPerBank] =
                (values[i] >> k) & 1;
        }
}

void Router::vIOCellNetList(const std::vector<std::string>& lines) {
    RouterTraceScope trace("Router:vIOCellNetList");
    vtIOCellNetList = std::make_unique<TokenizedNetList>(vtTokenizeSubNetList(lines));
}

void Router::vtWireInterConnections(const std::string& line) {
    RouterTraceScope trace("Router:vtWireInterConnections");
    if (line.empty())
        return;
    TokenArray tokens = SplitIntoTokens(line, " ");
    if (tokens.size() < 3) {
        ReportRoutingFailure(tags::kWireShort);
        return;
    }
    // Every CAB number indexes the CABs later, that of an incomplete last receiving
    // end included, so all are checked before anything is stored.
    for (std::size_t k = 0; k < tokens.size(); k += 3) {
        int cab = TextToInt(tokens[k]);
        if (cab < 0 || cab > 4) {
            ReportRoutingFailure(tags::kWireCab);
            return;
        }
    }
    // An incomplete last receiving end is never routed; dropping it keeps the
    // receiving ends of merged lines aligned in threes.
    tokens.resize(tokens.size() - (tokens.size() % 3));
    for (auto& stored : vmTWireInterConnectionsACSA) {
        TokenArray& s = *stored;
        if (s[0] != tokens[0] || s[1] != tokens[1] || s[2] != tokens[2])
            continue;
        // The same wire seen again: keep its receiving ends that are new.
        for (std::size_t k = 3; k < tokens.size(); k += 3) {
            bool known = false;
            for (std::size_t j = 3; j + 2 < s.size() && !known; j += 3)
                known = s[j] == tokens[k] && s[j + 1] == tokens[k + 1] && s[j + 2] == tokens[k + 2];
            if (!known)
                s.insert(s.end(), tokens.begin() + k, tokens.begin() + k + 3);
        }
        return;
    }
    vmTWireInterConnectionsACSA.push_back(std::make_unique<TokenArray>(std::move(tokens)));
}

void Router::vtIPMSubNetListPreProcessing(TokenizedNetList& lines, int cab, int subNetListId) {
    vCab& record = *vmCabs[cab - 1];

    // The second family's counter: the first counter line of the chip names it.
    if (vmChipFamily == "Nimb" &&
        (vmCounterInfo.StepNode.empty() || vmCounterInfo.ResetNode.empty())) {
        for (auto& l : lines) {
            const TokenArray& t = *l;
            if (!Is(t, "counter"))
                continue;
            if (t.size() < 4) {
                ReportRoutingFailure(tags::kCounterShort);
                break;
            }
            vmCounterInfo.CounterCab = cab;
            vmCounterInfo.CounterCamId = subNetListId;
            vmCounterInfo.StepNode = IsClockWord(t[3]) ? "NotPresent" : t[3];
            vmCounterInfo.ResetNode = "NotPresent";
            for (std::size_t i = 0; i < t.size(); ++i)
                if (t[i].find("resetCOMP") != std::string::npos) {
                    if (i + 1 < t.size())
                        vmCounterInfo.ResetNode = t[i + 1];
                    else
                        ReportRoutingFailure(tags::kCounterShort);
                    break;
                }
            break;
        }
    }

    std::string compInput;
    for (auto& l : lines)
        if (Is(*l, "comp")) {
            if (l->size() < 4)
                ReportRoutingFailure(tags::kCompShort);
            else
                compInput = (*l)[3];
            break;
        }

    // Capacitors switched onto the comparator input become its capacitors.
    int found = 0;
    if (!compInput.empty())
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TokenArray& sw = *lines[i];
            if (!(Is(sw, "dynswitch3") || Is(sw, "dynswitch2")) || sw.size() < 3 ||
                !FindStringInArray(sw, compInput) || IsOpAmpResetSwitch(sw, lines))
                continue;
            const std::string common = sw[2];
            for (auto& c : lines) {
                TokenArray& cap = *c;
                if (Is(cap, "cap") && cap.size() > 2 && cap[2] == common) {
                    cap[0] = found++ == 0 ? "capcomp1" : "capcomp2";
                    (found == 1 ? record.vmCapComp1Used : record.vmCapComp2Used) = true;
                    break;
                }
            }
        }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!Is(*lines[i], "SAR"))
            continue;
        if (lines[i]->size() < 5) {
            ReportRoutingFailure(tags::kSarShort);
            break;
        }
        const TokenArray sar = *lines[i];
        AppendSarLines(lines, sar[3], sar[4], vmChipFamily == "Nimb");
        record.vmCapComp1Used = record.vmCapComp2Used = record.vmSarUsed = true;
        record.vmSarOutputNode = sar[2];
        record.vmSarCamId = vmCurrentSubNetListID;
        break;
    }

    // The flag words stand alone on their lines (the SAR expansion appends one), so
    // these lines need no second token.
    for (auto& l : lines) {
        const std::string& word = TokenOrEmpty(*l, 0);
        if (word == "capCompPreCharge")
            record.vmCapCompPreCharge = true;
        else if (word == "OscillatorStartUp")
            record.vmOscillatorStartUp = true;
    }

    // Direct bits. Bank and bit address come from CAM text and index the image later.
    for (auto& l : lines) {
        const TokenArray& t = *l;
        if (!Is(t, "bit"))
            continue;
        if (t.size() < 5) {
            ReportRoutingFailure(tags::kBitShort);
            continue;
        }
        int address = TextToInt(t[3]);
        int value = TextToInt(t[4]);
        if (address < 0 || address >= kBitsPerBank) {
            ReportRoutingFailure(tags::kBitAddress);
            continue;
        }
        if (t[2] == "UPPER") {
            record.vmUpperBitPairs.push_back({address, value});
        } else if (t[2] == "LOWER") {
            record.vmLowerBitPairs.push_back({address, value});
        } else {
            int bank = TextToInt(t[2]);
            if (bank < 0 || bank >= kRamBanks)
                ReportRoutingFailure(tags::kBitBank);
            else
                vmAuxRamBitList.push_back({bank, address, value});
        }
    }
}

} // namespace router
