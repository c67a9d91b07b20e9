/*
 * Builds the model of the generated C code: chips, CAM modules, CAM types, functions and component
 * tables, linked by plain pointers. Populate enters all chips first, then, for each CAM on a
 * dynamic chip with enabled functions, its type, its module and its selected functions, following
 * calls between functions recursively. The owned vectors hold the objects, while the keyed sets
 * only refer to them. Output names come from the name checker shared through McuGeneration. Types
 * must collect their component names before modules collect their components, because component
 * indices come from the type's table.
 */
#include "ccode/McuFileCode.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "ccode/McuCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileComponents.h"
#include "ccode/McuFunction.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipRouting.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

namespace {

const char* const kComponentTypeNames[] = {"Capacitor", "Comparator", "Switch", "IOCell"};

} // namespace

const char* McuComponentTypeName(int type) {
    return type >= 0 && type < 4 ? kComponentTypeNames[type] : "";
}

// ---- Component definitions ------------------------------------------------------

void McuComponentDefinitions::Add(int type, const std::string& text, int width) {
    // One text is kept per type, the widest asked for. Widths 8, 16 and 8 leave the text of width
    // 16; an equal width keeps the earlier text.
    auto it = m_texts.find(type);
    if (it == m_texts.end())
        m_texts.emplace(type, Entry{text, width});
    else if (width > it->second.width)
        it->second = Entry{text, width};
}

std::string McuComponentDefinitions::GetText() const {
    std::string text;
    for (const auto& [type, entry] : m_texts)
        text += entry.text + "\n";
    return text;
}

int McuComponentDefinitions::GetWidth(int type) const {
    auto it = m_texts.find(type);
    return it == m_texts.end() ? 0 : it->second.width;
}

// ---- Variables and types ------------------------------------------------------------

namespace {

// The key is the source name, not the output name made by the name checker, so lookups do not
// depend on how that checker alters a name.
std::string FunctionKey(const McuFileFunction* f) {
    return f->GetSourceName();
}

} // namespace

McuFileVariable::McuFileVariable(const std::string& name)
    : m_name(name), m_functions(FunctionKey) {}

McuFileType::McuFileType(McuGeneration& generation, const std::string& typeKey)
    : m_generation(generation), m_key(typeKey),
      m_variables([](const McuFileVariable* v) { return v->GetName(); }),
      m_withVariables(FunctionKey), m_withoutVariables(FunctionKey) {}

std::string McuFileType::GetName(bool shortForm) const {
    if (!shortForm)
        return m_key;
    // The short form is what follows the last backslash: "Lib\Filters\Gain" gives "Gain". A key
    // without a backslash is returned whole.
    const std::size_t slash = m_key.rfind('\\');
    return slash == std::string::npos ? m_key : m_key.substr(slash + 1);
}

void McuFileType::AddFunction(McuFileFunction* f, const McuVariable& variable) {
    // A function may have arrived earlier through a call only; once a variable names it, it moves
    // to the other set, so it is in just one of the two.
    m_withoutVariables.Erase(f);
    McuFileVariable* v = m_variables.FindKey(variable.GetName());
    if (!v) {
        m_ownedVariables.push_back(std::make_unique<McuFileVariable>(variable.GetName()));
        v = m_ownedVariables.back().get();
        m_variables.Insert(v);
    }
    v->AddFunction(f);
    m_withVariables.Insert(f);
}

void McuFileType::AddFunction(McuFileFunction* f) {
    if (!m_withVariables.Contains(f))
        m_withoutVariables.Insert(f);
}

void McuFileType::AddComponentNames(const McuFileObjectSet<McuFileFunction>& functions) {
    for (McuFileFunction* f : functions)
        for (const std::string& name : f->GetFunction().GetComponents())
            if (!m_components.count(name))
                m_components[name] = m_generation.names.MakeOutputName(m_key + "_" + name, 4, true);
}

void McuFileType::CollectComponentNames() {
    AddComponentNames(m_withVariables);
    AddComponentNames(m_withoutVariables);
}

// The ID is the entry's position in the table, the same order in which WriteComponentIds numbers
// the #define lines: the third entry has ID 2 in both. Adding a name later can shift the IDs, so
// ask only after CollectComponentNames is done for the type. An unknown name gives -1.
int McuFileType::GetComponentID(const std::string& name) const {
    auto it = m_components.find(name);
    return it == m_components.end() ? -1
                                    : static_cast<int>(std::distance(m_components.begin(), it));
}

std::string McuFileType::GetComponentName(const std::string& name) const {
    auto it = m_components.find(name);
    return it == m_components.end() ? "<Not Found: " + name + ">" : it->second;
}

