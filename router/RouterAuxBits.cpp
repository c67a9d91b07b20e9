// The first family's chip-level (aux) bits, banks 1 and 0: the IO cells, the input
// multiplexer, the input cells' connections to the horizontal global wires, the
// look-up table, the counter, the output clock, the execute sources, the power-up
// bits and the "bit" lines that name a bank. Everything comes from the router's own
// members and the IO-cell netlist; the entries are those of kv20::AuxMemoryMap.
//
// IO-cell lines, tokens from 0 (the CAM side writes the cell's instance name after
// its word, and an input or output cell's realised values at the end):
//
//     KV20inputCell   InputCell<n>  <options ...> <gain> <corner kHz>
//     KV20outputCell  OutputCell<n> <options ...> <corner kHz>
//     KV20inputMux    <name> <A|B|C|D> [flip]
//     OutCLK <...> [clock0..clock3] [comparator]
//     executeFromComparator | executeFromPin
//
//     counter <name> <slow clock> <phase> [reset word] [rollover]
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"
#include "router/kv20/Kv20Tables.h"

namespace router {

namespace {

const vBitInfo* FindAux(const std::vector<vBitInfo>& aux, std::string_view name) {
    for (const vBitInfo& e : aux)
        if (e.Description == name)
            return &e;
    return nullptr;
}

// The FSET code of a corner frequency, or -1 when the table has none.
int CornerCode(int kHz) {
    const auto& corners = kv20::CornerFrequencies();
    for (std::size_t code = 0; code < corners.size(); ++code)
        if (corners[code] == kHz)
            return static_cast<int>(code);
    return -1;
}

} // namespace

void Router::DetermineAuxRamBankBitValues() {
    RouterTraceScope trace("Router:DetermineAuxRamBankBitValues");
    const std::vector<vBitInfo>& aux = kv20::AuxMemoryMap();
    vmAllRamBits.insert(vmAllRamBits.end(), aux.begin(), aux.end());
    auto set = [&](const std::string& name) {
        SetAuxBankBit(name, aux.data(), static_cast<int>(aux.size()));
    };

    // The input cells on the horizontal global wires.
    for (int k = 1; k <= 4; ++k) {
        const vGlobalWire& wire = *vmGlobalHorizWire[k];
        if (wire.vmUse == 0)
            continue;
        for (int c = 1; c <= 4; ++c)
            if (wire.vmUse == vEnums::INPUTCELL1 - 1 + c || vmInputCellGlobalWireUse[c][k])
                set("INPUTCELL" + IntToText(c) + " to vmGHW" + IntToText(k));
    }

    if (vmLutUsed)
        SetLutBits();
    if (vmCounterUsed && vmCounterTokens)
        SetAuxCounterBits(aux);

    if (vtIOCellNetList)
        for (const auto& line : *vtIOCellNetList)
            if (line && !line->empty())
                SetIOCellLineBits(*line, aux);

    for (const vBitInfo& e : aux)
        if (e.Description == "GPWRUP" || e.Description == "PwrUpVref-" ||
            e.Description == "PwrUpVref+" || e.Description == "PwrUpVMR" ||
            e.Description == "PwrUpVGEN" || e.Description == "CRCdisable")
            StoreRamBit(e.Bank, e.BitAddress, 1);

    // The "bit" lines that name a bank come last (bank and address were checked
    // when the lines were read).
    for (const AuxRamBit& b : vmAuxRamBitList)
        StoreRamBit(b.Bank, b.BitAddress, b.Value ? 1 : 0);
}

void Router::SetAuxCounterBits(const std::vector<vBitInfo>& aux) {
    const TokenArray& t = *vmCounterTokens;
    auto set = [&](const std::string& name) {
        SetAuxBankBit(name, aux.data(), static_cast<int>(aux.size()));
    };
    if (t.size() < 4) {
        ReportRoutingFailure(tags::kAuxCounterShort);
        return;
    }
    set("slow clock select - " + t[2]);
    if (t[3] == "phase2")
        set("slow_invert");
    if (t.size() > 4 && t[4] == "resetCOMP")
        set("ALTLUT_reset_disable");
    // The rollover value ends the line: after a reset word, or as the fifth token.
    const std::string* rollover = nullptr;
    if (t.size() > 5)
        rollover = &t[5];
    else if (t.size() == 5 && t[4] != "resetLUT" && t[4] != "resetCOMP" && t[4] != "resetCOUNT")
        rollover = &t[4];
    if (!rollover)
        return;
    const int v = TextToInt(*rollover);
    if (const vBitInfo* e = FindAux(aux, "Prog_counter_rollover<0>"))
        for (int i = 0; i < 8; ++i)
            StoreRamBit(e->Bank, e->BitAddress + i, (v >> i) & 1);
}

void Router::SetIOCellLineBits(const TokenArray& t, const std::vector<vBitInfo>& aux) {
    auto set = [&](const std::string& name) {
        SetAuxBankBit(name, aux.data(), static_cast<int>(aux.size()));
    };
    auto has = [&](std::string_view option) { return FindStringInArray(t, option, 0); };
    std::string key = t.size() >= 2 ? t[1] : std::string();
    const std::string& word = t[0];
    if (word == "KV20inputMux" || word == "OutCLK" || word == "executeFromComparator" ||
        word == "executeFromPin")
        key = word;
    // The execute sources have no entry of their own.
    if (key == "executeFromComparator") {
        set("Analogue_execute_enable");
        set("Source4execute");
        return;
    }
    if (key == "executeFromPin") {
        vmExecuteFromPin = true;
        return;
    }
    const vBitInfo* entry = FindAux(aux, key);
    if (!entry)
        return;
    const int bank = entry->Bank, a = entry->BitAddress;
    auto setAt = [&](int offset) { StoreRamBit(bank, a + offset, 1); };
    auto storeAt = [&](int offset, bool value) { StoreRamBit(bank, a + offset, value ? 1 : 0); };

    // The cell's corner frequency (the last token) as its FSET code; a frequency the
    // cell cannot have is reported and gives code 0.
    auto cornerCode = [&]() {
        int code = CornerCode(TextToInt(t.back()));
        if (code < 0) {
            ReportRoutingFailure(tags::kCornerFrequency);
            code = 0;
        }
        return code;
    };

    if (key == "OutCLK") {
        for (int clock = 0; clock <= 3; ++clock)
            if (has("clock" + IntToText(clock))) {
                setAt(clock);
                break;
            }
        if (has("comparator"))
            set("Comparator_out");
    } else if (word == "KV20inputCell") {
        const bool off = has("off");
        const bool chopper = has("chopper"), amp = has("amp"), filter = has("filter");
        const bool buffer = has("buffer") && !off;
        const int gain = TextToInt(t[t.size() - 2]);
        const int code = cornerCode();
        if (gain == 32 || gain == 64 || gain == 128)
            setAt(0);
        if (gain == 64 || gain == 128)
            setAt(1);
        if (gain == 128)
            setAt(2);
        if ((!chopper && !amp && !filter && !off) || buffer)
            setAt(3);
        if ((filter && !off) || buffer)
            setAt(4);
        if ((chopper || amp) && !off)
            setAt(5);
        storeAt(6, !(has("single") && !off));
        if (chopper && !off)
            setAt(7);
        for (int i = 0; i < 6; ++i)
            storeAt(8 + i, (code >> i) & 1);
        if ((amp || chopper) && filter && !off)
            setAt(14);
        if ((chopper || amp) && !filter && !off)
            setAt(15);
    } else if (word == "KV20inputMux") {
        if (t.size() < 3) {
            ReportRoutingFailure(tags::kInputMuxShort);
            return;
        }
        static const char* const kPads[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            if (t[2] == kPads[i])
                setAt(i);
        if (has("flip"))
            setAt(4);
    } else if (word == "KV20outputCell") {
        const bool off = has("off"), voltage = has("voltage"), filter = has("filter");
        const int code = cornerCode();
        if (voltage && !has("negOff") && !off)
            setAt(0);
        if (voltage && !has("posOff") && !off)
            setAt(1);
        if (filter && !off)
            setAt(2);
        if (has("digital") && !off)
            setAt(3);
        if (has("bypass") && !off)
            setAt(4);
        if (voltage && !filter && !off)
            setAt(5);
        const vIOCell* cell = key == "OutputCell1"   ? vmOutputCell1
                              : key == "OutputCell2" ? vmOutputCell2
                                                     : nullptr;
        // The input-select bit of the selected input: VG1, VG2, VL1 to VL7.
        static constexpr struct {
            int code, offset;
        } kInputs[] = {{vEnums::VG1, 6},  {vEnums::VG2, 7},  {vEnums::VL1, 8},
                       {vEnums::VL2, 9},  {vEnums::VL3, 10}, {vEnums::VL4, 11},
                       {vEnums::VL5, 12}, {vEnums::VL6, 13}, {vEnums::VL7, 14}};
        if (cell)
            for (const auto& in : kInputs)
                if (cell->vmSelectedInput == in.code)
                    setAt(in.offset);
        for (int i = 0; i < 6; ++i)
            storeAt(15 + i, (code >> i) & 1);
        if (voltage) {
            setAt(21);
            setAt(22);
        }
    }
}

} // namespace router
