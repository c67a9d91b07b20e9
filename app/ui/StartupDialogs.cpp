/*
 * Builds the start-up, chip-selection and About dialogs. The start-up dialog reads its default
 * button and check box from the profile and writes them back. The chip dialog turns the
 * description table into an HTML page once the browser is ready; the script in that page then
 * holds the selection as a row class. A double click sends the part name back at once, whereas OK
 * has to ask the page and closes only when the answer arrives.
 */
#include "app/ui/StartupDialogs.h"

#include "circuit/ChipClocks.h"
#include "circuit/ChipTypes.h"
#include "foundation/CFormat.h"
#include "foundation/Version.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

constexpr const char* kStartUp = "StartUp";

int NoCams(const std::string&) {
    return 0;
}
// Shared by all chip dialogs and read when the rows are built. It is never null, because
// SetCamCounter puts NoCams back for a null argument.
int (*g_camCounter)(const std::string&) = NoCams;

// Windows-1252 text of the table (the trademark sign) as UTF-8 for the page.
std::string PageText(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // The cast matters where char is signed: there the byte 0x99 is negative and would never
        // equal 0x99. Only this byte is converted; every other one is copied unchanged.
        if (static_cast<unsigned char>(*p) == 0x99)
            out += "\xE2\x84\xA2";
        else
            out += *p;
    }
    return out;
}

} // namespace

int GetUserChipChoice(const Profile& profile) {
    return profile.GetProfileInt(kStartUp, "UserChipChoice", 0);
}

bool GetShowStartupPopup(const Profile& profile) {
    // A profile without the value counts as 1, so the dialog shows until the user turns it off.
    return profile.GetProfileInt(kStartUp, "ShowInitialPopup", 1) != 0;
}

void SetShowStartupPopup(Profile& profile, bool show) {
    profile.WriteProfileInt(kStartUp, "ShowInitialPopup", show ? 1 : 0);
}

// --- start-up dialog ---------------------------------------------------------------

