#include "filtertool/ui/BasePlot.h"

#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace kfilter {

FilterPlotState& PlotState() {
    return Singleton<FilterPlotState>::Instance();
}

void EnterZoomAreaMode() {
    PlotState().zoomAreaMode = true;
    PlotState().panMode = false;
}

void LeaveZoomAreaMode() {
    PlotState().zoomAreaMode = false;
}

void TogglePanMode() {
    FilterPlotState& s = PlotState();
    s.panMode = !s.panMode;
    if (s.panMode)
        s.zoomAreaMode = false;
}

KvColour Darkened(KvColour c) {
    auto channel = [&](int shift) { return std::max(0, int((c >> shift) & 0xFF) - 75); };
    return Rgb(channel(0), channel(8), channel(16));
}

FilterUpdateHint HintOf(std::initializer_list<int> parts) {
    FilterUpdateHint hint(false);
    for (int part : parts)
        hint.flags[part] = true;
    return hint;
}

FilterUpdateHint DesignChangeHint() {
    return HintOf({0, 1, 4, 5, 6, 7});
}

// --- broadcasts ---------------------------------------------------------------------------

void SetRealisedCamsOnAllPlots(const CamPtrArray& cams) {
    for (BasePlot* p : PlotState().allPlots)
        p->SetRealisedCams(cams);
    PlotState().realisedDataShown = true;
}

void SetIdealCamsOnAllPlots(const CamPtrArray& cams) {
    for (BasePlot* p : PlotState().allPlots)
        p->SetIdealCams(cams);
}

void RefreshAllPlots(bool clearRealised) {
    for (BasePlot* p : PlotState().allPlots)
        p->Refresh(clearRealised);
}

void InvalidateAllPlots() {
    for (BasePlot* p : PlotState().allPlots)
        p->Invalidate();
}

void HideAllCursorMarks() {
    FilterPlotState& s = PlotState();
    for (BasePlot* p : s.allPlots)
        p->ToggleCursorMark(s.cursorFrequency);
    s.cursorFrequency = -1.0;
}

void SyncOtherPlots(BasePlot* plot) {
    for (BasePlot* p : PlotState().allPlots)
        if (p != plot)
            p->SyncCursorMark();
}

// --- the plot --------------------------------------------------------------------------------

BasePlot::BasePlot(QWidget* parent) : PlotWindow(parent) {
    m_idealTf.DeleteAllSections();
    m_realisedTf.DeleteAllSections();
    PlotState().allPlots.push_back(this);
}

BasePlot::~BasePlot() {
    std::vector<BasePlot*>& all = PlotState().allPlots;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

FilterInstance* BasePlot::ActiveInstance() const {
    if (!m_document || !m_document->IsValidIndex(-1))
        return nullptr;
    return &m_document->GetFilterInstance(-1);
}

PlotWindow::MouseMode BasePlot::GetMouseMode() const {
    const FilterPlotState& s = PlotState();
    if (s.zoomAreaMode)
        return MouseMode::ZoomArea;
    return s.panMode ? MouseMode::Pan : MouseMode::Normal;
}

void BasePlot::Initialise(CommandTable& commands) {
    m_commands = &commands;
    Drawing();
    CreateToolBar();
    LoadToolbar();
    BindCommands(commands);
}

void BasePlot::Refresh(bool clearRealised) {
    if (!m_document)
        return;
    if (clearRealised)
        PlotState().realisedDataShown = false;
    RecomputeData();
    AutoScale();
    Invalidate();
}

void BasePlot::RebuildTf(TransferFunction& tf, const CamPtrArray& cams, bool requested) {
    tf.DeleteAllSections();
    for (int pass = 0; pass < 2 && tf.GetSectionCount() == 0; ++pass) {
        // First the CAMs selected in the CAM list; when none is, every CAM.
        for (int i = 0; i < cams.GetSize(); ++i) {
            const BiquadCAM& cam = cams.GetAt(i);
            if (pass == 0 && !cam.selected)
                continue;
            if (std::unique_ptr<StandardBiquad> section = cam.ToStandardBiquad(requested))
                tf.AddSection(std::move(section));
        }
    }
}

void BasePlot::SetIdealCams(const CamPtrArray& cams) {
    RebuildTf(m_idealTf, cams, true);
}

void BasePlot::SetRealisedCams(const CamPtrArray& cams) {
    RebuildTf(m_realisedTf, cams, false);
}

void BasePlot::SyncCursorMark() {
    FilterPlotState& s = PlotState();
    if (!s.synced) {
        s.synced = true;
        s.lastSyncedCursor = s.cursorFrequency;
    }
    if (s.cursorFrequency != s.lastSyncedCursor) {
        ToggleCursorMark(s.cursorFrequency);
        ToggleCursorMark(s.lastSyncedCursor);
        s.lastSyncedCursor = s.cursorFrequency;
    }
}

void BasePlot::OnWorldMouseMove(int mouseFlags, const DPoint& world) {
    if (!IsInPlotArea(world))
        HideAllCursorMarks();
    SyncOtherPlots(this);
}

void BasePlot::OnDragStarted() {
    HideAllCursorMarks();
}

bool BasePlot::EndItemDrag(int mouseFlags, const DPoint& world) {
    PlotWindow::EndItemDrag(mouseFlags, world);
    AutoScale();
    return true;
}

void BasePlot::MarkModified() {
    if (m_document)
        m_document->SetModifiedFlag(true);
}

void BasePlot::UpdateAllViews(const FilterUpdateHint* hint) {
    if (PlotState().updateAllViews)
        PlotState().updateAllViews(hint);
}

// --- toolbar ---------------------------------------------------------------------------------

QToolButton* BasePlot::AddToolButton(int id, const QString& text, bool dropDown,
                                     bool wholeDropDown) {
    QToolBar* bar = ToolBar();
    auto* button = new QToolButton(bar);
    button->setObjectName(QString("PlotButton%1").arg(id));
    // The button has its own text; its state follows the command's.
    auto* own = new QAction(text, button);
    if (QAction* command = m_commands ? m_commands->Action(id) : nullptr) {
        own->setCheckable(command->isCheckable());
        own->setToolTip(command->text().remove('&').section('\t', 0, 0));
        auto sync = [own, command] {
            own->setEnabled(command->isEnabled());
            own->setChecked(command->isChecked());
        };
        connect(command, &QAction::changed, own, sync);
        sync();
        CommandTable* commands = m_commands;
        connect(own, &QAction::triggered, this, [commands, id] { commands->Execute(id); });
    }
    button->setDefaultAction(own);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (dropDown || wholeDropDown) {
        auto* menu = new QMenu(button);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, id] {
            menu->clear();
            std::unique_ptr<QMenu> built = DropDownMenu(id);
            for (QAction* a : built->actions()) {
                a->setParent(menu);
                menu->addAction(a);
            }
        });
        button->setMenu(menu);
        button->setPopupMode(wholeDropDown ? QToolButton::InstantPopup
                                           : QToolButton::MenuButtonPopup);
    }
    bar->addWidget(button);
    return button;
}

