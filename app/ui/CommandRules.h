// The update rules of KD20's menu and toolbar commands: when each command is
// enabled. Every command that a menu or the toolbar shows gets a state here
// (or keeps the one its part bound); a command that is not built yet stays
// disabled. Applied once after every part bound its handlers.
#pragma once

class CKD20App;
class CommandTable;

void ApplyCommandRules(CommandTable& commands, CKD20App& app);
