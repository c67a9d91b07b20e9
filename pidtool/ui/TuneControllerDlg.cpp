/*
 * Lets the user tune the requested constants and clock against what the circuit can realise, in
 * one dialog held by a static slot. Input travels from an edit or slider through Store() into the
 * document and on to the views. A circuit notification comes back through Refresh(), which loads
 * the requested values and then lets EnableControls() and UpdateFromCircuit() set limits, realised
 * values and sliders. The flag exchanging_ keeps values set by the code from being taken for the
 * user's. Show() builds the window before it restores a placement, because the restored size
 * depends on the initial one.
 */
#include "pidtool/ui/TuneControllerDlg.h"

#include "pidtool/ui/DesignPages.h"
#include "platform/Profile.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

namespace {
std::unique_ptr<TuneControllerDlg>& Slot() {
    static std::unique_ptr<TuneControllerDlg> dlg;
    return dlg;
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
constexpr const char* kSection = "TuneController";
} // namespace

// The host counts only in the call that creates the dialog; later calls return the existing object
// with its first host. The dialog keeps a reference, so that host must outlive it.
TuneControllerDlg& TuneControllerDlg::Instance(CPIDDocHost& host) {
    if (!Slot())
        Slot().reset(new TuneControllerDlg(host));
    return *Slot();
}

TuneControllerDlg* TuneControllerDlg::Existing() {
    return Slot().get();
}
// Left to static destruction, the widget would be deleted after main has returned, when the
// application object is already gone.
void TuneControllerDlg::Destroy() {
    Slot().reset();
}

// Clears the owner only if it is this very page, so a page that goes away cannot detach another
// one. Without this, hideEvent() would call through a dangling pointer.
void TuneControllerDlg::ForgetOwner(CGeneralDlg* page) {
    if (Slot() && Slot()->owner_ == page)
        Slot()->owner_ = nullptr;
}

// Registers the widget under its number and wires its input. The number must be unique, since a
// second widget with the same one would replace the first in the map. ColorEdit derives from
// QLineEdit and so is wired here too.
template <class T> T* TuneControllerDlg::Add(int id, T* widget) {
    widget->setObjectName(QString("id%1").arg(id));
    controls_[id] = widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Read-only is tested when the signal arrives, because the realised fields become
            // read-only only after Add() has connected them.
            if (!exchanging_ && !edit->isReadOnly())
                Store();
        });
    if (auto* slider = qobject_cast<QSlider*>(widget))
        connect(slider, &QSlider::valueChanged, this, [this, id] {
            if (!exchanging_)
                OnSlider(id);
        });
    return widget;
}

// Null for a number that was never added. Most callers here dereference the result at once, so
// their lists must name registered controls.
QWidget* TuneControllerDlg::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

ControlLookup TuneControllerDlg::Lookup() const {
    // The function captures this and searches at each call, so it must not be used after the
    // dialog is gone.
    return [this](int id) { return Control(id); };
}

