// RouterNimb: construction and set-up, its memory maps and RAM banks, the
// candidate tables of the wire interconnections, the routing-matrix bits and the
// chip-level pass.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

// One candidate row: nine fields, words turned into codes, "none" into an empty node.
wicImplementation ParseCandidateRow(const std::string& row) {
    TokenArray f = SplitIntoTokens(row, " ");
    auto node = [&](std::size_t i) {
        const std::string& t = TokenOrEmpty(f, i);
        return t == "none" ? std::string() : t;
    };
    wicImplementation w;
    w.RecvngEndLocation = nimb::GetLocationCode(TokenOrEmpty(f, 0));
    w.SourceEndLocation = nimb::GetLocationCode(TokenOrEmpty(f, 1));
    w.SourceOpAmp = nimb::GetLocationCode(TokenOrEmpty(f, 2));
    w.RecvngEndAssocNode = node(3);
    w.SourceEndAssocNode = node(4);
    w.CrossoverKind = nimb::GetLocationCode(TokenOrEmpty(f, 5));
    w.CrossoverHorizWire = TextToInt(TokenOrEmpty(f, 6));
    w.CrossoverVertWire = TextToInt(TokenOrEmpty(f, 7));
    w.CrossoverSide = nimb::GetLocationCode(TokenOrEmpty(f, 8));
    return w;
}

std::vector<wicImplementation> ParseCandidateRows(const std::vector<std::string>& rows) {
    std::vector<wicImplementation> parsed;
    parsed.reserve(rows.size());
    for (const std::string& row : rows)
        parsed.push_back(ParseCandidateRow(row));
    return parsed;
}

// The second family's tables in the router's form, tokenized and parsed once per
// process: the candidates of the CAB index, of the IO-cell index, and both in
// table order.
struct NimbRouterTables {
    TokenizedNetList step2Routes = vtTokenizeSubNetList(nimb::Step2RouteLines());
    TokenizedNetList step3Routes = vtTokenizeSubNetList(nimb::Step3RouteLines());
    TokenizedNetList chipNodeNetList = vtTokenizeSubNetList(nimb::ChipNodeNetListLines());
    std::vector<wicImplementation> cabCandidates = ParseCandidateRows(nimb::CabIndexRows());
    std::vector<wicImplementation> ioCellCandidates = ParseCandidateRows(nimb::IOCellIndexRows());
    std::vector<wicImplementation> allCandidates = Joined(cabCandidates, ioCellCandidates);

