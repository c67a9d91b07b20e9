/*
 * Builds three dialogs in code, each a Qt face over a model that holds the values and the rules:
 * SetupSimulation, sigGen and DisplayText. In the first two, ShowFields copies the model into the
 * widgets with m_syncing set, and Apply or ReadAll carries the input back. Their done() overrides
 * receive both OK and Cancel, and may refuse an OK by returning without closing. The settings
 * dialog edits its own m_model and passes the result on through OnApply, while the generator
 * dialog changes the generator as the user works and relies on SaveCopies and RestoreCopies for
 * Cancel.
 */
#include "simulator/ui/SimulationDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cam/CamHelp.h"
#include "document/SchematicSheet.h"
#include "foundation/NumberFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/QtGrafTarget.h"
#include "foundation/ui/UiFeedback.h"
#include "simulator/SignalFileSources.h"
#include "simulator/SimulatorHelp.h"
#include "simulator/ui/ProbePictures.h"

namespace {

// Takes the string as UTF-8, the encoding toStdString gives back when the fields are read.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// ---- Setup Simulation ---------------------------------------------------------------

SetupSimulationDialog::SetupSimulationDialog(double rateKHz, SimulationSettings& view,
                                             QWidget* parent)
    : QDialog(parent), m_model(rateKHz), m_view(view) {
    setObjectName("SetupSimulation");
    setWindowTitle("Setup Simulation");
    m_model.CopyFrom(view);
    auto* layout = new QVBoxLayout(this);
    auto* times = new QGridLayout;
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    m_start = edit("StartTime", false);
    m_end = edit("EndTime", false);
    // The step and the iterations are shown but not typed: Apply passes just the start and end
    // texts to the model, and ShowFields then shows the model's figures.
    m_step = edit("TimeStep", true);
    m_iterations = edit("Iterations", true);
    times->addWidget(new QLabel("Start Time (seconds)", this), 0, 0);
    times->addWidget(m_start, 0, 1);
    times->addWidget(new QLabel("End Time (seconds)", this), 1, 0);
    times->addWidget(m_end, 1, 1);
    times->addWidget(new QLabel("Time Step (seconds)", this), 2, 0);
    times->addWidget(m_step, 2, 1);
    times->addWidget(new QLabel("Iterations", this), 3, 0);
    times->addWidget(m_iterations, 3, 1);
    layout->addLayout(times);
    m_showEquations = new QCheckBox("Display Equations During Simulation Run", this);
    m_doNotRunCompiled =
        new QCheckBox("Run Only Interpreted Sim equations (even if compiled are available)", this);
    m_perfStats = new QCheckBox("Display Simulation Performance Statistics", this);
    m_liveTraces = new QCheckBox("Display Oscilloscope Traces During Simulation", this);
    for (QCheckBox* c : {m_showEquations, m_doNotRunCompiled, m_perfStats, m_liveTraces})
        layout->addWidget(c);
    // The two radio buttons exclude each other because they share a parent. Another radio button
    // placed directly on the dialog would join the pair.
    m_allNodes = new QRadioButton("Make Post-Simulation Probing of All Nodes Possible", this);
    m_probedNodes = new QRadioButton("Display Data Only at Nodes with Attached Probes", this);
    layout->addWidget(m_allNodes);
    layout->addWidget(m_probedNodes);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    // A button with ApplyRole triggers neither accepted nor rejected, so it needs the connection
    // of its own below and leaves the dialog open.
    m_apply = buttons->addButton("Apply", QDialogButtonBox::ApplyRole);
    QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(help, &QPushButton::clicked, this, [this] {
        const HelpTopic topic = SimulatorHelpTopic(SetupSimulation::kHelpContext);
        ShowHelpPage(topic.page, topic.anchor, this);
    });
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    // textEdited comes from the user's typing and not from setText, so filling the fields in
    // ShowFields does not count as a change.
    connect(m_start, &QLineEdit::textEdited, this, &SetupSimulationDialog::Changed);
    connect(m_end, &QLineEdit::textEdited, this, &SetupSimulationDialog::Changed);
    for (QCheckBox* c : {m_showEquations, m_doNotRunCompiled, m_perfStats})
        connect(c, &QCheckBox::clicked, this, &SetupSimulationDialog::Changed);
    // Comes after the widgets are built, since ShowFields writes to them, the Apply button
    // included.
    m_model.OnInitDialog(view);
    ShowFields();
}

void SetupSimulationDialog::Changed() {
    if (!m_syncing) {
        // The flag and the button are set together: ShowFields takes the button's state from the
        // flag and would grey it again if only the button had been enabled.
        m_model.applyEnabled = true;
        m_apply->setEnabled(true);
    }
}

void SetupSimulationDialog::ShowFields() {
    m_syncing = true;
    m_start->setText(Text(SetupSimulation::RealText(m_model.startTime)));
    m_end->setText(Text(SetupSimulation::RealText(m_model.endTime)));
    m_step->setText(Text(SetupSimulation::RealText(m_model.timeStep)));
    m_iterations->setText(QString::number(m_model.iterations));
    m_showEquations->setChecked(m_model.showEquations != 0);
    m_doNotRunCompiled->setChecked(m_model.doNotRunCompiled != 0);
    m_perfStats->setChecked(m_model.showPerfStats != 0);
    m_liveTraces->setChecked(m_model.realTimeOscopeDisplay != 0);
    // A checked radio button of an exclusive pair ignores setChecked(false), so the pair changes
    // through whichever of these two lines passes true. A mode other than 0 shows as probed nodes,
    // and Apply stores that choice as 1.
    m_allNodes->setChecked(m_model.simDataSaveMode == 0);
    m_probedNodes->setChecked(m_model.simDataSaveMode != 0);
    m_apply->setEnabled(m_model.applyEnabled);
    m_syncing = false;
}

// Returns false when OnApply refuses the two times. The fields then keep what was typed, so that
// the user can correct it; after a success they are rewritten from the model.
bool SetupSimulationDialog::Apply() {
    // The boxes go into m_model before OnApply, which receives only the two times as text and has
    // to find the rest in the model.
    m_model.showEquations = m_showEquations->isChecked();
    m_model.doNotRunCompiled = m_doNotRunCompiled->isChecked();
    m_model.showPerfStats = m_perfStats->isChecked();
    m_model.realTimeOscopeDisplay = m_liveTraces->isChecked();
    m_model.simDataSaveMode = m_allNodes->isChecked() ? 0 : 1;
    const bool ok =
        m_model.OnApply(m_start->text().toStdString(), m_end->text().toStdString(), m_view);
    if (ok)
        ShowFields();
    return ok;
}

void SetupSimulationDialog::done(int result) {
    if (result == QDialog::Accepted) {
        if (!Apply())
            return; // the dialog stays open
        // The qualified call reaches the base class; a plain done() would call this override
        // again.
        QDialog::done(QDialog::Accepted);
        return;
    }
    // Cancel, Escape and closing the window arrive here. When OnCancel returns 1 the dialog still
    // ends as Accepted, so a caller must not read that result as proof that OK was pressed.
    QDialog::done(m_model.OnCancel() == 1 ? QDialog::Accepted : QDialog::Rejected);
}

// ---- Signal Generator Control -----------------------------------------------------------

namespace {

// One field of the generator dialog. The control number is the key by which FieldOf, CheckField
// and ReadField know the field. The file name has a browse button in place of a unit label.
struct GroupSpec {
    const char* caption;
    const char* unit;
    int control;
    const char* tip;
};
// Reached by group number, so the rows must stand in the order of sigGen's group constants, which
// also index m_groups and the layout's arrays. A swapped row would put a caption over another
// group's place, and a missing one would leave null texts at the end.
const GroupSpec kGroups[sigGen::kGroupCount] = {
    {"Peak Amplitude", "Volts", sigGen::kAmplitudeEdit, "Peak Amplitude [Volts]"},
    {"DC Offset", "Volts", sigGen::kDcOffsetEdit, "DC Offset [Volts]"},
    {"Frequency", "Hz", sigGen::kFrequencyEdit, "Frequency [Hz]"},
    {"Phase", "Degrees", sigGen::kPhaseEdit, "Phase [Degrees]"},
    {"Common Mode Offset", "Volts", sigGen::kCommonModeEdit, "Common Mode Offset [Volts]"},
    {"Duty Cycle", "Percent", sigGen::kDutyCycleEdit, "Duty Cycle [Percent]"},
    {"Pulse Delay", "sec", sigGen::kPulseDelayEdit, "Pulse Delay [Seconds]"},
    {"Pulse Width", "sec", sigGen::kPulseWidthEdit, "Pulse Width [Seconds]"},
    {"Pulse Period", "sec", sigGen::kPulsePeriodEdit, "Pulse Period [Seconds]"},
    {"Filename", "...", sigGen::kFileNameEdit, "Choose Signal Data File"},
};

struct ButtonSpec {
    int control;
    const char* text;
    const char* tip;
};
// The order decides the place, three buttons to a row: PULSE has index 4 and goes to row 4 / 3 =
// 1, column 4 % 3 = 1. The same index leads to the widget in m_waveforms, and the text doubles as
// its object name.
const ButtonSpec kButtons[6] = {
    {sigGen::kSineButton, "SINE", "Sine"},
    {sigGen::kSquareButton, "SQUARE", "Square"},
    {sigGen::kTriangleButton, "TRIANGLE", "Triangle"},
    {sigGen::kSawtoothButton, "SAWTOOTH", "Sawtooth"},
    {sigGen::kPulseButton, "PULSE", "Pulse"},
    {sigGen::kDataFileButton, "DATAFILE", "Data File"},
};

// Row and column of a place of the "Signal Data" frame.
std::pair<int, int> PlaceOf(int slot) {
    // Two columns by three rows. A slot other than the five named ones falls into the last cell,
    // so two such slots shown together would overlap.
    switch (slot) {
    case sigGen::kPosition1:
        return {0, 0};
    case sigGen::kPosition2:
        return {0, 1};
    case sigGen::kPosition3:
        return {1, 0};
    case sigGen::kPosition4:
        return {1, 1};
    case sigGen::kPosition5:
        return {2, 0};
    default:
        return {2, 1};
    }
}

} // namespace

sigGenDialog::sigGenDialog(sigGen& generator, QWidget* parent)
    : QDialog(parent), m_generator(generator) {
    setObjectName("sigGen");
    setWindowTitle("Signal Generator Control");
    // Must precede the first change to the generator, which is the correction of the waveform type
    // just below, so that Cancel can go back to the values from before the dialog.
    m_generator.SaveCopies();
    // The test relies on kDataFile being the lowest type and kTriangle the highest; a type outside
    // that range becomes a sine.
    if (m_generator.waveformType < sigGen::kDataFile ||
        m_generator.waveformType > sigGen::kTriangle)
        m_generator.waveformType = sigGen::kSine;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* buttons = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(kButtons[i].text, this);
        b->setObjectName(kButtons[i].text);
        // The buttons are checkable but form no exclusive group, so a click toggles just the one
        // clicked. ShowFields, reached through SelectWaveform, then sets all six from the waveform
        // type, which also brings a pressed button back down when it is clicked again.
        b->setCheckable(true);
        b->setToolTip(kButtons[i].tip);
        buttons->addWidget(b, i / 3, i % 3);
        m_waveforms[static_cast<std::size_t>(i)] = b;
        // Copied for the lambda, which runs long after the loop variable is gone.
        const int control = kButtons[i].control;
        connect(b, &QPushButton::clicked, this, [this, control] { SelectWaveform(control); });
    }
    top->addLayout(buttons);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(40, 40);
    top->addWidget(m_picture);
    auto* output = new QGroupBox("Output", this);
    auto* outputLayout = new QVBoxLayout(output);
    m_differential = new QRadioButton("Differential", output);
    m_singleEnded = new QRadioButton("Single-ended", output);
    outputLayout->addWidget(m_differential);
    outputLayout->addWidget(m_singleEnded);
    top->addWidget(output);
    layout->addLayout(top);
    // clicked reports the user's choice alone. toggled would also fire for the button being
    // released and for the setChecked calls in ShowFields, and would run OutputChanged again.
    connect(m_differential, &QRadioButton::clicked, this, [this] { OutputChanged(true); });
    connect(m_singleEnded, &QRadioButton::clicked, this, [this] { OutputChanged(false); });

