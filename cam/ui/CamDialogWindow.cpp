/*
 * Shows one CAM's parameters and carries the user's edits to the model, which reads and redraws
 * the window through its view interface. BuildFrame makes the fixed frame once, and each
 * RefreshAll makes the page inside it anew. An edit on the page takes one of two ways:
 * ApplyPageSoon posts a full apply for after the current event, while RefreshPageInPlace updates
 * colours and texts and leaves the controls standing. The flag applyPending merges or cancels
 * posted applies, and applying keeps eventFilter quiet during the window's own work. A modal
 * runner, a document opener and their installer close the code.
 */
#include "cam/ui/CamDialogWindow.h"

#include "cam/ui/CLUTDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "cam/CamSymbolDrawing.h"
#include "foundation/Singleton.h"
#include "foundation/ui/DesktopFonts.h"
#include "foundation/ui/HelpViewer.h"
#include "foundation/ui/QtGrafTarget.h"
#include "foundation/ui/UiFeedback.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A CAM's text on a button: shown as it is (no mnemonic).
QString ButtonText(const std::string& text) {
    // A single & in a button's text would be taken as a shortcut mark and not be drawn; doubled,
    // it is drawn once. "A&B" becomes "A&&B" and shows as "A&B".
    return Q(text).replace('&', "&&");
}

// A CAM's text in a label: plain text, never markup.
QLabel* PlainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(Q(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One editor shared by the windows of the run, made at the first call. Until SetLookupTableEditor
// fills it the function is empty and tests false, which BuildFrame and the button's click both
// check.
CamDialogWindow::LookupTableEditor& Editor() {
    static CamDialogWindow::LookupTableEditor editor;
    return editor;
}

// The page's controls that report focus changes to the window.
bool IsPageControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QCheckBox*>(w);
}

void SetFieldColour(QLineEdit& field, bool inLimits) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base,
                     QColor(inLimits ? CAM_Dialog::kInRangeColour : CAM_Dialog::kOutOfRangeColour));
    field.setPalette(palette);
}

QLabel* ColouredLabel(const std::string& text, const char* colour, QWidget* parent) {
    QLabel* label = PlainLabel(text, parent);
    label->setStyleSheet(QString("color: %1").arg(colour));
    return label;
}

// A choice that cannot be taken: its text in the page's gray.
void ShowGray(QWidget& control) {
    control.setStyleSheet(QString("color: %1").arg(CAM_Dialog::kGrayedColour));
}

// A heading and the rule under it.
void AddHeading(QVBoxLayout& layout, const char* text, QWidget* parent) {
    auto* heading = new QLabel(QString("<b>%1</b>").arg(text), parent);
    layout.addWidget(heading);
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::NoFrame);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QString("background-color: %1").arg(CAM_Dialog::kRuleColour));
    auto* row = new QHBoxLayout;
    row->addWidget(rule, 4);
    row->addStretch(1); // the rule spans four fifths of the page
    layout.addLayout(row);
}

} // namespace

// The CAM's symbol on black, centred: its bitmap and its line drawing.
class CamSymbolPicture : public QFrame {
public:
    CamSymbolPicture(CAMg& c, QWidget* parent) : QFrame(parent), cam(c) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setMinimumSize(135, 118);
        setObjectName("symbol");
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.fillRect(area, Qt::black);
        const kvbitmap* bitmap = cam.GetSymbolBitmap();
        // A CAM without a bitmap leaves the plain black area, and its line drawing is skipped too,
        // as its place is taken from the bitmap's corner.
        if (!bitmap)
            return;
        const RgbImage image = SymbolImageOf(*bitmap);
        // Half the spare room goes to the left of the image: in an area 131 wide an image 101 wide
        // starts 15 from the left edge. An image wider than the area gives a negative half, which
        // becomes 0, so its left part shows and the right is cut.
        const int x = std::max(0, (area.width() - image.width) / 2) + area.left();
        const int y = std::max(0, (area.height() - image.height) / 2) + area.top();
        painter.drawImage(x, y, ImageFromRgb(image));
        QtGrafTarget target(&painter);
        GrafUtil layer(&target, nullptr, GrafUtil::Mapping::Sheet);
        layer.SetBaseScale(1.0, 1.0);
        // The same corner x, y, turned into the layer's coordinates, places the line drawing, so
        // that it moves with the bitmap when the window is resized. It is painted last and so lies
        // on top.
        DrawLineDrawing(cam.GetLineDrawing(), layer.DeviceToWorld(x, y, false), layer);
    }

private:
    CAMg& cam;
};

