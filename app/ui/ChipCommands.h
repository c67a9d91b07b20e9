// Active Chip Settings... (command 33027; the default edit state posts it for
// a double click on a chip): the active chip's settings sheet, the chip and
// its CAMs brought up to date (app/ChipSettings.h). A failed routing of the
// resource meter's recount is shown on the status bar.
#pragma once

class CKD20App;
class CommandTable;

void BindChipCommands(CommandTable& commands, CKD20App& app);