    auto* data = new QGroupBox("Signal Data", this);
    m_data = data;
    // The layout installs itself on the frame, which then owns it. It stays empty here:
    // UpdateLayout fetches it back and places the groups.
    new QGridLayout(data);
    for (int g = 0; g < sigGen::kGroupCount; ++g) {
        Group& group = m_groups[static_cast<std::size_t>(g)];
        group.control = kGroups[g].control;
        group.frame = new QGroupBox(kGroups[g].caption, data);
        auto* row = new QHBoxLayout(group.frame);
        group.edit = new QLineEdit(group.frame);
        group.edit->setObjectName(QString("Edit%1").arg(group.control));
        group.edit->setToolTip(kGroups[g].tip);
        row->addWidget(group.edit);
        // The file name is read-only and changes through Browse, so it gets no editingFinished
        // connection and never passes through ReadField.
        if (g == sigGen::kFileNameGroup) {
            group.edit->setReadOnly(true);
            group.browse = new QPushButton("...", group.frame);
            group.browse->setToolTip("Choose Signal Data File");
            row->addWidget(group.browse);
            connect(group.browse, &QPushButton::clicked, this, &sigGenDialog::Browse);
        } else {
            row->addWidget(new QLabel(kGroups[g].unit, group.frame));
            const int control = group.control;
            // Sent on Return and when the field loses the focus. No caller waits for the result
            // here, so a refusal is shown to the user but not reported.
            connect(group.edit, &QLineEdit::editingFinished, this,
                    [this, control] { ReadField(control, false); });
        }
    }
    layout->addWidget(data);
    auto* box = new QDialogButtonBox(this);
    m_ok = box->addButton("OK", QDialogButtonBox::AcceptRole);
    box->addButton("Cancel", QDialogButtonBox::RejectRole);
    // The topic of the waveform and output mode the dialog shows.
    QPushButton* help = box->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(help, &QPushButton::clicked, this, [this] {
        const HelpTopic topic = SimulatorHelpTopic(m_generator.GetHelpId());
        ShowHelpPage(topic.page, topic.anchor, this);
    });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // ShowFields goes before UpdateLayout throughout this dialog. Hiding a frame can take the
    // focus from its field, whose editingFinished then reads the text back; by then the text must
    // already be the generator's current value.
    ShowFields();
    UpdateLayout();
}

