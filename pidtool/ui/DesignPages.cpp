/*
 * Builds the four design pages and keeps their controls, the document and the built circuit in
 * step. Load() fills a page from the document; Store() reads the controls back, writes the
 * document only when something differs and calls Changed(), which makes the other views reload.
 * Values realised by the circuit come the other way, through OnCircuitChanged() on the pages that
 * register with PidCircuitBuilder. Controls are found by numeric id, the same id that context help
 * uses. While a page fills its own controls, loading_ keeps their signals from storing half-loaded
 * values.
 */
#include "pidtool/ui/DesignPages.h"

#include "foundation/RtfMessage.h"
#include "pidtool/BranchRules.h"
#include "pidtool/DesignRules.h"
#include "pidtool/ui/TuneControllerDlg.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
constexpr const char* kLimitTopic = "Extending_the_Limits_of_PID_Constants.htm";
constexpr const char* kLimitTip = "Click here for help on extending the value of this limit.";

// A null widget or one of another kind is passed over, because qobject_cast gives null for both,
// so callers may name ids that their window lacks.
void SetText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

void SetEnabled(DesignPage* page, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (QWidget* w = page->Control(id))
            w->setEnabled(on);
}
void SetShown(DesignPage* page, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (QWidget* w = page->Control(id))
            w->setVisible(on);
}

QColor RangeColour(bool bad) {
    return bad ? ColorEdit::OutOfRange() : QColor(Qt::white);
}
} // namespace

void SetUpLimitLabel(HyperlinkStatic* label) {
    label->SetUnderline(1);
    label->SetColours(QColor(0, 0, 255), QColor(0, 0, 255), QColor(140, 140, 255));
    label->SetLink(kLimitTopic, true);
    label->SetTipText(kLimitTip);
}

namespace {
// The order P, I, D, clock is shared by the value arrays of the functions below that index by k;
// changing it here alone would put values in the wrong fields.
constexpr int kRequestedIds[] = {1032, 1033, 1034, 1039};

QLineEdit* Edit(const ControlLookup& control, int id) {
    return qobject_cast<QLineEdit*>(control(id));
}

void FitLimitLabels(const ControlLookup& control) {
    for (int id = 1056; id <= 1063; ++id)
        if (auto* label = qobject_cast<HyperlinkStatic*>(control(id)))
            label->FitToText();
}
} // namespace

void LoadRequestedConstants(const ControlLookup& control, const CPIDDoc& doc) {
    const double values[] = {doc.GetRequestedP(), doc.GetRequestedI(), doc.GetRequestedD(),
                             doc.GetSignalPathClock()};
    for (int k = 0; k < 4; ++k)
        Edit(control, kRequestedIds[k])->setText(DoubleFieldText(values[k]));
}

// Reads all four fields before touching the document, so one unreadable field leaves the document
// as it was and returns false. True with changed still false means that the fields agree with the
// document and nobody needs to be told.
bool StoreRequestedConstants(const ControlLookup& control, CPIDDoc& doc, bool& changed) {
    changed = false;
    double v[4];
    for (int k = 0; k < 4; ++k)
        if (!ReadDoubleField(Edit(control, kRequestedIds[k])->text(), v[k]))
            return false;
    if (v[0] == doc.GetRequestedP() && v[1] == doc.GetRequestedI() && v[2] == doc.GetRequestedD() &&
        v[3] == doc.GetSignalPathClock())
        return true;
    doc.SetRequestedConstants(v[0], v[1], v[2]);
    doc.SetSignalPathClock(v[3]);
    changed = true;
    return true;
}

