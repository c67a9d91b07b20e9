#include "filtertool/ui/CKorvaneFilterView.h"

#include "filtertool/FilterDesigner.h"
#include "filtertool/FilterReport.h"
#include "filtertool/ui/BodePlot.h"
#include "filtertool/ui/CDoredaVazDlg.h"
#include "filtertool/ui/CamListDlg.h"
#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/PlotDialogs.h"
#include "filtertool/ui/PoleZeroPlot.h"
#include "filtertool/ui/TargetDialogs.h"
#include "foundation/NumberFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/HtmlPrinter.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace kfilter {

namespace {

// Control ids of the form.
enum : int {
    kRipple = 1016,
    kGain = 1019,
    kAttenuation = 1021,
    kCentre = 1038,
    kStopFrequency = 1036,
    kInnerWidth = 1040,
    kOuterWidth = 1032,
    kCentreLabel = 1024,
    kInnerLabel = 1025,
    kStopLabel = 1031,
    kOuterLabel = 1033,
    kStopUnit = 1037,
    kRippleLabel = 1083,
    kRippleUnit = 1084,
    kParametersGroup = 1236,
    kTargetGroup = 1235,
    kTypeGroup = 1059,
    kApproximationGroup = 1060,
    kPlotGroup = 1061,
    kDynamicRangeGroup = 1062,
    kInstanceList = 1238,
    kChipList = 1234,
    kClockList = 1239,
    kAdvanced = 1237,
    kAutoClock = 1240,
    kAutoClockLabel = 1241,
    kPrependHold = 1242,
    kPrependHoldLabel = 1243,
    kSmallSignal = 1042,
    kFirstTypeRadio = 1000,
    kCustomRadio = 1010,
    kFirstApproxRadio = 1004,
    kBesselRadio = 1009,
    kFirstPoles = 1026,
    kFirstChips = 1043,
    kFrequencyUnits = 1224,
    // labels without control ids of their own: numbered here
    kGainLabel = 2001,
    kAttenuationLabel = 2002,
    kGainUnit = 2003,
    kAttenuationUnit = 2004,
    kCentreUnit = 2005,
    kInnerUnit = 2006,
    kOuterUnit = 2007,
    kPolesLabel = 2010,
    kChipsLabel = 2011,
};

const int kEdits[] = {kGain, kRipple, kAttenuation, kCentre, kStopFrequency, kInnerWidth,
                      kOuterWidth};
const char* const kSelectOne = "Select One";
const char* const kNewChip = "New Chip...";
const char* const kConnect = "Connect...";
const char* const kSelectChipFirst = "Select Chip First";
const char* const kNewInstance = "New Instance...";
const char* const kNoLinkTip = "This version of KorvaneFilter has no link to KorvaneDesigner2 yet.";
const char* const kCommsHeading = "Problem communicating with KorvaneDesigner2: ";

std::string Hz(double v) {
    return FormatWithUnitPrefix(v, 3, kUnitPrefixForm);
}
std::string Db(double v) {
    return FormatWithUnitPrefix(v, 3, kUnitExponentForm);
}

// The text with "%s" replaced by the value.
std::string With(const char* pattern, const std::string& value) {
    std::string s = pattern;
    const size_t p = s.find("%s");
    if (p != std::string::npos)
        s.replace(p, 2, value);
    return s;
}

// A combo box that refreshes its entries when its list drops down.
class RefreshingComboBox : public QComboBox {
public:
    std::function<void()> beforePopup;
    using QComboBox::QComboBox;
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Different when the change exceeds 0.1 % of the larger magnitude (two zeros are equal).
bool Changed(double now, double before) {
    if (now == before)
        return false;
    const double scale = std::max(std::fabs(now), std::fabs(before));
    return std::fabs(now - before) / scale > 0.001;
}

} // namespace

CKorvaneFilterView::CKorvaneFilterView(CommandTable& commands, QWidget* parent)
    : QWidget(parent), m_commands(commands) {
    setObjectName("CKorvaneFilterView");
    BuildForm();
    PlotState().updateAllViews = [this](const FilterUpdateHint* hint) { UpdateAllViews(hint); };
}

CKorvaneFilterView::~CKorvaneFilterView() {
    PlotState().updateAllViews = nullptr;
    delete m_camListDlg;
}

FilterInstance* CKorvaneFilterView::Active() const {
    if (!m_doc || !m_doc->IsValidIndex(-1))
        return nullptr;
    return &m_doc->GetFilterInstance(-1);
}

QWidget* CKorvaneFilterView::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QLineEdit* CKorvaneFilterView::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

// --- the form ----------------------------------------------------------------------------

void CKorvaneFilterView::BuildForm() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    m_plotRow = new QWidget(this);
    auto* plots = new QHBoxLayout(m_plotRow);
    plots->setContentsMargins(0, 0, 0, 0);
    plots->setSpacing(2);
    m_poleZeroPlot = new PoleZeroPlot(m_plotRow);
    m_bodePlot = new BodePlot(m_plotRow);
    plots->addWidget(m_poleZeroPlot, 43);
    plots->addWidget(m_bodePlot, 57);
    m_controls[1011] = m_poleZeroPlot;
    m_controls[1008] = m_bodePlot;
    grid->addWidget(m_plotRow, 0, 0);
    auto* column = new QVBoxLayout;
    column->addWidget(BuildParameters());
    column->addWidget(BuildTarget());
    column->addStretch(1);
    grid->addLayout(column, 0, 1);
    grid->addWidget(BuildBottomStrip(), 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    connect(m_bodePlot, &BodePlot::parameterHighlightChanged, this,
            &CKorvaneFilterView::OnParameterHighlightChanged);
    BindCommands();
}

QWidget* CKorvaneFilterView::BuildParameters() {
    auto* group = new QGroupBox("Parameters", this);
    group->setObjectName("Parameters");
    m_controls[kParametersGroup] = group;
    auto* grid = new QGridLayout(group);
    struct Row {
        int label, edit, unit;
        const char* text;
        const char* unitText;
        const char* name;
    };
    const Row rows[] = {
        {kRippleLabel, kRipple, kRippleUnit, "Pass Band Ripple", "dB", "PassBandRipple"},
        {kGainLabel, kGain, kGainUnit, "Pass Band Gain", "dB", "PassBandGain"},
        {kAttenuationLabel, kAttenuation, kAttenuationUnit, "Stop Band Atten.", "dB",
         "StopBandAttenuation"},
        {kCentreLabel, kCentre, kCentreUnit, "Center Frequency", "Hz", "CenterFrequency"},
        {kStopLabel, kStopFrequency, kStopUnit, "Stop Band Freq.", "Hz", "StopBandFrequency"},
        {kInnerLabel, kInnerWidth, kInnerUnit, "Inner Band Width", "Hz", "InnerBandWidth"},
        {kOuterLabel, kOuterWidth, kOuterUnit, "Outer Band Width", "Hz", "OuterBandWidth"},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(row.text, group);
        auto* edit = new QLineEdit(group);
        auto* unit = new QLabel(row.unitText, group);
        edit->setObjectName(row.name);
        edit->setMaximumWidth(90);
        edit->installEventFilter(this);
        label->installEventFilter(this);
        unit->installEventFilter(this);
        m_controls[row.label] = label;
        m_controls[row.edit] = edit;
        m_controls[row.unit] = unit;
        label->setProperty("controlId", row.edit);
        unit->setProperty("controlId", row.edit);
        edit->setProperty("controlId", row.edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(unit, r, 2);
        ++r;
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Enter and the loss of focus both end an edit; each commits once.
            if (edit->isModified()) {
                edit->setModified(false);
                CommitParameterEdits();
            }
        });
    }
    return group;
}