void sigGenDialog::ShowFields() {
    m_syncing = true;
    for (Group& g : m_groups)
        if (double* field = m_generator.FieldOf(g.control))
            g.edit->setText(Text(sigGen::FieldText(*field)));
    m_groups[sigGen::kFileNameGroup].edit->setText(Text(m_generator.dataFileTitle));
    m_differential->setChecked(m_generator.differential);
    m_singleEnded->setChecked(!m_generator.differential);
    const int pressed = sigGen::ButtonOfWaveform(m_generator.waveformType);
    for (int i = 0; i < 6; ++i)
        m_waveforms[static_cast<std::size_t>(i)]->setChecked(kButtons[i].control == pressed);
    m_syncing = false;
}

void sigGenDialog::UpdateLayout() {
    const sigGen::Layout l = m_generator.GetLayout();
    m_picture->setPixmap(QPixmap::fromImage(ProbePicture(m_generator.GetPictureId())));
    m_ok->setEnabled(l.okEnabled);
    // The cast holds because the constructor put a QGridLayout on this frame.
    auto* grid = static_cast<QGridLayout*>(m_data->layout());
    // The frames all leave the grid before any is placed again. The slots come anew from
    // GetLayout, so a frame left in its old cell could lie under another one moving there.
    for (Group& g : m_groups) {
        grid->removeWidget(g.frame);
        g.frame->hide();
    }
    for (int g = 0; g < sigGen::kGroupCount; ++g) {
        Group& group = m_groups[static_cast<std::size_t>(g)];
        // A group that is not shown is disabled as well as hidden, and keeps its text.
        group.frame->setEnabled(l.visible[static_cast<std::size_t>(g)]);
        if (!l.visible[static_cast<std::size_t>(g)])
            continue;
        const auto [row, column] = PlaceOf(l.slot[static_cast<std::size_t>(g)]);
        grid->addWidget(group.frame, row, column);
        group.frame->show();
    }
    m_groups[sigGen::kDcOffsetGroup].frame->setTitle(Text(l.dcOffsetCaption));
    m_groups[sigGen::kDcOffsetGroup].edit->setToolTip(Text(l.dcOffsetTip));
    m_differential->setEnabled(l.differentialEnabled);
}

