// The generated-file model (McuFileCode, a generation's McuGeneration::model):
// what the C files of one generation will contain, built from the circuit: one entry per chip
// (McuFileChip), one module per placed CAM with an enabled C function on a dynamic chip
// (McuFileModule), one entry per emitted function (McuFileFunction) and per contributing CAM type
// (McuFileType).
//
// Orders (byte-wise string comparison):
//   chips      by chip name           modules    by "chip name_instance name"
//   functions  by unique name         types      by "library\module id"
//   component sets of a module by type name: Capacitor, Comparator, IOCell, Switch
// Names are made in this order: every chip (manager order) with its five names,
// then per contributing CAM (CAM registry order) its module's three names and
// the names of the functions it brings in, callees depth first.
//
// A chip name shared by two chips, or a module key shared by two CAMs, cannot
// give distinct C identifiers: Build refuses with a KvError naming them.
//
// The model points at chips, CAMs and bank functions; it is valid until the
// circuit or the function bank changes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "configdata/ChipConfigData.h"

class CAMg;
class chip;
class McuFunction;
class McuFileChip;
class McuFileModule;
class McuFileFunction;
class McuFileType;
class McuFileComponentSet;
class McuVariable;
class McuGeneration;
struct RoutingServices;

enum McuComponentType : int { kCapacitor = 0, kComparator = 1, kSwitch = 2, kIOCell = 3 };
// "Capacitor", "Comparator", "Switch", "IOCell".
const char* McuComponentTypeName(int type);

