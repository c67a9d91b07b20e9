// KD20's side of the CAM library: the one-time index at start-up (with the
// CAM counts of the chip selection), and Insert New CAM, which runs the CAM
// browser, or the CAM selector when Caps Lock, Num Lock and Scroll Lock are
// all on, and starts the new-CAM command for the chosen file. A row dragged
// from either onto the view starts the command through the view's drop of a
// .cam file; when that command ends the chooser is given back its modal state.
#pragma once

#include "cam/ui/CamChooserDlg.h"

#include <functional>

class CKD20App;

// Builds the index of the libraries folder and installs the counts and the
// end of a chooser's drag.
void InstallCamLibrary(CKD20App& app);
// Insert New CAM: the browser or the selector, then the new CAM.
void InsertCamFromLibrary(CKD20App& app);
// What a chooser gets of the program: its main window, view and profile, and
// the documentation command while a document opener is installed.
CamChooserHost CamChooserHostOf(CKD20App& app);
// Opens the documentation beside a listed .cam file ("<id>.html", else
// "<id>.pdf", inside the libraries folder) or says that there is none.
void ShowCamDocumentation(const std::string& camPath);

// False only when Caps Lock, Num Lock and Scroll Lock are all on (read at
// each call). Tests replace the keyboard (null restores it).
bool LockKeysNotAllOn();
void SetLockKeysReader(std::function<bool()> allOn);