    static std::vector<wicImplementation> Joined(const std::vector<wicImplementation>& a,
                                                 const std::vector<wicImplementation>& b) {
        std::vector<wicImplementation> all(a);
        all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

const NimbRouterTables& SharedNimbTables() {
    static const NimbRouterTables tables;
    return tables;
}

} // namespace

// The members are built first by Router's member-only constructor, so the set-up
// below already reaches RouterNimb's overrides.
RouterNimb::RouterNimb(RouterChip* chip, RouterOptions options)
    : Router(MembersOnly{}, chip, std::move(options)) {
    RouterTrace("RouterNimb:RouterNimb");
    RouterTrace("Create the Router Object");
    vmChip = chip;
    vmChipFamily = "Nimb"; // SetChipType's step, inline
    CommonRouterSetup();
    ChipSpecificRouterSetup();
    RouterTrace("RouterNimb:RouterNimb");
}

// Every member is held by value; Router's destructor frees the rest.
RouterNimb::~RouterNimb() = default;

void RouterNimb::SetChipType() {
    RouterTraceScope trace("RouterNimb:SetChipType");
    vmChipFamily = "Nimb";
}

void RouterNimb::ChipSpecificRouterSetup() {
    RouterTrace("<RouterNimb:ChipSpecificRouterSetup>\n\n");
    SetUpAuxRamMemoryMapTable();
    SetUpCabMemoryMapTable();
    SetupInterCAB_IOCellRoutingCAB_Index();
    SetupInterCAB_IOCellRoutingIOCell_Index();
    SetupRoutingMatrixConnections();
    vmHorizWires[0] = nullptr;
    for (int w = 1; w <= 4; ++w)
        vmHorizWires[w] = vmGlobalHorizWire[w];
    vmHorizWires[5] = &vmHorizWire5;
    vmHorizWires[6] = &vmHorizWire6;
    for (const char* name : {"GI-V1", "GI-V2", "GI-H1", "GI-H2", "GI-H3", "LI-0", "LI-1", "LI-2",
                             "LI-3", "LI-4", "LI-5", "LI-6", "LI-7"})
        vmInputNames.push_back(name);
    vtIndexRoutes();
    vtCreateChipNodeNetList();
    vmDout3Setting = 0;
    RouterTrace("</RouterNimb:ChipSpecificRouterSetup>\n\n");
}

void RouterNimb::SetupRoutingMatrixConnections() {
    RouterTraceScope trace("RouterNimb:SetupRoutingMatrixConnections");
    const auto& table = nimb::RoutingMatrixConnections();
    m_aRoutingMatrixConnections.insert(m_aRoutingMatrixConnections.end(), table.begin(),
                                       table.end());
}

void RouterNimb::vtIndexRoutes() {
    RouterTraceScope trace("RouterNimb:vtIndexRoutes");
    vtStep2Routes = SharedNimbTables().step2Routes;
    vtStep3Routes = SharedNimbTables().step3Routes;
    if (DiagnosticsOn())
        WriteDiagnosticsFile("IndexedRoutes.txt", FormatIndexedRoutes(), false);
}

void RouterNimb::vtCreateChipNodeNetList() {
    RouterTraceScope trace("RouterNimb:vtCreateChipNodeNetList");
    vtChipNodeNetList = SharedNimbTables().chipNodeNetList;
}

void RouterNimb::SetUpCabMemoryMapTable() {
    RouterTraceScope trace("RouterNimb:SetUpCabMemoryMapTable");
    vmCabMemoryMap.Append(nimb::CabMemoryMap());
}

void RouterNimb::SetUpAuxRamMemoryMapTable() {
    RouterTraceScope trace("RouterNimb:SetUpAuxRamMemoryMapTable");
    vmAuxMemoryMap.Append(nimb::AuxMemoryMap());
}


void RouterNimb::SetupInterCAB_IOCellRoutingCAB_Index() {
    RouterTraceScope trace("RouterNimb:SetupInterCAB_IOCellRoutingCAB_Index");
    RouterTrace("The base class doesn't use this approach yet.");
    vmWicImplementations.Append(SharedNimbTables().cabCandidates);
}

void RouterNimb::SetupInterCAB_IOCellRoutingIOCell_Index() {
    RouterTraceScope trace("RouterNimb:SetupInterCAB_IOCellRoutingIOCell_Index");
    const NimbRouterTables& tables = SharedNimbTables();
    vmWicImplementations.Append(tables.ioCellCandidates, &tables.cabCandidates,
                                &tables.allCandidates);
}

// A connection's pattern is read from its least significant digit: digit i is bit
// FirstBitAddress + i, a 9 ends the field. The table's fields lie in bank 2 bits 0
// to 63, so every address is in the image.
void RouterNimb::SetRouterMatrixBits() {
    RouterTraceScope trace("RouterNimb:SetRouterMatrixBits");
    for (const RoutingMatrixConnectionSTRC& c : m_aRoutingMatrixConnections) {
        if (c.DrivingNode.empty())
            continue;
        for (int d = c.BitPattern, a = c.FirstBitAddress; d % 10 != 9; d /= 10, ++a)
            if (d % 10 != 0)
                SetRamBit(c.Bank, a);
    }
}

// ---- Memory maps ---------------------------------------------------------------

void RouterNimb::DetermineCabRamBankNumbers(int cab, int& upperBank, int& lowerBank) {
    RouterTraceScope trace("RouterNimb:DetermineCabRamBankNumbers");
    // Upper and lower bank of locations 1 (CL01), 2 (CL11), 3 (CL10), 4 (CL00).
    constexpr int kUpper[5] = {0, 6, 10, 8, 4};
    constexpr int kLower[5] = {0, 5, 9, 7, 3};
    upperBank = 0;
    lowerBank = 0;
    int location = cab >= 1 && cab <= 4 ? vmCabs[cab - 1]->vtHWCabLoc : 0;
    if (location >= 1 && location <= 4) {
        upperBank = kUpper[location];
        lowerBank = kLower[location];
    }
}

bool RouterNimb::GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out) {
    RouterTraceScope trace("RouterNimb:GetAuxRamMemoryMapBankBitAddress");
    out = vBankBit();
    for (const vBitInfo& entry : vmAuxMemoryMap)
        if (entry.Description == name) {
            out.Bank = entry.Bank;
            out.BitAddress = entry.BitAddress;
            return true;
        }
    return false;
}

// Sets the 1s of a bit string into an aux-map field, its last character at the
// field's lowest bit; 0s leave their bits as they are.
void RouterNimb::SetAuxBits(std::string_view name, std::string_view bits) {
    SetBitsSeq(name, bits);
}

void RouterNimb::DetermineAuxRamBankBitValues() {
    RouterTraceScope trace("RouterNimb:DetermineAuxRamBankBitValues");
    if (vmLutUsed)
        SetLutBits();
    if (vmCounterUsed)
        SetCounterBits();
    SetAuxBits("Lut_offset", "00010");
    if (vtIOCellNetList && !vtIOCellNetList->empty())
        HandleIOCellNetlist();
    // The CAMs' explicit bits come last: a 0 clears what an earlier step set.
    for (const AuxRamBit& b : vmAuxRamBitList)
        StoreRamBit(b.Bank, b.BitAddress, b.Value);
}

} // namespace router