// An ordered set of unique elements (pointers, not owned), ordered by a string
// key; an element whose key equals one present is not added. Lookup by source
// is a scan in set order.
template <class T> class McuFileObjectSet {
public:
    using KeyOf = std::function<std::string(const T*)>;
    explicit McuFileObjectSet(KeyOf key) : m_key(std::move(key)) {}

    // False when an element with the same key is present already.
    bool Insert(T* element) {
        const std::string key = m_key(element);
        auto at = std::lower_bound(m_items.begin(), m_items.end(), key,
                                   [&](T* e, const std::string& k) { return m_key(e) < k; });
        if (at != m_items.end() && m_key(*at) == key)
            return false;
        m_items.insert(at, element);
        return true;
    }
    bool Contains(const T* element) const {
        return std::find(m_items.begin(), m_items.end(), element) != m_items.end();
    }
    T* FindKey(const std::string& key) const {
        for (T* e : m_items)
            if (m_key(e) == key)
                return e;
        return nullptr;
    }
    template <class Pred> T* FindIf(Pred pred) const {
        for (T* e : m_items)
            if (pred(e))
                return e;
        return nullptr;
    }
    // Position in set order, -1 when absent.
    int IndexOf(const T* element) const {
        auto it = std::find(m_items.begin(), m_items.end(), element);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }
    void Erase(const T* element) {
        auto it = std::find(m_items.begin(), m_items.end(), element);
        if (it != m_items.end())
            m_items.erase(it);
    }
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    std::size_t Size() const { return m_items.size(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    T* operator[](std::size_t i) const { return m_items[i]; }

private:
    KeyOf m_key;
    std::vector<T*> m_items;
};

// One C code variable (function set) of a CAM type through which functions
// were selected.
class McuFileVariable {
public:
    explicit McuFileVariable(const std::string& name);
    virtual ~McuFileVariable() = default;
    const std::string& GetName() const { return m_name; }
    const McuFileObjectSet<McuFileFunction>& GetFunctions() const { return m_functions; }
    void AddFunction(McuFileFunction* f) { m_functions.Insert(f); }

private:
    std::string m_name;
    McuFileObjectSet<McuFileFunction> m_functions;
};

// The generated-file entry of one CAM type; numbers the type's components.
class McuFileType {
public:
    McuFileType(McuGeneration& generation, const std::string& typeKey);
    virtual ~McuFileType() = default;

    // The type key; with shortForm only the part after its last backslash.
    std::string GetName(bool shortForm = false) const;
    void AddFunction(McuFileFunction* f, const McuVariable& variable);
    void AddFunction(McuFileFunction* f);
    // Output identifiers (kind 4) for every component name the type's
    // functions use, with-variable functions first.
    void CollectComponentNames();
    // Position in the byte-ordered component map, -1 when absent.
    int GetComponentID(const std::string& name) const;
    std::string GetComponentName(const std::string& name) const;
    const std::map<std::string, std::string>& GetComponentMap() const { return m_components; }
    std::string WriteComponentIds() const;

    const McuFileObjectSet<McuFileVariable>& GetVariables() const { return m_variables; }
    const McuFileObjectSet<McuFileFunction>& GetFunctionsWithVariables() const {
        return m_withVariables;
    }
    const McuFileObjectSet<McuFileFunction>& GetFunctionsWithoutVariables() const {
        return m_withoutVariables;
    }

private:
    void AddComponentNames(const McuFileObjectSet<McuFileFunction>& functions);

    McuGeneration& m_generation;
    std::string m_key;
    std::vector<std::unique_ptr<McuFileVariable>> m_ownedVariables;
    McuFileObjectSet<McuFileVariable> m_variables;
    McuFileObjectSet<McuFileFunction> m_withVariables;
    McuFileObjectSet<McuFileFunction> m_withoutVariables;
    std::map<std::string, std::string> m_components;
};

class McuFileChip {
public:
    McuFileChip(McuGeneration& generation, chip& c);
    virtual ~McuFileChip() = default;

    // The generation whose names and options the entry uses.
    McuGeneration& Generation() const { return m_generation; }
    chip& GetChip() const { return m_chip; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetReconfigInfoName() const { return m_reconfigInfoName; }
    const std::string& GetReconfigBufferName() const { return m_reconfigBufferName; }
    const std::string& GetClocksName() const { return m_clocksName; }
    const std::string& GetPrimaryConfigName() const { return m_primaryConfigName; }
    const McuFileObjectSet<McuFileModule>& GetModules() const { return m_modules; }
    void AddModule(McuFileModule* m) { m_modules.Insert(m); }
    const ChipConfigData& GetConfigData() const { return m_configData; }
    // Byte n of bank b of the built configuration memory image (0 outside it).
    std::uint8_t GetImageByte(int bank, int byte) const;
    std::uint8_t GetAddress() const;
    bool IsNimb() const;
    bool IsNimbChip() const { return IsNimb(); }
    bool IsZephanChip() const { return !IsNimb(); }
    bool IsPrimaryOn() const;
    bool NeedsClockCode() const;
    bool HasModules() const { return !m_modules.IsEmpty() || NeedsClockCode(); }
    bool HasCode() const { return IsPrimaryOn() || NeedsClockCode() || !m_modules.IsEmpty(); }
    // Routes the chip with the given services; the routing result.
    bool Route(const RoutingServices& services, std::string& failure);
    // Builds the stream (compression and zero skipping on); throws KvError
    // when the chip has no routed image.
    void BuildConfigData();

private:
    McuGeneration& m_generation;
    chip& m_chip;
    std::string m_name, m_reconfigInfoName, m_reconfigBufferName, m_clocksName, m_primaryConfigName;
    McuFileObjectSet<McuFileModule> m_modules;
    ChipConfigData m_configData;
    bool m_built = false;
};

class McuFileFunction {
public:
    McuFileFunction(McuGeneration& generation, McuFunction& f);
    virtual ~McuFileFunction() = default;
    McuFunction& GetFunction() const { return m_function; }
    const std::string& GetSourceName() const;
    const std::string& GetName() const { return m_name; }
    void SetType(McuFileType* t) { m_type = t; }
    McuFileType* GetType() const { return m_type; }
    const McuFileObjectSet<McuFileModule>& GetModules() const { return m_modules; }
    void AddModule(McuFileModule* m) { m_modules.Insert(m); }

private:
    McuFunction& m_function;
    std::string m_name;
    McuFileType* m_type = nullptr;
    McuFileObjectSet<McuFileModule> m_modules;
};

class McuFileModule {
public:
    McuFileModule(CAMg& cam, McuFileChip& chipEntry);
    virtual ~McuFileModule();

    CAMg& GetCAM() const { return m_cam; }
    McuFileChip& GetChip() const { return m_chip; }
    void SetType(McuFileType* t) { m_type = t; }
    McuFileType* GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetComponentsName() const { return m_componentsName; }
    const std::string& GetCAMClocksName() const { return m_camClocksName; }
    const std::string& GetKey() const { return m_key; }
    std::string GetInstanceName() const;
    const McuFileObjectSet<McuFileFunction>& GetFunctions() const { return m_functions; }
    void AddFunction(McuFileFunction* f) { m_functions.Insert(f); }
    const McuFileObjectSet<McuFileComponentSet>& GetComponentSets() const { return m_sets; }
    bool UsesClockApi() const;

    // Adds the components the module's functions name (once per name).
    void CollectComponents();
    void AddComponent(const std::string& name);
    // The component type of a resource kind: 0-7 capacitor, 8-25 switch, 26
    // comparator, else -1.
    static int ComponentTypeOf(int kind);

private:
    CAMg& m_cam;
    std::string m_key;
    std::string m_name, m_componentsName, m_camClocksName;
    McuFileChip& m_chip;
    McuFileType* m_type = nullptr;
    McuFileObjectSet<McuFileFunction> m_functions;
    std::vector<std::unique_ptr<McuFileComponentSet>> m_ownedSets;
    McuFileObjectSet<McuFileComponentSet> m_sets;
};

class McuFileCode {
public:
    explicit McuFileCode(McuGeneration& generation);
    virtual ~McuFileCode();
    McuFileCode(const McuFileCode&) = delete;
    McuFileCode& operator=(const McuFileCode&) = delete;

    McuGeneration& Generation() const { return m_generation; }

    // Clear, then the entries of the present circuit. Throws KvError for two
    // chips of one name or two CAMs of one module key.
    void Build();
    void Clear();

    const McuFileObjectSet<McuFileChip>& GetChips() const { return m_chips; }
    const McuFileObjectSet<McuFileFunction>& GetFunctions() const { return m_functions; }
    const McuFileObjectSet<McuFileModule>& GetModules() const { return m_modules; }
    const McuFileObjectSet<McuFileType>& GetTypes() const { return m_types; }

    McuFileChip* FindChip(const chip& c) const;
    McuFileModule* FindModule(const CAMg& cam) const;
    McuFileType* FindType(const std::string& key) const { return m_types.FindKey(key); }

    static bool HasEnabledFunctions(const CAMg& cam);
    static bool IsOnDynamicChip(const CAMg& cam);
    // The chip that holds the CAM (its owner), or null.
    static chip* ChipOf(const CAMg& cam);

private:
    void Populate();
    void AddChip(chip& c);
    void AddType(CAMg& cam);
    void AddModule(CAMg& cam);
    void AddSelectedFunctions(CAMg& cam);
    void AddFunction(McuFunction& f, CAMg& cam, const McuVariable* variable);
    McuFileFunction* AddFileFunction(CAMg& cam, McuFunction& f);
    void AddCalledFunctions(McuFunction& f, CAMg& cam);

    McuGeneration& m_generation;
    std::vector<std::unique_ptr<McuFileChip>> m_ownedChips;
    std::vector<std::unique_ptr<McuFileFunction>> m_ownedFunctions;
    std::vector<std::unique_ptr<McuFileModule>> m_ownedModules;
    std::vector<std::unique_ptr<McuFileType>> m_ownedTypes;
    McuFileObjectSet<McuFileChip> m_chips;
    McuFileObjectSet<McuFileFunction> m_functions;
    McuFileObjectSet<McuFileModule> m_modules;
    McuFileObjectSet<McuFileType> m_types;
};

// McuComponentDefinitions (a generation's McuGeneration::components): one
// structure definition text per component type. The first text stored stays, unless a later one is
// wider (a comparator of the second family needs 24 bits where the first family's has 16): one
// structure then serves every comparator of the circuit.
class McuComponentDefinitions {
public:
    virtual ~McuComponentDefinitions() = default;
    void Add(int type, const std::string& text, int width = 0);
    // Every stored text followed by "\n", in ascending component type.
    std::string GetText() const;
    bool Has(int type) const { return m_texts.count(type) != 0; }
    // The width given with the stored text of the type (0 when none).
    int GetWidth(int type) const;

private:
    struct Entry {
        std::string text;
        int width = 0;
    };
    std::map<int, Entry> m_texts;
};
