// CamVariableStore: the variable store by name of a CAM (the base of CAMg that
// the definition readers fill).
//
// The dialog items, look-up tables and netlists of a CAM create named
// variables of their CAM while they are read ("Gain", "Gain_Readonly",
// "Table_load", "lp_available", ...). They reach the CAM through this base,
// so they can be read and tested without a sheet object around them.
//
// Type codes are those of GenericVariable: 0 int, 1 double, 3 long, 4 string.
// Names are unique; setting a name that exists replaces its value and type
// where it stands. The getters return false, leaving the output untouched,
// when the name is missing or holds another type.
#pragma once

#include <string>

#include "foundation/GenericVariable.h"

class CamVariableStore {
public:
    CamVariableStore() = default;
    virtual ~CamVariableStore() = default;

    bool SetIntVariable(const std::string& name, int value);
    bool SetLongVariable(const std::string& name, long value);
    bool SetDoubleVariable(const std::string& name, double value);
    bool SetStringVariable(const std::string& name, const std::string& value);

    bool GetIntVariable(const std::string& name, int& value) const;
    bool GetLongVariable(const std::string& name, long& value) const;
    bool GetDoubleVariable(const std::string& name, double& value) const;
    bool GetStringVariable(const std::string& name, std::string& value) const;

    // Removes the variable; true when it existed.
    bool RemoveVariable(const std::string& name);

    GenericVariableList& GetVariables() { return CAMg_generic_variables; }
    const GenericVariableList& GetVariables() const { return CAMg_generic_variables; }

    // The instance name that the router text of the netlists carries after
    // the IO-cell words (empty for a store that is no placed CAM).
    virtual std::string GetInstanceNameForNetlists() const { return {}; }

    // The look-up-table item read last names the table of the CAM.
    const std::string& GetLookUpTableName() const { return LookUpTableName; }
    void SetLookUpTableName(const std::string& name) { LookUpTableName = name; }

protected:
    GenericVariableList CAMg_generic_variables;
    std::string LookUpTableName;
};
