/*
 * Builds the modal preferences dialog and moves values between its controls and the live options.
 * The constructor builds the five pages and then fills them from m_prefs; from there on, edits
 * stay in the controls and in members such as m_customColour, m_pendingPort and m_colours.
 * ApplyAll, reached from OK and Apply, checks the chip page first and then writes each page back,
 * so a refused frequency leaves the options untouched. Signals fired while loading also set the
 * change flags, which is why loading ends by clearing them. Effects outside the options go through
 * optional service callbacks that are tested before use.
 */
#include "app/ui/PreferenceSheet.h"

#include "circuit/ChipTypes.h"
#include "configdata/SerialPorts.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"
#include "wiring/WireMeshManager.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* kCaption = "KorvaneDesigner2";
// Both bounds are themselves accepted by StoreChipPage. Its message spells out the same two
// numbers as text, so change them together.
constexpr double kLowestFrequency = 0.001;
constexpr double kHighestFrequency = 100000;

// A KvColour keeps red in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128
// and blue 255. Bits above the third byte are ignored.
QColor ToQColor(KvColour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of ToQColor. Alpha is dropped, so a colour that goes through a dialog comes back
// with its upper byte zero.
KvColour FromQColor(const QColor& c) {
    return static_cast<KvColour>(c.red()) | (static_cast<KvColour>(c.green()) << 8) |
           (static_cast<KvColour>(c.blue()) << 16);
}

// Returns the widget with its concrete type, so that creating, naming and storing in a member fit
// in one expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The id is more than a handle: loading looks the button up by the stored option value and storing
// writes checkedId() back. Renumbering the buttons would therefore change the meaning of saved
// settings.
QRadioButton* Radio(QButtonGroup* group, int id, const char* name, const char* text,
                    QLayout* layout) {
    auto* r = Named(new QRadioButton(QString::fromUtf8(text)), name);
    group->addButton(r, id);
    layout->addWidget(r);
    return r;
}

// A colour sample: the swatch picture with its grey border, filled with the colour.
QPixmap Sample(KvColour colour) {
    QPixmap p(40, 16);
    p.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&p);
    // The grey fill shows through as a border of 2 pixels on each side: 40 - 2 * 2 = 36 wide and
    // 16 - 2 * 2 = 12 high.
    painter.fillRect(QRect(2, 2, 36, 12), ToQColor(colour));
    return p;
}

