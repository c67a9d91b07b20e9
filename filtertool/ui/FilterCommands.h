// KorvaneFilter's command ids and the one table of its commands: menu texts,
// accelerators and icons, the menu bar, the main toolbar and the plots' own
// toolbar buttons and drop-down menus. The frame, the view and the plots bind
// the handlers; a command whose work comes with the link to KD20 stays in its
// menu, disabled.
#pragma once

#include "foundation/ui/CommandTable.h"

#include <vector>

namespace kfilter {

enum FilterCommand : int {
    // the framework's
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    // the program's
    ID_COMMIT_EDIT = 32772,
    ID_EXPORT_CSV = 32773,
    ID_PREFERENCES = 32788,
    ID_TRANSFER_FUNCTION = 32790,
    ID_ZOOM_FIT = 32798,
    ID_ZOOM_AREA = 32801,
    ID_CAM_LIST = 32804,
    ID_PRINT_LISTING = 32805,
    ID_DOCK_CAM_LIST = 32807,
    ID_SEND_FILTER = 32808,
    ID_POLE_ZERO_PLOT = 32810,
    ID_BODE_PLOT = 32812,
    ID_UPDATE_FILTER = 32813,
    ID_NEW_INSTANCE = 32814,
    ID_MANAGE_INSTANCES = 32815,
    ID_LOAD_INSTANCES = 32816,
    ID_PAN_AREA = 32818,
    ID_PRINT_BODE = 32820,
    ID_PRINT_POLE_ZERO = 32822,
    ID_PRINT_REPORT = 32884,
    ID_PREVIEW_REPORT = 32885,
    ID_PREVIEW_BODE = 32887,
    ID_PREVIEW_POLE_ZERO = 32889,
    ID_SETUP_BODE = 32891,
    ID_SETUP_POLE_ZERO = 32895,
    ID_EXPORT_BODE_IMAGE = 32908,
    ID_EXPORT_POLE_ZERO_IMAGE = 32912,
    ID_EXPORT_REPORT = 32913,
    // the plots' toolbars and menus
    ID_MAGNITUDE = 105,
    ID_PHASE = 106,
    ID_DELAY = 107,
    ID_PZ_SETTINGS = 108,
    ID_CURSOR = 110,
    ID_FREQUENCY = 152,
    ID_LOG_SCALE = 32829,
    ID_LINEAR_SCALE = 32830,
    ID_FIT_FREQUENCY = 32831,
    ID_DECIBELS = 32835,
    ID_VOLTS_PER_VOLT = 32836,
    ID_FIT_MAGNITUDE = 32837,
    ID_WRAP_PHASE = 32842,
    ID_FIT_PHASE = 32843,
    ID_RADIANS = 32844,
    ID_DEGREES = 32845,
    ID_FIT_DELAY = 32849,
    ID_GROUP_DELAY = 32851,
    ID_AUTO_PHASE = 32855,
    ID_AUTO_DELAY = 32856,
    ID_AUTO_MAGNITUDE = 32857,
    ID_AUTO_FREQUENCY = 32859,
    ID_SHOW_PARAMETER_LINES = 32860,
    ID_PZ_FREQUENCY_CURSOR = 32877,
    ID_PZ_Q_CURSOR = 32879,
    ID_PZ_AUTO_ZOOM = 32880,
    ID_PZ_ZOOM_FIT = 32881,
    ID_SHADE_NYQUIST = 32883,
};

const std::vector<CommandSpec>& CommandSpecs();

// A menu or submenu: its title and items (0 separator; -n submenu n of the list).
struct MenuSpec {
    const char* title;
    std::vector<int> items;
};
// The menu bar (menu 128) and its File submenus.
const std::vector<MenuSpec>& MenuBarSpec();
const std::vector<MenuSpec>& FileSubmenus();
// Toolbar 128 (0 separator) and the buttons that show their text beside the image.
const std::vector<int>& ToolbarSpec();
struct ButtonText {
    int id;
    const char* text;
};
const std::vector<ButtonText>& ToolbarButtonTexts();

// The Bode plot's drop-down menus (menu 177) and the pole-zero plot's (menu 176), by the
// toolbar button that opens them (empty for another button): the items carry texts of
// their own ("Setup...", "Preview..."), their states come from the command table.
struct MenuItem {
    int id; // 0: separator
    const char* text;
};
std::vector<MenuItem> BodeMenu(int buttonId);
std::vector<MenuItem> PoleZeroMenu(int buttonId);

} // namespace kfilter
