/*
 * Lets the user switch the C functions of CAMs on and off, through a tree of CAMs beside a stack
 * of views, or for one CAM alone. The nodes of a grouping scheme sort the CAMs by instance, type
 * or chip and insert tree entries that each own a view. Selecting an entry loads the CAMs' method
 * states into its view, and leaving it writes the view back, so the next entry reads up-to-date
 * CAMs. In states, 2 means mixed and -1 means there is nothing to show. The settings dialog saves
 * the states before it builds the tree and puts them back on Cancel.
 */
#include "ccode/ui/McuBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "ccode/McuCode.h"
#include "ccode/McuDisplayManager.h"
#include "ccode/McuFunctionBank.h"
#include "ccode/ui/McuCheckView.h"
#include "ccode/ui/McuCodeView.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"

namespace {

constexpr const char* kNotReconfigurable = "Cannot display C Code:    Chip not Reconfigurable";

McuDisplayManager& Display() {
    return Singleton<McuDisplayManager>::Instance();
}

// Gives null when the CAM's code object is not an McuCode, so callers test the result before using
// it.
McuCode* CodeOf(CAMg* cam) {
    return dynamic_cast<McuCode*>(&cam->GetMcuCode());
}

// A code object without variables counts as no code, the same as a failed cast.
bool HasCode(CAMg* cam) {
    McuCode* code = CodeOf(cam);
    return code && code->GetVariableCount() >= 1;
}

// The chip is looked up by its id on each call. Null stands for a CAM on no chip, which MayShow
// accepts and McuChipNode::Build leaves out.
chip* ChipOf(CAMg* cam) {
    return Singleton<ChipManager>::Instance().FindChipById(ChipFromCAM(*cam).GetChipId());
}

// A CAM may be shown when it is on no chip or on a reconfigurable one.
bool MayShow(CAMg* cam) {
    chip* c = ChipOf(cam);
    return !c || c->IsDynamic();
}

// With the option off, CAMs without code pass too. The chip plays no part here, so a CAM on a chip
// that is not reconfigurable can still get a tree entry, with a message in its view.
bool Qualifies(CAMg* cam) {
    return HasCode(cam) || !Display().onlyShowProgrammable;
}

// Passing true limits the state to the CAM's current function list, where WriteValue passes false
// to reach the rest as well. -1 means the CAM has no McuCode.
int CamState(CAMg* cam) {
    McuCode* code = CodeOf(cam);
    return code ? code->GetMethodState(true).GetState() : -1;
}

// Folds the states of several CAMs into one check box value. CAMs at -1 are skipped, so -1, 1, 1
// gives 1, while 1, 0 gives 2 for mixed. An empty list gives -1, which SetBox shows as a disabled
// box.
int Combined(const McuCamList& cams) {
    int running = -1;
    for (CAMg* cam : cams) {
        const int s = CamState(cam);
        if (s == -1)
            continue;
        // The first real state is taken as it is. Once the value is 2 it stays 2, since a later
        // state either equals it or differs and gives 2 again.
        running = running == -1 ? s : running == s ? running : 2;
    }
    return running;
}

// Every function of the CAM (also outside its current list) takes the value;
// 2 changes nothing.
void WriteValue(CAMg* cam, int value) {
    McuCode* code = CodeOf(cam);
    if (!code)
        return;
    // SetAll works on a local copy, so the change reaches the CAM only through SetMethodState.
    McuMethodState state = code->GetMethodState(false);
    state.SetAll(value);
    code->SetMethodState(state);
}

std::string Name(CAMg* cam) {
    return cam->GetUserVisibleInstanceName();
}

// The library name is part of the key, so modules with the same id in two libraries form two
// types.
std::string TypeKey(CAMg* cam) {
    return cam->GetLibraryName() + "\\" + cam->GetModuleId();
}

// A state of -1 shows as an unchecked, disabled box; 0, 1 and 2 are passed on as they are and
// enable it.
void SetBox(McuCheckView& view, const std::string& label, int state, const void* key) {
    view.SetCheck(label, state == -1 ? 0 : state, key);
    view.EnableCheckBox(label, state != -1, key);
}

// ---- items --------------------------------------------------------------------------

class ViewItem : public McuTreeItem {
public:
    // The stacked widget becomes the view's Qt parent, but the item decides how long the view
    // lives.
    ViewItem(McuModuleTree& tree, QWidget* view, int scheme) : m_tree(tree), m_scheme(scheme) {
        m_view = view;
        m_tree.ViewArea()->addWidget(view);
    }
    // Deleting a child widget also takes it out of its parent, so the page leaves the stack and Qt
    // does not delete it a second time.
    ~ViewItem() override { delete m_view; }
    // Refresh runs before the page is raised, so the view never comes up with the values of an
    // earlier visit. Deselecting only commits: the page stays in the stack until another one is
    // raised or the item is deleted.
    void Select(bool selected) override {
        if (selected) {
            Display().SelectScheme(m_scheme, true);
            Refresh();
            m_tree.ViewArea()->setCurrentWidget(m_view);
        } else {
            Commit();
        }
    }
    QWidget* View() const override { return m_view; }

protected:
    virtual void Refresh() = 0;
    virtual void Commit() = 0;
    McuModuleTree& m_tree;
    QWidget* m_view;
    int m_scheme;
};

// Shows the functions of a single CAM, with its own variables placed straight into the view and no
// merging. A CAM with code on a chip that is not reconfigurable gets a message instead, and one
// without code leaves the view empty.
class InstanceItem : public ViewItem {
public:
    InstanceItem(McuModuleTree& tree, CAMg* cam)
        : ViewItem(tree, new McuCodeView, kMcuSchemeInstance) {
        McuCode* code = CodeOf(cam);
        if (MayShow(cam) && code) {
            for (int i = 0; i < code->GetVariableCount(); ++i)
                View()->AddVariable(code->GetVariable(i));
            View()->SortVariables();
        } else if (HasCode(cam)) {
            View()->SetMessage(kNotReconfigurable);
        }
    }
    // The cast holds because the constructor hands an McuCodeView to the base class. The same
    // pattern is used in the other items, each with the view type it creates.
    McuCodeView* View() const { return static_cast<McuCodeView*>(m_view); }

private:
    void Refresh() override { View()->RefreshAll(); }
    void Commit() override { View()->CommitAll(); }
};

// Edits the functions of all CAMs of one type at once. The view works on m_merged, which belongs
// to no CAM; Refresh gathers the CAMs' states into it and Commit spreads them out again.
class TypeItem : public ViewItem {
public:
    TypeItem(McuModuleTree& tree, McuCamList cams)
        : ViewItem(tree, new McuCodeView, kMcuSchemeType), m_cams(std::move(cams)) {
        BuildMergedCode();
        View()->SortVariables();
    }
    McuCodeView* View() const { return static_cast<McuCodeView*>(m_view); }

private:
    // Merges each distinct function list once, as CAMs of one type that use the same list would
    // only add the same variables again. With current lists A, B, A, the third CAM is skipped.
    void BuildMergedCode() {
        std::vector<std::string> seen;
        bool anyCode = false;
        // The CAMs in the list share one type, so the folder path of the first one serves for the
        // group.
        if (!m_cams.empty())
            Singleton<McuFunctionBank>::Instance().SetGroupName(
                m_cams.front()->GetModuleFolderPath('_'));
        for (CAMg* cam : m_cams) {
            // This is noted before the skip below, so CAMs that may not be shown count too. It
            // only decides which of the two messages appears when nothing could be merged.
            anyCode = anyCode || HasCode(cam);
            McuCode* code = CodeOf(cam);
            if (!code || !MayShow(cam))
                continue;
            const std::string list = code->GetCurrentListName();
            if (std::find(seen.begin(), seen.end(), list) != seen.end())
                continue;
            seen.push_back(list);
            m_merged.MergeVariables(*code, "MergeGroup");
        }
        // The variables were merged under this list name, so that list is selected before they are
        // counted and added to the view.
        m_merged.SelectVariableList("MergeGroup");
        if (m_merged.GetVariableCount() > 0) {
            for (int i = 0; i < m_merged.GetVariableCount(); ++i)
                View()->AddVariable(m_merged.GetVariable(i));
        } else {
            View()->SetMessage(anyCode ? "Cannot display C Code:    Chip(s) not Reconfigurable"
                                       : "CAM(s) contain no C Code");
        }
    }
    void Refresh() override {
        // Pull: every association -1, then each CAM's current-list states combined.
        McuMethodState blank;
        // The value -1 marks a function as having no state yet; starting from 0 would look like a
        // function that is switched off. The present value passed to the lambda is ignored.
        m_merged.GetMethodState(false).GetMap().ForEach(
            [&](const McuMethodState::VarAssoc& key, int) {
                blank.SetFunctionState(key.variable, key.function, -1);
            });
        for (CAMg* cam : m_cams)
            if (McuCode* code = CodeOf(cam))
                blank.Merge(code->GetMethodState(true));
        // The collected state must be in m_merged before RefreshAll, because the view shows the
        // variables of m_merged.
        m_merged.SetMethodState(blank);
        View()->RefreshAll();
    }
    void Commit() override {
        // The view has to write into m_merged first, as the state handed to the CAMs is read from
        // there.
        View()->CommitAll();
        // Push: each CAM takes every merged value it holds that is not mixed.
        const McuMethodState merged = m_merged.GetMethodState(false);
        for (CAMg* cam : m_cams)
            if (McuCode* code = CodeOf(cam)) {
                // Starting from the CAM's own complete state keeps the functions that the merged
                // state lacks or holds as mixed.
                McuMethodState own = code->GetMethodState(false);
                own.Apply(merged);
                code->SetMethodState(own);
            }
    }
    McuCamList m_cams;
    McuCode m_merged;
};

// Lists the CAMs with one check box each, which stands for all functions of that CAM. The
// constructor receives the unfiltered list and sorts out by itself which CAMs get a box.
class InstanceHeaderItem : public ViewItem {
public:
    InstanceHeaderItem(McuModuleTree& tree, McuCamList cams)
        : ViewItem(tree, new McuCheckView, kMcuSchemeTree), m_cams(std::move(cams)) {
        View()->SetTitle("Instance Name");
        for (CAMg* cam : m_cams) {
            // A box with this longer label stays off and disabled. Refresh and Commit repeat the
            // test and skip such CAMs, so they never look for it under the plain name.
            if (HasCode(cam) && !MayShow(cam)) {
                const std::string label = Name(cam) + "  (Chip Not Reconfigurable)";
                View()->AddCheckBox(label, 0, cam);
                View()->EnableCheckBox(label, false, cam);
            } else if (HasCode(cam)) {
                // The 1 is only a starting value; Refresh puts in the real state before the page
                // is raised.
                View()->AddCheckBox(Name(cam), 1, cam);
            } else if (!Display().onlyShowProgrammable) {
                View()->AddCheckBox(Name(cam), 0, cam);
                View()->EnableCheckBox(Name(cam), false, cam);
            }
        }
        View()->SortCheckBoxes();
    }
    McuCheckView* View() const { return static_cast<McuCheckView*>(m_view); }

private:
    void Refresh() override {
        for (CAMg* cam : m_cams)
            if (HasCode(cam) && MayShow(cam))
                SetBox(*View(), Name(cam), CamState(cam), cam);
    }
    // A box left at mixed hands 2 to WriteValue, which then leaves the CAM's functions as they
    // are.
    void Commit() override {
        for (CAMg* cam : m_cams)
            if (HasCode(cam) && MayShow(cam))
                WriteValue(cam, View()->GetCheck(Name(cam), cam));
    }
    McuCamList m_cams;
};

// Code flag: some CAM has C code; shown flag: from that CAM on, one may be shown.
std::pair<bool, bool> ScanCamList(const McuCamList& cams) {
    bool code = false, shown = false;
    for (CAMg* cam : cams) {
        // The flag stays set once a CAM with code has been met, so the test below depends on the
        // list's order.
        code = code || HasCode(cam);
        if (code && MayShow(cam))
            shown = true;
    }
    return {code, shown};
}

// Lists the CAM types with one check box each. McuTypeNode::Build creates it empty, inserts it
// into the tree, calls AddType for each type and Finish once at the end.
class TypeHeaderItem : public ViewItem {
public:
    explicit TypeHeaderItem(McuModuleTree& tree)
        : ViewItem(tree, new McuCheckView, kMcuSchemeTree) {
        View()->SetTitle("CAM Type");
    }
    McuCheckView* View() const { return static_cast<McuCheckView*>(m_view); }
    void AddType(const std::string& key, const McuCamList& cams) {
        const auto [code, shown] = ScanCamList(cams);
        // The note is added only when the type has code but none of it may be shown. A type
        // without code keeps its plain key, and its box is disabled below.
        const std::string label = !code || shown ? key : key + "  (Chip(s) not Reconfigurable)";
        View()->AddCheckBox(label, 0, nullptr);
        if (!(code && shown))
            View()->EnableCheckBox(label, false, nullptr);
        m_types[key] = cams;
    }
    // Sorting waits until the last type is in, since boxes are added in the order in which the
    // types were first met.
    void Finish() { View()->SortCheckBoxes(); }

private:
    void Refresh() override {
        for (const auto& [key, cams] : m_types) {
            const auto [code, shown] = ScanCamList(cams);
            // Types that pass this test were added without the note, so the plain key is the label
            // of their box. Commit relies on the same rule.
            if (code && shown)
                SetBox(*View(), key, Combined(cams), nullptr);
        }
    }
    void Commit() override {
        for (const auto& [key, cams] : m_types) {
            const auto [code, shown] = ScanCamList(cams);
            if (!(code && shown))
                continue;
            const int value = View()->GetCheck(key, nullptr);
            for (CAMg* cam : cams)
                WriteValue(cam, value);
        }
    }
    std::map<std::string, McuCamList> m_types;
};

// AddChip, Refresh and Commit of the chip list must name the same box, so they all take its label
// from here.
std::string ChipLabel(const chip& c) {
    return c.IsDynamic() ? const_cast<chip&>(c).GetName()
                         : const_cast<chip&>(c).GetName() + "  (Not Reconfigurable)";
}

// Offers a single check box that switches the functions of all CAMs listed for the chip. When the
// chip is not reconfigurable the box stays disabled, and both Refresh and Commit do nothing.
class ChipItem : public ViewItem {
public:
    ChipItem(McuModuleTree& tree, chip* c, McuCamList cams)
        : ViewItem(tree, new McuCheckView, kMcuSchemeTree), m_chip(c), m_cams(std::move(cams)) {
        View()->SetTitle(ChipLabel(*c));
        View()->AddCheckBox(kBox, 0, nullptr);
        if (!c->IsDynamic())
            View()->EnableCheckBox(kBox, false, nullptr);
    }
    McuCheckView* View() const { return static_cast<McuCheckView*>(m_view); }
    static constexpr const char* kBox = "Generate CAM C Code";

private:
    void Refresh() override {
        if (m_chip->IsDynamic())
            SetBox(*View(), kBox, Combined(m_cams), nullptr);
    }
    void Commit() override {
        if (!m_chip->IsDynamic())
            return;
        // A mixed box gives 2, so CAMs with differing settings keep them unless the user sets the
        // box to a definite value.
        const int value = View()->GetCheck(kBox, nullptr);
        for (CAMg* cam : m_cams)
            WriteValue(cam, value);
    }
    chip* m_chip;
    McuCamList m_cams;
};

// Lists the chips with one check box each, filled through AddChip and sorted by Finish, in the
// same order of calls as TypeHeaderItem.
class ChipHeaderItem : public ViewItem {
public:
    explicit ChipHeaderItem(McuModuleTree& tree)
        : ViewItem(tree, new McuCheckView, kMcuSchemeTree) {
        View()->SetTitle("Chip Name");
    }
    McuCheckView* View() const { return static_cast<McuCheckView*>(m_view); }
    void AddChip(chip* c, const McuCamList& cams) {
        View()->AddCheckBox(ChipLabel(*c), 0, c);
        // Boxes start out disabled. Refresh enables those of reconfigurable chips through SetBox,
        // provided that at least one CAM of the chip has a state.
        View()->EnableCheckBox(ChipLabel(*c), false, c);
        m_chips.emplace_back(c, cams);
    }
    void Finish() { View()->SortCheckBoxes(); }

private:
    void Refresh() override {
        for (const auto& [c, cams] : m_chips)
            if (c->IsDynamic())
                SetBox(*View(), ChipLabel(*c), Combined(cams), c);
    }
    void Commit() override {
        for (const auto& [c, cams] : m_chips) {
            if (!c->IsDynamic())
                continue;
            const int value = View()->GetCheck(ChipLabel(*c), c);
            for (CAMg* cam : cams)
                WriteValue(cam, value);
        }
    }
    std::vector<std::pair<chip*, McuCamList>> m_chips;
};

} // namespace

