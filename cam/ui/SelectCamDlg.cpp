/*
 * Lets the user pick a library folder and then one of its CAM files to create, drag or read about.
 * A selection in the library list runs LibraryChosen, which remembers the library for the rest of
 * the run and has FillCamList read its CAMs from disk. Each CAM row carries its file path as data,
 * and SelectedPath hands it to the buttons and the double click. UpdateButtons follows the
 * selection, so the two buttons that need a row are off without one.
 */
#include "cam/ui/SelectCamDlg.h"

#include "cam/CamHelp.h"
#include "cam/CamLibraryIndex.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/DesktopFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr const char* kSection = "SelectCam";
const QColor kGrey(150, 150, 150);
} // namespace

std::string& SelectCamDlg::LastLibrary() {
    static std::string library;
    return library;
}

int& SelectCamDlg::LastChipType() {
    static int chipType = 2;
    return chipType;
}

SelectCamDlg::SelectCamDlg(CamChooserHost host, int chipType, QWidget* parent)
    : CamChooserDlg(std::move(host), kSection, parent),
      m_librariesFolder(Singleton<CamLibraryIndex>::Instance().GetLibrariesFolder()) {
    setWindowTitle("CAM Selection");
    // The program's icon.
    if (m_host.mainWindow)
        setWindowIcon(m_host.mainWindow->windowIcon());
    resize(DialogUnits(font()).Size(488, 271)); // the template's size in the font in use
    m_libraries = new CListCtrlEx(this);
    m_libraries->setObjectName("libraryList");
    m_libraries->setHeaderLabels({"Library"});
    m_libraries->setColumnWidth(0, 161);
    m_libraries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_libraries->header()->setSectionsClickable(false);
    m_libraries->SetEmptyText("No Libraries Found");
    m_list = new SelectCamListCtrl(this);
    m_list->setObjectName("camList");
    m_list->setHeaderLabels({"CAM", "Name", "Approved"});
    const int widths[] = {94, 238, 58};
    // At least as wide as their headings in the font in use.
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, std::max(widths[i], m_list->header()->sectionSizeHint(i)));
    // The name takes the width the other columns leave.
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->SetEmptyText("No CAMs Found");

    m_create = new QPushButton("Create CAM", this);
    m_create->setDefault(true);
    m_documentation = new QPushButton("CAM Documentation", this);
    auto* close = new QPushButton("Close", this);
    auto* help = new QPushButton("Help", this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_libraries, 1);
    lists->addWidget(m_list, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_create);
    buttons->addWidget(m_documentation);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(m_libraries, &QTreeWidget::itemSelectionChanged, this, [this] { LibraryChosen(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        // The clicked row is made current first, so that SelectedPath returns this row's file.
        m_list->setCurrentItem(row);
        Choose(SelectedPath());
    });
    connect(m_list, &SelectCamListCtrl::rowDragged, this,
            [this](const QString& path) { DragRow(path); });
    connect(m_create, &QPushButton::clicked, this, [this] { Choose(SelectedPath()); });
    connect(m_documentation, &QPushButton::clicked, this, [this] {
        const std::string path = SelectedPath();
        if (!path.empty() && m_host.showDocumentation)
            m_host.showDocumentation(path);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowCamHelp(kCamSelectionHelpContext, this); });

    UpdateButtons();
    // Comes before the library is selected, since SelectLastLibrary goes by LastLibrary. The
    // signals are connected by now, so the selection made there also fills the CAM list through
    // LibraryChosen.
    UpdateSelectorDefault(LastLibrary(), LastChipType(), chipType);
    FillLibraryList();
    SelectLastLibrary();
    m_libraries->setFocus();
    // Comes last, so that a stored placement overrides the size set at the top.
    RestorePlacement();
}

void SelectCamDlg::FillLibraryList() {
    m_libraries->clear();
    std::vector<std::string> names = ListSubfolderNames(m_librariesFolder);
    std::stable_sort(names.begin(), names.end(), CamListLess);
    for (const std::string& name : names)
        new QTreeWidgetItem(m_libraries, {QString::fromStdString(name)});
}

void SelectCamDlg::SelectLastLibrary() {
    // The first library is the fallback when the last one is not in the list; in an empty list it
    // is null and nothing gets selected. With folders A, B and C, a last library "B" selects B,
    // while "X" selects A, and LibraryChosen then makes A the last library.
    QTreeWidgetItem* candidate = m_libraries->topLevelItem(0);
    for (int i = 0; i < m_libraries->topLevelItemCount(); ++i)
        if (m_libraries->topLevelItem(i)->text(0).toStdString() == LastLibrary())
            candidate = m_libraries->topLevelItem(i);
    if (candidate) {
        m_libraries->setCurrentItem(candidate);
        candidate->setSelected(true);
    }
}

void SelectCamDlg::LibraryChosen() {
    // The old rows go first, so if no library is selected the list stays empty under "No Library
    // Selected". LastLibrary keeps its value in that case.
    FillCamList({});
    const QList<QTreeWidgetItem*> selected = m_libraries->selectedItems();
    if (selected.isEmpty())
        return;
    LastLibrary() = selected.front()->text(0).toStdString();
    FillCamList(LastLibrary());
}

void SelectCamDlg::FillCamList(const std::string& library) {
    m_list->clear();
    UpdateButtons();
    m_list->SetEmptyText(library.empty() ? "No Library Selected" : "No CAMs Found");
    if (library.empty())
        return;
    std::vector<SelectorCam> cams = ReadSelectorCams(m_librariesFolder, library);
    // Unreadable files are reported before the first row appears and are left out of the rows
    // below; the readable ones are still listed.
    for (const SelectorCam& cam : cams)
        if (!cam.readable)
            ShowMessageBox("Corrupted CAM:  " + cam.failedName + ".", "Could not read CAM", kMbOk);
    // CAMs whose ids compare equal keep the order in which ReadSelectorCams gave them.
    std::stable_sort(cams.begin(), cams.end(), [](const SelectorCam& a, const SelectorCam& b) {
        return CamListLess(a.record.GetModuleId(), b.record.GetModuleId());
    });
    for (const SelectorCam& cam : cams) {
        if (!cam.readable)
            continue;
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, QString::fromStdString(cam.record.GetModuleId()));
        row->setText(1, QString::fromStdString(cam.record.GetModuleName()));
        row->setText(2, cam.record.IsApproved() != 0 ? "Yes" : "No");
        // The rows name no records, so no chip supports them.
        for (int c = 0; c < 3; ++c)
            row->setForeground(c, kGrey);
        row->setData(0, SelectCamListCtrl::kPathRole,
                     QString::fromStdString(cam.record.GetCamFilePath()));
    }
    // The CAM ids keep their room in any font (the name gives way; what is cut
    // there shows in its tool tip).
    const int templateWidth = m_list->columnWidth(0);
    // Resizing to the contents may also narrow the column, so the earlier width serves as a floor.
    // From 94, ids needing 130 widen it to 130; a next library needing 70 leaves it at 130, as
    // that is now the earlier width.
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(0, std::max(templateWidth, m_list->columnWidth(0)));
}

void SelectCamDlg::UpdateButtons() {
    // An empty path doubles as the sign that no row is selected. Documentation also needs the
    // host's function and stays off when the host gave none.
    const bool row = !SelectedPath().empty();
    m_create->setEnabled(row);
    m_documentation->setEnabled(row && m_host.showDocumentation != nullptr);
}

std::string SelectCamDlg::SelectedPath() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty()
               ? std::string()
               : selected.front()->data(0, SelectCamListCtrl::kPathRole).toString().toStdString();
}