QWidget* CKorvaneFilterView::BuildTarget() {
    auto* group = new QGroupBox("Target", this);
    group->setObjectName("Target");
    m_controls[kTargetGroup] = group;
    auto* grid = new QGridLayout(group);
    auto* instances = new RefreshingComboBox(group);
    instances->setEditable(true);
    instances->setInsertPolicy(QComboBox::NoInsert);
    instances->setObjectName("InstanceList");
    auto* chips = new RefreshingComboBox(group);
    chips->setObjectName("ChipList");
    chips->beforePopup = [this] { UpdateTargetControls(); };
    auto* clocks = new RefreshingComboBox(group);
    clocks->setObjectName("ClockList");
    clocks->beforePopup = [this] { UpdateTargetControls(); };
    m_instances = instances;
    m_chips = chips;
    m_clocks = clocks;
    auto* advanced = new QPushButton("Advanced...", group);
    advanced->setObjectName("Advanced");
    auto* autoClock = new QCheckBox("Automatically", group);
    autoClock->setObjectName("AutoClock");
    auto* prepend = new QCheckBox("Prepend filter", group);
    prepend->setObjectName("PrependHold");
    auto* autoLabel = new QLabel("adjust clocks.", group);
    auto* prependLabel = new QLabel("with Hold CAM.", group);
    m_controls[kInstanceList] = instances;
    m_controls[kChipList] = chips;
    m_controls[kClockList] = clocks;
    m_controls[kAdvanced] = advanced;
    m_controls[kAutoClock] = autoClock;
    m_controls[kAutoClockLabel] = autoLabel;
    m_controls[kPrependHold] = prepend;
    m_controls[kPrependHoldLabel] = prependLabel;
    grid->addWidget(new QLabel("Instance", group), 0, 0);
    grid->addWidget(instances, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Chip", group), 1, 0);
    grid->addWidget(chips, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Clock", group), 2, 0);
    grid->addWidget(clocks, 2, 1, 1, 2);
    grid->addWidget(autoClock, 3, 0, 1, 2);
    grid->addWidget(autoLabel, 4, 0, 1, 2);
    grid->addWidget(prepend, 3, 2);
    grid->addWidget(prependLabel, 4, 2);
    grid->addWidget(advanced, 5, 0, 1, 3);

    connect(instances, qOverload<int>(&QComboBox::activated), this,
            &CKorvaneFilterView::OnInstanceChosen);
    connect(instances->lineEdit(), &QLineEdit::textEdited, this,
            &CKorvaneFilterView::OnInstanceNameEdited);
    connect(chips, qOverload<int>(&QComboBox::activated), this, &CKorvaneFilterView::OnChipChosen);
    connect(clocks, qOverload<int>(&QComboBox::activated), this,
            &CKorvaneFilterView::OnClockChosen);
    connect(autoClock, &QCheckBox::clicked, this, [this](bool on) {
        if (FilterInstance* i = Active()) {
            i->clockData.AutoClock = on;
            InvalidateAllPlots();
        }
    });
    connect(prepend, &QCheckBox::clicked, this, [this](bool on) {
        if (FilterInstance* i = Active()) {
            i->PrependHoldCAM = on;
            const FilterUpdateHint hint = HintOf({4, 6, 7});
            UpdateAllViews(&hint);
        }
    });
    connect(advanced, &QPushButton::clicked, this, &CKorvaneFilterView::ManageInstances);
    return group;
}

QWidget* CKorvaneFilterView::BuildBottomStrip() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    m_bottomRow = row;
    row->setContentsMargins(0, 0, 0, 0);

    auto* types = new QGroupBox("Filter Type", strip);
    m_controls[kTypeGroup] = types;
    auto* typeLayout = new QVBoxLayout(types);
    m_typeGroup = new QButtonGroup(this);
    const char* typeNames[] = {"Low Pass", "High Pass", "Band Pass", "Band Stop", "Custom"};
    const int typeIds[] = {1000, 1001, 1002, 1003, kCustomRadio};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(typeNames[i], types);
        radio->setObjectName(QString("Type%1").arg(i));
        m_typeGroup->addButton(radio, i);
        m_controls[typeIds[i]] = radio;
        typeLayout->addWidget(radio);
    }
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &CKorvaneFilterView::OnFilterTypeClicked);
    row->addWidget(types);

    auto* approx = new QGroupBox("Approximation", strip);
    m_controls[kApproximationGroup] = approx;
    auto* grid = new QGridLayout(approx);
    auto* poles = new QLabel("Poles", approx);
    auto* chips = new QLabel("Chips", approx);
    m_controls[kPolesLabel] = poles;
    m_controls[kChipsLabel] = chips;
    grid->addWidget(poles, 0, 1);
    grid->addWidget(chips, 0, 2);
    m_approxGroup = new QButtonGroup(this);
    const int approxIds[] = {1004, 1005, 1006, 1007, kBesselRadio};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(ApproximationName(i)), approx);
        radio->setObjectName(QString("Approximation%1").arg(i));
        m_approxGroup->addButton(radio, i);
        m_controls[approxIds[i]] = radio;
        auto* poleBox = new QLineEdit(approx);
        auto* chipBox = new QLineEdit(approx);
        for (QLineEdit* box : {poleBox, chipBox}) {
            box->setReadOnly(true);
            box->setMaximumWidth(40);
        }
        poleBox->setObjectName(QString("Poles%1").arg(i));
        chipBox->setObjectName(QString("Chips%1").arg(i));
        m_controls[kFirstPoles + i] = poleBox;
        m_controls[kFirstChips + i] = chipBox;
        grid->addWidget(radio, i + 1, 0);
        grid->addWidget(poleBox, i + 1, 1);
        grid->addWidget(chipBox, i + 1, 2);
    }
    connect(m_approxGroup, &QButtonGroup::idClicked, this,
            &CKorvaneFilterView::OnApproximationClicked);
    row->addWidget(approx);

    auto* plot = new QGroupBox("Plot", strip);
    m_controls[kPlotGroup] = plot;
    auto* form = new QGridLayout(plot);
    const char* axisNames[] = {"Frequency", "Magnitude", "Phase", "Delay"};
    for (int a = 0; a < 4; ++a) {
        auto* combo = new QComboBox(plot);
        combo->setObjectName(QString(axisNames[a]) + "Units");
        m_controls[kFrequencyUnits + a] = combo;
        form->addWidget(new QLabel(axisNames[a], plot), a, 0);
        form->addWidget(combo, a, 1);
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, a](int index) { OnPlotUnitChanged(a, index); });
    }
    row->addWidget(plot, 1);

    auto* range = new QGroupBox("Dynamic Range", strip);
    m_controls[kDynamicRangeGroup] = range;
    auto* rangeLayout = new QVBoxLayout(range);
    auto* small = new QCheckBox("Small signal", range);
    small->setObjectName("SmallSignal");
    m_controls[kSmallSignal] = small;
    rangeLayout->addWidget(small);
    rangeLayout->addStretch(1);
    row->addWidget(range);
    return strip;
}

