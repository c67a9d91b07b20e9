// StateDrivenUi: state-driven reconfiguration in the program: the circuit
// file's state-driven section and what the model asks of the program (the
// circuit's folder, the last-used folder, the modified mark), the command
// "&State-driven Method..." of the menu "&Dynamic Config." (33156), which runs
// StateDrivenDlg (configdata/ui) modally under a wait cursor, and the page of
// the C naming options that its Options... button shows (McuPageGeneral of
// ccode/ui).
#pragma once

class CKD20App;
class CommandTable;

// Installs the section and the environment (before a circuit is read).
void InstallStateDrivenServices(CKD20App& app);
void BindStateDrivenCommands(CKD20App& app, CommandTable& commands);