// ---- scheme nodes -------------------------------------------------------------------

void McuTreeSchemeNode::BuildChildren(McuModuleTree& tree, QTreeWidgetItem* item,
                                      const McuCamList& cams) {
    // The children receive only the CAMs of the entry they hang under, which is how a nested
    // grouping narrows down step by step.
    for (const auto& child : m_children)
        child->Build(tree, item, cams);
}

// Adds one entry per qualifying CAM, either below a header entry or directly under the parent,
// depending on m_header.
void McuInstanceNode::Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) {
    QTreeWidgetItem* under = parent;
    bool first = true;
    for (CAMg* cam : cams) {
        if (!Qualifies(cam))
            continue;
        // The header is made only when the first qualifying CAM turns up, so a list without any
        // leaves no empty header behind. It gets the whole list because it does its own filtering.
        if (first && m_header)
            under = tree.Insert(parent, "Instance Name",
                                std::make_unique<InstanceHeaderItem>(tree, cams), true);
        first = false;
        QTreeWidgetItem* item =
            tree.Insert(under, Name(cam), std::make_unique<InstanceItem>(tree, cam), false);
        // Nodes below a single CAM see a list holding just that one.
        BuildChildren(tree, item, McuCamList{cam});
    }
}

// Collects the CAMs by type first and builds the entries afterwards, since a type's entry needs
// its complete list. Without a qualifying CAM nothing is inserted, not even the header.
void McuTypeNode::Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) {
    std::vector<std::pair<std::string, McuCamList>> types; // first-seen order
    for (CAMg* cam : cams) {
        if (!Qualifies(cam))
            continue;
        const std::string key = TypeKey(cam);
        auto it =
            std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == key; });
        if (it == types.end())
            types.push_back({key, {cam}});
        else
            it->second.push_back(cam);
    }
    if (types.empty())
        return;
    QTreeWidgetItem* under = parent;
    TypeHeaderItem* header = nullptr;
    if (m_header) {
        auto owned = std::make_unique<TypeHeaderItem>(tree);
        // Ownership moves to the tree in the next step, so a plain pointer is kept for adding the
        // types. It stays valid until the tree is cleared.
        header = owned.get();
        under = tree.Insert(parent, "CAM Type", std::move(owned), true);
    }
    for (const auto& [key, list] : types) {
        if (header)
            header->AddType(key, list);
        QTreeWidgetItem* item =
            tree.Insert(under, key, std::make_unique<TypeItem>(tree, list), false);
        BuildChildren(tree, item, list);
    }
    if (header)
        header->Finish();
}