// --- initial update and dispatch ----------------------------------------------------------

void CKorvaneFilterView::OnInitialUpdate() {
    if (!m_doc)
        return;
    if (FilterInstance* i = Active()) {
        m_filterType = i->filter.FilterType;
        m_approximation = i->filter.FilterApproximationType;
    }
    if (!m_initialised) {
        m_bodePlot->SetDocument(m_doc);
        m_poleZeroPlot->SetDocument(m_doc);
        m_poleZeroPlot->Initialise(m_commands);
        m_bodePlot->Initialise(m_commands);
        FillPlotUnitCombos();
        m_camListDlg = new CamListDlg(nullptr, this);
        m_camListDlg->AttachToView(this, m_commands);
        Singleton<HtmlPrinter>::Instance().SetView(this);
    }
    if (m_doc->GetFitPlots()) {
        // The plots fit to the design: they need its sections first.
        UpdateIdealRealisation();
        for (BasePlot* plot : {static_cast<BasePlot*>(m_bodePlot),
                               static_cast<BasePlot*>(m_poleZeroPlot)}) {
            plot->Refresh(true);
            plot->ZoomFit(true, true, 0);
        }
        m_doc->SetFitPlots(false);
    } else {
        RefreshAllPlots(false);
    }
    UpdatePlotUnitCombos();
    m_initialised = true;
    const FilterUpdateHint all(true);
    UpdateAllViews(&all);
    m_doc->SetModifiedFlag(false);
}