CamDialogWindow::CamDialogWindow(CAM_Dialog& dialog, QWidget* parent)
    : QDialog(parent), model(dialog) {
    setWindowTitle("Set CAM Parameters");
    setObjectName("CamDialogWindow");
    model.SetView(this);
    BuildFrame();
    RefreshAll();
    // At least the template's size in the font in use.
    resize(size().expandedTo(DialogUnits(font()).Size(531, 342)));
}

CamDialogWindow::~CamDialogWindow() {
    // Taken out of the model first, so that nothing the model does later can call a window that is
    // being destroyed. RunModal keeps the model alive longer than the window, so the reference
    // still holds here.
    model.SetView(nullptr);
    // The fields outlive this part of the window: the name field loses the focus as the dialog
    // goes and says its editing finished, which must not reach a window already half gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void CamDialogWindow::SetLookupTableEditor(LookupTableEditor editor) {
    Editor() = std::move(editor);
}

void CamDialogWindow::BuildFrame() {
    CAMg& cam = model.GetCam();
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    // The name and the title line.
    auto* nameBox = new QGroupBox(this);
    auto* nameRow = new QHBoxLayout(nameBox);
    nameRow->addWidget(new QLabel("Instance Name:", nameBox));
    nameEdit = new QLineEdit(nameBox);
    nameEdit->setObjectName("instanceName");
    nameEdit->setMinimumWidth(150);
    nameEdit->setEnabled(model.IsNameEditable());
    nameRow->addWidget(nameEdit);
    titleLine = PlainLabel(model.GetTitleLine(), nameBox);
    titleLine->setObjectName("titleLine");
    nameRow->addWidget(titleLine, 1);
    left->addWidget(nameBox);
    connect(nameEdit, &QLineEdit::editingFinished, this, &CamDialogWindow::OnInstanceNameEdited);

    // The clocks, the notes and the symbol side by side.
    auto* middle = new QHBoxLayout;
    auto* clocks = new QGroupBox("Clocks", this);
    auto* clockGrid = new QGridLayout(clocks);
    const std::vector<std::string> lines = model.GetClockSelectorLines();
    for (const CamClockRow& row : model.GetClockRows()) {
        auto* label = new QLabel(Q(row.label), clocks);
        auto* list = new QComboBox(clocks);
        list->setObjectName(Q(row.name));
        for (const std::string& line : lines)
            list->addItem(Q(line));
        // The number of lists so far is both the grid row and the index in clockLists and
        // clockLabels. RefreshAll finds a row again by its clockId less 116, so GetClockRows has
        // to give the ids from 116 upwards without a gap: id 118 must be the third row, index 2.
        const int r = static_cast<int>(clockLists.size());
        clockGrid->addWidget(label, r, 0);
        clockGrid->addWidget(list, r, 1);
        clockLabels.push_back(label);
        clockLists.push_back(list);
        // activated comes from the user's choice alone, so setCurrentIndex in RefreshAll does not
        // lead back into OnClockSelected.
        connect(list, &QComboBox::activated, this, &CamDialogWindow::OnClockSelected);
    }
    clockGrid->setRowStretch(4, 1);
    middle->addWidget(clocks);
    notes = new QPlainTextEdit(this);
    notes->setObjectName("notes");
    notes->setReadOnly(true);
    notes->setMinimumWidth(280);
    middle->addWidget(notes, 1);
    symbol = new CamSymbolPicture(cam, this);
    middle->addWidget(symbol);
    left->addLayout(middle);

    pageArea = new QScrollArea(this);
    pageArea->setObjectName("parameterPage");
    pageArea->setWidgetResizable(true);
    pageArea->setMinimumHeight(260);
    left->addWidget(pageArea, 1);

    sourceLine = PlainLabel(cam.GetSourceAndApprovalText(), this);
    sourceLine->setObjectName("sourceLine");
    left->addWidget(sourceLine);

    // The buttons; none is a default button, so that Enter stays in the page.
    auto* buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](const char* text, const char* name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button("OK", "ok", [this] { OnOK(); });
    button("Cancel", "cancel", [this] { done(kCamDialogCancel); });
    button("Help", "help", [this] { model.OnHelp(); });
    button("Documentation", "documentation", [this] { model.ShowDocumentation(); });
    lookupTableButton = button("Lookup Table", "lookupTable", [this] {
        if (Editor())
            Editor()(*this, model);
    });
    lookupTableButton->setEnabled(static_cast<bool>(Editor()));
    // The CAM's C code functions, in the program's dialog of them.
    QPushButton* cCode = button("C Code...", "cCode", [this] {
        if (CamCommandWindows* windows = CamServices::CommandWindows())
            windows->RunCCodeFunctions(model.GetCam());
    });
    cCode->setEnabled(CamServices::CommandWindows() != nullptr);
    buttons->addStretch(1);
}

