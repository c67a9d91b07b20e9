// The view's editing commands in the command table: Cut, Copy and Paste
// (ClipboardManager on the desktop's clipboard), Delete, Select All and
// the chip commands (a new chip of a part number, "Get a new chip", "Help me
// choose..."), each enabled only when it can work.
#pragma once

#include <string>

class CKD20App;
class CommandTable;

void BindEditCommands(CommandTable& commands, CKD20App& app);

// The new-CAM command for the .cam file (the CAM follows the pointer until it
// is placed); false when it failed (the reason was shown).
bool InsertCamFile(CKD20App& app, const std::string& path);

// The profile key of the one-time notice of a KV648R4 (index 7) or KV548R4
// (index 8) chip, and its text; null and empty for the other parts.
const char* ChipNoticeKey(int chipIndex);
std::string ChipNoticeText(int chipIndex);