void CKorvaneFilterView::UpdateAllViews(const FilterUpdateHint* hint) {
    OnUpdate(hint);
}

void CKorvaneFilterView::OnUpdate(const FilterUpdateHint* hint) {
    if (!m_doc || !m_doc->IsReady() || m_updating || !Active())
        return;
    m_updating = true;
    auto on = [hint](int flag) { return hint ? hint->flags[flag] : flag != 8; };
    if (on(0))
        UpdateParameterFields();
    if (on(1))
        UpdatePoleCounts();
    if (on(2))
        UpdateTargetControls();
    if (on(3))
        UpdatePlotUnitCombos();
    if (on(4))
        UpdateIdealRealisation();
    if (on(5)) {
        m_typeGroup->button(std::clamp(m_filterType, 0, 4))->setChecked(true);
        m_approxGroup->button(std::clamp(m_approximation, 0, 4))->setChecked(true);
    }
    if (on(6))
        m_bodePlot->Refresh(true);
    if (on(7))
        m_poleZeroPlot->Refresh(true);
    UpdatePrependHoldState();
    m_updating = false;
    // CAMs read back from KD20 (only when the hint says so).
    if (hint && hint->flags[8])
        AdoptRealisedCams();
    m_commands.UpdateStates();
    if (auto* frame = qobject_cast<QMainWindow*>(window()))
        frame->setWindowTitle(QString::fromStdString(FrameTitle()));
}

std::string CKorvaneFilterView::FrameTitle() const {
    if (!m_doc || !m_doc->IsValidIndex(-1))
        return "KorvaneFilter";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " - Filter Instance %d of %d (",
                  m_doc->GetActiveIndex() + 1, m_doc->GetInstanceCount());
    return m_doc->GetTitle() + buffer + m_doc->GetInstanceName(-1) + ") - KorvaneFilter";
}

// --- parameters ----------------------------------------------------------------------------

void CKorvaneFilterView::SetField(int id, double value) {
    if (QLineEdit* e = Edit(id)) {
        e->setText(QString::fromStdString(Hz(value)));
        e->setModified(false);
    }
}

void CKorvaneFilterView::ClearField(int id) {
    if (QLineEdit* e = Edit(id)) {
        e->clear();
        e->setModified(false);
    }
}

void CKorvaneFilterView::SetFieldsEnabled(const std::vector<int>& ids, bool enabled) {
    for (int id : ids)
        if (QWidget* w = Control(id))
            w->setEnabled(enabled);
}

void CKorvaneFilterView::UpdateParameterFields() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    Filter& f = instance->filter;
    m_filterType = f.FilterType;
    m_approximation = f.FilterApproximationType;
    auto label = [this](int id, const char* text) {
        if (auto* l = qobject_cast<QLabel*>(Control(id)))
            l->setText(text);
    };
    const std::vector<int> stopRow = {kStopLabel, kStopFrequency, kStopUnit};
    const std::vector<int> bandRows = {kInnerLabel, kInnerWidth, kInnerUnit,
                                       kOuterLabel, kOuterWidth, kOuterUnit};
    const std::vector<int> all = {kRippleLabel, kRipple,       kRippleUnit,     kGainLabel,
                                  kGain,        kGainUnit,     kAttenuationLabel, kAttenuation,
                                  kAttenuationUnit, kCentreLabel, kCentre,      kCentreUnit,
                                  kStopLabel,   kStopFrequency, kStopUnit,      kInnerLabel,
                                  kInnerWidth,  kInnerUnit,    kOuterLabel,     kOuterWidth,
                                  kOuterUnit,   kParametersGroup};
    if (f.FilterType == kCustom) {
        SetFieldsEnabled(all, false);
        for (int id : kEdits)
            ClearField(id);
        return;
    }
    SetFieldsEnabled(all, true);
    switch (f.FilterType) {
    case kLowPass:
    case kHighPass:
        SetField(kStopFrequency, f.GetStopBandFreq());
        label(kCentreLabel, "Pass Band Freq.");
        SetFieldsEnabled(bandRows, false);
        ClearField(kInnerWidth);
        ClearField(kOuterWidth);
        label(kInnerLabel, "Inner Band Width");
        label(kOuterLabel, "Outer Band Width");
        break;
    case kBandPass:
    case kBandStop: {
        const bool pass = f.FilterType == kBandPass;
        SetField(kInnerWidth, f.GetInnerBandwidth());
        SetField(kOuterWidth, f.GetOuterBandwidth());
        label(kInnerLabel, pass ? "Pass Band Width" : "Stop Band Width");
        label(kOuterLabel, pass ? "Stop Band Width" : "Pass Band Width");
        label(kCentreLabel, "Center Frequency");
        SetFieldsEnabled(stopRow, false);
        ClearField(kStopFrequency);
        break;
    }
    default:
        break;
    }
    SetField(kRipple, f.PassBandRipple);
    SetField(kGain, f.PassBandGain);
    SetField(kAttenuation, f.StopBandAttenuation);
    SetField(kCentre, f.CenterFreq);
}

