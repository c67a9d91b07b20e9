/*
 * Turns a CAM type's C function description into lists of variables whose functions point into the
 * function bank. Build fills the lists, SelectVariableList then makes one current, and the getters
 * and MergeVariables work from that choice. Variables hold no enable flags of their own: they read
 * and write the one state map of their McuCode, keyed by variable and function name. Functions are
 * looked up in the bank's current group, so the right group must be set before Build or
 * MergeVariables runs.
 */
#include "ccode/McuCode.h"

#include <sstream>

#include "ccode/McuFunction.h"
#include "ccode/McuFunctionBank.h"
#include "foundation/Singleton.h"

void McuVariable::AddFunction(const std::string& name) {
    McuFunction* f = Singleton<McuFunctionBank>::Instance().FindInCurrentGroup(name);
    if (!f)
        return;
    m_functions.push_back(f);
    m_state->SetFunctionState(m_name, name, 1);
}

int McuVariable::GetFunctionState(const McuFunction& f) const {
    return m_state->GetFunctionState(m_name, f.GetName());
}

void McuVariable::SetFunctionState(const McuFunction& f, int value) {
    m_state->SetFunctionState(m_name, f.GetName(), value);
}

// Reading line by line first is what limits a "//" to its own line. For example, "Set Get // old"
// followed by the line "Reset" gives Set, Get, Reset, while "//old" without a space stays a word.
std::vector<std::string> McuCode::SplitFunctionSetText(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        while (in >> word) {
            if (word == "//")
                break;
            words.push_back(word);
        }
    }
    return words;
}

void McuCode::Build(const McuProgrammable& description) {
    Clear();
    McuProgrammable cursor = description; // the set cursor belongs to the copy
    for (int g = 0; g < cursor.GetCodeGroupCount(); ++g) {
        auto list = std::make_unique<VariableList>();
        list->name = cursor.GetCodeGroupName(g);
        cursor.SelectCodeGroup(list->name);
        McuProgrammable::FunctionSet set;
        while (cursor.GetNextFunctionSet(set)) {
            auto variable = std::make_unique<McuVariable>(set.name, &m_state);
            for (const std::string& word : SplitFunctionSetText(set.text))
                variable->AddFunction(word);
            list->variables.push_back(std::move(variable));
        }
        m_lists.push_back(std::move(list));
    }
}

// m_current points into m_lists, so it must be dropped with them; after Build no list is current
// until SelectVariableList runs.
void McuCode::Clear() {
    m_lists.clear();
    m_current = nullptr;
}

void McuCode::SelectVariableList(const std::string& name) {
    m_current = nullptr;
    for (const auto& list : m_lists)
        if (list->name == name) {
            m_current = list.get();
            return;
        }
}

std::string McuCode::GetCurrentListName() const {
    return m_current ? m_current->name : std::string();
}

int McuCode::GetVariableCount() const {
    return m_current ? static_cast<int>(m_current->variables.size()) : 0;
}

McuVariable* McuCode::GetVariable(int index) const {
    if (!m_current)
        return nullptr;
    // An index outside the list throws std::out_of_range, negative ones included since the cast
    // makes them huge; with no current list the result is null instead.
    return m_current->variables.at(static_cast<std::size_t>(index)).get();
}

McuMethodState McuCode::GetMethodState(bool currentListOnly) const {
    if (!currentListOnly)
        return m_state;
    McuMethodState result;
    if (!m_current)
        return result;
    for (const auto& variable : m_current->variables)
        for (const McuFunction* f : variable->GetFunctions())
            result.SetFunctionState(variable->GetName(), f->GetName(),
                                    m_state.GetFunctionState(variable->GetName(), f->GetName()));
    return result;
}

void McuCode::MergeVariables(const McuCode& other, const std::string& listName) {
    VariableList* target = nullptr;
    for (const auto& list : m_lists)
        if (list->name == listName) {
            target = list.get();
            break;
        }
    if (!target) {
        m_lists.push_back(std::make_unique<VariableList>());
        target = m_lists.back().get();
        target->name = listName;
    }
    if (!other.m_current)
        return;
    for (const auto& theirs : other.m_current->variables) {
        McuVariable* mine = nullptr;
        for (const auto& v : target->variables)
            if (v->GetName() == theirs->GetName()) {
                mine = v.get();
                break;
            }
        if (!mine) {
            target->variables.push_back(std::make_unique<McuVariable>(theirs->GetName(), &m_state));
            mine = target->variables.back().get();
        }
        // Added functions start with state 1 in this object's map, whatever state the other CAM
        // gives them; functions already present keep their state.
        for (const McuFunction* f : theirs->GetFunctions()) {
            bool present = false;
            for (const McuFunction* g : mine->GetFunctions())
                present = present || g->GetName() == f->GetName();
            if (!present)
                mine->AddFunction(f->GetName());
        }
    }
}