TuneControllerDlg::TuneControllerDlg(CPIDDocHost& host) : QDialog(nullptr), host_(host) {
    setWindowTitle("PID Controller Tuning");
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto* constants = Add(1082, new QGroupBox("PID Constants"));
    auto* cg = new QGridLayout(constants);
    cg->addWidget(Add(1067, new QLabel("Min                                   Max")), 0, 1, 1, 3);
    cg->addWidget(Add(1064, new QLabel("Requested")), 0, 4);
    cg->addWidget(Add(1052, new QLabel("Realized")), 0, 5);
    // The control numbers of one constant's line, from left to right; a unit of 0 means that the
    // line has no unit label.
    struct Row {
        int caption, min, slider, max, edit, realised, unit;
        const char* text;
        const char* unitText;
    };
    const Row rows[] = {{1037, 1056, 1053, 1059, 1032, 1038, 0, "P (Ko):", ""},
                        {1036, 1057, 1054, 1060, 1033, 1040, 1065, "I (Ki):", "1/us"},
                        {1035, 1058, 1055, 1061, 1034, 1041, 1066, "D (Kd):", "ms"}};
    int r = 1;
    for (const Row& row : rows) {
        cg->addWidget(Add(row.caption, new QLabel(row.text)), r, 0);
        SetUpLimitLabel(Add(row.min, new HyperlinkStatic));
        cg->addWidget(Control(row.min), r, 1);
        auto* slider = Add(row.slider, new QSlider(Qt::Horizontal));
        slider->setRange(0, 100);
        cg->addWidget(slider, r, 2);
        SetUpLimitLabel(Add(row.max, new HyperlinkStatic));
        cg->addWidget(Control(row.max), r, 3);
        cg->addWidget(Add(row.edit, new ColorEdit), r, 4);
        auto* realised = Add(row.realised, new QLineEdit);
        realised->setReadOnly(true);
        cg->addWidget(realised, r, 5);
        if (row.unit)
            cg->addWidget(Add(row.unit, new QLabel(row.unitText)), r, 6);
        ++r;
    }
    grid->addWidget(constants, 0, 0);
    auto* clock = Add(1083, new QGroupBox("Signal Path Clock"));
    auto* kg = new QGridLayout(clock);
    SetUpLimitLabel(Add(1062, new HyperlinkStatic));
    kg->addWidget(Control(1062), 0, 0);
    auto* slider = Add(1069, new QSlider(Qt::Horizontal));
    slider->setRange(0, 100);
    kg->addWidget(slider, 0, 1);
    SetUpLimitLabel(Add(1063, new HyperlinkStatic));
    kg->addWidget(Control(1063), 0, 2);
    kg->addWidget(Add(1039, new ColorEdit), 0, 3);
    auto* realised = Add(1043, new QLineEdit);
    realised->setReadOnly(true);
    kg->addWidget(realised, 0, 4);
    kg->addWidget(Add(1068, new QLabel("KHz")), 0, 5);
    grid->addWidget(clock, 1, 0);
    // The headings are as tall as their text (the grid gives their row more).
    for (int id : {1067, 1064, 1052})
        Control(id)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A minimum limit lies against its slider's left end, a maximum against its right.
    for (int id : {1056, 1057, 1058, 1062})
        Get<QLabel>(id)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The template texts, kept until the first circuit notification.
    for (int id : {1056, 1057, 1058})
        Get<QLabel>(id)->setText("0");
    for (int id : {1059, 1060, 1061})
        Get<QLabel>(id)->setText("100");
    Get<QLabel>(1062)->setText("500");
    Get<QLabel>(1063)->setText("4000");
    // Registered last, so that a notification finds every control in place.
    PidCircuitBuilder::Instance().AddObserver(this);
}

TuneControllerDlg::~TuneControllerDlg() {
    PidCircuitBuilder::Instance().RemoveObserver(this);
}

void TuneControllerDlg::CreateWindowAndAnchors() {
    // The layout's own size (not limited to a part of the screen), and every
    // control placed in it now: the window is not shown yet, so no resize
    // would reach the layouts.
    ensurePolished();
    // The limit labels get the room of the widest limit they show ("%.3g" of the
    // constants, the clock's two decimals), whatever the font; refitted to their
    // texts later, they stay inside it.
    for (int id = 1056; id <= 1063; ++id) {
        auto* label = Get<QLabel>(id);
        const bool clock = id == 1062 || id == 1063;
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(clock ? "88888.88" : "-8.88e-88"));
    }
    resize(layout()->sizeHint().expandedTo(layout()->minimumSize()));
    layout()->setGeometry(rect());
    // A group box's layout lies inside its frame and below its title.
    for (int box : {1082, 1083})
        Control(box)->layout()->setGeometry(Control(box)->contentsRect());
    // The places are taken in dialog coordinates while the old parents still hold the controls;
    // after the reparenting below, mapTo() could no longer give them.
    std::vector<std::pair<QWidget*, QRect>> places;
    for (const auto& [id, w] : controls_)
        places.emplace_back(w, QRect(w->mapTo(this, QPoint(0, 0)), w->size()));
    // Every control becomes a child of the dialog itself, in front of the
    // group boxes, at the place the layout gave it.
    for (int box : {1082, 1083})
        delete Control(box)->layout();
    // Deleting a layout leaves its widgets alive. A layout that stayed would move the controls
    // again at the next resize, against the anchors.
    delete layout();
    for (const auto& [w, place] : places) {
        if (w->parentWidget() != this) {
            // setParent() hides a widget, hence the show() after it.
            w->setParent(this);
            w->show();
        }
        w->setGeometry(place);
        if (!qobject_cast<QGroupBox*>(w))
            w->raise();
    }
    // The minimum served only the layout; kept, it would stop the labels from shrinking to shorter
    // texts.
    for (int id = 1056; id <= 1063; ++id)
        Control(id)->setMinimumWidth(0);
    initialWidth_ = width();
    initialHeight_ = height();
    // Only the width can change.
    setMinimumSize(initialWidth_, initialHeight_);
    setMaximumHeight(initialHeight_);
    setSizeGripEnabled(true);
    // These are the controls to the right of the sliders, with the Min/Max heading. The captions
    // 1035 to 1037 and the minimum labels 1056 to 1058 and 1062 get no anchor.
    for (int id : {1038, 1040, 1041, 1043, 1032, 1033, 1034, 1039, 1059, 1060, 1061, 1063, 1052,
                   1064, 1067, 1065, 1066, 1068})
        AnchorControl(Control(id), 100, 100);
    for (int id : {1082, 1083})
        AnchorControl(Control(id), 0, 0, 100, 100);
    for (int id : {1054, 1055, 1053, 1069})
        AnchorControl(Control(id), 0, 0, 100, 0);
    // Set last: until then resizeEvent() does not arrange, so it never works with half the
    // anchors.
    created_ = true;
}