void CKorvaneFilterView::CommitParameterEdits() {
    FilterInstance* instance = Active();
    if (!m_doc || !m_doc->IsReady() || !instance)
        return;
    Filter& f = instance->filter;
    double v[7];
    for (int k = 0; k < 7; ++k) {
        v[k] = 0.0;
        if (QLineEdit* e = Edit(kEdits[k]))
            if (!ParseWithUnitPrefix(e->text().toStdString(), v[k]))
                v[k] = 0.0; // an empty or unreadable box counts as 0
    }
    const double gain = v[0], ripple = v[1], atten = v[2], centre = v[3], stop = v[4],
                 inner = v[5], outer = v[6];
    const double before[7] = {f.PassBandGain,     f.PassBandRipple,     f.StopBandAttenuation,
                              f.CenterFreq,       f.GetStopBandFreq(),  f.GetInnerBandwidth(),
                              f.GetOuterBandwidth()};
    bool changed = false;
    for (int k = 0; k < 7; ++k)
        changed = changed || Changed(v[k], before[k]);
    if (!changed)
        return;
    f.SetPassBandGain(gain);
    bool ok = true;
    switch (f.FilterType) {
    case kLowPass:
        ok = f.SetLowPass(centre, ripple, stop, atten);
        break;
    case kHighPass:
        ok = f.SetHighPass(centre, ripple, stop, atten);
        break;
    case kBandPass:
        ok = f.SetBandPass(centre, inner, ripple, outer, atten);
        break;
    case kBandStop:
        ok = f.SetBandStop(centre, outer, ripple, inner, atten);
        break;
    default:
        break;
    }
    const bool designed = f.Design();
    if (!ok || !designed) {
        const std::string error = f.GetErrorText();
        if (auto* frame = qobject_cast<QMainWindow*>(window()))
            frame->statusBar()->showMessage(QString::fromStdString(error));
        Feedback().StatusText(error);
        Feedback().Beep();
    }
    m_doc->SetModifiedFlag(true);
    const FilterUpdateHint hint = DesignChangeHint();
    UpdateAllViews(&hint);
}

void CKorvaneFilterView::OnFilterTypeClicked(int type) {
    FilterInstance* instance = Active();
    m_filterType = type;
    if (!instance || instance->filter.FilterType == type)
        return;
    instance->filter.SetFilterType(type);
    if (type != kCustom)
        instance->filter.Design();
    m_doc->SetModifiedFlag(true);
    const FilterUpdateHint hint = DesignChangeHint();
    UpdateAllViews(&hint);
}

void CKorvaneFilterView::OnApproximationClicked(int approximation) {
    FilterInstance* instance = Active();
    m_approximation = approximation;
    if (!instance || instance->filter.FilterApproximationType == approximation)
        return;
    instance->filter.SetApproximationType(approximation);
    instance->filter.Design();
    m_doc->SetModifiedFlag(true);
    const FilterUpdateHint hint = DesignChangeHint();
    UpdateAllViews(&hint);
}

void CKorvaneFilterView::UpdatePoleCounts() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    Filter& f = instance->filter;
    const bool custom = f.FilterType == kCustom;
    for (int a = 0; a < 5; ++a) {
        auto* poles = qobject_cast<QLineEdit*>(Control(kFirstPoles + a));
        auto* chips = qobject_cast<QLineEdit*>(Control(kFirstChips + a));
        const bool computed = !custom && (a < 4 || f.FilterApproximationType == kBessel);
        const int n = computed ? f.GetPoleCount(a) : -1;
        poles->setText(n < 0 ? "-" : QString::number(n));
        chips->setText(n < 0 ? "-" : QString::number((n - 1) / 8 + 1));
    }
    std::vector<int> approx = {kApproximationGroup, kPolesLabel, kChipsLabel};
    for (int a = 0; a < 5; ++a) {
        approx.push_back(kFirstPoles + a);
        approx.push_back(kFirstChips + a);
        approx.push_back(a < 4 ? kFirstApproxRadio + a : kBesselRadio);
    }
    SetFieldsEnabled(approx, !custom);
}

// --- plot units ----------------------------------------------------------------------------

void CKorvaneFilterView::FillPlotUnitCombos() {
    const std::vector<std::vector<const char*>> names = {
        {"Log Scale", "Linear Scale"},
        {"Decibels", "Volts per Volt", "Off"},
        {"Radians", "Degrees", "Off"},
        {"Group Delay", "Off"}};
    for (int a = 0; a < 4; ++a) {
        auto* combo = qobject_cast<QComboBox*>(Control(kFrequencyUnits + a));
        combo->clear();
        for (const char* n : names[a])
            combo->addItem(n);
    }
}