// The clock's upper limit is compared as the number read back from the label text, so the colour
// agrees with what the user sees: a clock typed exactly as the label shows it counts as inside,
// even if the text is rounded.
void ShowConstantLimits(const ControlLookup& control, const CPIDDoc& doc, const PidLimits& l) {
    const std::string maxClock = MaxSignalPathClockText(doc.GetMasterClock());
    const double clock = doc.GetSignalPathClock();
    const bool inLimits[] = {WithinLimits(doc.GetRequestedP(), l.PMin, l.PMax),
                             WithinLimits(doc.GetRequestedI(), l.IMin, l.IMax),
                             WithinLimits(doc.GetRequestedD(), l.DMin, l.DMax),
                             clock >= kMinSignalPathClock && clock <= ReadNumber(maxClock)};
    for (int k = 0; k < 4; ++k)
        qobject_cast<ColorEdit*>(control(kRequestedIds[k]))
            ->SetBackColor(RangeColour(!inLimits[k]));
    const std::pair<int, double> labels[] = {{1056, l.PMin},
                                             {1057, l.IMin},
                                             {1058, l.DMin},
                                             {1059, l.PMax},
                                             {1060, l.IMax},
                                             {1061, l.DMax},
                                             {1062, kMinSignalPathClock}};
    for (const auto& [id, v] : labels)
        SetText(control(id), Q(FormatConstant(v)));
    SetText(control(1063), Q(maxClock));
    FitLimitLabels(control);
}

void ClearConstantLimits(const ControlLookup& control) {
    for (int id : {1038, 1040, 1041, 1043, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063})
        SetText(control(id), "");
    FitLimitLabels(control);
}

DesignPage::DesignPage(CPIDDocHost& host, int templateId, const char* tabText, int icon,
                       QWidget* parent)
    : CPIDSubView(host, parent) {
    // The template id doubles as HelpId, which picks this page's texts out of the help table, so
    // it has to match the window number used there.
    HelpId = templateId;
    ToolWindowIcon = icon;
    setWindowTitle(tabText);
}

QWidget* DesignPage::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Registers the widget under its id and names it in the form "id1019", which ControlIdOf() parses
// for context help. Line edits get their commit hook here, so a page needs to connect only its
// other controls. An id added twice would leave only the last widget reachable.
template <class T> T* DesignPage::Add(int id, T* widget) {
    widget->setObjectName(QString("id%1").arg(id));
    controls_[id] = widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // The read-only state is tested when the signal arrives, because pages set it after
            // Add() has returned.
            if (!loading_ && !edit->isReadOnly())
                Store();
        });
    return widget;
}

// The page that caused the update does not reload, since that would rewrite the fields it has just
// stored. The chip rule runs in either case, as the target chip may have changed.
void DesignPage::OnUpdate(CPIDSubView* sender, int) {
    if (sender != this)
        Load();
    const bool hasChip = PidCircuitBuilder::Instance().TargetChipType() != -1;
    ApplyChipRule(hasChip);
}

void DesignPage::Changed() {
    host_.UpdateAllViews(this);
    doc().SetModifiedFlag();
}

// --- System -------------------------------------------------------------------

CClockDlg::CClockDlg(CPIDDocHost& host, QWidget* parent)
    : DesignPage(host, 107, "System", 4, parent) {
    auto* form = new QFormLayout(this);
    auto* chipRow = new QHBoxLayout;
    auto* chip = Add(1080, new QLineEdit);
    chip->setReadOnly(true);
    chipRow->addWidget(chip);
    auto* select = Add(1047, new QPushButton("Select..."));
    chipRow->addWidget(select);
    form->addRow("Target chip:", chipRow);
    auto* type = Add(1030, new QComboBox);
    for (int i = 0; i < 4; ++i)
        type->addItem(ControllerTypeName(i));
    form->addRow("Controller type:", type);
    form->addRow("Master clock (kHz):", Add(1078, new QLineEdit));
    form->addRow("Offset compensation (V):", Add(1019, new QLineEdit));
    connect(select, &QPushButton::clicked, this, [this] {
        if (host_.RunCircuitOptions)
            host_.RunCircuitOptions();
    });
    // activated comes from user choices only, so setCurrentIndex() in Load() does not end up here.
    connect(type, &QComboBox::activated, this, &CClockDlg::OnControllerTypeChanged);
    Load();
    ApplyChipRule(false);
}

void CClockDlg::Load() {
    loading_ = true;
    Get<QLineEdit>(1080)->setText(ChipTypeName(PidCircuitBuilder::Instance().TargetChipType()));
    Get<QComboBox>(1030)->setCurrentIndex(doc().GetControllerType());
    Get<QLineEdit>(1078)->setText(DoubleFieldText(doc().GetMasterClock()));
    Get<QLineEdit>(1019)->setText(DoubleFieldText(doc().GetOffsetCompensation()));
    loading_ = false;
}

