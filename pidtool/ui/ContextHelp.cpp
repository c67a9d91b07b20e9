/*
 * Answers what help to show for a control or a window, and searches the help pages on disk. A
 * widget is turned into a control id through its object name, and the id is looked up in a table
 * keyed by window and id; HelpHitTest() joins both steps and falls back to the window's own topic.
 * The search dialog takes a separate path: SearchHelp() filters the sections that HelpSections()
 * parses from the pages, and the dialog opens the page of the chosen one.
 */
#include "pidtool/ui/ContextHelp.h"

#include "foundation/RtfMessage.h"

#include "pidtool/ui/PidDocHost.h"
#include "pidtool/ui/SmallControls.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

namespace {
constexpr const char* kProportionalText =
    "Requested proportional constant Ko.  The limits beside it are what the built circuit can "
    "realise; a value outside them is kept and its field turns light red.\n";
constexpr const char* kIntegralText =
    "Requested integral constant Ki, in 1/us.  The limits beside it are what the built circuit "
    "can realise; a value outside them is kept and its field turns light red.\n";
constexpr const char* kDerivativeText =
    "Requested differential constant Kd, in ms.  The limits beside it are what the built circuit "
    "can realise; a value outside them is kept and its field turns light red.\n";
constexpr const char* kClockText =
    "Requested signal path clock, in kHz: the clock of the controller's CAMs, divided from the "
    "master clock.\n";
constexpr const char* kSetPointText = "Internal set point, in volts.\n";

// The design pages' dialog templates (their HelpId): a control id of one page may be
// another control on another page.
constexpr int kAnyWindow = 0, kInput = 104, kFilter = 105, kSystem = 107, kProperties = 108;

// The control texts of the string table, by the window that holds the control
// (kAnyWindow: wherever it is) and the control's id. A caption shares the text of
// the field it names.
const std::map<std::pair<int, int>, const char*>& Strings() {
    // Built on the first call and only read afterwards; the values are string literals, so a
    // returned text stays valid for the life of the program. The key needs the window because ids
    // repeat: 1019 is the offset field under kSystem but the filter check box under kFilter.
    static const std::map<std::pair<int, int>, const char*> strings = {
        {{kAnyWindow, 144}, "Hide \\ Show this tool window"},
        // System
        {{kSystem, 1080}, "Part number of the chip in which the controller is built.  It shows "
                          "<No Chip> while no target chip is chosen.\n"},
        {{kSystem, 1047}, "Choose the circuit and the chip in which to build the controller, or "
                          "add a new chip to the circuit.\n"},
        {{kAnyWindow, 1030},
         "Type of PID controller to implement.  Can be one of the following:\n\n   P\n   "
         "PI\n   PD\n   PID\n"},
        {{kSystem, 1078}, "Master clock of the target chip, in kHz.  The signal path clock is "
                          "divided from it.\n"},
        {{kSystem, 1019}, "Voltage added to the controller output to compensate an offset, in "
                          "volts.  With 0 no offset branch is built.\n"},
        // Properties
        {{kProperties, 1032}, kProportionalText},
        {{kProperties, 1037}, kProportionalText},
        {{kProperties, 1033}, kIntegralText},
        {{kProperties, 1036}, kIntegralText},
        {{kProperties, 1034}, kDerivativeText},
        {{kProperties, 1035}, kDerivativeText},
        {{kProperties, 1039}, kClockText},
        {{kProperties, 1085}, kClockText},
        {{kProperties, 1038}, "Proportional constant Ko as the built circuit realises it.\n"},
        {{kProperties, 1040}, "Integral constant Ki as the built circuit realises it, in 1/us.\n"},
        {{kProperties, 1041}, "Differential constant Kd as the built circuit realises it, in ms.\n"},
        {{kProperties, 1043}, "Signal path clock that the chip's clock dividers realise, in kHz.\n"},
        {{kProperties, 1056}, "Smallest proportional constant Ko that the built circuit can "
                              "realise.  Click it for help on extending this limit.\n"},
        {{kProperties, 1059}, "Largest proportional constant Ko that the built circuit can "
                              "realise.  Click it for help on extending this limit.\n"},
        {{kProperties, 1057}, "Smallest integral constant Ki that the built circuit can realise, "
                              "in 1/us.  Click it for help on extending this limit.\n"},
        {{kProperties, 1060}, "Largest integral constant Ki that the built circuit can realise, "
                              "in 1/us.  Click it for help on extending this limit.\n"},
        {{kProperties, 1058}, "Smallest differential constant Kd that the built circuit can "
                              "realise, in ms.  Click it for help on extending this limit.\n"},
        {{kProperties, 1061}, "Largest differential constant Kd that the built circuit can "
                              "realise, in ms.  Click it for help on extending this limit.\n"},
        {{kProperties, 1062}, "Lowest signal path clock, 0.5 kHz.\n"},
        {{kProperties, 1063}, "Highest signal path clock: the master clock, at most 4000 kHz.\n"},
        {{kProperties, 1042}, "Show the PID Controller Tuning window, whose sliders set the "
                              "constants and the signal path clock within their limits while the "
                              "controller is rebuilt.\n"},
        // Input
        {{kInput, 1051}, "Source of the set point:\n\n   Internal Set Point: a voltage built "
                         "into the circuit\n   External Set Point: an input cell of the chip\n"},
        {{kInput, 1007}, kSetPointText},
        {{kInput, 1015}, kSetPointText},
        {{kInput, 1008}, "Scale the process variable (PV) input: its input range is mapped onto "
                         "the range it is scaled to.\n"},
        {{kInput, 1009}, "Scale the set point (SP) input: its input range is mapped onto the "
                         "range it is scaled to.  Only an external set point is scaled.\n"},
        {{kInput, 1010}, "Invert the process variable input.\n"},
        {{kInput, 1012}, "Invert the set point input.\n"},
        {{kInput, 1016}, "Range of the input signal, in volts (at most -4 to 4 V).\n"},
        {{kInput, 1002}, "Lowest voltage of the process variable signal.\n"},
        {{kInput, 1004}, "Highest voltage of the process variable signal.\n"},
        {{kInput, 1013}, "Lowest voltage of the set point signal.\n"},
        {{kInput, 1011}, "Highest voltage of the set point signal.\n"},
        {{kInput, 1020}, "Range that the input signal is scaled to, in volts (at most -4 to "
                         "4 V).\n"},
        {{kInput, 1003}, "Voltage that the lowest process variable voltage is scaled to.\n"},
        {{kInput, 1005}, "Voltage that the highest process variable voltage is scaled to.\n"},
        {{kInput, 1024}, "Voltage that the lowest set point voltage is scaled to.\n"},
        {{kInput, 1025}, "Voltage that the highest set point voltage is scaled to.\n"},
        {{kInput, 1021}, "Input range as the built circuit realises it, in volts.\n"},
        {{kInput, 1006}, "Lowest process variable voltage as the built circuit realises it.\n"},
        {{kInput, 1022}, "Highest process variable voltage as the built circuit realises it.\n"},
        {{kInput, 1026}, "Lowest set point voltage as the built circuit realises it.\n"},
        {{kInput, 1027}, "Highest set point voltage as the built circuit realises it.\n"},
        // Filter
        {{kFilter, 1019}, "Build a filter on the controller output in place of the "
                          "sample-and-hold.\n"},
        {{kFilter, 1018}, "Type of the output filter:\n\n   Bilinear: first order\n   "
                          "Biquadratic: second order\n"},
        {{kFilter, 1020}, "Constant of the output filter, in the unit chosen below: a time "
                          "constant, or a corner frequency.\n"},
        {{kFilter, 1021}, "Unit of the filter constant:\n\n   s (Tau): time constant\n   Hz "
                          "(Fo): corner frequency\n   rad/s (Wo): corner frequency\n\nChanging "
                          "the unit converts the constant.\n"},
    };
    return strings;
}
} // namespace