void CKorvaneFilterView::UpdatePlotUnitCombos() {
    FilterInstance* i = Active();
    if (!i)
        return;
    ScaleSettings* axes[4] = {&i->frequencyScale, &i->magnitudeScale, &i->phaseScale,
                              &i->delayScale};
    for (int a = 0; a < 4; ++a) {
        axes[a]->GetModeName(); // repairs a mode out of range
        qobject_cast<QComboBox*>(Control(kFrequencyUnits + a))->setCurrentIndex(axes[a]->Mode);
    }
}

void CKorvaneFilterView::OnPlotUnitChanged(int axis, int index) {
    FilterInstance* i = Active();
    if (!i || index < 0)
        return;
    ScaleSettings* axes[4] = {&i->frequencyScale, &i->magnitudeScale, &i->phaseScale,
                              &i->delayScale};
    axes[axis]->Mode = index;
    if (axis == 0)
        m_bodePlot->ZoomFit(true, false, 0);
    else if (axis == 1)
        m_bodePlot->ZoomFit(false, true, 1);
    else
        m_bodePlot->Invalidate();
    m_bodePlot->UpdateRangeButtons();
    m_doc->SetModifiedFlag(true);
    m_commands.UpdateStates();
}

// --- target controls ----------------------------------------------------------------------------

void CKorvaneFilterView::UpdateTargetControls() {
    FilterInstance* instance = Active();
    if (!instance || m_fillingTargets)
        return;
    m_fillingTargets = true;
    m_instances->clear();
    for (int i = 0; i < m_doc->GetInstanceCount(); ++i)
        m_instances->addItem(QString::fromStdString(m_doc->GetInstances().GetAt(i).name));
    m_instances->addItem(kNewInstance);
    m_instances->setCurrentIndex(m_doc->GetActiveIndex());

    FilterDesigner& designer = Designer();
    m_chips->clear();
    m_chipGuids.clear();
    std::string targetGuid;
    if (designer.IsLinked()) {
        try {
            for (const DesignerChip& chip : designer.ListChips()) {
                m_chips->addItem(QString::fromStdString(chip.name));
                m_chipGuids.push_back(chip.guid);
            }
            std::optional<std::string> name;
            if (!instance->chipGuids.empty())
                name = designer.FindChipName(instance->chipGuids[0]);
            int index = name ? m_chips->findText(QString::fromStdString(*name),
                                                 Qt::MatchStartsWith)
                             : -1;
            if (index < 0) {
                m_chips->insertItem(0, kSelectOne);
                m_chipGuids.insert(m_chipGuids.begin(), std::string());
                index = 0;
            } else {
                targetGuid = instance->chipGuids[0];
            }
            m_chips->setCurrentIndex(index);
            designer.SetBuildTargetChips(instance->chipGuids);
            m_chips->addItem(kNewChip);
            m_chipGuids.push_back(std::string());
        } catch (const DesignerError& e) {
            designer.ReportError(e, kCommsHeading);
            m_chips->clear();
            m_chipGuids.clear();
            targetGuid.clear();
        }
    }
    if (m_chips->count() == 0) {
        m_chips->addItem(kConnect);
        m_chipGuids.push_back(std::string());
    }
    // Without a link built into the program there is nothing to connect to.
    m_chips->setEnabled(designer.IsLinked() || designer.IsAvailable());
    m_chips->setToolTip(m_chips->isEnabled() ? QString() : kNoLinkTip);

    m_clocks->clear();
    if (!targetGuid.empty()) {
        try {
            double first = -1, chosen = -1;
            const std::vector<DesignerClock> clocks = designer.ChipClocks(targetGuid);
            for (int i = 0; i < int(clocks.size()); ++i) {
                const double hz = clocks[i].frequencyKHz * 1000;
                m_clocks->addItem(QString::fromStdString(clocks[i].name + ": " + Hz(hz) + "Hz"));
                if (i == 0)
                    first = hz;
                if (i == instance->clockData.ChipClock)
                    chosen = hz;
            }
            if (instance->clockData.ChipClock >= m_clocks->count() ||
                instance->clockData.ChipClock < 0) {
                instance->clockData.ChipClock = 0;
                chosen = first;
            }
            m_clocks->setCurrentIndex(instance->clockData.ChipClock);
            PlotState().nyquistFrequency = chosen > 0 ? chosen / 2 : -1.0;
            designer.SetBuildClockData(instance->clockData);
        } catch (const DesignerError& e) {
            designer.ReportError(e, kCommsHeading);
        }
    } else {
        m_clocks->addItem(kSelectChipFirst);
        m_clocks->setCurrentIndex(0);
        PlotState().nyquistFrequency = -1.0;
    }
    m_clocks->setEnabled(m_chips->isEnabled());
    qobject_cast<QCheckBox*>(Control(kAutoClock))->setChecked(instance->clockData.AutoClock);
    qobject_cast<QCheckBox*>(Control(kPrependHold))->setChecked(instance->PrependHoldCAM);
    InvalidateAllPlots();
    if (auto* frame = qobject_cast<QMainWindow*>(window()))
        frame->setWindowTitle(QString::fromStdString(FrameTitle()));
    m_fillingTargets = false;
}