// Both numbers are parsed before anything is written; offset may stay unset when master fails, but
// then the function returns. False means unreadable text, and true covers both a stored and an
// unchanged page.
bool CClockDlg::Store() {
    double master, offset;
    if (!ReadDoubleField(Get<QLineEdit>(1078)->text(), master) ||
        !ReadDoubleField(Get<QLineEdit>(1019)->text(), offset))
        return false;
    const int type = Get<QComboBox>(1030)->currentIndex();
    if (type == doc().GetControllerType() && master == doc().GetMasterClock() &&
        offset == doc().GetOffsetCompensation())
        return true;
    doc().SetControllerType(type);
    doc().SetMasterClock(master);
    doc().SetOffsetCompensation(offset);
    Changed();
    return true;
}

void CClockDlg::OnControllerTypeChanged(int index) {
    if (PidCircuitBuilder::Instance().TargetChipType() == 4 && index == 3) {
        PidMessageBox("The KV642R2 chip does not have enough resources for a PID controller.",
                      kMbIconStop);
        // Puts the box back to the document's type before Store() runs, so the refused PID choice,
        // index 3, never reaches the document.
        Get<QComboBox>(1030)->setCurrentIndex(doc().GetControllerType());
    }
    Store();
    // If Store() gave up on an unreadable field, this returns the box and the fields to the
    // document's values, so the page does not show a type that was not taken.
    Load();
}

// The Select... button, 1047, is left out, so a chip can still be chosen when there is none.
void CClockDlg::ApplyChipRule(bool hasChip) {
    SetEnabled(this, {1078, 1019, 1030}, hasChip);
}

// --- Properties (PID constants) ---------------------------------------------------

CGeneralDlg::CGeneralDlg(CPIDDocHost& host, QWidget* parent)
    : DesignPage(host, 108, "Properties", 5, parent) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Min"), 0, 1);
    grid->addWidget(new QLabel("Requested"), 0, 2);
    grid->addWidget(new QLabel("Max"), 0, 3);
    grid->addWidget(new QLabel("Realized"), 0, 4);
    struct Row {
        int caption, min, edit, max, realised, unit;
        const char* text;
        const char* unitText;
    };
    const Row rows[] = {{1037, 1056, 1032, 1059, 1038, 1084, "P:", ""},
                        {1036, 1057, 1033, 1060, 1040, 1065, "I:", "1/us"},
                        {1035, 1058, 1034, 1061, 1041, 1066, "D:", "ms"},
                        {1085, 1062, 1039, 1063, 1043, 1068, "Clock:", "kHz"}};
    int r = 1;
    for (const Row& row : rows) {
        grid->addWidget(Add(row.caption, new QLabel(row.text)), r, 0);
        SetUpLimitLabel(Add(row.min, new HyperlinkStatic));
        grid->addWidget(Control(row.min), r, 1);
        grid->addWidget(Add(row.edit, new ColorEdit), r, 2);
        SetUpLimitLabel(Add(row.max, new HyperlinkStatic));
        grid->addWidget(Control(row.max), r, 3);
        auto* realised = Add(row.realised, new QLineEdit);
        realised->setReadOnly(true);
        grid->addWidget(realised, r, 4);
        grid->addWidget(Add(row.unit, new QLabel(row.unitText)), r, 5);
        ++r;
    }
    Get<QLabel>(1062)->setText("500");
    Get<QLabel>(1063)->setText("4000");
    auto* tune = Add(1042, new QCheckBox("Show fine tuning slider controls"));
    grid->addWidget(tune, r, 0, 1, 6);
    connect(tune, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires on setChecked(), and OnTuningHidden() unticks the box under loading_
        // so that the dialog's own hiding does not come back here.
        if (loading_)
            return;
        TuneControllerDlg& dlg = TuneControllerDlg::Instance(host_);
        if (on)
            dlg.Show(this);
        else if (dlg.isVisible())
            dlg.hide();
    });
    TuneControllerDlg::Instance(host_);
    PidCircuitBuilder::Instance().AddObserver(this);
    Load();
    ApplyChipRule(false);
}

CGeneralDlg::~CGeneralDlg() {
    // Undoes the AddObserver() of the constructor; without it the builder would go on calling a
    // destroyed page.
    PidCircuitBuilder::Instance().RemoveObserver(this);
    TuneControllerDlg::ForgetOwner(this);
}