// The search resumes behind the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, because an empty string is found at
// every position.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// The options are held by reference and must outlive the sheet. Apply writes them while the sheet
// stays open, so a Cancel after an Apply drops only the edits made since then.
CPreferenceSheet::CPreferenceSheet(Preferences& prefs, PreferenceSheetServices services,
                                   QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_services(std::move(services)) {
    setWindowTitle("Preferences");
    setObjectName("Preferences");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // StoreChipPage returns to this page by index 0, so it has to stay the first tab.
    m_tabs->addTab(BuildChipPage(), "Chip");
    m_tabs->addTab(BuildCamPage(), "CAM");
    m_tabs->addTab(BuildWirePage(), "Wires");
    m_tabs->addTab(BuildPortPage(), "Port");
    m_tabs->addTab(BuildMiscPage(), "Misc");
    layout->addWidget(m_tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    auto* apply = new QPushButton("&Apply");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    // Goes to the override, which closes the sheet only when ApplyAll succeeds; Cancel goes
    // straight to QDialog and stores nothing.
    connect(ok, &QPushButton::clicked, this, &CPreferenceSheet::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyAll(); });
    // Must come after all pages are built, since it writes to controls of each of them, and after
    // their signals are connected, since some of those keep the samples and lists up to date.
    LoadControls();
}

// ---- pages ------------------------------------------------------------------------

QWidget* CPreferenceSheet::BuildChipPage() {
    auto* page = Named(new QWidget, "1118");
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Default type for new chips:"), 0, 0);
    m_chipType = Named(new QComboBox, "1424");
    for (int i = 0; i < kChipTypeCount; ++i)
        m_chipType->addItem(QString::fromStdString(GetChipTypeName(i)), i);
    grid->addWidget(m_chipType, 0, 1);
    grid->addWidget(new QLabel("Default frequency for new chips:"), 1, 0);
    m_frequency = Named(new QLineEdit, "1431");
    grid->addWidget(m_frequency, 1, 1);
    grid->addWidget(new QLabel("kHz"), 1, 2);
    m_crc = Named(new QCheckBox("Use CRC16 in configuration data."), "1451");
    grid->addWidget(m_crc, 2, 0, 1, 3);
    grid->addWidget(new QLabel("Configuration data files have a CRC16 setting of their own."), 3,
                    0, 1, 3);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* CPreferenceSheet::BuildCamPage() {
    auto* page = Named(new QWidget, "1111");
    auto* layout = new QVBoxLayout(page);
    m_camDialog =
        Named(new QCheckBox("Display settings dialog upon creation\n of new CAM"), "1423");
    layout->addWidget(m_camDialog);
    layout->addStretch();
    return page;
}

QWidget* CPreferenceSheet::BuildWirePage() {
    auto* page = Named(new QWidget, "6006");
    auto* layout = new QVBoxLayout(page);
    auto* routing = Named(new QGroupBox("Routing Method"), "6414");
    auto* routingLayout = new QVBoxLayout(routing);
    // The page owns the group, while the buttons belong to the page's widgets; the group only
    // makes them exclusive and maps them to ids.
    m_route = new QButtonGroup(page);
    Radio(m_route, 0, "6403", "Straight Line Routing", routingLayout);
    Radio(m_route, 1, "6404", "Right Angle Routing - Vertical Start", routingLayout);
    Radio(m_route, 2, "6406", "Right Angle Routing - Horizontal Start", routingLayout);
    layout->addWidget(routing);

    auto* colour = Named(new QGroupBox("Wire Color"), "6415");
    auto* colourLayout = new QVBoxLayout(colour);
    m_colour = new QButtonGroup(page);
    Radio(m_colour, 0, "6405", "Yellow", colourLayout);
    Radio(m_colour, 1, "6407", "Green", colourLayout);
    Radio(m_colour, 2, "6408", "Blue", colourLayout);
    Radio(m_colour, 3, "6409", "Other", colourLayout);
    auto* swatchRow = new QHBoxLayout;
    m_swatch = Named(new QLabel, "6402");
    swatchRow->addWidget(m_swatch);
    auto* select = Named(new QPushButton("Select Color"), "6401");
    swatchRow->addWidget(select);
    colourLayout->addLayout(swatchRow);
    layout->addWidget(colour);
    // A change of choice toggles two buttons, one off and one on. Only the one switched on
    // repaints, so the swatch is drawn once per change.
    connect(m_colour, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            ShowWireColour(m_swatch);
    });
    connect(select, &QPushButton::clicked, this, [this] {
        QColorDialog dialog(ToQColor(m_customColour), this);
        dialog.setWindowTitle("Select Color");
        if (Feedback().RunDialog(dialog) != QDialog::Accepted)
            return;
        // Stores and paints the colour before "Other" is checked. If "Other" is already checked,
        // setChecked emits no signal and this call is the one that refreshes the swatch; otherwise
        // the toggle repaints it with the new custom colour.
        PaintSwatch(m_swatch, FromQColor(dialog.currentColor()));
        if (QAbstractButton* other = m_colour->button(3))
            other->setChecked(true);
    });

    auto* labels = Named(new QGroupBox("Wire Labels"), "6416");
    auto* labelLayout = new QVBoxLayout(labels);
    m_newLabel = Named(new QCheckBox("Display label when new wire created"), "6410");
    labelLayout->addWidget(m_newLabel);
    m_fontText = Named(new QLabel("Place Holder For Font Information"), "6413");
    labelLayout->addWidget(m_fontText);
    auto* font = Named(new QPushButton("Default Font"), "6412");
    labelLayout->addWidget(font);
    layout->addWidget(labels);
    connect(font, &QPushButton::clicked, this, [this] {
        QFont current(QString::fromStdString(m_face));
        // The label size is kept as a multiple of 12 points: a scale of 1.5 is 18 points. The
        // lower limit of 1 is there because Qt does not accept a point size of zero or less.
        current.setPointSize(std::max(1, static_cast<int>(m_scale * 12)));
        current.setWeight(static_cast<QFont::Weight>(m_weight));
        current.setItalic(m_italic);
        QFontDialog dialog(current, this);
        dialog.setWindowTitle("Font");
        if (Feedback().RunDialog(dialog) != QDialog::Accepted)
            return;
        const QFont chosen = dialog.currentFont();
        // Keeps at most 31 bytes of the UTF-8 face name. These members are the sheet's working
        // copy; the options get them in StoreWirePage.
        m_face = chosen.family().toStdString().substr(0, 31);
        m_weight = chosen.weight();
        m_italic = chosen.italic();
        m_scale = chosen.pointSize() / 12.0;
        RefreshFontDescription();
    });
    layout->addWidget(Named(new QLabel("NOTE: These settings only affect newly created wires."),
                            "6417"));
    layout->addStretch();
    return page;
}

QWidget* CPreferenceSheet::BuildPortPage() {
    auto* page = Named(new QWidget, "1191");
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Port:"), 0, 0);
    m_portList = Named(new QComboBox, "portList");
    m_portList->setEditable(true);
    grid->addWidget(m_portList, 0, 1);
    grid->addWidget(new QLabel("Status of selected port:"), 1, 0, 1, 2);
    m_portStatus = Named(new QLineEdit, "1427");
    m_portStatus->setReadOnly(true);
    grid->addWidget(m_portStatus, 2, 0, 1, 2);
    grid->addWidget(new QLabel("Select Serial Baud Rate"), 3, 0);
    m_baud = Named(new QComboBox, "1429");
    // Editable so that a rate outside the list can be typed, and so that LoadControls can show a
    // stored rate the list does not have.
    m_baud->setEditable(true);
    for (const char* rate : {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                             "38400", "56000", "57600", "115200", "128000", "256000"})
        m_baud->addItem(rate);
    grid->addWidget(m_baud, 3, 1);
    grid->setRowStretch(4, 1);
    // A serial adapter plugged in or out while the page is open refills the list.
    auto* devices = new QFileSystemWatcher(QStringList{"/dev"}, page);
    // Refilling does not lose the user's choice, because FillPortList selects again from the
    // pending port and kind and not from the old list index.
    connect(devices, &QFileSystemWatcher::directoryChanged, this, [this] { FillPortList(); });
    connect(m_portList, qOverload<int>(&QComboBox::activated), this,
            [this](int) { OnPortSelected(); });
    // Reacts to typed text only. When the text equals that of the current item, the change came
    // from a selection, and the activated signal handles the user's pick.
    connect(m_portList, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (m_portList->currentIndex() < 0 ||
            m_portList->currentText() != m_portList->itemText(m_portList->currentIndex()))
            OnPortSelected();
    });
    return page;
}