void TuneControllerDlg::Show(CGeneralDlg* owner) {
    if (!created_) {
        CreateWindowAndAnchors();
        RestorePlacement();
    }
    showNormal();
    setFocus();
    owner_ = owner;
    // Must follow showNormal(), since Refresh() does nothing for a hidden window.
    Refresh();
}

void TuneControllerDlg::OnCircuitChanged() {
    // Noted even while the window is hidden, so that the next Show() fills in the circuit's
    // values.
    valuesAvailable_ = true;
    Refresh();
}

void TuneControllerDlg::Refresh() {
    if (!isVisible())
        return;
    if (!exchanging_)
        Load();
    EnableControls(PidCircuitBuilder::Instance().TargetChipType() != -1);
}

void TuneControllerDlg::Load() {
    exchanging_ = true;
    LoadRequestedConstants(Lookup(), host_.Doc());
    exchanging_ = false;
}

// False only when the fields could not be stored; unchanged values give true without a rebuild or
// a modified mark.
bool TuneControllerDlg::Store() {
    if (exchanging_)
        return true;
    CPIDDoc& c = host_.Doc();
    bool changed = false;
    if (!StoreRequestedConstants(Lookup(), c, changed))
        return false;
    if (!changed)
        return true;
    exchanging_ = true; // the rebuild's refresh must not reload the fields being typed
    host_.UpdateAllViews(nullptr);
    exchanging_ = false;
    c.SetModifiedFlag();
    return true;
}

// Turns the slider's position into a value within the current limits, writes it to the matching
// edit and stores it from there, so the document gets the number as formatted.
void TuneControllerDlg::OnSlider(int sliderId) {
    auto* slider = Get<QSlider>(sliderId);
    const int pos = slider->value(), top = slider->maximum();
    const PidLimits l =
        ComputeLimits(PidCircuitBuilder::Instance().Values(), host_.Doc().GetControllerType());
    double value = 0;
    int edit = 0;
    switch (sliderId) {
    case 1053:
        value = SliderValue(l.PMin, l.PMax, pos, top);
        edit = 1032;
        break;
    case 1054:
        value = SliderValue(l.IMin, l.IMax, pos, top);
        edit = 1033;
        break;
    case 1055:
        value = SliderValue(l.DMin, l.DMax, pos, top);
        edit = 1034;
        break;
    default: {
        // The clock's upper end is read back from its formatted text. UpdateFromCircuit() uses the
        // same number for the way back from value to position.
        const double m = ReadNumber(MaxSignalPathClockText(host_.Doc().GetMasterClock()));
        value = SliderValue(kMinSignalPathClock, m, pos, top);
        edit = 1039;
    }
    }
    Get<QLineEdit>(edit)->setText(Q(FormatConstant(value)));
    // setText() does not emit editingFinished, so the edit's own connection would not store the
    // value.
    Store();
}

void TuneControllerDlg::EnableControls(bool on) {
    for (int id : {1032, 1033, 1034, 1039, 1053, 1054, 1055, 1069, 1038, 1040, 1041, 1043})
        Control(id)->setEnabled(on);
    const CPIDDoc& c = host_.Doc();
    for (int id : {1033, 1057, 1060, 1054, 1040, 1036, 1065})
        Control(id)->setVisible(c.HasIntegralTerm());
    for (int id : {1034, 1058, 1061, 1055, 1041, 1035, 1066})
        Control(id)->setVisible(c.HasDerivativeTerm());
    if (on)
        UpdateFromCircuit();
    else
        ClearConstantLimits(Lookup());
}

