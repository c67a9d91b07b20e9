// The rules of KD20's application shell that need no window: the command line
// and its switches, the window placement restore rules, the error logs deleted
// at start-up and the recovery file's time-stamped name.
//
// Switches: "-name" and "--name" always; "/name" only for the switches the
// system knows (regserver, unregserver, nosplash, nocrashhandler,
// disablememorychecking, routerdiagnostics, Automation, Embedding,
// processid:N, kd2), since "/home/..." is a file name on Linux. Switch names
// compare case-insensitively. Any other parameter is a file name (the last one
// given wins).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

enum class ShellCommand { FileNew, FileOpen, FileNothing };

struct CommandLineParser {
    bool showSplash = true;
    bool runEmbedded = false;
    bool runAutomated = false;
    ShellCommand shellCommand = ShellCommand::FileNew;
    std::string fileName;
    bool regserver = false;
    bool unregserver = false;
    bool nocrashhandler = false;
    bool disablememorychecking = false; // parsed; nothing reads it
    bool routerdiagnostics = false;
    int processId = 0; // processid:N (the tools' switch)
    bool kd2 = false;
    std::vector<std::string> unknownSwitches; // "-x" switches the program does not know

    // Parses argv[1..] in order.
    void Parse(const std::vector<std::string>& args);
    // One parameter; last: it is the final one.
    void ParseParam(const std::string& arg, bool last);
};

// True when the parameter is a switch under the rule above; name gets the
// switch without its "-", "--" or "/".
bool IsSwitchParameter(const std::string& arg, std::string& name);

// --- window placement (profile section "Window") -----------------------------------

struct PlacementValues {
    int flags = -1;
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    int showCmd = 5;
};

// Show commands of the placement.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;

struct RestoredPlacement {
    bool apply = false; // all five values were stored
    int flags = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int showCmd = kSwShow; // the command to show the window with
};

// The restore rules: the stored rectangle only when flags, x1, y1, x2 and y2
// are all present (not -1, stopping at the first missing one); a left edge at
// or beyond screen width - icon width is pulled back to it, likewise the top
// edge (right and bottom unchanged); a stored minimized state (2 or 6) opens
// normally (5).
RestoredPlacement RestorePlacementRules(const PlacementValues& stored, int screenWidth,
                                        int screenHeight, int iconWidth, int iconHeight);

// The show command saved: 0 (hidden) is written as 5.
int SavedShowCommand(int showCmd);

// --- files of the start-up -----------------------------------------------------------

// The error logs deleted from the log folder at every start, in order.
const std::vector<std::string>& ErrorLogNames();
// Deletes them from the folder (ending in "/"), ignoring failures; returns how
// many were deleted.
int DeleteErrorLogs(const std::string& logFolder);

// "Recover " + the local time formatted with "%m-%d-%y %H%M" + ".kd2".
std::string RecoveryStampName(const std::tm& localTime);
// Moves folder + "Recover.kd2" to the stamped name; false when that fails
// (a file of that name exists, no recovery file): the caller ignores it.
bool MoveRecoveryAside(const std::string& recoveryFolder, const std::tm& localTime);

// --- view rules ----------------------------------------------------------------------


// The context-help topic of "What's This?" on the main window for the object
// type under the cursor (0: none): 1520 chip header / 1528 chip, 1518 contact,
// 1523 wires, 1527 CAM, 1524 generator probe, 1525 scope probe, the label's
// own topic for a text label, 1529 IO cell, 1536 resource meter, else 1530.
int WhatsThisTopic(int objectType, bool chipUnderPoint, int labelHelpId);
// The popup text of a context-help topic (null for a topic without one): a
// heading line, an empty line and what the object is and how it is used.
const char* WhatsThisTopicText(int topic);