// Tries the window's own entry before the common one, so a page can override a common text. With
// id 1019, window 105 gives the filter text and window 107 the offset text, while window 0 gives
// null because 1019 has no common entry. Id 1030 is found by the second pass.
const char* PidHelpString(int id, int windowHelpId) {
    for (const int window : {windowHelpId, kAnyWindow}) {
        const auto it = Strings().find({window, id});
        if (it != Strings().end())
            return it->second;
    }
    return nullptr;
}

// Both ends of the range count: 145 and 163 give 144, while 164 comes back unchanged. The step has
// to precede PidHelpString(), which has no entry for an id such as 150.
int HelpStringId(int id) {
    return id >= 145 && id <= 163 ? 144 : id;
}

// Climbs from the widget towards the window, since the widget under the mouse may be an inner part
// of a control, such as the line edit inside an editable combo box. The window itself is excluded,
// so its own object name does not count. A null widget gives 0 at once.
int ControlIdOf(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        // Reset on each level: a name that does not start with "id" never reaches toInt(), and a
        // name such as "idle" fails to parse, so in both cases the climb goes on. "id1019" yields
        // 1019.
        bool ok = false;
        const int id = name.startsWith("id") ? name.mid(2).toInt(&ok) : 0;
        if (ok)
            return id;
    }
    return 0;
}

