// The CAM types met while one circuit is read: the definitions kept, found and copied into
// further CAMs of the same lines.
#include "cam/CamDefinitionCache.h"

#include <algorithm>
#include <cstring>

#include "cam/CamMcuCode.h"
#include "cam/CamText.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"

// Matches stored module definitions against source lines and moves their content between a CAM and
// the cache. OfferDefinition, at the last line before the instance blocks, hands MakeDefinition's
// snapshot to Add; Find returns that snapshot for equal lines, and TakeDefinition unpacks it into
// another CAM. FindInstanceBlocks tells where a module's instance blocks begin. Read state that
// MakeDefinition or TakeDefinition leaves out does not reach the second CAM through them, so a new
// field needs a line in both.
const CamDefinition* CamDefinitionCache::Find(const std::string& runtimeClass,
                                              const LineArray& source, int first, int end) const {
    if (first < 1 || end <= first || end - 1 > static_cast<int>(source.size()))
        return nullptr;
    const auto count = static_cast<std::size_t>(end - first);
    const auto begin = source.begin() + (first - 1);
    for (const auto& d : m_definitions)
        if (d->lines.size() == count && d->runtimeClass == runtimeClass &&
            std::equal(d->lines.begin(), d->lines.end(), begin))
            return d.get();
    return nullptr;
}

void CamDefinitionCache::Add(std::unique_ptr<CamDefinition> definition) {
    m_definitions.push_back(std::move(definition));
}

int FindInstanceBlocks(const LineArray& lines, int first, int endModule) {
    if (first < 1 || endModule <= first || endModule > static_cast<int>(lines.size()))
        return 0;
    ip_parse parser;
    auto firstToken = [&](int n) {
        return parser.GetFirstToken(lines[static_cast<std::size_t>(n - 1)]);
    };
    int start = 0;
    for (int n = endModule - 1; n > first;) {
        const std::string token = firstToken(n);
        if (token.empty()) {
            --n;
            continue;
        }
        const char* opening = token == "ENDSAVED_VARIABLES:" ? "SAVED_VARIABLES:"
                              : token == "ENDMCUSTATE:"      ? "MCUSTATE:"
                                                             : nullptr;
        if (!opening)
            break;
        // The block's opening line: no other keyword of the two blocks stands between (a
        // line whose first token cannot be one of them is passed over).
        int k = n - 1;
        while (k > first) {
            const std::string& text = lines[static_cast<std::size_t>(k - 1)];
            if (FirstTokenMayBe(text, opening) || FirstTokenMayBe(text, "ENDSAVED_VARIABLES:") ||
                FirstTokenMayBe(text, "ENDMCUSTATE:")) {
                const std::string t = firstToken(k);
                if (t == opening || t == "ENDSAVED_VARIABLES:" || t == "ENDMCUSTATE:")
                    break;
            }
            --k;
        }
        // A block without its own opening line is not counted; start keeps the last complete block
        // found below it, or 0.
        if (k <= first || firstToken(k) != opening)
            break;
        start = k;
        n = k - 1;
    }
    return start;
}

// ---------------------------------------------------------------- CAMg

namespace {

// Copies of the netlists, each taking the owner.
void CopyNetlists(const std::vector<std::unique_ptr<Netlist>>& from,
                  std::vector<std::unique_ptr<Netlist>>& to, CAMg* owner) {
    to.clear();
    for (const auto& net : from) {
        to.push_back(std::make_unique<Netlist>(*net));
        to.back()->SetOwner(owner);
    }
}

} // namespace

std::unique_ptr<CamDefinition> CAMg::MakeDefinition() const {
    auto d = std::make_unique<CamDefinition>();
    d->runtimeClass = GetRuntimeClass();
    for (int n = 1; n < instanceBlocksLine; ++n)
        d->lines.push_back(camReader->GetLine(n));
    d->holdsApprovalKeyword = HoldsApprovalKeyword(1, instanceBlocksLine);
    d->camType = camType;
    d->moduleTypeText = moduleTypeText;
    d->requiredProgramVersion = requiredProgramVersion;
    d->variables = CAMg_generic_variables;
    d->lookUpTableName = LookUpTableName;
    d->simVariables = mySimVariables;
    d->library = myLibrary;
    d->variablesCorrupted = CamVariablesCorrupted;
    d->bitmaps = bitmapList;
    d->lineDrawings = lineDrawingList;
    // The stored copies get no owner, because the definition can outlive the CAM it was read from;
    // TakeDefinition sets the new one.
    CopyNetlists(netlistList, d->netlists, nullptr);
    d->dialogItemLists = dialogItemLists;
    d->currentDialogItemList = currentDialogItemList;
    d->currentDialogItemList.SetOwner(nullptr);
    d->currentDialogName = myCurrentDialogName;
    d->notes = noteList;
    d->revisionHistory = revisionHistory;
    d->dialogEquationsText = dialogEquationsText;
    d->simEquationsText = simEquationsText;
    d->mcuProgrammable = mcuProgrammable;
    d->hasCCode = cCodeSectionsRead > 0;
    d->minimumStepRequested = minimumStepRequested;
    d->lastRawToken = lastRawToken;
    return d;
}

void CAMg::TakeDefinition(const CamDefinition& d) {
    camType = d.camType;
    moduleTypeText = d.moduleTypeText;
    requiredProgramVersion = d.requiredProgramVersion;
    CAMg_generic_variables = d.variables;
    LookUpTableName = d.lookUpTableName;
    mySimVariables = d.simVariables;
    myLibrary = d.library;
    CamVariablesCorrupted = d.variablesCorrupted;
    bitmapList = d.bitmaps;
    lineDrawingList = d.lineDrawings;
    // The composite belongs to the previous drawing list, so it is dropped when the list is
    // replaced.
    compositeDrawing.reset();
    CopyNetlists(d.netlists, netlistList, this);
    dialogItemLists = d.dialogItemLists;
    currentDialogItemList = d.currentDialogItemList;
    currentDialogItemList.SetOwner(this);
    myCurrentDialogName = d.currentDialogName;
    noteList = d.notes;
    revisionHistory = d.revisionHistory;
    dialogEquationsText = d.dialogEquationsText;
    simEquationsText = d.simEquationsText;
    mcuProgrammable = d.mcuProgrammable;
    minimumStepRequested = d.minimumStepRequested;
    lastRawToken = d.lastRawToken;
    // Must come after mcuProgrammable is assigned above, since both calls work from this CAM's own
    // copy.
    if (d.hasCCode) {
        // As the C code section's read: the function bank learns the type's functions (and
        // takes its group as the current one), the C code state is built.
        auto& env = Singleton<McuCodeEnvironment>::Instance();
        if (env.registerFunctions)
            env.registerFunctions(GetModuleFolderPath('_'), mcuProgrammable);
        mcuCode->Build(mcuProgrammable);
    }
}

void CAMg::OfferDefinition(int sectionsRead) {
    if (camReader->GetRelativeLineNumber() + 1 != instanceBlocksLine)
        return;
    CamDefinitionCache* cache = definitionCache;
    // Cleared before the conditions are tested, so a CAM gets one chance to offer, whether or not
    // its read qualifies.
    definitionCache = nullptr;
    // More than one C code section rules sharing out: the definition keeps only a yes or no, and
    // TakeDefinition registers and builds just once.
    if (sectionsRead > 0 && definitionShareable && cCodeSectionsRead <= 1 && messageText.empty() &&
        !camReader->HasErrors())
        cache->Add(MakeDefinition());
}