// Works like McuTypeNode::Build but groups by chip pointer, so two chips with the same name remain
// separate entries. CAMs on no chip do not appear in this grouping.
void McuChipNode::Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) {
    std::vector<std::pair<chip*, McuCamList>> chips;
    for (CAMg* cam : cams) {
        chip* c = ChipOf(cam);
        if (!c || !Qualifies(cam))
            continue;
        auto it = std::find_if(chips.begin(), chips.end(),
                               [&](const auto& entry) { return entry.first == c; });
        if (it == chips.end())
            chips.push_back({c, {cam}});
        else
            it->second.push_back(cam);
    }
    if (chips.empty())
        return;
    QTreeWidgetItem* under = parent;
    ChipHeaderItem* header = nullptr;
    if (m_header) {
        auto owned = std::make_unique<ChipHeaderItem>(tree);
        header = owned.get();
        under = tree.Insert(parent, "Chip Name", std::move(owned), true);
    }
    for (const auto& [c, list] : chips) {
        if (header)
            header->AddChip(c, list);
        QTreeWidgetItem* item =
            tree.Insert(under, c->GetName(), std::make_unique<ChipItem>(tree, c, list), false);
        BuildChildren(tree, item, list);
    }
    if (header)
        header->Finish();
}

// ---- the tree -----------------------------------------------------------------------