QWidget* CPreferenceSheet::BuildMiscPage() {
    auto* page = Named(new QWidget, "1058");
    // A plain QWidget takes no keyboard focus by default. With it the page can receive key
    // presses, and the filter hands them to TypeOnMiscPage; keys that a child control ignores also
    // travel up to the page.
    page->setFocusPolicy(Qt::StrongFocus);
    page->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    m_chipDrag = new QButtonGroup(page);
    auto* drag = new QVBoxLayout;
    // The disabled and hidden buttons of these three groups are still checked by LoadControls and
    // read by StoreMiscPage, so their stored modes survive an Apply although the user cannot
    // change them here.
    Radio(m_chipDrag, 0, "1402", "Display entire chip during drag", drag)->setEnabled(false);
    Radio(m_chipDrag, 1, "1403", "Display only part of chip during drag", drag)->setEnabled(false);
    Radio(m_chipDrag, 2, "1405", "Display chip border during drag", drag)->setEnabled(false);
    layout->addLayout(drag);
    m_camDrag = new QButtonGroup(page);
    auto* camDrag = new QVBoxLayout;
    Radio(m_camDrag, 0, "1406", "Update connected wires while dragging", camDrag)->hide();
    Radio(m_camDrag, 1, "1408", "Update connected wires upon placement", camDrag)->hide();
    layout->addLayout(camDrag);
    m_chipDisplay = new QButtonGroup(page);
    auto* display = new QVBoxLayout;
    Radio(m_chipDisplay, 0, "1409", "Display the chip as a 3D object", display)->hide();
    Radio(m_chipDisplay, 1, "1410", "Display the chip as a 2D object", display)->hide();
    layout->addLayout(display);
    m_sound = Named(new QCheckBox("Enable Sound"), "1404");
    m_snapChip = Named(new QCheckBox("Snap chip to grid (Not Yet Available)"), "1407");
    m_snapCam = Named(new QCheckBox("Snap CAM to grid (Not Yet Available)"), "1411");
    m_snapChip->setEnabled(false);
    m_snapCam->setEnabled(false);
    m_labels = Named(new QCheckBox("Show wire labels"), "1413");
    m_labelHint = Named(new QLabel("(use each label's current state)"), "1418");
    m_activeColours = Named(new QCheckBox("Enable actifve chip colors"), "1443");
    m_printBlack = Named(new QCheckBox("Print images on black background"), "1412");
    for (QWidget* w : std::initializer_list<QWidget*>{m_sound, m_snapChip, m_snapCam, m_labels,
                                                      m_labelHint, m_activeColours, m_printBlack})
        layout->addWidget(w);
    auto* colourBox = Named(new QGroupBox, "1445");
    auto* colourLayout = new QGridLayout(colourBox);
    auto* coloursLabel = Named(new QLabel("Colors"), "1444");
    m_colourList = Named(new QListWidget, "1440");
    m_colourSample = Named(new QLabel, "1439");
    m_colourSample->installEventFilter(this);
    auto* reset = Named(new QPushButton("Reset Color Scheme"), "1441");
    colourLayout->addWidget(coloursLabel, 0, 0);
    colourLayout->addWidget(m_colourList, 1, 0, 2, 1);
    colourLayout->addWidget(m_colourSample, 1, 1);
    colourLayout->addWidget(reset, 2, 1);
    layout->addWidget(colourBox);
    // The group box must stay first, because ColourEditorShown judges the whole set by the front
    // entry. The active-colours box lies outside the group box and needs an entry of its own to be
    // shown and hidden with it.
    m_colourControls = {colourBox, coloursLabel, m_colourList, m_colourSample, reset,
                        m_activeColours};
    auto* clear = Named(new QPushButton("RESET"), "1073");
    clear->setEnabled(false);
    layout->addWidget(clear);
    layout->addStretch();

    // Records that the box was touched, not that its value differs: switching it off and on again
    // before an Apply still counts as a change.
    connect(m_sound, &QCheckBox::toggled, this, [this] { m_soundChanged = true; });
    connect(m_labels, &QCheckBox::stateChanged, this, [this] {
        m_labelsChanged = true;
        m_labelHint->setVisible(m_labels->checkState() == Qt::PartiallyChecked);
    });
    // Clearing the list reports row -1, which the range check drops; m_colours has ten entries.
    connect(m_colourList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < 10)
            m_colourSample->setPixmap(Sample(m_colours[static_cast<size_t>(row)]));
    });
    // Changes only the working copy. The options and the symbols follow at the next Apply, so
    // Cancel still brings the old scheme back.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_colours = DisplayPagePrefs::DefaultColours();
        m_coloursChanged = true;
        FillColourList();
    });
    connect(m_activeColours, &QCheckBox::toggled, this, [this] {
        m_coloursChanged = true;
        FillColourList();
    });
    return page;
}