// The lambda holds a bare pointer to the page, so the lookup must not outlive it. It lets the
// constant functions work on ids without knowing which window holds them.
ControlLookup CGeneralDlg::Lookup() const {
    return [this](int id) { return Control(id); };
}

void CGeneralDlg::Load() {
    loading_ = true;
    LoadRequestedConstants(Lookup(), doc());
    loading_ = false;
}

bool CGeneralDlg::Store() {
    bool changed = false;
    if (!StoreRequestedConstants(Lookup(), doc(), changed))
        return false;
    if (changed)
        Changed();
    return true;
}

void CGeneralDlg::ApplyRowVisibility() {
    SetShown(this, {1033, 1040, 1057, 1060, 1036, 1065}, doc().HasIntegralTerm());
    SetShown(this, {1034, 1041, 1058, 1061, 1035, 1066}, doc().HasDerivativeTerm());
}

// Hands the chip type to the document first, so that document and builder agree before the rows
// are set. Without a chip there is no circuit to take limits from, so old numbers are blanked.
void CGeneralDlg::ApplyChipRule(bool hasChip) {
    doc().SetTargetChipType(PidCircuitBuilder::Instance().TargetChipType());
    SetEnabled(this, {1032, 1033, 1034, 1038, 1040, 1041, 1039, 1043}, hasChip);
    if (!hasChip)
        ClearConstantLimits(Lookup());
    ApplyRowVisibility();
}

void CGeneralDlg::OnCircuitChanged() {
    const PidLimits l =
        ComputeLimits(PidCircuitBuilder::Instance().Values(), doc().GetControllerType());
    const CPIDDoc& c = doc();
    Get<QLineEdit>(1038)->setText(Q(FormatConstant(l.P)));
    // The I, D and clock values are written only while the requested field of their row is
    // enabled, which ApplyChipRule() allows only with a chip.
    if (Control(1033)->isEnabled())
        Get<QLineEdit>(1040)->setText(Q(FormatConstant(l.I)));
    if (Control(1034)->isEnabled())
        Get<QLineEdit>(1041)->setText(Q(FormatConstant(l.D)));
    if (Control(1039)->isEnabled())
        Get<QLineEdit>(1043)->setText(Q(FormatClock(
            ObtainedSignalPathClock(PidCircuitBuilder::Instance().Values(), c))));
    ShowConstantLimits(Lookup(), c, l);
}

void CGeneralDlg::OnTuningHidden() {
    loading_ = true;
    Get<QCheckBox>(1042)->setChecked(false);
    loading_ = false;
}

// --- Input -------------------------------------------------------------------------

CInputOutputDlg::CInputOutputDlg(CPIDDocHost& host, QWidget* parent)
    : DesignPage(host, 104, "Input", 2, parent) {
    auto* v = new QVBoxLayout(this);
    auto* sp = new QFormLayout;
    auto* source = Add(1051, new QComboBox);
    source->addItems({"Internal Set Point", "External Set Point"});
    sp->addRow("Set point:", source);
    auto* voltage = Add(1015, new QLabel("Set Point Voltage"));
    sp->addRow(voltage, Add(1007, new QLineEdit));
    v->addLayout(sp);
    auto* grid = new QGridLayout;
    grid->addWidget(Add(1016, new QLabel("Input Range:")), 2, 0);
    grid->addWidget(Add(1020, new QLabel("Scale To:")), 3, 0);
    grid->addWidget(Add(1021, new QLabel("Realized:")), 4, 0);
    // PV in columns 1, 2; SP in columns 3, 4.
    grid->addWidget(Add(1008, new QCheckBox("PV Scaling On")), 0, 1, 1, 2);
    grid->addWidget(Add(1010, new QCheckBox("Invert PV")), 5, 1, 1, 2);
    grid->addWidget(Add(1074, new QLabel("Min")), 1, 1);
    grid->addWidget(Add(1075, new QLabel("Max")), 1, 2);
    grid->addWidget(Add(1009, new QCheckBox("SP Scaling On")), 0, 3, 1, 2);
    grid->addWidget(Add(1012, new QCheckBox("Invert SP")), 5, 3, 1, 2);
    grid->addWidget(Add(1076, new QLabel("Min")), 1, 3);
    grid->addWidget(Add(1077, new QLabel("Max")), 1, 4);
    // Pairs of minimum and maximum: PV range, PV scale, SP range, SP scale. The index gives the
    // cell: k = 3 is {1024, 1025} in row 3, columns 3 and 4.
    const int edits[4][2] = {{1002, 1004}, {1003, 1005}, {1013, 1011}, {1024, 1025}};
    for (int k = 0; k < 4; ++k) {
        const int col = k < 2 ? 1 : 3, row = 2 + (k % 2);
        grid->addWidget(Add(edits[k][0], new ColorEdit), row, col);
        grid->addWidget(Add(edits[k][1], new ColorEdit), row, col + 1);
    }
    for (const auto& [id, col] : {std::pair{1006, 1}, {1022, 2}, {1026, 3}, {1027, 4}}) {
        auto* e = Add(id, new QLineEdit);
        e->setReadOnly(true);
        grid->addWidget(e, 4, col);
    }
    v->addLayout(grid);
    v->addStretch();
    for (int id : {1008, 1009, 1010, 1012})
        connect(Get<QCheckBox>(id), &QCheckBox::clicked, this, [this] {
            // Store() may return early, on unreadable text or when nothing differs, so the enable
            // rule is run here again to follow the box in any case.
            Store();
            ScalingEnableRule();
        });
    connect(source, &QComboBox::activated, this, [this] {
        Store();
        SetPointSourceRule();
    });
    PidCircuitBuilder::Instance().AddObserver(this);
    Load();
    ApplyChipRule(false);
}