void CKorvaneFilterView::OnInstanceChosen(int index) {
    if (!m_doc || index < 0)
        return;
    if (index == m_instances->count() - 1) {
        NewInstance();
        return;
    }
    if (!m_doc->IsValidIndex(index) || index >= m_doc->GetInstanceCount())
        return;
    FilterDesigner& designer = Designer();
    // The KD20 selection follows the instance; KD20's failures change nothing here.
    try {
        designer.SelectCams(m_doc->GetCamPtrArray(-1), false);
    } catch (const DesignerError&) {
    }
    m_doc->SetActiveFilterInstance(index);
    try {
        designer.SelectCams(m_doc->GetCamPtrArray(-1), true);
    } catch (const DesignerError&) {
    }
    m_doc->SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    const CamPtrArray& realised = m_doc->GetCamPtrArray(-1);
    if (m_idealCams.EqualsArray(realised)) {
        ShowInCamList(m_doc->GetCamPtrArray(-1));
        SetIdealCamsOnAllPlots(realised);
        SetRealisedCamsOnAllPlots(realised);
        RefreshAllPlots(false);
    }
}

void CKorvaneFilterView::OnInstanceNameEdited(const QString& text) {
    if (!m_doc || text.isEmpty() || !Active())
        return;
    QLineEdit* edit = m_instances->lineEdit();
    const int caret = edit->cursorPosition();
    const std::string name = StripInstanceNameCharacters(text.toStdString());
    m_doc->SetInstanceName(name, -1);
    m_fillingTargets = true;
    const int active = m_doc->GetActiveIndex();
    m_instances->setItemText(active, QString::fromStdString(name));
    m_instances->setCurrentIndex(active);
    edit->setText(QString::fromStdString(name));
    edit->setCursorPosition(std::min<int>(caret, int(name.size())));
    m_fillingTargets = false;
    m_doc->SetModifiedFlag(true);
    if (auto* frame = qobject_cast<QMainWindow*>(window()))
        frame->setWindowTitle(QString::fromStdString(FrameTitle()));
}

void CKorvaneFilterView::OnChipChosen(int index) {
    FilterInstance* instance = Active();
    if (!instance || index < 0)
        return;
    FilterDesigner& designer = Designer();
    const QString text = m_chips->itemText(index);
    const bool last = index == m_chips->count() - 1;
    if (last && text == kConnect) {
        if (!designer.IsLinked())
            designer.Connect();
    } else if (last && text == kNewChip) {
        AddChipDlg dialog(this);
        if (Feedback().RunDialog(dialog) == QDialog::Accepted) {
            SetFirstChipGuid(*instance, dialog.GetChipGuid());
            if (PlotState().realisedDataShown)
                RefreshAllPlots(true);
        }
    } else if (index < int(m_chipGuids.size()) && !m_chipGuids[index].empty()) {
        SetFirstChipGuid(*instance, m_chipGuids[index]);
        if (PlotState().realisedDataShown)
            RefreshAllPlots(true);
    }
    UpdateTargetControls();
}

void CKorvaneFilterView::OnClockChosen(int index) {
    FilterInstance* instance = Active();
    if (!instance || index < 0)
        return;
    if (m_clocks->itemText(index) != kSelectChipFirst)
        instance->clockData.ChipClock = index;
    UpdateTargetControls();
    if (PlotState().realisedDataShown)
        RefreshAllPlots(true);
}

void CKorvaneFilterView::UpdateIdealRealisation() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    m_idealCams.BuildFromTransferFunction(instance->filter.GetTransferFunction());
    if (m_idealCams.GetSize() > 0 && instance->PrependHoldCAM) {
        const std::string filt = m_idealCams.GetAt(0).GetOption("filt");
        if (filt == "High Pass" || filt == "Band Stop") {
            CamPtrArray withHold;
            auto hold = std::make_unique<BiquadCAM>();
            hold->MakeHold();
            withHold.Add(std::move(hold));
            for (int i = 0; i < m_idealCams.GetSize(); ++i)
                withHold.Add(std::make_unique<BiquadCAM>(m_idealCams.GetAt(i)));
            m_idealCams = withHold;
        }
    }
    SetIdealCamsOnAllPlots(m_idealCams);
    ShowInCamList(m_idealCams);
}

void CKorvaneFilterView::UpdatePrependHoldState() {
    for (int i = 0; i < m_idealCams.GetSize(); ++i) {
        const BiquadCAM& cam = m_idealCams.GetAt(i);
        if (cam.GetCamTypeName() == "Hold")
            continue;
        const std::string filt = cam.GetOption("filt");
        const bool enable = filt == "High Pass" || filt == "Band Stop";
        SetFieldsEnabled({kPrependHold, kPrependHoldLabel}, enable);
        return;
    }
}

void CKorvaneFilterView::NewInstance() {
    if (!m_doc)
        return;
    m_doc->SetActiveFilterInstance(m_doc->AddFilterInstance());
    m_doc->SetModifiedFlag(true);
    UpdateAllViews(nullptr);
}

void CKorvaneFilterView::ManageInstances() {
    if (!m_doc)
        return;
    TargetPropertySheet sheet(*m_doc, this);
    sheet.FiltersPage()->updateAllViews = [this] { UpdateAllViews(nullptr); };
    if (Feedback().RunDialog(sheet) == QDialog::Accepted) {
        m_doc->SetModifiedFlag(true);
        UpdateAllViews(nullptr);
    }
}