// ---- loading and storing ---------------------------------------------------------------

void CPreferenceSheet::LoadControls() {
    // Chip
    const int index = m_chipType->findData(m_prefs.chip.defaultChipType);
    // A stored type that the list does not know falls back to the first entry.
    m_chipType->setCurrentIndex(index < 0 ? 0 : index);
    // Ten significant digits in the shorter notation keep the range's ends readable: 0.001 and
    // 100000 appear just like that, without an exponent.
    m_frequency->setText(QString::number(m_prefs.chip.defaultFrequency, 'g', 10));
    m_crc->setChecked(m_prefs.chip.useCRC16 != 0);
    // CAM
    m_camDialog->setChecked(m_prefs.camShowDialog != 0);
    // Wires
    const WirePreferences& w = m_prefs.wire;
    // button() returns null for an id that is not in the group. An unknown route method then
    // leaves no button checked, and StoreWirePage stores 0.
    if (QAbstractButton* b = m_route->button(w.routeMethod))
        b->setChecked(true);
    // A colour choice outside 0 to 3 is shown as "Other", so a stored 7 checks button 3.
    if (QAbstractButton* b = m_colour->button(w.colourChoice < 0 || w.colourChoice > 3
                                                  ? 3
                                                  : w.colourChoice))
        b->setChecked(true);
    PaintSwatch(m_swatch, w.customColour);
    m_newLabel->setChecked(w.showNewLabel);
    m_face = w.labelFace;
    m_weight = w.labelWeight;
    m_italic = w.labelItalic;
    m_scale = w.labelScale;
    RefreshFontDescription();
    // Port
    m_pendingKind = m_prefs.port.portKind;
    m_pendingPort = m_prefs.port.portName;
    m_pendingSymbolic = m_prefs.port.usbSymbolicName;
    const int baud = m_baud->findText(QString::fromStdString(m_prefs.port.baudRate));
    if (baud >= 0)
        m_baud->setCurrentIndex(baud);
    else
        m_baud->setEditText(QString::fromStdString(m_prefs.port.baudRate));
    FillPortList();
    // Misc
    const DisplayPagePrefs& d = m_prefs.display;
    if (QAbstractButton* b = m_chipDrag->button(d.chipDragMode))
        b->setChecked(true);
    if (QAbstractButton* b = m_camDrag->button(d.camDragMode))
        b->setChecked(true);
    if (QAbstractButton* b = m_chipDisplay->button(d.chipDisplayMode))
        b->setChecked(true);
    m_sound->setChecked(d.soundOn != 0);
    m_snapChip->setChecked(d.snapChip != 0);
    m_snapCam->setChecked(d.snapCam != 0);
    m_activeColours->setChecked(d.activeChipColours != 0);
    m_printBlack->setChecked(d.printOnBlack != 0);
    bool allShown = false;
    const bool mixed = Singleton<WireMeshManager>::Instance().GetLabelDisplayState(allShown);
    // With mixed labels the box gets its third state, meaning "leave each label alone". Otherwise
    // it offers just on and off.
    m_labels->setTristate(mixed);
    m_labels->setCheckState(mixed ? Qt::PartiallyChecked
                                  : (allShown ? Qt::Checked : Qt::Unchecked));
    // Set directly, because stateChanged is not emitted when the box already has the wanted state,
    // as with an unchecked box and all labels hidden.
    m_labelHint->setVisible(mixed);
    m_colours = d.colours;
    // Checking the active-colours box above may already have filled the list, but with the
    // previous m_colours. This call shows the loaded ones, and it also covers the case in which
    // the box did not change and sent no signal.
    FillColourList();
    // Asked once per sheet and remembered; without the callback the editor cannot be revealed.
    m_colourEditorAllowed = m_services.colourEditorAllowed && m_services.colourEditorAllowed();
    ShowColourControls(false);
    // Has to stay last: the setters above fire the same signals as user clicks and set these
    // flags. Left set, they would cause a beep or a symbol rebuild on an Apply without any edit.
    m_soundChanged = m_labelsChanged = m_coloursChanged = false;
}

