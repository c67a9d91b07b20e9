/*
 * Holds the program's commands, menus and toolbars as constant tables that carry ids and texts but
 * no behaviour. CommandSpecs describes each command once, and the other tables refer to those rows
 * by id. The functions returning a reference build a static vector on the first call and hand out
 * that same vector afterwards, so callers can keep the reference. BodeMenu and PoleZeroMenu
 * instead build a small vector on each call, chosen by the toolbar button that was pressed. An id
 * placed in a menu or toolbar here also has its row in CommandSpecs, and a new one needs both
 * entries.
 */
#include "filtertool/ui/FilterCommands.h"

namespace kfilter {

// The columns are the id, the menu text with its mnemonic, the shortcut, the icon name and the
// status text. A trailing true is given to commands that switch something on or off or pick one of
// several modes, such as ID_VIEW_TOOLBAR or ID_LOG_SCALE; rows without it rely on CommandSpec's
// default.
const std::vector<CommandSpec>& CommandSpecs() {
    // A command must be found by its id, never by its text: "Zoom Fit", "Auto Zoom" and "Setup..."
    // each stand in several rows. Where a row names its key twice, as ID_FILE_NEW does after the
    // tab and again in the shortcut column, the two are separate strings and have to be changed
    // together. ID_COMMIT_EDIT lists two keys in one shortcut string, Return and the keypad's
    // Enter.
    static const std::vector<CommandSpec> specs = {
        {ID_FILE_NEW, "&New File\tCtrl+N", "Ctrl+N", "document-new", "Create a new document"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O", "document-open", "Open an existing document"},
        {ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S", "document-save", "Save the active document"},
        {ID_FILE_SAVE_AS, "Save &As...", "", "document-save-as",
         "Save the active document with a new name"},
        {ID_FILE_PRINT_SETUP, "Print Set&up...", "", "", "Change the printer and printing options"},
        {ID_FILE_PRINT, "&Print...", "Ctrl+P", "", "Print the plots"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "", "", "Preview the plots as printed"},
        {ID_APP_ABOUT, "&About KorvaneFilter...", "", "help-about",
         "Display program information, version number and copyright"},
        {ID_APP_EXIT, "E&xit", "", "application-exit", "Quit the application"},
        {ID_HELP_FINDER, "&Help Topics", "", "help-contents", "List Help topics"},
        {ID_CONTEXT_HELP, "&What's This? (Context Help)\tF1", "F1", "help-whatsthis",
         "Display help for clicked on buttons, menus and windows"},
        {ID_HELP, "Help\tShift+F1", "Shift+F1", "", "Display help for current task or command"},
        {ID_NEXT_PANE, "Next Pane", "F6", "", "Switch to the next window pane"},
        {ID_PREV_PANE, "Previous Pane", "Shift+F6", "", "Switch back to the previous window pane"},
        {ID_VIEW_TOOLBAR, "&Toolbar", "", "", "Show or hide the toolbar", true},
        {ID_VIEW_STATUS_BAR, "&Status Bar", "", "", "Show or hide the status bar", true},
        {ID_COMMIT_EDIT, "Enter", "Return; Enter", "", "Apply the edited parameter"},
        {ID_EXPORT_CSV, "Frequency Response Data (.csv)", "", "", "Export the frequency response"},
        {ID_PREFERENCES, "&Preferences", "", "preferences-system", "Program preferences"},
        {ID_TRANSFER_FUNCTION, "Transfer &Function", "", "", "Edit the transfer function"},
        {ID_ZOOM_FIT, "&Zoom Fit", "", "zoom-fit-best", "Fit both plots to the design"},
        {ID_ZOOM_AREA, "Zoom &Area", "", "zoom-in", "Zoom to a rectangle dragged on a plot", true},
        {ID_CAM_LIST, "CAM Listing", "", "", "Show or hide the CAM listing", true},
        {ID_PRINT_LISTING, "Print Listing", "", "document-print", "Print the CAM listing"},
        {ID_DOCK_CAM_LIST, "Dock Window", "", "", "Dock or float the CAM listing", true},
        {ID_SEND_FILTER, "&Send Filter to KorvaneDesigner2", "", "go-next",
         "Build the filter in KorvaneDesigner2"},
        {ID_POLE_ZERO_PLOT, "&Pole Zero Plot", "", "", "Show or hide the pole-zero plot", true},
        {ID_BODE_PLOT, "Frequency/Phase (&Bode Plot)", "", "", "Show or hide the Bode plot", true},
        {ID_UPDATE_FILTER, "Update Filter from KorvaneDesigner2", "", "go-previous",
         "Read the filter back from KorvaneDesigner2"},
        {ID_NEW_INSTANCE, "New &Filter Instance", "", "", "Add a filter instance to the document"},
        {ID_MANAGE_INSTANCES, "&Manage Filter Instances", "", "",
         "Clock settings and filter instances"},
        {ID_LOAD_INSTANCES, "&Load Filter Instances from KorvaneDesigner2", "", "",
         "Load the filter instances stored in KorvaneDesigner2"},
        {ID_PAN_AREA, "Pan Area", "", "transform-move", "Pan a plot by dragging it", true},
        {ID_PRINT_BODE, "Print Frequency Response Plot on one page...", "", "document-print",
         "Print frequency response plot"},
        {ID_PRINT_POLE_ZERO, "Print Pole/Zero Plot on one page...", "", "document-print",
         "Print pole/zero plot"},
        {ID_PRINT_REPORT, "&Print Filter Design Report...\tCtrl+P", "", "document-print",
         "Print the filter design report"},
        {ID_PREVIEW_REPORT, "Preview Filter Design Report...", "", "",
         "Preview the filter design report"},
        {ID_PREVIEW_BODE, "Preview Frequency Response Plot on one page...", "", "",
         "Preview the frequency response plot"},
        {ID_PREVIEW_POLE_ZERO, "Preview Pole/Zero Plot on one page...", "", "",
         "Preview the pole/zero plot"},
        {ID_SETUP_BODE, "Setup...", "", "", "Printer setup"},
        {ID_SETUP_POLE_ZERO, "Setup...", "", "", "Printer setup"},
        {ID_EXPORT_BODE_IMAGE, "Frequency Response Image (.bmp;.jpg;.gif;.png)", "", "",
         "Export the frequency response plot as an image"},
        {ID_EXPORT_POLE_ZERO_IMAGE, "Pole/Zero Plot Image (.bmp;.jpg;.gif;.png)", "", "",
         "Export the pole/zero plot as an image"},
        {ID_EXPORT_REPORT, "Filter Design Report (.html)", "", "",
         "Export the filter design report"},
        {ID_MAGNITUDE, "Magnitude", "", "", "Show or hide the magnitude curve", true},
        {ID_PHASE, "Phase", "", "", "Show or hide the phase curve", true},
        {ID_DELAY, "Delay", "", "", "Show or hide the group delay curve", true},
        {ID_PZ_SETTINGS, "Settings", "", "", "Zoom and shading of the pole-zero plot"},
        {ID_CURSOR, "Cursor", "", "", "Show or hide the cursor", true},
        {ID_FREQUENCY, "Frequency", "", "", "The frequency axis"},
        {ID_LOG_SCALE, "Log Scale", "", "", "", true},
        {ID_LINEAR_SCALE, "Linear Scale", "", "", "", true},
        {ID_FIT_FREQUENCY, "Zoom Fit", "", "", ""},
        {ID_DECIBELS, "Decibels (dB)", "", "", "", true},
        {ID_VOLTS_PER_VOLT, "Volts per Volt (V/V)", "", "", "", true},
        {ID_FIT_MAGNITUDE, "Zoom Fit", "", "", ""},
        {ID_WRAP_PHASE, "Wrap Phase (-PI to PI)", "", "", "", true},
        {ID_FIT_PHASE, "Zoom Fit", "", "", ""},
        {ID_RADIANS, "Radians", "", "", "", true},
        {ID_DEGREES, "Degrees", "", "", "", true},
        {ID_FIT_DELAY, "Zoom Fit", "", "", ""},
        {ID_GROUP_DELAY, "Group Delay (s)", "", "", "", true},
        {ID_AUTO_PHASE, "Auto Zoom", "", "", "", true},
        {ID_AUTO_DELAY, "Auto Zoom", "", "", "", true},
        {ID_AUTO_MAGNITUDE, "Auto Zoom", "", "", "", true},
        {ID_AUTO_FREQUENCY, "Auto Zoom", "", "", "", true},
        {ID_SHOW_PARAMETER_LINES, "Show Parameter Lines", "", "", "", true},
        {ID_PZ_FREQUENCY_CURSOR, "Frequency", "", "", "", true},
        {ID_PZ_Q_CURSOR, "Quality Factor", "", "", "", true},
        {ID_PZ_AUTO_ZOOM, "Auto Zoom", "", "", "", true},
        {ID_PZ_ZOOM_FIT, "Zoom Fit", "", "", ""},
        {ID_SHADE_NYQUIST, "Shade Nyquist Frequency Region", "", "", "", true},
    };
    return specs;
}

// The position in this list is the submenu's number, counted from 1, and MenuBarSpec refers to it
// as a negative item. Inserting or reordering entries here therefore changes what the File menu
// shows unless its negative numbers are changed too.
const std::vector<MenuSpec>& FileSubmenus() {
    // ID_NEW_INSTANCE also stands in the Target menu; being the same id, both places run the same
    // command.
    static const std::vector<MenuSpec> menus = {
        {"New", {ID_NEW_INSTANCE, ID_FILE_NEW}},
        {"Export",
         {ID_EXPORT_REPORT, ID_EXPORT_CSV, ID_EXPORT_BODE_IMAGE, ID_EXPORT_POLE_ZERO_IMAGE}},
        {"Print", {ID_PRINT_REPORT, ID_PRINT_BODE, ID_PRINT_POLE_ZERO}},
        {"Print Preview", {ID_PREVIEW_REPORT, ID_PREVIEW_BODE, ID_PREVIEW_POLE_ZERO}},
    };
    return menus;
}

// An item has three readings by its sign: positive is a command id, 0 a separator, negative a
// submenu of FileSubmenus. Code walking the items has to test for the last two before it looks an
// id up in CommandSpecs.
const std::vector<MenuSpec>& MenuBarSpec() {
    // In the File menu -1 opens "New" (index 0 of FileSubmenus), -2 "Export", -3 "Print" and -4
    // "Print Preview". The other menus use no negative items.
    static const std::vector<MenuSpec> menus = {
        {"&File", {-1, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, -2, -3, -4, 0, ID_APP_EXIT}},
        {"&View",
         {ID_BODE_PLOT, ID_POLE_ZERO_PLOT, ID_TRANSFER_FUNCTION, 0, ID_ZOOM_FIT, ID_ZOOM_AREA,
          ID_PAN_AREA, 0, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
        {"&Target",
         {ID_SEND_FILTER, ID_UPDATE_FILTER, 0, ID_NEW_INSTANCE, ID_LOAD_INSTANCES,
          ID_MANAGE_INSTANCES}},
        {"&Settings", {ID_PREFERENCES}},
        {"&Help", {ID_HELP_FINDER, ID_CONTEXT_HELP, 0, ID_APP_ABOUT}},
    };
    return menus;
}

// The three zeros split the bar into four groups: document and report, exchange with
// KorvaneDesigner2, zoom and pan, and help. Each id used here has an icon name in its CommandSpecs
// row, which matters because half of the buttons get no text from ToolbarButtonTexts.
const std::vector<int>& ToolbarSpec() {
    static const std::vector<int> bar = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,
                                         ID_PRINT_REPORT, 0,          ID_SEND_FILTER,
                                         ID_UPDATE_FILTER, 0,         ID_ZOOM_FIT,
                                         ID_ZOOM_AREA,  ID_PAN_AREA,  0,
                                         ID_CONTEXT_HELP};
    return bar;
}

// These captions are kept apart from the menu texts because they are shorter and carry no
// mnemonic: ID_SEND_FILTER reads "To KorvaneDesigner2" here and "&Send Filter to KorvaneDesigner2"
// in the menu. An id listed here has an effect only if ToolbarSpec holds it as well.
const std::vector<ButtonText>& ToolbarButtonTexts() {
    static const std::vector<ButtonText> texts = {
        {ID_ZOOM_FIT, "Zoom Fit"},
        {ID_ZOOM_AREA, "Zoom Area"},
        {ID_PAN_AREA, "Pan Area"},
        {ID_SEND_FILTER, "To KorvaneDesigner2"},
        {ID_UPDATE_FILTER, "From KorvaneDesigner2"},
    };
    return texts;
}

// Maps a button of the Bode plot to its drop-down items, in display order. The vector is the
// caller's own copy, while the texts are string literals and stay valid for the whole run. The ids
// passed in are themselves commands, so ID_MAGNITUDE both shows or hides its curve and names the
// menu opened beside it.
std::vector<MenuItem> BodeMenu(int buttonId) {
    switch (buttonId) {
    // The print button offers the setup and preview commands of this plot only; the pole-zero plot
    // has separate ids for the same two texts.
    case ID_PRINT_BODE:
        return {{ID_SETUP_BODE, "Setup..."}, {ID_PREVIEW_BODE, "Preview..."}};
    // The two scales are alternatives, as are the units in the magnitude and phase menus.
    // ID_SHADE_NYQUIST appears again under ID_PZ_SETTINGS in PoleZeroMenu with the same id, so
    // both entries stand for one command.
    case ID_FREQUENCY:
        return {{ID_LOG_SCALE, "Log Scale"},
                {ID_LINEAR_SCALE, "Linear Scale"},
                {ID_AUTO_FREQUENCY, "Auto Zoom"},
                {ID_FIT_FREQUENCY, "Zoom Fit"},
                {ID_SHADE_NYQUIST, "Shade Nyquist Frequency Region"}};
    case ID_MAGNITUDE:
        return {{ID_DECIBELS, "Decibels (dB)"},
                {ID_VOLTS_PER_VOLT, "Volts per Volt (V/V)"},
                {ID_AUTO_MAGNITUDE, "Auto Zoom"},
                {ID_FIT_MAGNITUDE, "Zoom Fit"},
                {ID_SHOW_PARAMETER_LINES, "Show Parameter Lines"}};
    case ID_PHASE:
        return {{ID_RADIANS, "Radians"},
                {ID_DEGREES, "Degrees"},
                {ID_AUTO_PHASE, "Auto Zoom"},
                {ID_FIT_PHASE, "Zoom Fit"},
                {ID_WRAP_PHASE, "Wrap Phase (-PI to PI)"}};
    // Delay has a single unit, so ID_GROUP_DELAY has no alternative beside it.
    case ID_DELAY:
        return {{ID_GROUP_DELAY, "Group Delay (s)"},
                {ID_AUTO_DELAY, "Auto Zoom"},
                {ID_FIT_DELAY, "Zoom Fit"}};
    // An empty result means that the button has no menu on this plot. BodeMenu(ID_CURSOR) ends
    // here, for example, because that button belongs to PoleZeroMenu.
    default:
        return {};
    }
}

// The counterpart of BodeMenu for the pole-zero plot, with the same rules for ownership and for
// unknown buttons.
std::vector<MenuItem> PoleZeroMenu(int buttonId) {
    switch (buttonId) {
    case ID_PZ_SETTINGS:
        // This is the one drop-down menu with a separator. Its entry has id 0 and an empty text
        // rather than a null one, so the id is what tells it apart.
        return {{ID_PZ_AUTO_ZOOM, "Auto Zoom"},
                {ID_PZ_ZOOM_FIT, "Zoom Fit"},
                {0, ""},
                {ID_SHADE_NYQUIST, "Shade Nyquist Frequency Region"}};
    case ID_CURSOR:
        return {{ID_PZ_FREQUENCY_CURSOR, "Frequency"}, {ID_PZ_Q_CURSOR, "Quality Factor"}};
    case ID_PRINT_POLE_ZERO:
        return {{ID_SETUP_POLE_ZERO, "Setup..."}, {ID_PREVIEW_POLE_ZERO, "Preview..."}};
    default:
        return {};
    }
}

} // namespace kfilter