void TuneControllerDlg::UpdateFromCircuit() {
    // Before the first notification the template limits from the constructor stay on show.
    if (!valuesAvailable_)
        return;
    const CPIDDoc& c = host_.Doc();
    const PidLimits l =
        ComputeLimits(PidCircuitBuilder::Instance().Values(), c.GetControllerType());
    ShowConstantLimits(Lookup(), c, l);
    Get<QLineEdit>(1038)->setText(Q(FormatConstant(l.P)));
    Get<QLineEdit>(1040)->setText(Q(FormatConstant(l.I)));
    Get<QLineEdit>(1041)->setText(Q(FormatConstant(l.D)));
    Get<QLineEdit>(1043)->setText(
        Q(FormatClock(ObtainedSignalPathClock(PidCircuitBuilder::Instance().Values(), c))));
    // setValue() emits valueChanged at once. Unguarded, OnSlider() would replace the requested
    // value with the one belonging to the nearest slider step.
    exchanging_ = true; // moving the sliders here is no user's movement
    const auto set = [this](int id, int pos) {
        auto* s = Get<QSlider>(id);
        s->setValue(pos); // the slider clamps a position outside its range
    };
    // One maximum serves all four sliders, as the constructor gives each the range 0 to 100.
    const int top = Get<QSlider>(1053)->maximum();
    set(1053, SliderPosition(l.PMin, l.PMax, c.GetRequestedP(), top));
    set(1054, SliderPosition(l.IMin, l.IMax, c.GetRequestedI(), top));
    set(1055, SliderPosition(l.DMin, l.DMax, c.GetRequestedD(), top));
    const double maxClock = ReadNumber(MaxSignalPathClockText(c.GetMasterClock()));
    set(1069, SliderPosition(kMinSignalPathClock, maxClock, c.GetSignalPathClock(), top));
    exchanging_ = false;
}

void TuneControllerDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (owner_)
        owner_->OnTuningHidden();
}

void TuneControllerDlg::closeEvent(QCloseEvent* event) {
    SavePlacement();
    QDialog::closeEvent(event);
}

void TuneControllerDlg::reject() {
    SavePlacement();
    hide(); // Esc closes the window; it never ends a modal loop
}

void TuneControllerDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!created_)
        return;
    // The labels are fitted after the arranging, which may have given them new places.
    ArrangeControls();
    for (int id = 1056; id <= 1063; ++id)
        if (auto* label = Get<HyperlinkStatic>(id))
            label->FitToText();
}

void TuneControllerDlg::SavePlacement() {
    Profile profile;
    const QRect g = geometry();
    profile.WriteProfileInt(kSection, "flags", 0);
    profile.WriteProfileInt(kSection, "showCmd", 1);
    profile.WriteProfileInt(kSection, "x1", g.left());
    profile.WriteProfileInt(kSection, "y1", g.top());
    // QRect::right() is the last column inside, so 1 is added to store an exclusive edge: left 100
    // and width 400 give right 499 and x2 500, and 500 - 100 restores 400.
    profile.WriteProfileInt(kSection, "x2", g.right() + 1);
    profile.WriteProfileInt(kSection, "y2", g.bottom() + 1);
}

void TuneControllerDlg::RestorePlacement() {
    Profile profile;
    int v[6];
    const char* names[6] = {"flags", "showCmd", "x1", "y1", "x2", "y2"};
    for (int k = 0; k < 6; ++k) {
        v[k] = profile.GetProfileInt(kSection, names[k], -1);
        // One missing entry drops the whole placement and leaves the window as it was built. The
        // values of flags and showCmd serve no other purpose here.
        if (v[k] == -1)
            return;
    }
    // A place beyond the screen is pulled back so that at least an icon's
    // width of the window stays on it; only the width is taken, the height
    // stays the dialog's own.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 1024, 768);
    const int icon = 32;
    // On a screen 1920 wide, a stored x1 of 3000 becomes 1888.
    const int x1 = std::min(v[2], screen.width() - icon),
              y1 = std::min(v[3], screen.height() - icon);
    move(x1, y1);
    resize(std::max(v[4] - x1, initialWidth_), initialHeight_);
}