StartupDialog::StartupDialog(Profile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    setWindowTitle("Welcome to KorvaneDesigner2");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Would you like to:", this);
    auto* buttons = new QVBoxLayout(group);
    m_continue = new QPushButton("Continue with default chip", group);
    m_choose = new QPushButton("Choose a different chip", group);
    m_tutorial = new QPushButton("View the tutorial", group);
    for (QPushButton* b : {m_continue, m_choose, m_tutorial}) {
        // Qt makes push buttons in a dialog auto-default, so the one with focus would become the
        // default. Turning this off leaves the remembered choice as the only default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addWidget(group);
    m_doNotShow = new QCheckBox("Do not show me this in the future.", this);
    layout->addWidget(m_doNotShow);

    const int choice = GetUserChipChoice(profile);
    // 1 picks the tutorial and 2 the chip choice; any other stored number falls back to continuing
    // with the default chip.
    QPushButton* def = choice == 1 ? m_tutorial : choice == 2 ? m_choose : m_continue;
    def->setDefault(true);
    def->setFocus();
    m_doNotShow->setChecked(!GetShowStartupPopup(profile));
    connect(m_continue, &QPushButton::clicked, this, [this] { Choose(0); });
    connect(m_tutorial, &QPushButton::clicked, this, [this] { Choose(1); });
    connect(m_choose, &QPushButton::clicked, this, [this] { Choose(2); });
}

StartupDialog::~StartupDialog() {
    // However the dialog closed, the box decides whether it shows next time.
    SetShowStartupPopup(m_profile, !m_doNotShow->isChecked());
}

void StartupDialog::Choose(int choice) {
    // Only a button click stores the choice; closing the dialog in another way leaves the earlier
    // one as the next default.
    m_profile.WriteProfileInt(kStartUp, "UserChipChoice", choice);
    accept();
}

// --- chip selection ----------------------------------------------------------------

const std::vector<ChipDescriptionRow>& ChipDescriptionTable() {
    // Display order differs from type order: type 4 comes after 6, and 9 to 12 come before 7 and
    // 8. Each type from 0 to 12 appears once, and a heading stands only on the first row of its
    // group.
    static const std::vector<ChipDescriptionRow> rows = {
        {"KorvaneZephan Devices", 0, ""},
        {"", 1, ""},
        {"", 2, "Powerful enhanced I/O functions."},
        {"", 3, "Powerful enhanced I/O functions."},
        {"", 5, "Cost effective basic I/O functions."},
        {"", 6, "Cost effective basic I/O functions."},
        {"", 4, ""},
        {"KorvaneNimb Devices", 9, ""},
        {"", 10, ""},
        {"", 11, "Single-ended version of the KV672R4"},
        {"", 12, "Single-ended version of the KV572R4"},
        {"Tonalith\x99 Audio Devices", 7, "Optimized for audio subwoofers."},
        {"", 8, "Optimized for audio subwoofers."},
    };
    return rows;
}

std::string BuildChipSelectionRows(int selectedChipType,
                                   int (*camCount)(const std::string& partName)) {
    std::string rows;
    for (const ChipDescriptionRow& row : ChipDescriptionTable()) {
        // The heading spans all six columns and its row gets no id, which is how the page script
        // tells it from a chip row. Only headings pass through PageText; descriptions are added as
        // they stand.
        if (row.heading[0] != '\0')
            rows += CFormat("\t<tr class='subheading'> \t\t<td colspan='6'>%s</td> \t</tr> ",
                            PageText(row.heading).c_str());
        const std::string part = GetChipTypeName(row.chipType);
        // The last character of the part name is read as a digit and the third one decides the
        // configuration: KV672R4 gives 4 and Dynamic, KV572R4 gives 4 and Static.
        const int cabs = part.empty() ? 0 : part.back() - '0';
        const bool dynamic = part.size() > 2 && part[2] == '6';
        const std::string voltage =
            CFormat("%.1fV (+/-&nbsp;5%%)", FamilyConstantsOfType(row.chipType).supplyVolts);
        std::string tr = "\t<tr class='";
        // The script and accept() compare the whole class text with "selected", so no other class
        // may be added to a chip row.
        tr += row.chipType == selectedChipType ? "selected" : "";
        // The id is the part name. accept() finds the row by it and a double click sends it back,
        // so it has to stay a name that GetChipTypeFromName understands.
        tr += "' id='" + part + "'> ";
        tr += "\t\t<td>" + part + "</td> ";
        tr += CFormat("\t\t<td>%d</td> ", cabs);
        tr += std::string("\t\t<td>") + (dynamic ? "Dynamic" : "Static") + "</td> ";
        tr += CFormat("\t\t<td>%d</td> ", camCount(part));
        tr += std::string("\t\t<td nowrap>") + voltage + "</td> ";
        tr += std::string("\t\t<td>") + row.description + "</td> ";
        tr += "\t</tr> ";
        rows += tr;
    }
    return rows;
}

std::string BuildChipSelectionPage(const std::string& rows) {
    // The script keeps one selected row: a click clears the old row's class before marking the new
    // one, and hovering leaves the selected row alone. Cells in rows without an id get no hover or
    // click handling, and their double click logs nothing. The rows are inserted as raw HTML
    // between the two literals.
    return R"(<html><head><meta charset='utf-8'><style>
body { font-family: Verdana, sans-serif; margin: 6px; }
table { border-collapse: collapse; width: 100%; }
th { font-weight: bold; color: white; background: #104BAD; padding: 2px 10px; border: 1px solid #999999; font-size: 8pt; }
td { padding: 2px 10px; border: 1px solid #999999; color: #555555; font-size: 8pt; cursor: default; }
tr.subheading td { color: white; font-style: italic; font-size: 10pt; background: #4474C4; }
tr.selected td { color: #343434; background: #FFECB4; }
tr.hover td { background: #FFF7E1; }
</style><script>
var selectedRow = null;
function rowOf(cell) { return cell.parentNode; }
document.addEventListener('DOMContentLoaded', function () {
  var cells = document.getElementsByTagName('td');
  for (var i = 0; i < cells.length; ++i) {
    var row = rowOf(cells[i]);
    if (!row.id) continue;
    if (row.className == 'selected') selectedRow = row;
    cells[i].onmouseover = function () { var r = rowOf(this); if (r != selectedRow) r.className = 'hover'; };
    cells[i].onmouseout = function () { var r = rowOf(this); r.className = (r == selectedRow) ? 'selected' : ''; };
    cells[i].onclick = function () {
      if (selectedRow) selectedRow.className = '';
      selectedRow = rowOf(this);
      selectedRow.className = 'selected';
    };
  }
  var all = document.getElementsByTagName('td');
  for (var j = 0; j < all.length; ++j)
    all[j].ondblclick = function () { var r = rowOf(this); if (r.id) console.log('kvevent:dblclick:' + r.id); };
  console.log('kvevent:ready:');
});
</script></head><body><table>
<tr><th>Chip</th><th>Cabs</th><th>Configuration</th><th>CAMs</th><th>Voltage</th><th>Description</th></tr>
)" + rows + "\n</table></body></html>";
}

void ChipSelectionDlg::SetCamCounter(int (*counter)(const std::string& partName)) {
    g_camCounter = counter ? counter : NoCams;
}

ChipSelectionDlg::ChipSelectionDlg(int chipType, QWidget* parent)
    : HtmlDlgBase(parent), m_chipType(chipType) {
    setWindowTitle("Chip Selection");
    resize(720, 460);
    auto* layout = new QVBoxLayout(this);
    auto* placeholder = new QLabel(this);
    placeholder->setMinimumSize(640, 360);
    layout->addWidget(placeholder, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChipSelectionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChipSelectionDlg::reject);
    layout->addWidget(buttons);
    // The placeholder holds the browser's place in the layout, so it is added with its stretch and
    // minimum size first.
    PlaceBrowserAt(placeholder);
}

void ChipSelectionDlg::OnDocumentComplete() {
    WriteDocument(BuildChipSelectionPage(BuildChipSelectionRows(m_chipType, g_camCounter)));
}

void ChipSelectionDlg::OnPageEvent(const QString& name, const QString& argument) {
    if (name == "dblclick" && !argument.isEmpty()) {
        // The row itself names the chip, so the page need not be asked. An unknown name keeps the
        // earlier type, yet the dialog still closes with OK. Calling QDialog::accept directly
        // avoids the script round trip of the override.
        const int type = GetChipTypeFromName(argument.toStdString());
        if (IsValidChipType(type))
            m_chipType = type;
        QDialog::accept();
    }
}

void ChipSelectionDlg::accept() {
    // The script answers later, so a second OK in the meantime must not start another read.
    if (m_reading)
        return;
    // Without a page there is no selection to read; the dialog closes with the type it was given.
    if (!IsDocumentWritten()) {
        QDialog::accept();
        return;
    }
    // The first part name, in part-index order, whose row is selected.
    QString names;
    // The names are listed by type number, so the index the script returns is the chip type
    // itself, whatever the display order. The comma after the last name adds no element to a
    // JavaScript array.
    for (int t = 0; t < 13; ++t)
        names += QString("'%1',").arg(QString::fromStdString(GetChipTypeName(t)));
    const QString script = QString("(function(){var n=[%1];for(var i=0;i<n.length;++i){"
                                   "var e=document.getElementById(n[i]);"
                                   "if(e&&e.className=='selected')return i;}return -1;})()")
                               .arg(names);
    m_reading = true;
    RunScript(script, [this](const QVariant& v) {
        m_reading = false;
        bool ok = false;
        const int type = v.toInt(&ok);
        // With no row selected the script returns -1, which fails the range check and leaves the
        // type unchanged, as does an answer that is not a number.
        if (ok && type >= 0 && type < 13)
            m_chipType = type;
        QDialog::accept();
    });
}

// --- about -------------------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About KorvaneDesigner2");
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/kd20/KD20.png").pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    // Made without a parent; addLayout at the end hands it to the outer layout. The labels belong
    // to the dialog from the start.
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QString::fromStdString(GetAppProductName()), this);
    name->setObjectName("ProductName");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* version = new QLabel("Version: " + QString::fromStdString(GetAppVersionText()), this);
    version->setObjectName("Version");
    auto* date = new QLabel("Date: " + QString::fromStdString(GetAppComments()), this);
    date->setObjectName("Date");
    auto* legal = new QLabel(QString::fromStdString(GetAppLegalText()), this);
    legal->setObjectName("Legal");
    for (QLabel* l : {name, version, date, legal})
        texts->addWidget(l);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(ok);
    layout->addLayout(texts);
}