McuModuleTree::McuModuleTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // The column is as wide as its longest name: a tree narrower than that scrolls rather
    // than cut the names.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // This connection drives the exchange between views and CAMs: each change of the current entry
    // commits the old view and refreshes the new one.
    connect(this, &QTreeWidget::currentItemChanged, this, &McuModuleTree::OnCurrentChanged);
}

McuModuleTree::~McuModuleTree() {
    // With signals blocked, Clear drops the selection without committing the view. A dialog that
    // wants the last edits must have the tree write them back before it is destroyed.
    blockSignals(true);
    Clear();
}

// Has to run before schemes are added or loaded, because the items need the view area and the
// nodes need the list of CAMs. That list is gathered once, here.
void McuModuleTree::Init(QStackedWidget* viewArea) {
    m_viewArea = viewArea;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if ((*it)->GetObjectType() == kObjectCam)
            m_cams.push_back(*it);
    Display().SelectScheme(kMcuSchemeTree, true);
    m_messageView = new QLabel;
    m_messageView->setObjectName("TreeMessage");
    m_messageView->setAlignment(Qt::AlignCenter);
    m_viewArea->addWidget(m_messageView);
    ShowMessage("No Tree Loaded");
    // The tree stays disabled until AddScheme supplies the first scheme.
    setEnabled(false);
}