std::string McuFileType::WriteComponentIds() const {
    if (m_components.empty())
        return {};
    std::string text = "/* Component ID's for " + m_key + " */\n";
    int number = 0;
    for (const auto& [name, id] : m_components) {
        char line[512];
        std::snprintf(line, sizeof line, "%-40s %d          /* %s */\n", ("#define " + id).c_str(),
                      number++, name.c_str());
        text += line;
    }
    return text + "\n";
}

// ---- Chips ------------------------------------------------------------------------

namespace {

std::string ModuleKey(const McuFileModule* m) {
    return m->GetKey();
}

} // namespace

McuFileChip::McuFileChip(McuGeneration& generation, chip& c)
    : m_generation(generation), m_chip(c), m_modules(ModuleKey) {
    const std::string name = c.GetName();
    McuNameChecker& names = generation.names;
    m_name = names.MakeOutputName(name, 3, true);
    m_reconfigInfoName = names.MakeOutputName(name + "_ReconfigInfo", 1, true);
    m_reconfigBufferName = names.MakeOutputName(name + "_ReconfigBuffer", 1, true);
    m_clocksName = names.MakeOutputName(name + "_Clocks", 1, true);
    m_primaryConfigName = names.MakeOutputName(name + "_PrimaryConfigInfo", 1, true);
}

// Treats the image as banks of 32 bytes: bank 2, byte 5 is index 69. Positions outside the image
// read as 0, so a short or still empty image needs no check by the caller.
std::uint8_t McuFileChip::GetImageByte(int bank, int byte) const {
    const std::vector<std::uint8_t>& image = m_configData.GetRamImage();
    const long i = 32L * bank + byte;
    return i >= 0 && i < static_cast<long>(image.size()) ? image[static_cast<std::size_t>(i)] : 0;
}

std::uint8_t McuFileChip::GetAddress() const {
    return static_cast<std::uint8_t>(m_chip.GetID1() & 0xFF);
}

bool McuFileChip::IsNimb() const {
    return m_chip.IsNimb();
}

bool McuFileChip::IsPrimaryOn() const {
    return m_generation.options.GetPrimaryOn(m_chip);
}

// A chip that is not dynamic gets false even with the option on. For a dynamic chip, the option or
// a single module using the clock API is enough, so modules and their functions must be added
// before asking.
bool McuFileChip::NeedsClockCode() const {
    if (!m_chip.IsDynamic())
        return false;
    if (m_generation.options.GetClocksOn(m_chip))
        return true;
    for (McuFileModule* m : m_modules)
        if (m->UsesClockApi())
            return true;
    return false;
}

bool McuFileChip::Route(const RoutingServices& services, std::string& failure) {
    RouteChipResult result = m_chip.RouteChip(services);
    failure = result.ok() ? std::string() : result.message;
    return result.ok();
}

void McuFileChip::BuildConfigData() {
    m_configData.GetSettings()[ChipConfigSettings::compression] = 1;
    m_configData.GetSettings()[ChipConfigSettings::zeroSkipping] = 1;
    m_configData.BuildForChip(m_chip, false, -1, 1);
}

// ---- Functions and modules -------------------------------------------------------------

McuFileFunction::McuFileFunction(McuGeneration& generation, McuFunction& f)
    : m_function(f), m_name(generation.names.MakeOutputName(f.GetOutputName(), 0, true)),
      m_modules(ModuleKey) {}

const std::string& McuFileFunction::GetSourceName() const {
    return m_function.GetOutputName();
}

namespace {

std::string SetKey(const McuFileComponentSet* s) {
    return McuComponentTypeName(s->GetType());
}

} // namespace

McuFileModule::McuFileModule(CAMg& cam, McuFileChip& chipEntry)
    : m_cam(cam), m_key(chipEntry.GetChip().GetName() + "_" + cam.GetUserVisibleInstanceName()),
      m_chip(chipEntry), m_functions(FunctionKey), m_sets(SetKey) {
    McuNameChecker& names = chipEntry.Generation().names;
    m_name = names.MakeOutputName(m_key, 2, true);
    m_componentsName = names.MakeOutputName(m_key + "_Components", 1, true);
    m_camClocksName = names.MakeOutputName(m_key + "_CAMClocks", 1, true);
}

McuFileModule::~McuFileModule() = default;

std::string McuFileModule::GetInstanceName() const {
    return m_cam.GetUserVisibleInstanceName();
}

bool McuFileModule::UsesClockApi() const {
    for (McuFileFunction* f : m_functions)
        if (f->GetFunction().UsesClockApi())
            return true;
    return false;
}