// Nothing is written until the frequency has passed, so a refusal leaves both this page's options
// and those of the pages stored later as they were.
bool CPreferenceSheet::StoreChipPage() {
    bool ok = false;
    const double f = m_frequency->text().trimmed().toDouble(&ok);
    if (!ok || f < kLowestFrequency || f > kHighestFrequency) {
        // Brings the page to the front first, so that the user sees the field the message is about
        // and the focus can go to it.
        m_tabs->setCurrentIndex(0);
        ShowMessageBox("Please enter a number between 0.001 and 100000.", kCaption,
                       kMbOk | kMbIconExclamation);
        m_frequency->setFocus();
        return false;
    }
    m_prefs.chip.defaultFrequency = f;
    if (m_chipType->currentIndex() >= 0) {
        m_prefs.chip.defaultChipType = m_chipType->currentData().toInt();
        m_prefs.chip.listIndex = m_chipType->currentIndex();
    }
    m_prefs.chip.useCRC16 = m_crc->isChecked() ? 1 : 0;
    return true;
}

// checkedId() is -1 when no button is checked; the lower limit turns that into the first choice,
// 0.
void CPreferenceSheet::StoreWirePage() {
    WirePreferences& w = m_prefs.wire;
    w.routeMethod = std::max(0, m_route->checkedId());
    w.colourChoice = std::max(0, m_colour->checkedId());
    w.customColour = m_customColour;
    w.showNewLabel = m_newLabel->isChecked();
    w.labelFace = m_face;
    w.labelWeight = m_weight;
    w.labelItalic = m_italic;
    w.labelScale = m_scale;
}