void McuModuleTree::ShowMessage(const std::string& text) {
    m_message = text;
    // Before Init there is no label to write to, so the text is only remembered.
    if (!m_messageView)
        return;
    m_messageView->setText(QString::fromStdString(text));
    m_viewArea->setCurrentWidget(m_messageView);
}

void McuModuleTree::AddScheme(std::unique_ptr<McuTreeScheme> scheme) {
    const bool first = m_schemes.empty();
    // The name is read before the move below, which leaves the pointer null.
    const std::string name = scheme->GetName();
    m_schemes[name] = std::move(scheme);
    setEnabled(true);
    if (first) {
        Display().SelectScheme(kMcuSchemeTree, true);
        ShowMessage("Select A Grouping Scheme");
    }
}

QTreeWidgetItem* McuModuleTree::Insert(QTreeWidgetItem* parent, const std::string& text,
                                       std::unique_ptr<McuTreeItem> item, bool header) {
    auto* node = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    node->setToolTip(0, QString::fromStdString(text));
    // The flag is stored on the node so that later inserts can tell headers from ordinary entries.
    node->setData(0, Qt::UserRole, header);
    QTreeWidgetItem* root = parent ? parent : invisibleRootItem();
    int at = root->childCount();
    if (!header) // sorted among the non-header items, headers after their siblings
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* sibling = root->child(i);
            // This is a plain character comparison, so Gain10 comes before Gain2. Because only a
            // greater text stops the search, an entry with an equal text lands behind the existing
            // one.
            if (!sibling->data(0, Qt::UserRole).toBool() && sibling->text(0).toStdString() > text) {
                at = i;
                break;
            }
        }
    root->insertChild(at, node);
    // Expanding takes effect only once the node belongs to a tree, so it follows the insertion.
    node->setExpanded(true);
    // The map owns the item and finds it by its node, which ItemOf uses when the selection
    // changes.
    m_items[node] = std::move(item);
    return node;
}

