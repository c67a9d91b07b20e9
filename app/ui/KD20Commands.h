// KD20's command ids and the one table of its commands: menu texts,
// accelerators and icons, and the layout of the menu bar and the toolbar. The
// frame, the view and the context menus build from this table; the handlers
// are bound by the parts that implement a command, and a command whose part is
// not built yet stays in its menu, disabled.
#pragma once

#include "foundation/ui/CommandTable.h"

#include <vector>

namespace kd20 {

// Commands of the framework (the class library's ids).
enum FrameworkCommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // to 57619: the four recent files
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Commands of the view and of the Parts built on it.
enum ViewCommand : int {
    ID_TOOL_ITEM_0 = 33000, // to 33009
    ID_ZOOM_IN = 33020,
    ID_ZOOM_OUT = 33021,
    ID_INSERT_NEW_CAM = 33022,
    ID_DELETE = 33023,
    ID_ACTIVE_CHIP_SETTINGS = 33027,
    ID_WRITE_CONFIG_SERIAL = 33028,
    ID_PREFERENCES = 33035,
    ID_WRITE_CONFIG_FILE = 33044,
    ID_CREATE_SIGNAL_GENERATOR = 33046,
    ID_BEGIN_SIMULATION = 33047,
    ID_CREATE_SCOPE_PROBE = 33048,
    ID_SETUP_SIMULATION = 33049,
    ID_END_STATE = 33061,
    ID_REFRESH = 33078,
    ID_OSCILLOSCOPE = 33107,
    ID_REFRESH_SCOPE_TRACES = 33108,
    ID_PASTE = 33114,
    ID_CUT = 33115,
    ID_COPY = 33116,
    ID_SELECT_ALL = 33120,
    ID_SHOW_OBSTACLES = 33135,
    ID_BOARD_INFORMATION = 33136,
    ID_ALGORITHMIC_METHOD = 33139,
    ID_GENERATION_OPTIONS = 33140, // not in the menu
    ID_CAM_FUNCTIONS = 33141,      // not in the menu
    ID_DEV_CAM_TEXT = 33143,
    ID_WRITE_CONFIG_SERIAL_SELECTED = 33148,
    ID_HELP_TOPICS = 33155,
    ID_STATE_DRIVEN_METHOD = 33156,
    ID_CHECK_SHEET = 33160,
    ID_VISUAL_CPP = 33164,
    ID_REVERT = 33165,
    ID_WRITE_CONFIG_FILE_SELECTED = 1188,
    ID_HELP_ME_CHOOSE = 1476,
    ID_CHIP_TYPE_FIRST = 37100, // + part-number index 0..12
    ID_SAVE_ALL_CAMS = 38179,
    ID_NEW_AUTOPLACE = 38182,
    ID_SHOW_WELCOME_PAGE = 38183,
    ID_GET_NEW_CHIP = 38184,
    ID_DESIGN_REPORT = 38187,
    ID_WRITE_KHF_SERIAL = 38189,
    ID_DEV_DOWNLOAD = 38190,
    ID_DEV_DIALOG_EQUATIONS = 38192,
    ID_DEV_CAM_MENU = 38193,
    // Edit > "Edit Selected Wire(s)": the wire commands, for every selected wire
    // (38000, "&Delete Wires", is in the wire's context menu only).
    ID_WIRE_DELETE = 38000,
    ID_WIRE_HORIZONTAL_START = 38001,
    ID_WIRE_VERTICAL_START = 38002,
    ID_WIRE_STRAIGHT_LINE = 38003,
    ID_WIRE_GREEN = 38004,
    ID_WIRE_BLUE = 38006,
    ID_WIRE_REROUTE = 38007,
    ID_WIRE_OTHER_COLOUR = 38009,
    ID_WIRE_TOGGLE_LABEL = 38013,
    ID_WIRE_YELLOW = 38016,
};

// The items of "Edit Selected Wire(s)": the "Change &Color" popup, the
// "Change Route &Method" popup (0 separator), then the items of its own.
const std::vector<int>& WireColourItems();
const std::vector<int>& WireRouteMethodItems();
const std::vector<int>& WireMenuItems();

// Every command of the program with its texts and shortcuts.
const std::vector<CommandSpec>& CommandSpecs();
// The status-bar text of a command ("" when it has none); context menus show
// it for their items as the menu bar does.
const char* CommandStatusTip(int id);

// One menu of the menu bar: its title and its items (0 separator; a negative
// number n stands for submenu -n of Submenus()).
// (-5 is "Edit Selected Wire(s)".)
struct MenuSpec {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuSpec>& MenuBarSpec();
// The toolbar (resource 1005): ids in order, 0 separator.
const std::vector<int>& ToolbarSpec();

} // namespace kd20