// Reads one field into the generator. The result is false only when the text was refused and
// reportFailure is set; a control without a number, or a call while the fields are being filled,
// counts as success.
bool sigGenDialog::ReadField(int control, bool reportFailure) {
    if (m_syncing)
        return true;
    double* field = m_generator.FieldOf(control);
    if (!field)
        return true;
    QLineEdit* edit = nullptr;
    for (Group& g : m_groups)
        if (g.control == control)
            edit = g.edit;
    // Parsing and checking work on a copy, so a refused entry leaves the generator's value as it
    // was.
    double value = *field;
    std::string message;
    if (!ParseWithUnitPrefix(edit->text().toStdString(), value))
        message = "Enter a number.";
    else
        message = m_generator.CheckField(control, value);
    if (!message.empty()) {
        ShowMessageBox(message, nullptr, kMbOk | kMbIconExclamation);
        m_syncing = true;
        // The refused text gives way to the value still in force before the focus returns, so
        // leaving the field again does not bring up the same message.
        edit->setText(Text(sigGen::FieldText(*field)));
        m_syncing = false;
        edit->setFocus();
        edit->selectAll();
        return !reportFailure;
    }
    *field = value;
    m_syncing = true;
    // Shows the accepted value in FieldText's form, whatever way of writing it the user chose.
    edit->setText(Text(sigGen::FieldText(value)));
    m_syncing = false;
    return true;
}