// A null node is simply not found, so OnCurrentChanged may pass on an empty selection unchecked.
McuTreeItem* McuModuleTree::ItemOf(QTreeWidgetItem* item) const {
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : it->second.get();
}

// The old item goes first: its commit must reach the CAMs before the new item reads them.
// Otherwise a function switched off for a type would still show as on in the entry of one of its
// CAMs.
void McuModuleTree::OnCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (McuTreeItem* old = ItemOf(before))
        old->Select(false);
    if (McuTreeItem* item = ItemOf(now))
        item->Select(true);
}

void McuModuleTree::Clear() {
    setCurrentItem(nullptr); // the selected item writes its view back
    // The selection is dropped beforehand, while m_items can still find the item to commit.
    // Afterwards the keys of m_items point to deleted nodes, so the map is emptied at once, which
    // also deletes the views.
    QTreeWidget::clear();
    m_items.clear();
}

// Clears the tree before it looks up the name, so the selected view is written back even when no
// such scheme exists. In that case the tree stays empty and Reload does nothing.
void McuModuleTree::LoadScheme(const std::string& name) {
    Display().SelectScheme(kMcuSchemeTree, true);
    ShowMessage("Loading Tree...");
    Clear();
    m_current = nullptr;
    auto it = m_schemes.find(name);
    if (it == m_schemes.end()) {
        ShowMessage("Error Loading Tree Scheme");
        return;
    }
    m_current = it->second.get();
    // A null parent makes the scheme's outermost nodes insert at the top level.
    for (const auto& node : m_current->Nodes())
        node->Build(*this, nullptr, m_cams);
    // As wide as the longest name, up to a width past which the tree scrolls.
    const int wanted =
        sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // A wanted width of 250 is kept, while 600 is cut to 420.
    setMinimumWidth(std::min(wanted, 420));
    if (topLevelItemCount() > 0) {
        // Selecting the first entry refreshes its view and raises it over the loading message, so
        // the stored message is cleared too.
        setCurrentItem(topLevelItem(0));
        m_message.clear();
    } else {
        Display().SelectScheme(kMcuSchemeTree, true);
        ShowMessage("No CAM C Code Found");
    }
}