CInputOutputDlg::~CInputOutputDlg() {
    PidCircuitBuilder::Instance().RemoveObserver(this);
}

// The combo order is the reverse of the document's flag: index 0 is internal, flag 1; index 1 is
// external, flag 0.
bool CInputOutputDlg::External() const {
    return Get<QComboBox>(1051)->currentIndex() == 1;
}

void CInputOutputDlg::Load() {
    loading_ = true;
    const CPIDDoc& c = doc();
    Get<QComboBox>(1051)->setCurrentIndex(c.GetSetPointInternal() == 1 ? 0 : 1);
    Get<QLineEdit>(1007)->setText(DoubleFieldText(c.GetSetPointVoltage()));
    const InputScaling& pv = c.GetPvScaling();
    const InputScaling& sp = c.GetSpScaling();
    Get<QCheckBox>(1008)->setChecked(pv.Enabled);
    Get<QCheckBox>(1010)->setChecked(pv.Invert);
    Get<QCheckBox>(1009)->setChecked(sp.Enabled);
    Get<QCheckBox>(1012)->setChecked(sp.Invert);
    const std::pair<int, double> fields[] = {
        {1002, pv.RangeMin}, {1004, pv.RangeMax}, {1003, pv.ScaleMin}, {1005, pv.ScaleMax},
        {1013, sp.RangeMin}, {1011, sp.RangeMax}, {1024, sp.ScaleMin}, {1025, sp.ScaleMax}};
    for (const auto& [id, value] : fields)
        Get<QLineEdit>(id)->setText(DoubleFieldText(value));
    loading_ = false;
}

bool CInputOutputDlg::Store() {
    double f[9];
    // The offsets used below fix this order: 0 to 3 are PV range minimum, range maximum, scale
    // minimum and scale maximum, 4 to 7 the same for SP, and 8 the set point voltage. Field 1025
    // thus lands in f[7], which becomes sp.ScaleMax with first = 4.
    const int ids[9] = {1002, 1004, 1003, 1005, 1013, 1011, 1024, 1025, 1007};
    for (int k = 0; k < 9; ++k)
        if (!ReadDoubleField(Get<QLineEdit>(ids[k])->text(), f[k]))
            return false;
    CPIDDoc& c = doc();
    // What the page shows of one input, over what the document keeps besides.
    auto shown = [this, &f](InputScaling s, int enabledId, int invertId, int first) {
        s.Enabled = Get<QCheckBox>(enabledId)->isChecked() ? 1 : 0;
        s.Invert = Get<QCheckBox>(invertId)->isChecked() ? 1 : 0;
        s.RangeMin = f[first];
        s.RangeMax = f[first + 1];
        s.ScaleMin = f[first + 2];
        s.ScaleMax = f[first + 3];
        return s;
    };
    const InputScaling pv = shown(c.GetPvScaling(), 1008, 1010, 0);
    const InputScaling sp = shown(c.GetSpScaling(), 1009, 1012, 4);
    const int internal = External() ? 0 : 1;
    if (pv == c.GetPvScaling() && sp == c.GetSpScaling() && internal == c.GetSetPointInternal() &&
        f[8] == c.GetSetPointVoltage())
        return true;
    c.SetPvScaling(pv);
    c.SetSpScaling(sp);
    c.SetSetPoint(internal, f[8]);
    // Runs after the setters and before Changed(): with an internal set point it clears the SP
    // scaling flag in the document, and the other views then reload that settled state.
    SetPointSourceRule();
    RangeColouring();
    Changed();
    return true;
}

