// StateDrivenUi: state-driven reconfiguration in the program (the circuit file's
// section and what the model asks of the program are installed with the model
// services, ccode/ModelServices.h): the command
// "&State-driven Method..." of the menu "&Dynamic Config." (33156), which runs
// StateDrivenDlg (configdata/ui) modally under a wait cursor, and the page of
// the C naming options that its Options... button shows (McuPageGeneral of
// ccode/ui).
#pragma once

class CKD20App;
class CommandTable;

// Installs the dialog's page of the C naming options.
void InstallStateDrivenServices(CKD20App& app);
void BindStateDrivenCommands(CKD20App& app, CommandTable& commands);
