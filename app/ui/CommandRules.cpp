/*
 * Decides when each listed menu and toolbar command is enabled, by pairing command ids with a rule
 * and turning the rule into a condition on the command table. ApplyCommandRules walks the list
 * once, so the handlers have to be set before it runs: an id without a handler at that moment is
 * marked as not built. The conditions are stored as functions that look up the chips, the
 * selection and the view when they are called, so they follow the program's state without being
 * applied again.
 */
#include "app/ui/CommandRules.h"

#include "app/SelectionManager.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"

#include <vector>

using namespace kd20;

namespace {

enum class Rule {
    Always,           // nothing keeps it from working (its own state may still say more)
    Selection,        // the selection is not empty
    Chip,             // the circuit has a chip
    ChipAndSelection, // a chip, and a selection to work on
    ChipAndChannel,   // a chip, and a free oscilloscope channel
    Own,              // the part that binds it gives its state
};

struct UpdateRule {
    int id;
    Rule rule;
};

// Every command of the menus and the toolbar.
const std::vector<UpdateRule>& Rules() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<UpdateRule> rules = [] {
        std::vector<UpdateRule> r = {
            {ID_FILE_NEW, Rule::Always},
            {ID_NEW_AUTOPLACE, Rule::Always},
            {ID_FILE_OPEN, Rule::Always},
            {ID_FILE_SAVE, Rule::Always},
            {ID_FILE_SAVE_AS, Rule::Always},
            {ID_REVERT, Rule::Always},
            {ID_DESIGN_REPORT, Rule::Always},
            {ID_FILE_PRINT, Rule::Always},
            {ID_FILE_PRINT_PREVIEW, Rule::Always},
            {ID_APP_EXIT, Rule::Always},
            {ID_EDIT_UNDO, Rule::Own},
            {ID_EDIT_REDO, Rule::Own},
            {ID_CUT, Rule::Selection},
            {ID_COPY, Rule::Selection},
            {ID_PASTE, Rule::Own},
            {ID_DELETE, Rule::Selection},
            {ID_SELECT_ALL, Rule::Always},
            {ID_HELP_ME_CHOOSE, Rule::Always},
            {ID_GET_NEW_CHIP, Rule::Always},
            {ID_INSERT_NEW_CAM, Rule::Chip},
            {ID_ACTIVE_CHIP_SETTINGS, Rule::Chip},
            {ID_ZOOM_IN, Rule::Always},
            {ID_ZOOM_OUT, Rule::Always},
            {ID_REFRESH, Rule::Always},
            {ID_VIEW_TOOLBAR, Rule::Own},
            {ID_VIEW_STATUS_BAR, Rule::Own},
            {ID_CHECK_SHEET, Rule::Always},
            {ID_CREATE_SIGNAL_GENERATOR, Rule::Chip},
            {ID_CREATE_SCOPE_PROBE, Rule::ChipAndChannel},
            {ID_SETUP_SIMULATION, Rule::Chip},
            {ID_BEGIN_SIMULATION, Rule::Chip},
            {ID_OSCILLOSCOPE, Rule::Always},
            {ID_WRITE_CONFIG_SERIAL, Rule::Chip},
            {ID_WRITE_CONFIG_SERIAL_SELECTED, Rule::ChipAndSelection},
            {ID_WRITE_CONFIG_FILE, Rule::Chip},
            {ID_WRITE_CONFIG_FILE_SELECTED, Rule::ChipAndSelection},
            {ID_WRITE_KHF_SERIAL, Rule::Always},
            {ID_SAVE_ALL_CAMS, Rule::Always},
            {ID_BOARD_INFORMATION, Rule::Always},
            {ID_ALGORITHMIC_METHOD, Rule::Chip},
            {ID_STATE_DRIVEN_METHOD, Rule::Always},
            {ID_VISUAL_CPP, Rule::Always},
            {ID_PREFERENCES, Rule::Always},
            {ID_SHOW_WELCOME_PAGE, Rule::Own},
            {ID_HELP_TOPICS, Rule::Always},
            {ID_CONTEXT_HELP, Rule::Always},
            {ID_APP_ABOUT, Rule::Always},
        };
        // The numbered commands are added by offset, so the ids of each group must stay
        // consecutive. The four file entries, for example, run from ID_FILE_MRU_FILE1 to
        // ID_FILE_MRU_FILE1 + 3.
        for (int i = 0; i < kChipTypeCount; ++i)
            r.push_back({ID_CHIP_TYPE_FIRST + i, Rule::Always});
        for (int i = 0; i < 10; ++i)
            r.push_back({ID_TOOL_ITEM_0 + i, Rule::Own});
        for (int i = 0; i < 4; ++i)
            r.push_back({ID_FILE_MRU_FILE1 + i, Rule::Always});
        return r;
    }();
    return rules;
}

bool HasChip() {
    return Singleton<ChipManager>::Instance().GetCount() > 0;
}

bool HasSelection() {
    return !Singleton<SelectionManager>::Instance().IsEmpty();
}

} // namespace

void ApplyCommandRules(CommandTable& c, CKD20App& app) {
    // Holds the application by reference and is copied into a stored condition, so app must live
    // as long as the table uses it. The view is fetched on each call, and without one no channel
    // counts as free. Channels are numbered from 1 to 4, and the search stops at the first free
    // one.
    auto freeChannel = [&app] {
        CKD20View* view = app.View();
        if (!view)
            return false;
        for (int channel = 1; channel <= 4; ++channel)
            if (view->GetSheet().IsScopeChannelFree(channel))
                return true;
        return false;
    };
    for (const UpdateRule& r : Rules()) {
        // This test comes before the rule, so even a command with Rule::Own is marked as not built
        // when nothing handles it.
        if (!c.HasHandler(r.id)) {
            c.SetNotBuilt(r.id); // its part comes later
            continue;
        }
        switch (r.rule) {
        case Rule::Always:
            // A state that came with the handler is left alone; the constant condition is only for
            // commands bound without one.
            if (!c.HasStateHandler(r.id))
                c.AddCondition(r.id, [] { return true; });
            break;
        case Rule::Selection:
            c.AddCondition(r.id, HasSelection);
            break;
        case Rule::Chip:
            c.AddCondition(r.id, HasChip);
            break;
        case Rule::ChipAndSelection:
            c.AddCondition(r.id, [] { return HasChip() && HasSelection(); });
            break;
        case Rule::ChipAndChannel:
            // The chip test runs first, so the channels are not searched while the circuit has no
            // chip.
            c.AddCondition(r.id, [freeChannel] { return HasChip() && freeChannel(); });
            break;
        case Rule::Own:
            break;
        }
    }
}