void McuModuleTree::Reload() {
    if (m_current)
        LoadScheme(m_current->GetName());
}

// ---- display options ----------------------------------------------------------------

McuDisplayDlg::McuDisplayDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("C Code Display Options");
    const McuDisplayManager& d = Display();
    auto make = [this](const char* text, const char* name, bool on) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    };
    m_bold = make("Show function name in bold face.", "ShowBoldFace", d.showBoldFace);
    m_description = make("Show function description.", "ShowDescription", d.showDescription);
    m_arguments = make("Show parameter arguments.", "ShowArguments", d.showArguments);
    m_highlight = make("Highlight C data types.", "HighlightParams", d.highlightParams);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* b : {m_bold, m_description, m_arguments, m_highlight})
        layout->addWidget(b);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &McuDisplayDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &McuDisplayDlg::reject);
}

// The shared options change only here, so Cancel leaves them alone. Redrawing is left to
// RunDisplayOptions, which notifies the observers after the dialog was accepted.
void McuDisplayDlg::accept() {
    McuDisplayManager& d = Display();
    d.showBoldFace = m_bold->isChecked();
    d.showDescription = m_description->isChecked();
    d.showArguments = m_arguments->isChecked();
    d.highlightParams = m_highlight->isChecked();
    QDialog::accept();
}

// ---- CAM C Code Functions -----------------------------------------------------------

McuSettingsDlg::McuSettingsDlg(const McuUiContext& context)
    : QDialog(context.parent), m_context(context) {
    setWindowTitle("CAM C Code Functions");
    // The states must be saved before the tree is loaded, because from then on each change of
    // selection writes into the CAMs.
    SaveMethodStates();
    m_groupBy = new QComboBox(this);
    m_groupBy->setObjectName("GroupBy");
    // The tree is created ahead of the view area. Qt deletes children in the order they were
    // added, so the tree's items delete their views while the stack still exists.
    m_tree = new McuModuleTree(this);
    m_tree->setObjectName("Tree");
    m_onlyProgrammable = new QCheckBox("Only show programmable items.", this);
    m_onlyProgrammable->setObjectName("OnlyShowProgrammable");
    m_viewArea = new QStackedWidget(this);
    m_viewArea->setMinimumSize(360, 300);
    auto* display = new QPushButton("Display Options...", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Group By", this));
    left->addWidget(m_groupBy);
    left->addWidget(m_tree, 1);
    left->addWidget(m_onlyProgrammable);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_viewArea, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(display);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    m_tree->Init(m_viewArea);
    auto instance = std::make_unique<McuTreeScheme>("Instance Name");
    instance->AddNode(std::make_unique<McuInstanceNode>(true));
    auto type = std::make_unique<McuTreeScheme>("CAM Type");
    auto typeNode = std::make_unique<McuTypeNode>(true);
    // No header here, so the CAMs hang directly below their type.
    typeNode->AddChild(std::make_unique<McuInstanceNode>(false));
    type->AddNode(std::move(typeNode));
    auto chips = std::make_unique<McuTreeScheme>("Chip Name");
    auto chipNode = std::make_unique<McuChipNode>(true);
    // Below each chip the CAMs appear twice, once as a plain list and once grouped by type. Both
    // groups have a header to keep them apart, for example chip, CAM Type, type, CAM.
    chipNode->AddChild(std::make_unique<McuInstanceNode>(true));
    auto chipTypes = std::make_unique<McuTypeNode>(true);
    chipTypes->AddChild(std::make_unique<McuInstanceNode>(false));
    chipNode->AddChild(std::move(chipTypes));
    chips->AddNode(std::move(chipNode));
    m_tree->AddScheme(std::move(instance));
    m_tree->AddScheme(std::move(type));
    m_tree->AddScheme(std::move(chips));

    // These texts must match the scheme names above, since OnGroupBy hands the chosen text to
    // LoadScheme as the name.
    m_groupBy->addItems({"CAM Type", "Chip Name", "Instance Name"});
    m_groupBy->setCurrentText("CAM Type");
    m_tree->LoadScheme("CAM Type");
    m_onlyProgrammable->setChecked(Display().onlyShowProgrammable);

    // The signals are connected after the controls have their starting values, so setting those
    // does not load the tree again.
    connect(m_groupBy, &QComboBox::currentTextChanged, this, &McuSettingsDlg::OnGroupBy);
    connect(m_onlyProgrammable, &QCheckBox::toggled, this, &McuSettingsDlg::OnOnlyProgrammable);
    connect(display, &QPushButton::clicked, this, &McuSettingsDlg::OnDisplayOptions);
    connect(buttons, &QDialogButtonBox::accepted, this, &McuSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &McuSettingsDlg::reject);
}

// Keeps the complete state of each object, including functions outside its current list, because
// WriteValue changes those as well.
void McuSettingsDlg::SaveMethodStates() {
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        m_snapshot[(*it)->GetObjectId()] = (*it)->GetMcuCode().GetMethodState(false).Save();
}

void McuSettingsDlg::RestoreMethodStates() {
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        McuMethodState state;
        // Goes through the objects present now and finds their saved text by id.
        auto found = m_snapshot.find((*it)->GetObjectId());
        state.Load(found == m_snapshot.end() ? std::string() : found->second);
        (*it)->GetMcuCode().SetMethodState(state);
    }
}

