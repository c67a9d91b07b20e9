// What a CAM keeps of its C code besides the description: the variable lists
// and enable states (the C code generator's McuCode), reached through this
// interface because the generator (ccode/) is built after the CAM modules.
//
// Every CAM owns one CamMcuCode, made when the CAM is constructed by the
// factory of Singleton<McuCodeEnvironment>. The program (and every tool or
// test that generates C code) installs the generator's factory and its
// function bank registration at start-up (ccode/McuCodeInstall.h). Without
// them a CAM gets McuStateOnlyCode: it has no variable lists but keeps and
// writes back the enable states it reads, so no circuit text is lost.
//
// Order of calls by the CAM reader: after a CCODE: section was read without
// error, registerFunctions(type key, description), then Build(description);
// an MCUSTATE: block then replaces the whole state map (SetMethodState).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cam/McuMethodState.h"
#include "cam/McuProgrammable.h"

class CamMcuCode {
public:
    virtual ~CamMcuCode() = default;
    // The variable lists from the description's code groups (every pair enabled).
    virtual void Build(const McuProgrammable& description) = 0;
    // The first list of that name becomes current; none when no list has it.
    virtual void SelectVariableList(const std::string& name) = 0;
    virtual std::string GetCurrentListName() const = 0;
    // With currentListOnly false: a copy of the whole state map; with true: the
    // pairs of the current list's variables and functions.
    virtual McuMethodState GetMethodState(bool currentListOnly) const = 0;
    virtual void SetMethodState(const McuMethodState& state) = 0;
};

// The state map alone: no lists, so no current list and no function.
class McuStateOnlyCode : public CamMcuCode {
public:
    void Build(const McuProgrammable&) override {}
    void SelectVariableList(const std::string&) override {}
    std::string GetCurrentListName() const override { return {}; }
    McuMethodState GetMethodState(bool currentListOnly) const override {
        return currentListOnly ? McuMethodState() : McuMethodState(m_state);
    }
    void SetMethodState(const McuMethodState& state) override { m_state = state; }

private:
    McuMethodState m_state;
};

// Installed by the program; both members may be empty (see above).
struct McuCodeEnvironment {
    // A new, empty code object for a CAM.
    std::function<std::unique_ptr<CamMcuCode>()> newCode;
    // Registers a CAM type's functions with the function bank under its type
    // key (library name, "_", module id) and makes that key the bank's current
    // group, so that the following Build finds the functions.
    std::function<void(const std::string& typeKey, const McuProgrammable&)> registerFunctions;
};

// A code object from the installed factory, else a McuStateOnlyCode.
std::unique_ptr<CamMcuCode> NewCamMcuCode();