// ---------------------------------------------------------------- refresh

void CamDialogWindow::RefreshAll() {
    model.UpdateClockFrequencies();
    for (const CamClockRow& row : model.GetClockRows()) {
        const int k = row.clockId - 116;
        clockLabels[k]->setVisible(row.shown);
        clockLists[k]->setVisible(row.shown);
        if (row.shown)
            clockLists[k]->setCurrentIndex(row.selection);
    }
    // A name the user is still typing is left alone; OnInstanceNameEdited takes it over when the
    // editing finishes.
    if (!nameEdit->hasFocus())
        nameEdit->setText(Q(model.GetCam().GetUserVisibleInstanceName()));
    BuildPage();
    RefreshNotes();
    symbol->update();
    lookupTableButton->setVisible(model.HasLookupTable());
}

void CamDialogWindow::RefreshNotes() {
    notes->setPlainText(Q(model.GetNotesText()));
}

void CamDialogWindow::BuildPage() {
    const CamParameterPage rows = model.BuildParameterPage();
    // The groups belong to the old page and die with it at setWidget below, so the pointers are
    // dropped now and replaced by the new page's groups in row order.
    radioGroups.clear();
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (rows.showOptions) {
        AddHeading(*layout, "Options", page);
        auto* grid = new QGridLayout;
        int r = 0;
        for (const CamPageRadioRow& radio : rows.radios) {
            QLabel* label = PlainLabel(radio.label, page);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, r, 0);
            auto* group = new QButtonGroup(page);
            group->setObjectName(Q(radio.name));
            for (int i = 0; i < static_cast<int>(radio.choices.size()); ++i) {
                const CamPageChoice& choice = radio.choices[i];
                auto* button = new QRadioButton(ButtonText(choice.text), page);
                button->setObjectName(Q(radio.name + ":" + std::to_string(i)));
                button->setChecked(choice.checked);
                button->setEnabled(!choice.grayed);
                if (choice.grayed)
                    ShowGray(*button);
                button->installEventFilter(this);
                // The id is the choice's index, so checkedId in ReadPageEntries gives the index
                // back: with the third choice checked, 2.
                group->addButton(button, i);
                grid->addWidget(button, r, 1 + i);
            }
            connect(group, &QButtonGroup::buttonClicked, this, [this] { ApplyPageSoon(); });
            radioGroups.push_back(group);
            ++r;
        }
        if (rows.hasChopping) {
            auto* label = new QLabel("Opamp Chopping:", page);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, r, 0);
            auto* box = new QCheckBox(ButtonText(rows.chopping.text), page);
            box->setObjectName("opamp_chopping");
            box->setChecked(rows.chopping.on);
            box->setEnabled(rows.chopping.available);
            if (!rows.chopping.available)
                ShowGray(*box);
            box->installEventFilter(this);
            connect(box, &QCheckBox::clicked, this, [this] { ApplyPageSoon(); });
            grid->addWidget(box, r, 1, 1, 6);
        }
        grid->setColumnStretch(7, 1);
        layout->addLayout(grid);
        layout->addSpacing(8);
    }
    if (rows.showParameters) {
        AddHeading(*layout, "Parameters", page);
        auto* grid = new QGridLayout;
        int r = 0;
        for (const CamPageValueRow& value : rows.values) {
            QLabel* label = PlainLabel(value.label, page);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, r, 0);
            if (value.readOnly) {
                QLabel* shown = ColouredLabel(value.valueText, CAM_Dialog::kReadOnlyColour, page);
                shown->setObjectName(Q(value.name));
                grid->addWidget(shown, r, 1, 1, 2);
            } else {
                auto* field = new QLineEdit(Q(value.valueText), page);
                field->setObjectName(Q(value.name));
                SetFieldColour(*field, value.inLimits);
                field->installEventFilter(this);
                const std::string name = value.name;
                connect(field, &QLineEdit::returnPressed, this, [this, name] {
                    // The apply rebuilds the page and deletes this field; the name lets BuildPage
                    // give the focus to its successor.
                    focusElementId = name;
                    ApplyPageSoon();
                });
                grid->addWidget(field, r, 1);
                QLabel* realized =
                    ColouredLabel(value.realizedText, CAM_Dialog::kLabelColour, page);
                realized->setObjectName(Q(value.name + "_realized"));
                grid->addWidget(realized, r, 2);
                QLabel* limits = ColouredLabel(value.limitsText, CAM_Dialog::kLabelColour, page);
                limits->setObjectName(Q(value.name + "_limits"));
                grid->addWidget(limits, r, 3);
            }
            ++r;
        }
        grid->setColumnStretch(4, 1);
        layout->addLayout(grid);
    }
    layout->addStretch(1);
    pageArea->setWidget(page); // deletes the previous page
    // The focus can be set now that the new field stands in the window. Clearing the name keeps a
    // later rebuild from pulling the focus back, and a name not found on the new page is dropped.
    if (!focusElementId.empty()) {
        if (QWidget* field = PageWidget(focusElementId))
            field->setFocus(Qt::OtherFocusReason);
        focusElementId.clear();
    }
}

