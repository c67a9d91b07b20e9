// CamCommandsUi: the windows behind a CAM's own context commands and the
// developer switch of the CAMs' information texts, bound to KD20:
//   "&C Code Functions"   the CAM's "CAM C Code Functions" dialog
//                         (ccode/ui/McuBrowser.h, McuModuleSettingsDlg)
//   "Save CAM to File..." the save-file dialog of a .cam file
//   33143 CAM Text Code   (Ctrl+Alt+F12) switches the diagnostics of the
//                         CAMs' information texts on and off
// The commands themselves are the CAM's (cam/CamCommands.cpp).
#pragma once

class CKD20App;
class CommandTable;

void BindCamCommands(CommandTable& commands, CKD20App& app);