// SP fields need both an external source and a ticked SP box, PV fields only their own box. With
// PV on and an internal source, columns 1 and 2 are live and 3 and 4 are grey.
void CInputOutputDlg::ScalingEnableRule() {
    const bool external = External();
    const bool pvOn = Get<QCheckBox>(1008)->isChecked();
    const bool spOn = Get<QCheckBox>(1009)->isChecked() && external;
    SetEnabled(this, {1009}, external);
    SetEnabled(this, {1074, 1075, 1010, 1002, 1004, 1003, 1005, 1006, 1022}, pvOn);
    SetEnabled(this, {1076, 1077, 1012, 1013, 1011, 1024, 1025, 1026, 1027}, spOn);
    SetEnabled(this, {1016, 1020, 1021}, pvOn || Get<QCheckBox>(1009)->isChecked());
}

// With an internal set point there is no SP input to scale, so scaling is switched off in the
// document while ranges and inversion are kept. As the SP box keeps its tick, going back to an
// external source lets Store() turn scaling on again.
void CInputOutputDlg::SetPointSourceRule() {
    const bool internal = !External();
    SetEnabled(this, {1015, 1007}, internal);
    if (internal) {
        InputScaling sp = doc().GetSpScaling();
        sp.Enabled = 0; // the box keeps what it shows until the page reloads
        doc().SetSpScaling(sp);
    }
    ScalingEnableRule();
}

// Judges the values in the document, not the field texts, so Store() calls it after the setters.
void CInputOutputDlg::RangeColouring() {
    const CPIDDoc& c = doc();
    auto colour = [this](const InputScaling& s, int rMin, int rMax, int sMin, int sMax) {
        if (!s.Enabled)
            return;
        const ScalingFaults f = CheckScaling(s.RangeMin, s.RangeMax, s.ScaleMin, s.ScaleMax);
        Get<ColorEdit>(rMin)->SetBackColor(RangeColour(f.rangeMin));
        Get<ColorEdit>(rMax)->SetBackColor(RangeColour(f.rangeMax));
        Get<ColorEdit>(sMin)->SetBackColor(RangeColour(f.scaleMin));
        Get<ColorEdit>(sMax)->SetBackColor(RangeColour(f.scaleMax));
    };
    colour(c.GetPvScaling(), 1002, 1004, 1003, 1005);
    colour(c.GetSpScaling(), 1013, 1011, 1024, 1025);
}

void CInputOutputDlg::ApplyChipRule(bool hasChip) {
    // Enables broadly by chip first; the rules that follow then narrow this down. In the other
    // order the range fields would come alive even with PV scaling off.
    SetEnabled(this, {1008, 1016, 1002, 1004, 1003, 1005, 1011, 1013, 1015, 1007, 1051}, hasChip);
    SetEnabled(this, {1009}, External());
    if (hasChip)
        SetPointSourceRule(); // runs the scaling enable rule too
}

void CInputOutputDlg::OnCircuitChanged() {
    const RealizedValues& v = PidCircuitBuilder::Instance().Values();
    Get<QLineEdit>(1006)->setText(Q(FormatConstant(v.PvRealizedMin)));
    Get<QLineEdit>(1022)->setText(Q(FormatConstant(v.PvRealizedMax)));
    Get<QLineEdit>(1026)->setText(Q(FormatConstant(v.SpRealizedMin)));
    Get<QLineEdit>(1027)->setText(Q(FormatConstant(v.SpRealizedMax)));
}

// --- Filter ------------------------------------------------------------------------