// The port comes from the pending members and not from the box, whose text may carry a "USB - "
// prefix or a description. OnPortSelected has already reduced it to the bare name.
void CPreferenceSheet::StorePortPage() {
    m_prefs.port.portName = m_pendingPort;
    m_prefs.port.usbSymbolicName = m_pendingSymbolic;
    m_prefs.port.portKind = m_pendingKind;
    m_prefs.port.baudRate = m_baud->currentText().trimmed().toStdString();
}

void CPreferenceSheet::StoreMiscPage() {
    DisplayPagePrefs& d = m_prefs.display;
    d.chipDragMode = std::max(0, m_chipDrag->checkedId());
    d.camDragMode = std::max(0, m_camDrag->checkedId());
    d.chipDisplayMode = std::max(0, m_chipDisplay->checkedId());
    d.soundOn = m_sound->isChecked() ? 1 : 0;
    d.snapChip = m_snapChip->isChecked() ? 1 : 0;
    d.snapCam = m_snapCam->isChecked() ? 1 : 0;
    d.activeChipColours = m_activeColours->isChecked() ? 1 : 0;
    d.printOnBlack = m_printBlack->isChecked() ? 1 : 0;
    d.colours = m_colours;
    // Sounds only if the box was touched since the last load or Apply and is now on. Switching the
    // sound off stays silent.
    if (d.soundOn && m_soundChanged)
        Feedback().Beep();
    // The labels follow the box unless it leaves each label as it is; a box
    // that decided becomes a two-state box.
    const Qt::CheckState labels = m_labels->checkState();
    if (labels != Qt::PartiallyChecked) {
        Singleton<WireMeshManager>::Instance().ShowAllLabels(labels == Qt::Checked);
        m_labels->setTristate(false);
    }
    m_labelHint->setVisible(labels == Qt::PartiallyChecked);
    // Runs after d.colours and d.activeChipColours are stored, so a rebuild that reads the options
    // finds the new values.
    if (m_coloursChanged && m_services.rebuildSymbols)
        m_services.rebuildSymbols();
    // Cleared so that pressing Apply again without further edits neither beeps nor rebuilds the
    // symbols.
    m_soundChanged = m_labelsChanged = m_coloursChanged = false;
}

// The chip page goes first because it is the only one that can refuse; the rest then store without
// a way to fail halfway. The repaint comes last, when all options have their new values.
bool CPreferenceSheet::ApplyAll() {
    if (!StoreChipPage())
        return false;
    m_prefs.camShowDialog = m_camDialog->isChecked() ? 1 : 0;
    StoreWirePage();
    StorePortPage();
    StoreMiscPage();
    if (m_services.repaint)
        m_services.repaint();
    return true;
}

void CPreferenceSheet::accept() {
    if (ApplyAll())
        QDialog::accept();
}

// ---- the Wires page ----------------------------------------------------------------

void CPreferenceSheet::PaintSwatch(QLabel* swatch, KvColour colour) {
    if (colour == 0)
        colour = m_customColour;
    m_customColour = colour;
    ShowWireColour(swatch);
}

void CPreferenceSheet::ShowWireColour(QLabel* swatch) {
    // The swatch shows the colour new wires get: the chosen one's, or the
    // custom colour under "Other".
    WirePreferences choice;
    // A temporary WirePreferences lets ChoiceColour map the choice to a colour without touching
    // the live options.
    choice.colourChoice = std::max(0, m_colour->checkedId());
    choice.customColour = m_customColour;
    swatch->setPixmap(Sample(choice.ChoiceColour()));
}

// The style joins weight and slant: 700 with italic gives "Bold Italic", 400 with italic just
// "Italic", and 400 alone "Regular". For example, "Arial", 8, 400 and true give "Arial (8 pt -
// Italic)".
std::string CPreferenceSheet::FontDescription(const std::string& face, int points, int weight,
                                              bool italic) {
    std::string style;
    if (weight == 700)
        style = "Bold";
    if (italic)
        style += std::string(style.empty() ? "" : " ") + "Italic";
    else if (weight == 400)
        style = "Regular";
    return face + " (" + std::to_string(points) + " pt - " + style + ")";
}

void CPreferenceSheet::RefreshFontDescription() {
    m_fontText->setText(QString::fromStdString(
        FontDescription(m_face, static_cast<int>(m_scale * 12), m_weight, m_italic)));
}

// ---- the Port page -----------------------------------------------------------------