// Id 1019 on the System page answers 0x10000 + 1019. The unit caption 1084 on the Properties page
// has no text, so that point answers 0x20000 + 108, the page's topic. The two bases keep the
// ranges apart as long as ids stay below 0x10000.
int HelpHitTest(const CPIDSubView& window, const QWidget* child) {
    const int id = ControlIdOf(child, &window);
    if (id != 0 && PidHelpString(id, window.HelpId))
        return kHelpContextId + id;
    return window.HelpId != 0 ? kHelpContextTopic + window.HelpId : 0;
}

// All topics lie on one page and differ only by anchor, so an id that is not listed, the frame's
// 102 included, opens the page from its start.
std::string HelpTopicPage(int helpId) {
    switch (helpId) {
    case 104: // Input
    case 105: // Filter
    case 107: // System
    case 108: // Properties
        return "KorvanePID.html#pages";
    case 166: // Design Notes
    case 170: // transfer function
    case 171: // block diagram
        return "KorvanePID.html#windows";
    default:
        return "KorvanePID.html";
    }
}

namespace {
// Going through a text document decodes character entities and drops tags, and simplified() turns
// line breaks and runs of blanks into single spaces. Titles therefore fit on one list row.
QString PlainText(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}
} // namespace

// Reads and parses the pages from disk on each call and caches nothing, so edits to the pages show
// up in the next search. A missing folder lists no pages and yields an empty result.
std::vector<HelpSection> HelpSections() {
    std::vector<HelpSection> sections;
    const QDir folder(QString::fromStdString(Folders::ProgramFolder() + "help"));
    const QStringList pages =
        folder.entryList({"*.htm", "*.html"}, QDir::Files | QDir::Readable, QDir::Name);
    // Only h1 to h3 headings with a double-quoted id match, since the id becomes the anchor to
    // open; the words of other headings stay in the section around them. The lazy group stops at
    // the first closing heading tag, where a greedy one would run on to the last heading of the
    // page.
    static const QRegularExpression heading(R"re(<h[1-3][^>]*\bid="([^"]+)"[^>]*>(.*?)</h[1-3]>)re",
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression body("<body[^>]*>(.*)</body>",
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression title("<title>(.*?)</title>",
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    for (const QString& name : pages) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch b = body.match(html);
        const QString content = b.hasMatch() ? b.captured(1) : html;
        std::vector<QRegularExpressionMatch> heads;
        for (auto it = heading.globalMatch(content); it.hasNext();)
            heads.push_back(it.next());
        // With no heading to point at, the page is listed without an anchor. The title element is
        // looked for in html because it lies outside the body; without one the file name serves.
        if (heads.empty()) {
            const QRegularExpressionMatch t = title.match(html);
            sections.push_back({name.toStdString(),
                                PlainText(t.hasMatch() ? t.captured(1) : name).toStdString(),
                                PlainText(content).toStdString()});
            continue;
        }
        // A section runs from the end of its heading to the start of the next, or to the end of
        // content. With headings at 100 to 130 and 400 to 425 in 900 characters, the texts are 130
        // to 400 and 425 to 900. What stands before the first heading belongs to no section.
        for (std::size_t k = 0; k < heads.size(); ++k) {
            const qsizetype from = heads[k].capturedEnd(0);
            const qsizetype to =
                k + 1 < heads.size() ? heads[k + 1].capturedStart(0) : content.size();
            sections.push_back({(name + "#" + heads[k].captured(1)).toStdString(),
                                PlainText(heads[k].captured(2)).toStdString(),
                                PlainText(content.mid(from, to - from)).toStdString()});
        }
    }
    return sections;
}

// Each word must occur somewhere in the section, in any order and also inside a longer word:
// "clock max" finds a section titled "Clocks" whose text holds "maximum".
std::vector<HelpSection> SearchHelp(const std::string& query) {
    const QStringList words =
        QString::fromStdString(query).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    std::vector<HelpSection> found;
    // Without this return a blank query would match all sections, because the loop below starts
    // from true and would have no word to fail on.
    if (words.isEmpty())
        return found;
    for (HelpSection& s : HelpSections()) {
        const QString all = QString::fromStdString(s.title + " " + s.text);
        bool every = true;
        for (const QString& w : words)
            every = every && all.contains(w, Qt::CaseInsensitive);
        if (every)
            found.push_back(std::move(s));
    }
    return found;
}

HelpSearchDlg::HelpSearchDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Search");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Type in the word(s) to search for:"));
    auto* row = new QHBoxLayout;
    query_ = new QLineEdit;
    query_->setObjectName("query");
    row->addWidget(query_, 1);
    auto* list = new QPushButton("&List Topics");
    // Push buttons in a dialog are auto-default, so Enter in the query field would also press one
    // of them. With this off on all three, Enter only lists the topics, through returnPressed.
    list->setAutoDefault(false);
    row->addWidget(list);
    v->addLayout(row);
    v->addWidget(new QLabel("Select topic to display:"));
    topics_ = new QListWidget;
    v->addWidget(topics_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* display = new QPushButton("&Display");
    display->setAutoDefault(false);
    auto* close = new QPushButton("Close");
    close->setAutoDefault(false);
    buttons->addWidget(display);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(list, &QPushButton::clicked, this, &HelpSearchDlg::ListTopics);
    connect(query_, &QLineEdit::returnPressed, this, &HelpSearchDlg::ListTopics);
    connect(display, &QPushButton::clicked, this, &HelpSearchDlg::Display);
    connect(topics_, &QListWidget::itemDoubleClicked, this, &HelpSearchDlg::Display);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

// Rebuilds found_ and the list together, in the same order, because Display() uses the list row as
// the index into found_. Sorting the list on its own would open the wrong page.
void HelpSearchDlg::ListTopics() {
    found_ = SearchHelp(query_->text().toStdString());
    topics_->clear();
    for (const HelpSection& s : found_)
        topics_->addItem(QString::fromStdString(s.title));
    if (!found_.empty())
        topics_->setCurrentRow(0);
}

bool HelpSearchDlg::Display() {
    const int row = topics_->currentRow();
    // The row is -1 when nothing is selected. The sign is tested first because the cast would turn
    // -1 into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= found_.size())
        return false;
    if (!OpenHelpTopic(found_[static_cast<std::size_t>(row)].page)) {
        PidMessageBox("Failed to launch help.", kMbIconStop);
        return false;
    }
    return true;
}