QWidget* CamDialogWindow::PageWidget(const std::string& objectName) const {
    return page ? page->findChild<QWidget*>(Q(objectName)) : nullptr;
}

// Reads what the controls show now, applied or not. The radio selections are in the order of the
// page's radio rows, with -1 for a row in which nothing is checked. Items without a field on the
// page, such as read-only values, are left out of valueTexts, and chopping is set only when the
// box is there.
CamPageEntries CamDialogWindow::ReadPageEntries() {
    CamPageEntries entries;
    for (QButtonGroup* group : radioGroups)
        entries.radioSelections.push_back(group->checkedId());
    for (const Dialog_Value& value : model.GetCam().GetCurrentDialogItemList().values)
        if (auto* field = qobject_cast<QLineEdit*>(PageWidget(value.name)))
            entries.valueTexts[value.name] = field->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(PageWidget("opamp_chopping")))
        entries.chopping = box->isChecked();
    return entries;
}

void CamDialogWindow::FocusPage() {
    pageArea->setFocus(Qt::OtherFocusReason);
}

// The page's events post the apply (the control that fired is rebuilt by it).
void CamDialogWindow::ApplyPageSoon() {
    // Enter in a field and a loss of focus can both ask before the queue runs; the second request
    // finds the flag set, and one apply does for both.
    if (applyPending)
        return;
    applyPending = true;
    QMetaObject::invokeMethod(
        this, [this] { ApplyPendingPage(); }, Qt::QueuedConnection);
}

void CamDialogWindow::ApplyPendingPage() {
    if (!applyPending)
        return;
    applyPending = false;
    // The apply can rebuild the page, which takes the focus from the deleted field. With applying
    // set, eventFilter passes such events on without starting another apply.
    applying = true;
    model.ApplyPageValues();
    applying = false;
}

// Takes the entries to the model without rebuilding the page, so the control the user has just
// moved to survives. If an entry cannot be read, the focus goes to the page area and the old
// colours and texts stay.
void CamDialogWindow::RefreshPageInPlace() {
    bool readOk = true;
    applying = true;
    const CamParameterPage rows = model.RefreshPageValues(ReadPageEntries(), &readOk);
    if (!readOk)
        FocusPage(); // no further apply for the field it leaves
    applying = false;
    if (!readOk)
        return;
    ShowPageRows(rows);
    RefreshNotes();
    symbol->update();
}

// Writes into the existing controls by name and leaves the text in the fields as typed. A row
// without a control on the page is passed over, since casting a null pointer gives null again.
void CamDialogWindow::ShowPageRows(const CamParameterPage& rows) {
    for (const CamPageValueRow& value : rows.values) {
        QWidget* control = PageWidget(value.name);
        if (auto* field = qobject_cast<QLineEdit*>(control))
            SetFieldColour(*field, value.inLimits);
        if (value.readOnly) {
            if (auto* shown = qobject_cast<QLabel*>(control))
                shown->setText(Q(value.valueText));
            continue;
        }
        if (auto* realized = qobject_cast<QLabel*>(PageWidget(value.name + "_realized")))
            realized->setText(Q(value.realizedText));
        if (auto* limits = qobject_cast<QLabel*>(PageWidget(value.name + "_limits")))
            limits->setText(Q(value.limitsText));
    }
}

