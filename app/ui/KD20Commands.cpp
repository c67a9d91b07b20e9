/*
 * Supplies the fixed data from which the program's menus, toolbar and shortcuts are made. A single
 * table of command specs is built on first use, partly from literal rows and partly from loops
 * that number the tool, recent-file and chip entries. The menu, toolbar and wire lists hold only
 * ids, which are looked up in that table for their texts. Everything is handed out by const
 * reference or pointer to static storage, so callers may keep what they get.
 */
#include "app/ui/KD20Commands.h"

#include "circuit/ChipTypes.h"
#include "configdata/vtConfigurationIO.h"

#include <string>

namespace kd20 {

namespace {

// The transmit display's key (the one the download's texts name) and the same
// with Shift.
const char* TransmitDisplayShortcuts() {
    // Static, because the returned pointer leads into this string and must outlive the call. The
    // semicolon separates alternative shortcuts, as in the Undo row of the table.
    static const std::string keys = std::string(kTransmitDisplayShortcut) + "; Ctrl+Shift+Alt+F9";
    return keys.c_str();
}

// Runs once, through CommandSpecs(). The loops below write into static strings whose c_str() goes
// into the specs, so a second run would assign to those strings again and could invalidate
// pointers already given out.
std::vector<CommandSpec> BuildSpecs() {
    // The part of a menu text after the tab only displays a key; the shortcut itself comes from
    // the next column, so a changed key has to be edited in both. Undo, for example, displays
    // Ctrl+Z but also answers to Alt+Backspace. Rows without the trailing true leave that last
    // field at its default.
    std::vector<CommandSpec> s = {
        {ID_FILE_NEW, "&New\tCtrl+N", "Ctrl+N", "document-new", "Create a new circuit"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O", "document-open", "Open an existing circuit"},
        {ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S", "document-save", "Save the circuit"},
        {ID_FILE_SAVE_AS, "Save &As...", "", "document-save-as",
         "Save the circuit with a new name"},
        {ID_REVERT, "&Revert...", "", "document-revert", "Lose all changes since the last save"},
        {ID_NEW_AUTOPLACE, "New - Autoplace", "", "", "New circuit with the board's chips"},
        {ID_DESIGN_REPORT, "Design Report (.htm)", "", "", "Write the HTML design report"},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", "Ctrl+P", "document-print", "Print the design report"},
        {ID_FILE_PRINT_DIRECT, "Print Direct", "", "", ""},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "", "document-print-preview",
         "Preview the design report"},
        {ID_APP_EXIT, "E&xit", "", "application-exit", "Quit KorvaneDesigner2"},
        {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Ctrl+Z; Alt+Backspace", "edit-undo", ""},
        {ID_EDIT_REDO, "&Redo\tCtrl+Y", "Ctrl+Y", "edit-redo", ""},
        {ID_CUT, "Cu&t\tCtrl+X", "Ctrl+X", "edit-cut", "Cut the selection"},
        {ID_COPY, "&Copy\tCtrl+C", "Ctrl+C", "edit-copy", "Copy the selection"},
        {ID_PASTE, "&Paste\tCtrl+V", "Ctrl+V", "edit-paste", "Paste"},
        {ID_DELETE, "&Delete\tDel", "Del; Shift+Del", "edit-delete", "Delete the selection"},
        {ID_SELECT_ALL, "Select &All\tCtrl+A", "Ctrl+A", "edit-select-all", "Select everything"},
        {ID_INSERT_NEW_CAM, "Insert New CA&M...\tM", "M", "list-add", "Insert a new CAM"},
        {ID_GET_NEW_CHIP, "Get a new chip", "", "insert-object",
         "Select, create and place a new chip"},
        {ID_HELP_ME_CHOOSE, "Help me choose...", "", "", "Select, create and place a new chip"},
        {ID_ACTIVE_CHIP_SETTINGS, "Active Chip Settings...", "", "", "Settings of the active chip"},
        {ID_ZOOM_IN, "Zoom &In\tI", "I", "zoom-in", "Zoom in"},
        {ID_ZOOM_OUT, "Zoom &Out\tO", "O", "zoom-out", "Zoom out"},
        {ID_REFRESH, "&Refresh\tR", "R", "view-refresh", "Repaint the sheet"},
        {ID_VIEW_TOOLBAR, "&Toolbar", "", "", "Show or hide the toolbar", true},
        {ID_VIEW_STATUS_BAR, "&Status Bar", "", "", "Show or hide the status bar", true},
        {ID_CHECK_SHEET, "&Check Sheet...\tF4", "F4", "", "Show the check sheet"},
        {ID_END_STATE, "End the current action", "Esc", "", ""},
        {ID_CREATE_SIGNAL_GENERATOR, "Create Signal &Generator\tG", "G", "kv-signal-generator", ""},
        {ID_CREATE_SCOPE_PROBE, "Create Oscilloscope &Probe\tP", "P", "kv-scope-probe", ""},
        {ID_SETUP_SIMULATION, "Setup Simulation...", "", "", ""},
        {ID_BEGIN_SIMULATION, "Begin Simulation\tF5", "F5", "media-playback-start", ""},
        {ID_OSCILLOSCOPE, "&Oscilloscope", "", "", ""},
        {ID_REFRESH_SCOPE_TRACES, "Refresh Oscilloscope Traces", "", "", ""},
        {ID_WRITE_CONFIG_SERIAL, "&Write Configuration Data to Serial Port\tCtrl+W", "Ctrl+W",
         "go-down", "Route every chip and download it to the board"},
        {ID_WRITE_CONFIG_SERIAL_SELECTED,
         "&Write Configuration Data to Serial Port (selected chips only)", "", "", ""},
        {ID_WRITE_CONFIG_FILE, "Write Configuration Data to a File...", "", "", ""},
        {ID_WRITE_CONFIG_FILE_SELECTED,
         "Write Configuration Data to a File (selected chips only)...", "", "", ""},
        {ID_WRITE_KHF_SERIAL, "Write KHF File to Serial Port...", "", "", ""},
        {ID_SAVE_ALL_CAMS, "Save all &CAMs to file...", "", "", ""},
        {ID_BOARD_INFORMATION, "Display Board Information", "", "", ""},
        {ID_ALGORITHMIC_METHOD, "Algorithmic Method...", "", "", ""},
        {ID_STATE_DRIVEN_METHOD, "&State-driven Method...", "", "", ""},
        {ID_VISUAL_CPP, "&Visual C++ Prototype...", "", "", ""},
        {ID_PREFERENCES, "&Preferences...", "", "preferences-system", ""},
        {ID_SHOW_WELCOME_PAGE, "Show Welcome Page  on Startup", "", "", "", true},
        {ID_HELP_TOPICS, "&Help Topics", "", "help-contents", ""},
        {ID_CONTEXT_HELP, "What's This?", "Shift+F1", "help-whatsthis", ""},
        {ID_APP_ABOUT, "&About KorvaneDesigner2...", "", "help-about", ""},
        {ID_SHOW_OBSTACLES, "Show Obstacles", "Ctrl+Shift+Alt+A", "", ""},
        // The developer switches. Under X the keyboard layout makes Ctrl+Alt+F1
        // to F12 the keys that switch virtual terminals, which reach no program:
        // each switch also answers with Shift.
        {ID_DEV_CAM_TEXT, "CAM Text Code", "Ctrl+Alt+F12; Ctrl+Shift+Alt+F12", "", ""},
        {ID_DEV_DOWNLOAD, "Download Display", TransmitDisplayShortcuts(), "", "", true},
        {ID_DEV_DIALOG_EQUATIONS, "CAM Dialog Equations", "Ctrl+Alt+F10; Ctrl+Shift+Alt+F10",
         "", ""},
        {ID_DEV_CAM_MENU, "CAM Context Menu", "Ctrl+Alt+F11; Ctrl+Shift+Alt+F11", "", ""},
        {ID_WIRE_DELETE, "&Delete Wires", "", "", "Delete selected wire(s) from this circuit."},
        {ID_WIRE_YELLOW, "Yellow", "", "", ""},
        {ID_WIRE_GREEN, "Green", "", "", "Change selected wire(s) to green."},
        {ID_WIRE_BLUE, "Blue", "", "", "Change selected wire(s) to blue."},
        {ID_WIRE_OTHER_COLOUR, "Other...", "", "", "Choose custom color for wire."},
        {ID_WIRE_STRAIGHT_LINE, "&Straight Line", "", "",
         "Route selected wires directly from start node to end node."},
        {ID_WIRE_HORIZONTAL_START, "&Horizontal Start", "", "",
         "Route selected wires horizontally out of the start node."},
        {ID_WIRE_VERTICAL_START, "&Vertical Start", "", "",
         "Route selected wires vertically out of the start node."},
        {ID_WIRE_TOGGLE_LABEL, "&Toggle Wire Label Display", "", "", ""},
        {ID_WIRE_REROUTE, "Re&route", "", "", "Re-route the selected wire(s) in their current modes."},
    };
    // Ids run on from the first one: i = 3 gives 33003 with the text "Tool Item 3".
    for (int i = 0; i < 10; ++i) {
        // Initialised once and shared by all passes of the loop. A plain array never moves its
        // strings, which matters because a short string keeps its characters inside the object.
        static std::string texts[10];
        texts[i] = "Tool Item " + std::to_string(i);
        s.push_back({ID_TOOL_ITEM_0 + i, texts[i].c_str(), "", "", ""});
    }
    // The ids count from 0 but the labels from 1: i = 0 gives 57616 as "Recent File 1", i = 3
    // gives 57619 as "Recent File 4".
    for (int i = 0; i < 4; ++i) {
        static std::string texts[4];
        texts[i] = "Recent File " + std::to_string(i + 1);
        s.push_back({ID_FILE_MRU_FILE1 + i, texts[i].c_str(), "", "", ""});
    }
    // The size, the loop bound below and kChipTypeCount belong together: BindEditCommands binds a
    // handler for each index below kChipTypeCount, and a part beyond index 12 would have a handler
    // but no spec here. Index 7 becomes id 37107, and its handler inserts chip type 7.
    static std::string chipNames[13];
    for (int i = 0; i < 13; ++i) {
        chipNames[i] = GetChipTypeName(i);
        s.push_back({ID_CHIP_TYPE_FIRST + i, chipNames[i].c_str(), "", "", ""});
    }
    return s;
}

} // namespace

// The table is built by the first caller and never changed afterwards, so references to its
// entries stay valid until the program ends.
const std::vector<CommandSpec>& CommandSpecs() {
    static const std::vector<CommandSpec> specs = BuildSpecs();
    return specs;
}

// Searches the table from the start and returns the tip of the first entry with this id. The
// result is never null, but an empty string does not tell an unknown id from a command without a
// tip: ID_WIRE_YELLOW is in the table and still gives "".
const char* CommandStatusTip(int id) {
    for (const CommandSpec& spec : CommandSpecs())
        if (spec.id == id)
            return spec.statusTip;
    // Reached by ids that have no entry, such as ID_GENERATION_OPTIONS, and by the separators and
    // submenu numbers of the menu lists, so these can be passed without a check.
    return "";
}

// Items are listed in display order, and code that walks them must test for zero and negative
// values before treating a number as a command. The end of the File menu, for example, reads 0,
// -1, 0, ID_APP_EXIT: a separator, the recent files, another separator, then Exit.
const std::vector<MenuSpec>& MenuBarSpec() {
    // -1: the recent files, -2: "Insert New Chip", -3: "Export", -4: "Tools".
    static const std::vector<MenuSpec> menus = {
        {"&File",
         {ID_FILE_NEW, ID_NEW_AUTOPLACE, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_REVERT, 0,
          ID_CHECK_SHEET, ID_SAVE_ALL_CAMS, 0, -3, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, 0, -1, 0,
          ID_APP_EXIT}},
        {"&Edit",
         {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_CUT, ID_COPY, ID_PASTE, ID_DELETE, ID_SELECT_ALL, 0, -2,
          ID_INSERT_NEW_CAM, ID_ACTIVE_CHIP_SETTINGS, 0, -5}},
        {"&View", {ID_ZOOM_IN, ID_ZOOM_OUT, ID_REFRESH, 0, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
        {"&Simulation",
         {ID_CREATE_SIGNAL_GENERATOR, ID_CREATE_SCOPE_PROBE, 0, ID_SETUP_SIMULATION,
          ID_BEGIN_SIMULATION, ID_OSCILLOSCOPE}},
        {"&Configuration",
         {ID_WRITE_CONFIG_SERIAL, ID_WRITE_CONFIG_SERIAL_SELECTED, ID_WRITE_CONFIG_FILE,
          ID_WRITE_CONFIG_FILE_SELECTED, ID_WRITE_KHF_SERIAL, 0, ID_BOARD_INFORMATION}},
        {"&Dynamic Config.", {ID_ALGORITHMIC_METHOD, ID_STATE_DRIVEN_METHOD, ID_VISUAL_CPP}},
        {"&Tools", {-4}},
        {"Se&ttings", {ID_PREFERENCES, ID_SHOW_WELCOME_PAGE}},
        {"&Help", {ID_HELP_TOPICS, ID_CONTEXT_HELP, 0, ID_APP_ABOUT}},
    };
    return menus;
}

// The 0 sets the custom colour apart from the fixed ones. BindEditCommands also walks this list to
// bind handlers and skips the 0.
const std::vector<int>& WireColourItems() {
    static const std::vector<int> items = {ID_WIRE_YELLOW, ID_WIRE_GREEN, ID_WIRE_BLUE, 0,
                                           ID_WIRE_OTHER_COLOUR};
    return items;
}

// An id added here gets its handler and enabled state from the loop in BindEditCommands, but its
// text and tip need a row in BuildSpecs.
const std::vector<int>& WireRouteMethodItems() {
    static const std::vector<int> items = {ID_WIRE_STRAIGHT_LINE, ID_WIRE_HORIZONTAL_START,
                                           ID_WIRE_VERTICAL_START};
    return items;
}

// ID_WIRE_DELETE is left out, since it belongs to the context menu only; BindEditCommands
// therefore binds it separately.
const std::vector<int>& WireMenuItems() {
    static const std::vector<int> items = {ID_WIRE_TOGGLE_LABEL, ID_WIRE_REROUTE};
    return items;
}

// Each command listed here has an icon name in BuildSpecs. One with an empty icon column, such as
// ID_SETUP_SIMULATION, would need an icon there before it could be shown as a picture.
const std::vector<int>& ToolbarSpec() {
    static const std::vector<int> bar = {ID_FILE_NEW,
                                         ID_FILE_OPEN,
                                         ID_FILE_SAVE,
                                         0,
                                         ID_FILE_PRINT,
                                         0,
                                         ID_GET_NEW_CHIP,
                                         ID_INSERT_NEW_CAM,
                                         0,
                                         ID_DELETE,
                                         0,
                                         ID_CREATE_SIGNAL_GENERATOR,
                                         ID_CREATE_SCOPE_PROBE,
                                         ID_BEGIN_SIMULATION,
                                         0,
                                         ID_WRITE_CONFIG_SERIAL,
                                         0,
                                         ID_APP_ABOUT,
                                         ID_CONTEXT_HELP};
    return bar;
}

} // namespace kd20