void CPreferenceSheet::FillPortList() {
    // Clearing and filling an editable box changes its text, which would run OnPortSelected midway
    // and overwrite the pending port that the loops below still compare with. With the signals
    // blocked, the call at the end does that work once.
    const QSignalBlocker block(m_portList);
    m_portList->clear();
    int selected = -1;
    m_usb = m_services.usbPorts ? m_services.usbPorts() : std::vector<USBPort>{};
    for (const USBPort& board : m_usb) {
        if (board.deviceName.empty())
            continue;
        // The item data is the port kind, 1 for a USB board and 0 for a serial port.
        // OnPortSelected reads it back and strips the same "USB - " prefix, so the two must agree.
        m_portList->addItem(QString::fromStdString("USB - " + board.deviceName), 1);
        if (m_pendingKind == 1 && board.deviceName == m_pendingPort)
            selected = m_portList->count() - 1;
    }
    std::vector<SSerInfo> serial;
    EnumerateSerialPorts(serial, false);
    std::vector<std::string> names;
    for (const SSerInfo& p : serial)
        names.push_back(p.portName + (p.description.empty() ? "" : " - " + p.description));
    // The scan is only the fallback for when the enumeration finds no port. Its progress goes to
    // the status bar, which gets its idle text back afterwards.
    if (serial.empty()) {
        std::vector<std::string> found;
        ScanPorts(found, true, false, [this](const std::string& text) {
            if (m_services.statusText)
                m_services.statusText(text);
        });
        names = found;
        if (m_services.statusText)
            m_services.statusText("For help, press F1.");
    }
    for (const std::string& name : names) {
        m_portList->addItem(QString::fromStdString(name), 0);
        // An entry may carry a description behind the port name, so the stored name is compared
        // with the start of the text: "ttyS0" selects "ttyS0 - UART".
        if (!m_pendingPort.empty() && m_pendingKind == 0 && name.rfind(m_pendingPort, 0) == 0)
            selected = m_portList->count() - 1;
    }
    m_portList->setCurrentIndex(selected);
    // Index -1 leaves the box empty, so the stored name is put in as free text. A port that is
    // unplugged stays visible and stays the setting.
    if (selected < 0)
        m_portList->setEditText(QString::fromStdString(m_pendingPort));
    OnPortSelected();
}

// Turns the box's text into the pending port and shows its status. It serves picks from the list,
// typed text and the end of each refill, so it must also cope with a name that no entry has.
void CPreferenceSheet::OnPortSelected() {
    const int index = m_portList->currentIndex();
    std::string text = m_portList->currentText().toStdString();
    // An editable box can keep its index while the text is being changed, so the entry counts only
    // if its text still matches.
    const bool fromList = index >= 0 && m_portList->itemText(index).toStdString() == text;
    if (fromList)
        m_pendingKind = m_portList->itemData(index).toInt();
    if (fromList && m_pendingKind == 1) {
        const std::string name = text.substr(std::string("USB - ").size());
        for (const USBPort& board : m_usb)
            if (board.deviceName == name) {
                m_pendingPort = board.deviceName;
                m_pendingSymbolic = board.linkName;
                m_portStatus->setText(QString::fromStdString(board.status));
            }
        // A USB board already has its status text from the service, so the serial check below is
        // skipped.
        return;
    }
    // The USB board of the settings that is not listed (not connected): its own
    // status, not a serial port's; the pending port and kind stay.
    if (!fromList && m_pendingKind == 1 && (text.empty() || text == m_pendingPort)) {
        m_portStatus->setText(kUsbPortUnavailableText);
        return;
    }
    // An emptied box falls back to the pending port, so clearing the text does not clear the
    // setting.
    if (text.empty())
        text = m_pendingPort;
    const std::size_t blank = text.find(' ');
    // Cuts off the description: in "COM3 - Modem" the first blank is at 4, leaving "COM3". A blank
    // at position 3 or earlier does not cut, so "COM 3" stays whole.
    if (blank != std::string::npos && blank > 3)
        text = text.substr(0, blank);
    std::string status;
    if (!text.empty()) {
        // Has to come before GetPortStatusText, which is not told which port is meant.
        CheckPort(text);
        status = GetPortStatusText();
    }
    m_portStatus->setText(QString::fromStdString(status));
    m_pendingPort = text;
}

// ---- the Misc page -----------------------------------------------------------------

