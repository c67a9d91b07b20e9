// The help of the CAM windows: their Help buttons open a page of KD20's help,
// the pages of the folder "help/" beside the program, with the desktop's
// handler (CamDialogServices::documentOpener, which shows an HTML page the
// desktop has no handler for in the program's own help window). Each help context (0x20000
// plus the window's resource id) has its page:
//   0x20BB8  the parameter dialog "Set CAM Parameters" and its look-up table
//            editor                                  KD20_CAM_Parameters.html
//   0x20C5D  the CAM browser and the CAM selector   KD20_CAM_Selection.html
// A context without a page, a page that is not installed or a handler that
// fails: "Failed to launch help." (caption "KorvaneDesigner2").
#pragma once

#include <string>

inline constexpr int kCamDialogHelpContext = 0x20BB8;    // 0x20000 + 3000
inline constexpr int kCamSelectionHelpContext = 0x20C5D; // 0x20000 + 3165

inline constexpr const char* kHelpLaunchFailedText = "Failed to launch help.";

// The page of a help context; "" when it has none.
std::string CamHelpPage(int context);
// Opens the page of the help context; true when it opened, else the user is
// told. The parent (a window, may be null) owns the message.
bool ShowCamHelp(int context, const void* parent = nullptr);

// Opens a page of KD20's help (its file name in "help/") at an anchor ("" its
// top) through the program's opener; true when it opened, else the user is
// told "Failed to launch help.". The other windows' Help buttons use it too.
bool ShowHelpPage(const std::string& page, const std::string& anchor = {},
                  const void* parent = nullptr);