bool sigGenDialog::ReadAll() {
    // Stops at the first refusal, so one attempt brings up one message. Fields read before it keep
    // their new values; those after it are not read. Groups that are hidden at the moment are read
    // too.
    for (int control : {sigGen::kPhaseEdit, sigGen::kAmplitudeEdit, sigGen::kDcOffsetEdit,
                        sigGen::kCommonModeEdit, sigGen::kFrequencyEdit, sigGen::kDutyCycleEdit,
                        sigGen::kPulseDelayEdit, sigGen::kPulseWidthEdit, sigGen::kPulsePeriodEdit})
        if (!ReadField(control, true))
            return false;
    return true;
}

void sigGenDialog::SelectWaveform(int control) {
    m_generator.SelectWaveform(sigGen::WaveformOfButton(control));
    ShowFields();
    UpdateLayout();
    // The file is asked for only while no data is loaded; otherwise the click just switches the
    // waveform. Browse comes last because it opens a dialog and afterwards refreshes the fields
    // and the layout itself.
    if (control == sigGen::kDataFileButton && !m_generator.HasData())
        Browse();
}

void sigGenDialog::OutputChanged(bool differential) {
    // An offset just typed has to be in the generator before it is shifted for the new mode. The
    // result is not used: the mode changes even if a field was refused.
    ReadAll();
    // Clicking the mode already in force must not shift the offset a second time. The shift runs
    // while the generator still holds the old mode, and the flag follows.
    if (differential != m_generator.differential) {
        m_generator.ShiftOffsetForMode(differential);
        m_generator.differential = differential;
    }
    ShowFields();
    UpdateLayout();
}

