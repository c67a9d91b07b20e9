// Router object: construction and set-up, the routing run, the image and the
// failure report.
#include "router/Router.h"

#include "foundation/KvAssert.h"
#include "foundation/Singleton.h"
#include "router/ChipTypes.h"
#include "router/RouterFailureTags.h"
#include "router/RouterNimb.h"
#include "router/RouterTrace.h"
#include "router/kv20/Kv20Tables.h"

namespace router {

namespace {

// The first family's tables in the router's form, tokenized once per process.
struct Kv20RouterTables {
    TokenizedNetList chipNetList = vtTokenizeSubNetList(kv20::ChipNetListLines());
    TokenizedNetList step2Routes = vtTokenizeSubNetList(kv20::Step2RouteLines());
    TokenizedNetList step3Routes = vtTokenizeSubNetList(kv20::Step3RouteLines());
    TokenizedNetList chipNodeNetList = vtTokenizeSubNetList(kv20::ChipNodeNetListLines());
};

// The local static is built on the first call, once even if threads race for it, and the reference
// stays valid until the process ends.
const Kv20RouterTables& SharedKv20Tables() {
    static const Kv20RouterTables tables;
    return tables;
}

} // namespace

// Takes a snapshot: the circuit path is asked for at this call, so options made earlier do not
// follow a later change of the active document.
RouterOptions RouterEnvironment::Options() const {
    RouterOptions options;
    options.diagnostics = routerDiagnostics;
    if (activeDocumentPath)
        options.circuitPath = activeDocumentPath();
    options.notifier = notifier;
    options.resetDocumentMap = resetDocumentMap;
    return options;
}

std::string RoutingFailureText(std::string_view tag) {
    return "KorvaneDesigner2 is unable to route this circuit. A null configuration bitstream "
           "will\n be generated. (" +
           std::string(tag) + ")";
}

// Stores its arguments and runs no set-up. SharedChipArrays depends on that: the full constructor
// would lead back into SharedChipArrays while its static is still being built.
Router::Router(MembersOnly, RouterChip* chip, RouterOptions options)
    : vmChip(chip), vmOptions(std::move(options)) {}

Router::Router(RouterChip* chip, RouterOptions options)
    : Router(MembersOnly{}, chip, std::move(options)) {
    vmChipFamily = "Zephan";
    // The common part goes first because it resets the state and builds the chip's components and
    // node trees; the chip-specific part then adds the memory map, output cells and routes.
    CommonRouterSetup();
    ChipSpecificRouterSetup();
}

// Everything the router holds is owned by value or by unique_ptr, and components
// only point into token lines the router also owns, so nothing needs freeing by
// hand. No message is shown from here: a router that never received an IO-cell
// netlist says so at the end of its routing run instead.
Router::~Router() = default;

void Router::CommonRouterSetup() {
    RouterTraceScope trace("Router:CommonRouterSetup");
    // ChipSpecificRouterSetup calls this hook too, so it runs twice while a Router is constructed
    // and has to bear being repeated.
    if (vmOptions.resetDocumentMap)
        vmOptions.resetDocumentMap();
    vmLutAddressTokenIndex.fill(0);
    vmCounterInfo.CounterCab = 0;
    vmCounterInfo.CounterCamId = 0;
    vmWicPass = 0;
    vmExecuteFromPin = false;
    vmCoreRoutingRefNode = "NotSet";
    vmCoreRoutingBase = 0;
    vmCoreRoutingCounter = 0;
    vmCurrentCamName.clear();
    vmCurrentSubNetListID = 0;
    vmCurrentCMCabID = 0;
    vmLutSubNetListId = -1;
    vmDiagnosticsFolder = CreateDiagnosticsFolder();
    SetRecognizedComponentTypes();
    vtCreateChipNetList();
    // Leaves vmCurrentCMCabID at 4, so the zero assigned above does not outlast this call.
    AddChipComponentsAndNodeTrees();
    vmCabCompassCMCabNumCorrelation.fill(-1);
    // vmCabs holds plain pointers into vmCabRecords and owns nothing. CAB numbers count from 1 and
    // indexes from 0, so CAB 3 is vmCabs[2].
    for (int i = 0; i < 4; ++i) {
        vmCabRecords[i].vCabNum = i + 1;
        vmCabs[i] = &vmCabRecords[i];
    }
    ClearRamImage();
    vmLutUsed = false;
    vmLutTokens = nullptr;
    vmCounterUsed = false;
    vmCounterTokens = nullptr;
    vmLutCapNames.fill(std::string());
    vmLutCapByteAddr.fill(-1);
    vmLutCapBank.fill(-1);
    vtIOCellNetList.reset();
    vmSarTokens = nullptr;
    vmRoutingFailed = false;
    vmCapSwitchNodeNames.clear();
    // The two loops fix the order of the names: 24 with _TP and _USB from C8 down to C1, then 24
    // with _BP and _LSB. C8_BP is therefore at index 24 and C1_LSB_secondaryNode at index 47.
    for (int c = 8; c >= 1; --c)
        for (const char* ending : {"_TP", "_USB_primaryNode", "_USB_secondaryNode"})
            vmCapSwitchNodeNames.push_back("C" + std::to_string(c) + ending);
    for (int c = 8; c >= 1; --c)
        for (const char* ending : {"_BP", "_LSB_primaryNode", "_LSB_secondaryNode"})
            vmCapSwitchNodeNames.push_back("C" + std::to_string(c) + ending);
    for (auto& row : vmInputCellGlobalWireUse)
        row.fill(false);
    // Wires are numbered from 1, so slot 0 stays null and wire w uses the record at w - 1: wire 4
    // is vmGlobalHorizWires[3].
    vmGlobalHorizWire[0] = nullptr;
    vmGlobalVertWire[0] = nullptr;
    for (int w = 1; w <= 4; ++w) {
        vmGlobalHorizWire[w] = &vmGlobalHorizWires[w - 1];
        vmGlobalVertWire[w] = &vmGlobalVertWires[w - 1];
    }
}

void Router::SetRecognizedComponentTypes() {
    m_RecognizedCamComponentTypes = {
        "cap",      "opamp",    "comp", "dynswitch2",       "dynswitch3",
        "capcomp1", "capcomp2", "SAR",  "capCompPreCharge", "swapFromComparator",
        "vsource",  "counter",  "LUT",  "OscillatorStartUp"};
    m_RecognizedChipComponentTypes = {"lsb", "usb", "fb"};
}

// The chip netlist with the components and node trees that the four CABs' walks over it
// made; each component's line is kept as an index into `lines`.
struct Router::ChipArrays {
    TokenizedNetList lines;
    std::array<ComponentArray, 4> components;
    // lineOf[k][i] belongs to components[k][i]. An index still fits after the lines are copied for
    // another router, where a pointer would lead back to the shared lines.
    std::array<std::vector<std::size_t>, 4> lineOf;
    std::array<NodeTreeArray, 4> trees;
};

// Walks the chip netlist once per process on a temporary router and takes the results out of it;
// each later set-up copies them instead of walking again.
const Router::ChipArrays& Router::SharedChipArrays() {
    static const ChipArrays arrays = [] {
        Router walker(MembersOnly{}, nullptr, RouterOptions{});
        walker.SetRecognizedComponentTypes();
        walker.vtChipNetList = CopyTokenizedNetList(SharedKv20Tables().chipNetList);
        for (int cab = 1; cab <= 4; ++cab)
            walker.vtAddToComponentAndNodeTreeArrays(kKindChip, cab, 0, std::string());
        ChipArrays made;
        // Moving the list leaves the token lines at their addresses, so the components' vtTokens
        // pointers can still be matched against them below.
        made.lines = std::move(walker.vtChipNetList);
        for (int k = 0; k < 4; ++k) {
            for (const auto& c : walker.vmChipComponentArray[k]) {
                std::size_t line = 0;
                // Compares addresses, not contents, so two lines with equal text stay apart.
                // Without a match the index ends at lines.size(), which
                // AddChipComponentsAndNodeTrees turns into a null vtTokens.
                while (line < made.lines.size() && made.lines[line].get() != c->vtTokens)
                    ++line;
                made.lineOf[k].push_back(line);
            }
            made.components[k] = std::move(walker.vmChipComponentArray[k]);
            made.trees[k] = std::move(walker.vmChipNodeTreeArray[k]);
        }
        return made;
    }();
    return arrays;
}

// Each router gets its own components and trees because routing writes to them, for instance the
// CAB locations in CopyHardwareLocations; the shared arrays must stay as the walks left them.
void Router::AddChipComponentsAndNodeTrees() {
    const ChipArrays& shared = SharedChipArrays();
    vtChipNetList = CopyTokenizedNetList(shared.lines);
    for (int k = 0; k < 4; ++k) {
        ComponentArray& components = vmChipComponentArray[k];
        components.reserve(components.size() + shared.components[k].size());
        for (std::size_t i = 0; i < shared.components[k].size(); ++i) {
            auto c = std::make_unique<vtComponent>(*shared.components[k][i]);
            std::size_t line = shared.lineOf[k][i];
            // The copy has to refer to this router's own token line rather than the shared one, so
            // it is pointed at the line with the same index.
            c->vtTokens = line < vtChipNetList.size() ? vtChipNetList[line].get() : nullptr;
            components.push_back(std::move(c));
        }
        NodeTreeArray& trees = vmChipNodeTreeArray[k];
        trees.reserve(trees.size() + shared.trees[k].size());
        for (const auto& t : shared.trees[k])
            trees.push_back(std::make_unique<vtNodeTree>(*t));
    }
    // Where the last of the four walks left the current sub-netlist.
    vmCurrentCMCabID = 4;
    vmCurrentSubNetListID = 0;
    vmCurrentCamName.clear();
}

void Router::ChipSpecificRouterSetup() {
    RouterTraceScope trace("Router:ChipSpecificRouterSetup");
    if (vmOptions.resetDocumentMap)
        vmOptions.resetDocumentMap();
    SetUpCabMemoryMapTable();
    vmInputNames = {"GI-V1",  "GI-V2",  "GI-H1", "GI-H2",  "LI-N1",  "LI-N2", "LI-NE1",
                    "LI-NE2", "LI-E1",  "LI-E2", "LI-SE1", "LI-SE2", "LI-S1", "LI-S2",
                    "LI-SW1", "LI-SW2", "LI-W1", "LI-W2",  "LI-NW1", "LI-NW2"};
    // The array order is the reverse of the names: OutputCell2 is at index 0 and OutputCell1 at
    // index 1.
    vmOutputCell2 = &vmIOCells[0];
    vmOutputCell1 = &vmIOCells[1];
    for (vIOCell* cell : {vmOutputCell2, vmOutputCell1}) {
        cell->vtKind = kKindChip;
        cell->vtType = "OutputCell";
    }
    vmOutputCell2->vtInstanceID = "OutputCell2";
    vmOutputCell1->vtInstanceID = "OutputCell1";
    vtIndexRoutes();
    vtCreateChipNodeNetList();
}

void Router::SetChipType() {
    vmChipFamily = "Zephan";
}

// Keeps the untokenized lines only; the tokenized vtChipNetList is filled in
// AddChipComponentsAndNodeTrees.
void Router::vtCreateChipNetList() {
    vtChipNetListLines = kv20::ChipNetListLines();
}

void Router::SetUpCabMemoryMapTable() {
    RouterTraceScope trace("Router:SetUpCabMemoryMapTable");
    // Append keeps rows that are already in the map and puts the family's rows after them; an
    // empty map just refers to the shared rows.
    vmCabMemoryMap.Append(kv20::CabMemoryMap());
}

void Router::vtIndexRoutes() {
    RouterTraceScope trace("Router:vtIndexRoutes");
    vtStep2Routes = SharedKv20Tables().step2Routes;
    vtStep3Routes = SharedKv20Tables().step3Routes;
    // The dump comes after both assignments because it formats the routes this router has just
    // taken over.
    if (DiagnosticsOn())
        WriteDiagnosticsFile("IndexedRoutes.txt", FormatIndexedRoutes(), false);
}

void Router::vtCreateChipNodeNetList() {
    RouterTraceScope trace("Router:vtCreateChipNodeNetList");
    vtChipNodeNetList = SharedKv20Tables().chipNodeNetList;
}

// ---- Operations that belong to the second family or to later routing steps ----

// Second family only.
void Router::SetOscillatorStartUpBits(vCab&) {}
// Second family only.
void Router::SetRouterMatrixBits() {}
// The first family has no auxiliary map of its own.
void Router::SetUpAuxRamMemoryMapTable() {}
// Second family only.
void Router::SetupInterCAB_IOCellRoutingCAB_Index() {}
// Second family only.
void Router::SetupInterCAB_IOCellRoutingIOCell_Index() {}
// Replaces the whole record with a fresh one, so nothing of the previous branch carries over.
void Router::ResetCurrentWicBranch() {
    vmCurrentWic = CurrentWicBranch();
}
// Second family only.
bool Router::TryWic(wicImplementation&) {
    return false;
}
// Here and in the four node functions below, this class does no work and answers false, leaving
// the arguments unchanged.
bool Router::HandleCurrentWicBranch() {
    return false;
}
bool Router::vAugmentSourceEndAssocNodes(wicImplementation&, std::string, std::string) {
    return false;
}
bool Router::vCheckSourceEndAssocNodesAvailability(wicImplementation&, std::string, std::string) {
    return false;
}
bool Router::vAugmentRecvngEndAssocNodes(wicImplementation&) {
    return false;
}
bool Router::vCheckRecvngEndAssocNodesAvailability(wicImplementation&) {
    return false;
}

// ---- The routing run ---------------------------------------------------------

void Router::CheckChipCabRecords() {
    if (!vmChip)
        return;
    for (int cab = 1; cab <= 4; ++cab) {
        int location = vmChip->GetCabHwLoc(cab);
        int locked = vmChip->GetNumOfCamsLockedInPositionInCab(cab);
        // Locations 0 to 4 pass, while -1 or 5 is reported. The loop goes on after a bad record,
        // so two bad CABs add the same tag twice.
        if (location < 0 || location > 4 || locked < 0)
            ReportRoutingFailure(tags::kCabHwLoc);
    }
}

// Components and trees hold their own copy of the location, so a change in vmCabs reaches them
// only when this runs. vtRoute therefore calls it after the placement and before the routing
// steps.
void Router::CopyHardwareLocations() {
    for (int v = 1; v <= 4; ++v)
        for (auto& c : vmIPModComponentArray[v - 1])
            c->vtHWCabLoc = vmCabs[v - 1]->vtHWCabLoc;
    for (int v = 1; v <= 4; ++v)
        for (auto& c : vmChipComponentArray[v - 1])
            c->vtHWCabLoc = vmCabs[v - 1]->vtHWCabLoc;
    for (int v = 1; v <= 4; ++v)
        for (auto& t : vmIPModNodeTreeArray[v - 1])
            t->vtHWCabLoc = vmCabs[v - 1]->vtHWCabLoc;
    for (int v = 1; v <= 4; ++v)
        for (auto& t : vmChipNodeTreeArray[v - 1])
            t->vtHWCabLoc = vmCabs[v - 1]->vtHWCabLoc;
}

// A reported failure does not end the run: ReportRoutingFailure sets vmRoutingFailed, the
// following steps are still called, and the flag is turned into code -1 and a cleared image at the
// end.
int Router::vtRoute() {
    RouterTraceScope trace("Router:vtRoute");
    CheckChipCabRecords();
    vCabPlacement();
    CopyHardwareLocations();
    HandleUserDrawnWirenterconnections();
    vCompleteRouting();
    if (vmChipFamily == "Nimb")
        SetRouterMatrixBits();
    // After a failure the bits are still computed when diagnostics are on, so that
    // the dump shows what would have been loaded.
    if (!vmRoutingFailed || DiagnosticsOn()) {
        vDetermineCabRamBankBitValues();
        DetermineAuxRamBankBitValues();
    }
    // Must stay ahead of the ClearRamImage call below, or a failed run would dump nothing but
    // zeros.
    if (DiagnosticsOn())
        DumpAllRamBits();
    // This is a warning only: it leaves vmRoutingFailed alone, so the run can still succeed.
    if (!vtIOCellNetList)
        Notify(RouterMessageKind::Warning, kNoIOCellNetListText);

    RoutingResult result;
    if (vmRoutingFailed) {
        RouterTrace("<Problem_in_Router:vtRoute></Problem_in_Router:vtRoute> \n\n");
        // Bits of an incomplete routing must not be handed out; the zeroed image is the null
        // bitstream that the failure text announces.
        ClearRamImage();
        result.code = -1;
        result.status = RoutingStatus::Failed;
    }
    // Tags and messages are copied after the last Notify, so the result includes the warning
    // above.
    result.failureTags = vmFailureTags;
    result.messages = vmMessages;
    vmRoutingResult = result;
    return result.code;
}

RoutingResult Router::Route() {
    vtRoute();
    return vmRoutingResult;
}

// The first tag is the one whose text was shown to the user, so both texts agree; without a
// failure the text is empty.
std::string Router::GetFailureText() const {
    return vmFailureTags.empty() ? std::string() : RoutingFailureText(vmFailureTags.front());
}

void Router::KeepChip(std::unique_ptr<RouterChip> chip) {
    // The pointer is read before the move, which leaves `chip` null. A chip kept earlier is
    // destroyed by the assignment, so pointers to it must no longer be used.
    vmChip = chip.get();
    vmOwnedChip = std::move(chip);
}

// ---- Image -------------------------------------------------------------------

void Router::SetRamBit(int bank, int bitAddress) {
    // The address counts bits within the bank, not bytes. Setting a bit twice is harmless, and a
    // single bit cannot be taken back here: ClearRamImage zeroes the whole image.
    KV_ASSERT(bank >= 0 && bank < kRamBanks && bitAddress >= 0 && bitAddress < kBitsPerBank);
    vmRamImage[bank][bitAddress] = 1;
}

void Router::ClearRamImage() {
    for (auto& bank : vmRamImage)
        bank.fill(0);
}

// `bytes` must have room for kConfigurationBytes. Banks start 32 bytes apart and the lowest bit
// address goes to the lowest bit of a byte: bank 2, bit 19 is byte 32 * 2 + 2 = 66, bit 3, value
// 0x08.
void Router::GetConfigurationBytes(std::uint8_t* bytes) const {
    for (int b = 0; b < kRamBanks; ++b)
        for (int j = 0; j < kBitsPerBank / 8; ++j) {
            std::uint8_t byte = 0;
            for (int k = 0; k < 8; ++k)
                if (vmRamImage[b][8 * j + k])
                    byte |= static_cast<std::uint8_t>(1u << k);
            bytes[32 * b + j] = byte;
        }
}

std::array<std::uint8_t, kConfigurationBytes> Router::GetConfigurationBytes() const {
    std::array<std::uint8_t, kConfigurationBytes> bytes{};
    GetConfigurationBytes(bytes.data());
    return bytes;
}

// Gives nullptr for a null argument as well as for a chip router that is not a Router, so the
// result needs a check.
const Router* RouterOfChip(const ChipRouter* chipRouter) {
    return dynamic_cast<const Router*>(chipRouter);
}

// Returns an image after a failed run too, with all bytes zero; the status in the routing result
// is what tells the two apart.
std::optional<RoutedChipImage> Router::GetRoutedImage() const {
    RoutedChipImage routed;
    GetConfigurationBytes(routed.bytes.data());
    routed.executeFromPin = vmExecuteFromPin;
    return routed;
}

// ---- Failure and messages ------------------------------------------------------

void Router::Notify(RouterMessageKind kind, const std::string& text) {
    RouterMessage message{kind, text};
    // Stored before the notifier is called, so the message reaches the routing result even when no
    // notifier is set.
    vmMessages.push_back(message);
    if (vmOptions.notifier)
        vmOptions.notifier->Notify(message);
}

void Router::ReportRoutingFailure(std::string_view tag) {
    vmFailureTags.emplace_back(tag);
    // Only the first failure is shown, though each tag is kept: tags A and then B give one
    // message, naming A, and two entries in vmFailureTags. The flag is set after this test, or no
    // message would appear.
    if (!vmRoutingFailed)
        Notify(RouterMessageKind::Error, RoutingFailureText(tag));
    vmRoutingFailed = true;
}

// ---- Factory -----------------------------------------------------------------

std::unique_ptr<Router> CreateRouterForChip(RouterChip& chip, RouterOptions options) {
    // A type without a table entry, such as 13, gives nullptr, so callers must check before
    // routing.
    const ChipTypeInfo* info = FindChipType(chip.GetChipType());
    if (!info)
        return nullptr;
    switch (info->routerClass) {
    case RouterClass::KV20:
        return std::make_unique<KV20>(&chip, std::move(options));
    case RouterClass::RouterKV642R2:
        return std::make_unique<RouterKV642R2>(&chip, std::move(options));
    case RouterClass::RouterNimb:
        return std::make_unique<RouterNimb>(&chip, std::move(options));
    }
    // Reached only if routerClass holds a value that has no case above.
    return nullptr;
}

std::unique_ptr<Router> CreateRouterForChip(RouterChip& chip) {
    // The options are read from the process-wide environment at this moment; later changes to it
    // do not reach the router created here.
    return CreateRouterForChip(chip, Singleton<RouterEnvironment>::Instance().Options());
}

} // namespace router