std::vector<std::string> CPreferenceSheet::ColourListNames(bool activeChipColours) {
    std::vector<std::string> names;
    for (const char* n : DisplayPagePrefs::ColourNames()) {
        std::string name = n;
        if (!activeChipColours) {
            // The search is case-sensitive, so "Active" does not match inside "Inactive". That
            // keeps the second replacement intact and gives "Unselected".
            Replace(name, "Active", "Selected");
            Replace(name, "Inactive", "Unselected");
        }
        names.push_back(name);
    }
    return names;
}

void CPreferenceSheet::FillColourList() {
    // Read before clear(), which resets the current row. On the first fill there is no row yet,
    // and -1 becomes 0.
    const int row = std::max(0, m_colourList->currentRow());
    m_colourList->clear();
    for (const std::string& name : ColourListNames(m_activeColours->isChecked()))
        m_colourList->addItem(QString::fromStdString(name));
    m_colourList->setCurrentRow(row);
    m_colourSample->setPixmap(Sample(m_colours[static_cast<size_t>(row)]));
}

void CPreferenceSheet::ShowColourControls(bool shown) {
    for (QWidget* w : m_colourControls)
        w->setVisible(shown);
}

bool CPreferenceSheet::ColourEditorShown() const {
    // isHidden() tells whether the box itself was hidden, so the answer also holds while another
    // tab is in front or the sheet is not on screen, where isVisible() would be false.
    return !m_colourControls.empty() && !m_colourControls.front()->isHidden();
}

void CPreferenceSheet::TypeOnMiscPage(char c) {
    // The phrases are settings: whatever their letters, a phrase counts once the last keys
    // typed spell it.
    const std::string& reveal = m_services.revealPhrase;
    const std::string& hide = m_services.hidePhrase;
    m_typed += c;
    const std::size_t longest = std::max(reveal.size(), hide.size());
    // Keeps just as many keys as the longer phrase needs. With "colorize" (8) and "colorless" (9)
    // the last 9 remain, so keys typed before a phrase do not spoil it.
    if (m_typed.size() > longest)
        m_typed.erase(0, m_typed.size() - longest);
    auto typed = [this](const std::string& phrase) {
        // An empty phrase never matches; without this test it would match at every key press.
        return !phrase.empty() && m_typed.size() >= phrase.size() &&
               m_typed.compare(m_typed.size() - phrase.size(), phrase.size(), phrase) == 0;
    };
    // Permission is needed only to reveal. The hide phrase works regardless, and if both phrases
    // match, an allowed reveal wins.
    if (typed(reveal) && m_colourEditorAllowed)
        ShowColourControls(true);
    else if (typed(hide))
        ShowColourControls(false);
}

// Each Escape undoes one thing: an open list, then an offered completion, and only then does the
// base class close the sheet.
void CPreferenceSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        for (QComboBox* combo : findChildren<QComboBox*>()) {
            if (combo->view() && combo->view()->isVisible()) {
                combo->hidePopup();
                return;
            }
            // The inline completion is the selected rest of the text.
            QLineEdit* edit = combo->lineEdit();
            // A completion is a selection that starts behind the typed part and reaches the end:
            // "C" completed to "COM3" has start 1 and length 3, and 1 + 3 = 4. A fully selected
            // text starts at 0 and is left alone, so Escape closes the sheet.
            if (edit && edit->hasFocus() && edit->hasSelectedText() && edit->selectionStart() > 0 &&
                edit->selectionStart() + edit->selectedText().size() == edit->text().size()) {
                edit->del();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

bool CPreferenceSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != m_colourSample) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only a single lower-case letter or a blank feeds the phrase. The event is not consumed
        // here and goes on to its normal handling.
        if (text.size() == 1 && (text[0].isLower() || text[0] == ' '))
            TypeOnMiscPage(static_cast<char>(text[0].toLatin1()));
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_colourSample) {
        const int row = m_colourList->currentRow();
        if (row >= 0 && row < 10) {
            QColorDialog dialog(ToQColor(m_colours[static_cast<size_t>(row)]), this);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            if (Feedback().RunDialog(dialog) == QDialog::Accepted) {
                // Changes the working copy only; the options get it on Apply. The row stays the
                // same, so no row signal comes and the sample has to be repainted here.
                m_colours[static_cast<size_t>(row)] = FromQColor(dialog.currentColor());
                m_coloursChanged = true;
                m_colourSample->setPixmap(Sample(m_colours[static_cast<size_t>(row)]));
            }
        }
        // A press on the sample ends here, whether or not a colour was chosen.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