void sigGenDialog::Browse() {
    // Kept for a cancel, since the loop below overwrites both in the generator before it knows
    // whether the file can be loaded.
    const std::string path = m_generator.dataFilePath, title = m_generator.dataFileTitle;
    FileDialogRequest request;
    request.title = "Select Signal Data File";
    request.proposedPath = path;
    request.filter = "Text Files (*.txt *.csv);;Wave Files (*.wav);;All Files (*)";
    request.parent = this;
    // Ends when the user cancels or a file loads. After a failed load the question comes again,
    // starting from the file just tried.
    for (;;) {
        m_generator.SetNeedsDataReload(false);
        const std::optional<std::string> chosen = Feedback().AskFileName(request);
        if (!chosen) {
            // An earlier round may have tried to load another file, so the data in memory need not
            // belong to the path put back here; it is marked for reloading.
            m_generator.dataFilePath = path;
            m_generator.dataFileTitle = title;
            m_generator.SetNeedsDataReload(true);
            break;
        }
        // The path and title are set first because LoadDataFile is passed nothing but the
        // extension.
        m_generator.dataFilePath = *chosen;
        m_generator.dataFileTitle = sigGen::FileTitleOf(*chosen);
        if (m_generator.LoadDataFile(sigGen::ExtensionOf(m_generator.dataFileTitle))) {
            m_generator.SetNeedsDataReload(false);
            SignalFiles::RememberChosen(*chosen); // chosen here: a run reads it unasked
            break;
        }
        request.proposedPath = *chosen;
    }
    ShowFields();
    UpdateLayout();
}

void sigGenDialog::done(int result) {
    if (result == QDialog::Accepted) {
        // The data file is checked only after the number fields have been accepted. A refusal by
        // either keeps the dialog open, with the values read so far left in the generator.
        if (!ReadAll() || !m_generator.AcceptDataFile())
            return; // the dialog stays open
        QDialog::done(QDialog::Accepted);
        return;
    }
    // The edits went straight into the generator, so leaving without OK has to undo them here.
    m_generator.RestoreCopies();
    // The fields show the restored values, so that the field losing the focus
    // as the dialog closes reads back what was restored, not what was typed.
    ShowFields();
    QDialog::done(QDialog::Rejected);
}

// ---- Text Display -------------------------------------------------------------------------

DisplayTextDialog::DisplayTextDialog(DisplayText& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName("DisplayText");
    setWindowTitle("Text Display");
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Long lines stay whole and are reached with the horizontal scroll bar.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(Text(model.GetDisplayedText()));
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    auto* run = new QPushButton("RUN", this);
    auto* step = new QPushButton("STEP", this);
    // Return therefore steps, so holding to the keyboard advances one stop at a time.
    step->setDefault(true);
    row->addStretch(1);
    row->addWidget(run);
    row->addWidget(step);
    layout->addLayout(row);
    // RUN and STEP both close the dialog as Accepted; which one was pressed is known only to the
    // model, so it must be told before accept(). Closing the window or pressing Escape calls
    // neither handler.
    connect(run, &QPushButton::clicked, this, [this] {
        m_model.OnRun();
        accept();
    });
    connect(step, &QPushButton::clicked, this, [this] {
        m_model.OnStep();
        accept();
    });
    resize(640, 480);
}

void DisplayTextWindowQt::RunModal(DisplayText& model) {
    // The dialog lives on the stack, so RunDialog must not return before it is finished. Its
    // result is not looked at, as the choice is already in the model.
    DisplayTextDialog dialog(model, m_parent);
    Feedback().RunDialog(dialog);
}
