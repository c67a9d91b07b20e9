/*
 * Passes the calls by name on to the one list CAMg_generic_variables, which GetVariables also
 * hands out, so a variable set either way is seen by both.
 */
#include "cam/CamVariableStore.h"

// The four setters report true whatever the list did; the result tells a caller nothing about
// whether the name existed before.
bool CamVariableStore::SetIntVariable(const std::string& name, int value) {
    CAMg_generic_variables.SetInt(name, value);
    return true;
}

bool CamVariableStore::SetLongVariable(const std::string& name, long value) {
    CAMg_generic_variables.SetLong(name, value);
    return true;
}

bool CamVariableStore::SetDoubleVariable(const std::string& name, double value) {
    CAMg_generic_variables.SetDouble(name, value);
    return true;
}

bool CamVariableStore::SetStringVariable(const std::string& name, const std::string& value) {
    CAMg_generic_variables.SetText(name, value);
    return true;
}

// The getters and RemoveVariable hand back the list's own answer, so callers must test it before
// they use the value.
bool CamVariableStore::GetIntVariable(const std::string& name, int& value) const {
    return CAMg_generic_variables.GetInt(name, value);
}

bool CamVariableStore::GetLongVariable(const std::string& name, long& value) const {
    return CAMg_generic_variables.GetLong(name, value);
}

bool CamVariableStore::GetDoubleVariable(const std::string& name, double& value) const {
    return CAMg_generic_variables.GetDouble(name, value);
}

bool CamVariableStore::GetStringVariable(const std::string& name, std::string& value) const {
    return CAMg_generic_variables.GetText(name, value);
}

bool CamVariableStore::RemoveVariable(const std::string& name) {
    return CAMg_generic_variables.Remove(name);
}