CFilterDlg::CFilterDlg(CPIDDocHost& host, QWidget* parent)
    : DesignPage(host, 105, "Filter", 3, parent) {
    auto* form = new QFormLayout(this);
    auto* enable = Add(1019, new QCheckBox("Enable filter on controller output"));
    form->addRow(enable);
    auto* type = Add(1018, new QComboBox);
    for (int i = 0; i < 2; ++i)
        type->addItem(FilterTypeName(i));
    form->addRow("Filter type:", type);
    form->addRow("Filter constant:", Add(1020, new ColorEdit));
    auto* unit = Add(1021, new QComboBox);
    for (int i = 0; i < 3; ++i)
        unit->addItem(FilterUnitName(i));
    form->addRow("Unit:", unit);
    connect(enable, &QCheckBox::clicked, this, [this](bool on) {
        // Set before Store(), which takes the on or off state from enabled_ and not from the box.
        enabled_ = on;
        Store();
        FilterEnableRule();
    });
    connect(type, &QComboBox::activated, this, [this](int index) {
        type_ = index;
        Store();
    });
    connect(unit, &QComboBox::activated, this, &CFilterDlg::OnUnitChanged);
    Load();
    ApplyChipRule(false);
}

void CFilterDlg::Load() {
    loading_ = true;
    const CPIDDoc& c = doc();
    // The document has no separate on flag here: type 2 means no filter, while 0 and 1 are the
    // filter types.
    enabled_ = c.GetOutputFilterType() != 2;
    // type_ keeps the last real type while the filter is off: after type 1 is switched off the
    // document holds 2, but the box still shows index 1, and ticking the filter again stores 1.
    if (enabled_)
        type_ = c.GetOutputFilterType();
    Get<QComboBox>(1021)->setCurrentIndex(c.GetOutputFilterConstantUnit());
    Get<QComboBox>(1018)->setCurrentIndex(type_);
    Get<QLineEdit>(1020)->setText(DoubleFieldText(c.GetOutputFilterConstant()));
    Get<ColorEdit>(1020)->SetBackColor(
        RangeColour(!ValidFilterConstant(c.GetOutputFilterConstant())));
    Get<QCheckBox>(1019)->setChecked(enabled_);
    loading_ = false;
}

bool CFilterDlg::Store() {
    double constant;
    if (!ReadDoubleField(Get<QLineEdit>(1020)->text(), constant))
        return false;
    // Kept, but no corner is built from it.
    Get<ColorEdit>(1020)->SetBackColor(RangeColour(!ValidFilterConstant(constant)));
    type_ = Get<QComboBox>(1018)->currentIndex();
    const int type = enabled_ ? type_ : 2;
    const int unit = Get<QComboBox>(1021)->currentIndex();
    CPIDDoc& c = doc();
    if (type == c.GetOutputFilterType() && constant == c.GetOutputFilterConstant() &&
        unit == c.GetOutputFilterConstantUnit())
        return true;
    // The second parameter has no control on this page, so the document's value is passed back
    // unchanged.
    c.SetOutputFilter(type, constant, c.GetOutputFilterSecondParam(), unit);
    Changed();
    return true;
}

void CFilterDlg::FilterEnableRule() {
    SetEnabled(this, {1018, 1020, 1021}, enabled_);
}

void CFilterDlg::ApplyChipRule(bool hasChip) {
    SetEnabled(this, {1018, 1020, 1021, 1019}, hasChip);
    // Without a chip the filter rule must not run: with enabled_ true it would turn the three
    // controls on again.
    if (hasChip)
        FilterEnableRule();
}

// Converts the stored constant rather than the field text, so text that could not be read gives
// way to the document's value when Load() rewrites the field.
void CFilterDlg::OnUnitChanged(int unit) {
    CPIDDoc& c = doc();
    const int from = c.GetOutputFilterConstantUnit();
    // An invalid constant (0 would become an infinite time constant) stays as it is.
    const double constant = c.GetOutputFilterConstant();
    const double converted =
        ValidFilterConstant(constant) ? ConvertFilterConstant(constant, from, unit) : constant;
    c.SetOutputFilter(c.GetOutputFilterType(), converted, c.GetOutputFilterSecondParam(), unit);
    // Needed because this page is the sender of the update below, and OnUpdate() does not reload
    // the sender.
    Load();
    host_.UpdateAllViews(this); // the unit is a way of showing: not a modification
}