// Reduces the router's kinds to table types; lower, upper and feedback switches share one, so
// kinds 8, 20 and 25 all give a switch. Anything outside 0 to 26 gives -1, which AddComponent
// skips.
int McuFileModule::ComponentTypeOf(int kind) {
    if (kind >= 0 && kind <= 7)
        return kCapacitor;
    if (kind >= 8 && kind <= 25)
        return kSwitch;
    if (kind == 26)
        return kComparator;
    return -1;
}

void McuFileModule::CollectComponents() {
    std::set<std::string> handled;
    for (McuFileFunction* f : m_functions)
        for (const std::string& name : f->GetFunction().GetComponents())
            if (handled.insert(name).second)
                AddComponent(name);
}

void McuFileModule::AddComponent(const std::string& name) {
    int type = kIOCell;
    McuResourceLocation r;
    // An IOCell is not looked up in the routing, so r keeps its defaults and is not passed on. Any
    // other name whose location is not found, or has no table type, gets no entry at all.
    if (name != "IOCell") {
        r = GetCamResourceLocation(m_cam, name);
        if (r.kind == 28 || r.kind == 29 || ComponentTypeOf(r.kind) < 0)
            return;
        type = ComponentTypeOf(r.kind);
    }
    McuFileComponentSet* set =
        m_sets.FindIf([&](const McuFileComponentSet* s) { return s->GetType() == type; });
    // A type's table is made on first use, so a module has no empty tables. The key "Chip1_Gain"
    // and the type name "Capacitor" ask the name checker for "Chip1_Gain_Capacitor".
    if (!set) {
        const std::string table = m_chip.Generation().names.MakeOutputName(
            m_key + "_" + McuComponentTypeName(type), 1, true);
        m_ownedSets.push_back(std::make_unique<McuFileComponentSet>(*this, type, table));
        set = m_ownedSets.back().get();
        m_sets.Insert(set);
    }
    // Without a type, or with a name the type's table lacks, the index is -1 and the component
    // still gets its entry.
    const int index = m_type ? m_type->GetComponentID(name) : -1;
    std::unique_ptr<McuFileComponent> component;
    switch (type) {
    case kCapacitor:
        component = std::make_unique<McuFileCapacitor>(name, index, r);
        break;
    case kComparator:
        component = std::make_unique<McuFileComparator>(name, index, r, m_chip);
        break;
    case kSwitch:
        component = std::make_unique<McuFileSwitch>(name, index, r, m_chip);
        break;
    default:
        component = std::make_unique<McuFileIOCell>(name, index, m_chip, GetInstanceName());
        break;
    }
    set->Add(std::move(component));
}

// ---- The model ------------------------------------------------------------------------

McuFileCode::McuFileCode(McuGeneration& generation)
    : m_generation(generation),
      m_chips([](const McuFileChip* c) { return c->GetChip().GetName(); }),
      m_functions(FunctionKey), m_modules(ModuleKey),
      m_types([](const McuFileType* t) { return t->GetName(); }) {}

McuFileCode::~McuFileCode() {
    Clear();
}

// The sets only refer to objects held by the owned vectors, so they are emptied before the objects
// go.
void McuFileCode::Clear() {
    m_chips.Clear();
    m_modules.Clear();
    m_functions.Clear();
    m_types.Clear();
    m_ownedChips.clear();
    m_ownedModules.clear();
    m_ownedFunctions.clear();
    m_ownedTypes.clear();
}

void McuFileCode::Build() {
    Clear();
    Populate();
}

chip* McuFileCode::ChipOf(const CAMg& cam) {
    return Singleton<ChipManager>::Instance().FindChipById(ChipFromCAM(cam).GetChipId());
}

McuFileChip* McuFileCode::FindChip(const chip& c) const {
    return m_chips.FindIf([&](const McuFileChip* e) { return &e->GetChip() == &c; });
}

McuFileModule* McuFileCode::FindModule(const CAMg& cam) const {
    return m_modules.FindIf([&](const McuFileModule* m) { return &m->GetCAM() == &cam; });
}

bool McuFileCode::HasEnabledFunctions(const CAMg& cam) {
    return cam.GetMcuCode().GetMethodState(true).GetState() > 0;
}

bool McuFileCode::IsOnDynamicChip(const CAMg& cam) {
    const chip* c = ChipOf(cam);
    return c && c->IsDynamic();
}