void McuSettingsDlg::OnGroupBy() {
    m_tree->LoadScheme(m_groupBy->currentText().toStdString());
}

void McuSettingsDlg::OnOnlyProgrammable() {
    Display().onlyShowProgrammable = m_onlyProgrammable->isChecked();
    // The option is applied while the entries are built, so the tree has to be rebuilt. Reloading
    // also writes the selected view back first.
    m_tree->Reload();
}

namespace {

// The display options over a dialog; the views redraw when they were accepted.
void RunDisplayOptions(QWidget* parent) {
    McuDisplayDlg dialog(parent);
    if (Feedback().RunDialog(dialog) == QDialog::Accepted)
        Display().NotifyObservers();
}

} // namespace

void McuSettingsDlg::OnDisplayOptions() {
    RunDisplayOptions(this);
}

void McuSettingsDlg::accept() {
    m_tree->LoadScheme(""); // the selected item writes its view into the CAMs
    // This is called without comparing states, so OK marks the circuit as modified even if nothing
    // was changed.
    m_context.SetModified();
    QDialog::accept();
}

void McuSettingsDlg::reject() {
    m_tree->LoadScheme("");
    // Loading above has just written the selected view into the CAMs, so the restore must come
    // after it to undo that along with the earlier edits.
    RestoreMethodStates();
    QDialog::reject();
}

// ---- one CAM's functions ------------------------------------------------------------

McuModuleSettingsDlg::McuModuleSettingsDlg(CAMg& cam, const McuUiContext& context)
    : QDialog(context.parent), m_context(context) {
    setWindowTitle(QString::fromStdString("\"" + Name(&cam) + "\" C Code Functions"));
    Display().SelectScheme(kMcuSchemeInstance, true);
    m_view = new McuCodeView(this);
    m_view->setMinimumSize(360, 300);
    McuCode* code = CodeOf(&cam);
    // A CAM that may not be shown gets the message only if it has code; otherwise the view stays
    // empty.
    if (!MayShow(&cam)) {
        if (HasCode(&cam))
            m_view->SetMessage(kNotReconfigurable);
    } else if (code) {
        for (int i = 0; i < code->GetVariableCount(); ++i)
            m_view->AddVariable(code->GetVariable(i));
        m_view->SortVariables();
        // No tree entry is selected here to refresh the view, so the dialog loads the states
        // itself.
        m_view->RefreshAll();
    }
    auto* display = new QPushButton("Display Options...", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(display);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
    connect(display, &QPushButton::clicked, this, [this] { RunDisplayOptions(this); });
    connect(buttons, &QDialogButtonBox::accepted, this, &McuModuleSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &McuModuleSettingsDlg::reject);
}

void McuModuleSettingsDlg::accept() {
    // This is the one point where the dialog commits its view. No change of selection writes it
    // back midway, so unlike McuSettingsDlg it takes no snapshot.
    m_view->CommitAll();
    m_context.SetModified();
    QDialog::accept();
}