// --- tooltips and colours ----------------------------------------------------------------------

std::string CKorvaneFilterView::GetParameterTooltip(int id) {
    FilterInstance* instance = Active();
    if (!instance)
        return std::string();
    const Filter& f = instance->filter;
    const int type = f.FilterType;
    switch (id) {
    case kRipple:
    case kRippleLabel:
    case kRippleUnit:
        return With("Pass Band Ripple\n\r   Range: .001 dB ~ %sdB\n\r\n\rTo increase the upper "
                    "range limit, increase the Stop Band Attenuation of the filter.",
                    Db(f.StopBandAttenuation));
    case kGain:
        return "Pass Band Gain\n\r   Range: -20 dB ~ 20 dB";
    case kAttenuation:
        return With("Stop Band Attenuation\n\r   Range: %sdB ~ 80 dB\n\r\n\rTo decrease the lower "
                    "range limit, decrease the Passband Ripple of the filter.",
                    Db(f.PassBandRipple));
    case kCentre:
        if (type == kLowPass)
            return With("Pass Band Frequency\n\r   Range: 100 mHz ~ %sHz\n\r\n\rTo increase the "
                        "upper range limit, increase the Stop Band Frequency of the filter.",
                        Hz(f.GetStopBandFreq()));
        if (type == kHighPass)
            return With("Pass Band Frequency\n\r   Range: %sHz ~ 8 MHz\n\r\n\rTo decrease the lower "
                        "range limit, decrease the Stop Band Frequency of the filter.",
                        Hz(f.GetStopBandFreq()));
        return "Center Frequency\n\r   Range: 100 mHz ~ 8 MHz";
    case kStopFrequency:
        if (type == kLowPass)
            return With("Stop Band Frequency\n\r   Range: %sHz ~ 8 MHz\n\r\n\rTo decrease the lower "
                        "range limit, decrease the Pass Band Frequency of the filter.",
                        Hz(f.CenterFreq));
        if (type == kHighPass)
            return With("Stop Band Frequency\n\r   Range: 100 mHz ~ %sHz\n\r\n\rTo increase the "
                        "upper range limit, increase the Pass Band Frequency of the filter.",
                        Hz(f.CenterFreq));
        return "Stop Band Frequency\n\r\n\rValid only for low pass and high pass filter "
               "configurations.";
    case kInnerWidth:
        if (type == kBandPass)
            return With("Pass Band Width\n\r   Range: 100 mHz ~ %sHz\n\r\n\rTo increase the upper "
                        "range limit, increase the Stop Band Width of the filter.",
                        Hz(f.GetOuterBandwidth()));
        if (type == kBandStop)
            return With("Stop Band Width\n\r   Range: 100 mHz ~ %sHz\n\r\n\rTo increase the upper "
                        "range limit, increase the Pass Band Width of the filter.",
                        Hz(f.GetOuterBandwidth()));
        return "Inner Band Width\n\r\n\rValid only for band pass and band stop filter "
               "configurations.";
    case kOuterWidth:
        if (type == kBandPass)
            return With("Stop Band Width\n\r   Range: %sHz ~ 8 MHz\n\r\n\rTo decrease the lower "
                        "range limit, decrease the Pass Band Width of the filter.",
                        Hz(f.GetInnerBandwidth()));
        if (type == kBandStop)
            return With("Pass Band Width\n\r   Range: %sHz ~ 8 MHz\n\r\n\rTo decrease the lower "
                        "range limit, decrease the Stop Band Width of the filter.",
                        Hz(f.GetInnerBandwidth()));
        return "Outer Band Width\n\r\n\rValid only for band pass and band stop filter "
               "configurations.";
    default:
        return std::string();
    }
}

bool CKorvaneFilterView::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::ToolTip) {
        // The label and unit of the ripple row show the ripple's tip; the others only
        // their edit's own.
        int id = widget->property("controlId").toInt();
        if (qobject_cast<QLabel*>(widget) && id != kRipple)
            id = 0;
        std::string tip = GetParameterTooltip(id);
        // The tooltip breaks lines at the line feed; the carriage returns go.
        tip.erase(std::remove(tip.begin(), tip.end(), '\r'), tip.end());
        auto* help = static_cast<QHelpEvent*>(event);
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), widget);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        const int id = edit->property("controlId").toInt();
        if (event->type() == QEvent::FocusIn) {
            m_bodePlot->SetFocusedParameter(id);
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            m_bodePlot->SetFocusedParameter(0);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CKorvaneFilterView::OnParameterHighlightChanged(int oldId, int newId) {
    RepaintEditColours();
}

void CKorvaneFilterView::RepaintEditColours() {
    for (int id : kEdits) {
        QLineEdit* e = Edit(id);
        if (!e)
            continue;
        const bool lit = m_bodePlot->IsParameterHighlighted(id);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, lit ? QColor(160, 240, 150) : QColor(Qt::white));
        p.setColor(QPalette::Text, Qt::black);
        e->setPalette(p);
    }
}

} // namespace kfilter