// Watches the page's controls and acts on a field that loses the focus; the radios and the box
// report by their clicks instead. The event itself is passed on in each case, so the controls
// still handle it.
bool CamDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || applying)
        return QDialog::eventFilter(watched, event);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A message box or another window taking the focus is no move of the user's.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        !qobject_cast<QLineEdit*>(watched))
        return QDialog::eventFilter(watched, event);
    // Qt has already set the new focus widget when the old one gets its FocusOut, so this is the
    // target of the move.
    QWidget* next = QApplication::focusWidget();
    // Going from a field to a radio by mouse, the focus can move on the press while the click
    // comes at the release. A rebuild in between would delete the radio under the mouse, so this
    // move refreshes in place, and the click then posts the full apply.
    if (next && page && page->isAncestorOf(next) && IsPageControl(next))
        RefreshPageInPlace();
    else
        ApplyPageSoon();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the frame's controls

void CamDialogWindow::OnInstanceNameEdited() {
    const std::string text = nameEdit->text().toStdString();
    CAMg& cam = model.GetCam();
    // editingFinished comes on Enter and on loss of focus, and OnOK calls this too, so an
    // unchanged name ends here without troubling the model.
    if (text == cam.GetUserVisibleInstanceName())
        return;
    if (!model.SetInstanceNameFromEdit(text)) {
        nameEdit->setText(Q(cam.GetUserVisibleInstanceName()));
        nameEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    nameEdit->setText(Q(cam.GetUserVisibleInstanceName()));
}

void CamDialogWindow::OnClockSelected() {
    std::vector<int> selections;
    // One entry per clock row, in the order of the lists, with -1 for a hidden one: with the
    // second of three lists hidden and the others at 4 and 0, the model gets 4, -1, 0.
    for (QComboBox* list : clockLists)
        selections.push_back(list->isVisible() ? list->currentIndex() : -1);
    applying = true;
    model.SelectClocks(selections);
    applying = false;
}

void CamDialogWindow::OnOK() {
    // What the user left in a field is applied first, as leaving it would.
    OnInstanceNameEdited();
    // A posted apply may not have run yet, and text typed without leaving the field has posted
    // none; either is applied now. Clearing applyPending makes a call still in the queue return
    // without a second apply.
    if (applyPending || model.HasChangedEntries(ReadPageEntries())) {
        applyPending = false;
        applying = true;
        const bool applied = model.ApplyPageValues();
        applying = false;
        if (!applied)
            return; // a bad number: the user corrects it first
    }
    const int result = model.OnOK();
    if (result != CAM_Dialog::kStayOpen)
        done(result);
}

void CamDialogWindow::done(int result) {
    // Escape and the close box cancel.
    QDialog::done(result == QDialog::Rejected ? int(kCamDialogCancel) : result);
}

// ---------------------------------------------------------------- the program's seams

int CamDialogWindowRunner::RunModal(CAMg& cam) {
    // The model is made outside the lambda and the window inside, so the window is gone, and has
    // taken itself out of the model, before the model ends. A result other than the two tested
    // counts as cancel.
    CAM_Dialog dialog(cam);
    return dialog.DoModal([&] {
        CamDialogWindow window(dialog, QApplication::activeWindow());
        const int result = Feedback().RunDialog(window);
        return result == kCamDialogOk || result == kCamDialogKeepUnfit ? result
                                                                       : int(kCamDialogCancel);
    });
}

namespace {

class DesktopDocumentOpener : public CamDocumentOpener {
public:
    bool OpenDocument(const std::string& path) override {
        const QUrl url = QUrl::fromLocalFile(Q(path));
        const QString suffix = QFileInfo(Q(path)).suffix().toLower();
        // Pages in HTML go to the help viewer, other files to the desktop's handler. The suffix is
        // lowered first, so "Guide.HTM" counts as "htm". The leading :: is needed, because the
        // member function of the same name would hide the global one.
        if (suffix == "html" || suffix == "htm")
            return ::OpenHelpPage(url);
        return QDesktopServices::openUrl(url);
    }
    bool OpenHelpPage(const std::string& path, const std::string& anchor) override {
        QUrl url = QUrl::fromLocalFile(Q(path));
        if (!anchor.empty())
            url.setFragment(Q(anchor));
        return ::OpenHelpPage(url);
    }
};

} // namespace

// Has to run before a CamDialogWindow is built, as BuildFrame fixes the enabled state of the
// Lookup Table button from the editor set at that time.
void InstallCamDialogs() {
    Singleton<CamServices>::Instance().dialogRunner = std::make_unique<CamDialogWindowRunner>();
    Singleton<CamDialogServices>::Instance().documentOpener =
        std::make_unique<DesktopDocumentOpener>();
    CamDialogWindow::SetLookupTableEditor(
        [](QWidget& parent, CAM_Dialog& dialog) { RunLookupTableEditor(&parent, dialog); });
}