void BasePlot::AddToolSeparator() {
    ToolBar()->addSeparator();
}

std::unique_ptr<QMenu> BasePlot::DropDownMenu(int buttonId) {
    auto menu = std::make_unique<QMenu>();
    if (!m_commands)
        return menu;
    m_commands->UpdateStates();
    for (const MenuItem& item : MenuItems(buttonId)) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        const CommandState state = m_commands->StateOf(item.id);
        QAction* a = menu->addAction(QString::fromUtf8(item.text));
        a->setObjectName(QString("MenuItem%1").arg(item.id));
        a->setEnabled(state.enabled);
        a->setCheckable(state.checked || m_commands->Action(item.id)->isCheckable());
        a->setChecked(state.checked);
        CommandTable* commands = m_commands;
        const int id = item.id;
        connect(a, &QAction::triggered, this, [commands, id] { commands->Execute(id); });
    }
    return menu;
}

// --- text helpers ------------------------------------------------------------------------------

double BasePlot::TurnedTextThickness(const std::string& text, double size) {
    GrafUtil& g = Drawing();
    const DPoint extent = g.MeasureText(text, size);
    const DPoint scale = g.GetScale();
    // The height of the text in device pixels is its thickness across the page.
    return std::round(extent.y * scale.y) / scale.x;
}

bool BasePlot::NyquistShadeShown() const {
    const FilterPlotState& state = PlotState();
    const FilterInstance* instance = ActiveInstance();
    return instance && state.nyquistFrequency > 0 && state.shadeNyquistRegion &&
           (state.realisedDataShown || !instance->clockData.AutoClock);
}

void BasePlot::DrawTitleBelow(const std::string& title) {
    GrafUtil& g = Drawing();
    const DRect& a = plotArea;
    // The labels stand on the line 1.5 rows down, the title is centred on the line 3 rows
    // down.
    const DPoint t = g.MeasureText(title, kLabelSize);
    const double titleHeight = g.MeasureText(title, 1.0).y;
    g.DrawTextInRect(
        title, DPoint((a.left + a.right) / 2 - t.x / 2, a.bottom + 3 * t.y - titleHeight / 2), 1.0);
}

void BasePlot::DrawLabelBelow(const std::string& text, double x) {
    GrafUtil& g = Drawing();
    const DRect& a = plotArea;
    const DPoint e = g.MeasureText(text, kLabelSize);
    IRect r = g.WorldToDeviceRect(DRect(x - e.x / 2, a.bottom, x + e.x / 2, a.bottom + 1.5 * e.y));
    r = IRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    const bool apart = m_lastLabel.IsRectEmpty() || r.right <= m_lastLabel.left ||
                       r.left >= m_lastLabel.right || r.bottom <= m_lastLabel.top ||
                       r.top >= m_lastLabel.bottom;
    if (!apart)
        return;
    m_lastLabel = r;
    g.DrawTextInRect(text, DPoint(x - e.x / 2, a.bottom + 0.5 * e.y), kLabelSize);
}

} // namespace kfilter
