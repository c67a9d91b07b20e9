// McuCode: a CAM's view of its C functions as the user chooses them, and
// McuVariable, one function set of it.
//
// One variable list per code group of the CAM's description, in group order;
// in each, one variable per function set, holding the functions that the set
// names (as found in the function bank under the CAM's type). The current
// list is the one the CAM's dialog equations name (CODEGROUP: / MCUGROUP:).
// Beside the lists, the enable state of every (variable, function) pair
// (McuMethodState): 1 when the lists are built; the MCUSTATE: block of a
// circuit then replaces the whole map.
//
// A function-set text is read as white-space-separated words; a word that is
// exactly "//" skips the rest of its line; every other word names a function.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cam/CamMcuCode.h"

class McuFunction;

class McuVariable {
public:
    McuVariable(const std::string& name, McuMethodState* state) : m_name(name), m_state(state) {}
    virtual ~McuVariable() = default;

    const std::string& GetName() const { return m_name; }
    int GetFunctionCount() const { return static_cast<int>(m_functions.size()); }
    McuFunction* GetFunction(int i) const { return m_functions.at(static_cast<std::size_t>(i)); }
    const std::vector<McuFunction*>& GetFunctions() const { return m_functions; }
    // Looks the name up in the bank's current group; a found function is
    // appended (no duplicate check) and its pair enabled; unknown names are ignored.
    void AddFunction(const std::string& name);
    int GetFunctionState(const McuFunction& f) const;
    void SetFunctionState(const McuFunction& f, int value);

private:
    std::string m_name;
    std::vector<McuFunction*> m_functions;
    McuMethodState* m_state;
};

class McuCode : public CamMcuCode {
public:
    struct VariableList {
        std::string name;
        std::vector<std::unique_ptr<McuVariable>> variables;
    };

    McuCode() = default;
    McuCode(const McuCode&) = delete;
    McuCode& operator=(const McuCode&) = delete;

    void Build(const McuProgrammable& description) override;
    void Clear();
    void SelectVariableList(const std::string& name) override;
    std::string GetCurrentListName() const override;
    int GetVariableCount() const;
    McuVariable* GetVariable(int index) const;
    McuMethodState GetMethodState(bool currentListOnly) const override;
    void SetMethodState(const McuMethodState& state) override { m_state = state; }
    // Adds the other CAM's current list into this one's list of that name.
    void MergeVariables(const McuCode& other, const std::string& listName);

    const std::vector<std::unique_ptr<VariableList>>& GetVariableLists() const { return m_lists; }
    const VariableList* GetCurrentList() const { return m_current; }

    // The words of a function-set text.
    static std::vector<std::string> SplitFunctionSetText(const std::string& text);

private:
    std::vector<std::unique_ptr<VariableList>> m_lists;
    VariableList* m_current = nullptr;
    McuMethodState m_state;
};