// Chips come first because AddModule uses FindChip's result unchecked; the type comes before the
// module and the functions because both look it up. IsOnDynamicChip also rules out a CAM without a
// chip, which AddModule relies on when it dereferences ChipOf. Every chip is entered, dynamic or
// not.
void McuFileCode::Populate() {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        AddChip(*c);
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg& cam = **it;
        if (HasEnabledFunctions(cam) && IsOnDynamicChip(cam)) {
            AddType(cam);
            AddModule(cam);
            AddSelectedFunctions(cam);
        }
    }
}

void McuFileCode::AddChip(chip& c) {
    if (FindChip(c))
        return;
    // The name is the key of m_chips and the start of the chip's C names, so two different chips
    // may not share it; the same chip object again is skipped above.
    if (m_chips.FindKey(c.GetName()))
        throw KvError("Two chips are named \"" + c.GetName() +
                      "\". C code needs a different name for every chip; rename one of them.");
    m_ownedChips.push_back(std::make_unique<McuFileChip>(m_generation, c));
    m_chips.Insert(m_ownedChips.back().get());
}

void McuFileCode::AddType(CAMg& cam) {
    const std::string key = cam.GetModuleFolderPath('\\');
    if (m_types.FindKey(key))
        return;
    m_ownedTypes.push_back(std::make_unique<McuFileType>(m_generation, key));
    m_types.Insert(m_ownedTypes.back().get());
}

void McuFileCode::AddModule(CAMg& cam) {
    if (FindModule(cam))
        return;
    McuFileChip* chipEntry = FindChip(*ChipOf(cam));
    auto module = std::make_unique<McuFileModule>(cam, *chipEntry);
    // Different pairs can give one key: chip "A" with CAM "B_C" and chip "A_B" with CAM "C" both
    // give "A_B_C". The check comes before the move into m_ownedModules, so on a throw the refused
    // module is freed and the model does not hold it.
    if (McuFileModule* other = m_modules.FindKey(module->GetKey()))
        throw KvError("The CAMs \"" + other->GetInstanceName() + "\" and \"" +
                      cam.GetUserVisibleInstanceName() + "\" both give the C code name \"" +
                      module->GetKey() +
                      "\". C code needs a different name for every CAM; rename one of them.");
    McuFileModule* m = module.get();
    m_ownedModules.push_back(std::move(module));
    m_modules.Insert(m);
    m->SetType(FindType(cam.GetModuleFolderPath('\\')));
    chipEntry->AddModule(m);
}

void McuFileCode::AddSelectedFunctions(CAMg& cam) {
    const auto* code = dynamic_cast<const McuCode*>(&cam.GetMcuCode());
    if (!code || !code->GetCurrentList())
        return;
    const McuMethodState state = code->GetMethodState(true);
    for (const auto& variable : code->GetCurrentList()->variables)
        for (McuFunction* f : variable->GetFunctions())
            if (state.GetFunctionState(variable->GetName(), f->GetName()) == 1)
                AddFunction(*f, cam, variable.get());
}

McuFileFunction* McuFileCode::AddFileFunction(CAMg& cam, McuFunction& f) {
    // Matched by object, not by name, so CAMs that use the same bank function share one entry. Its
    // type is that of the CAM that brought it in first.
    if (McuFileFunction* existing =
            m_functions.FindIf([&](const McuFileFunction* e) { return &e->GetFunction() == &f; }))
        return existing;
    m_ownedFunctions.push_back(std::make_unique<McuFileFunction>(m_generation, f));
    McuFileFunction* entry = m_ownedFunctions.back().get();
    m_functions.Insert(entry);
    entry->SetType(FindType(cam.GetModuleFolderPath('\\')));
    return entry;
}

void McuFileCode::AddFunction(McuFunction& f, CAMg& cam, const McuVariable* variable) {
    McuFileFunction* entry = AddFileFunction(cam, f);
    McuFileType* type = FindType(cam.GetModuleFolderPath('\\'));
    // The type is told before the early return below, because a function reached first through a
    // call may be selected later for the same CAM and must then move to its variable.
    if (variable)
        type->AddFunction(entry, *variable);
    else
        type->AddFunction(entry);
    McuFileModule* module = FindModule(cam);
    // Ends the recursion: the module is recorded before the called functions are followed, so when
    // A calls B and B calls A, the second visit to A stops here.
    if (entry->GetModules().Contains(module))
        return;
    entry->AddModule(module);
    module->AddFunction(entry);
    AddCalledFunctions(f, cam);
}

void McuFileCode::AddCalledFunctions(McuFunction& f, CAMg& cam) {
    f.CollectInternalCalls();
    for (int i = 0; i < f.GetInternalCallCount(); ++i)
        AddFunction(*f.GetInternalCall(i), cam, nullptr);
}
