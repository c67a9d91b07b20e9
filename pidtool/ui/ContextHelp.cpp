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
// The control texts of the string table.
const std::map<int, const char*>& Strings() {
    static const std::map<int, const char*> strings = {
        {144, "Hide \\ Show this tool window"},
        {1030, "Type of PID controller to implement.  Can be one of the following:\n\n   P\n   "
               "PI\n   PD\n   PID\n"},
    };
    return strings;
}
} // namespace

const char* PidHelpString(int id) {
    const auto it = Strings().find(id);
    return it == Strings().end() ? nullptr : it->second;
}

int HelpStringId(int id) {
    return id >= 145 && id <= 163 ? 144 : id;
}

int ControlIdOf(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        bool ok = false;
        const int id = name.startsWith("id") ? name.mid(2).toInt(&ok) : 0;
        if (ok)
            return id;
    }
    return 0;
}

int HelpHitTest(const CPIDSubView& window, const QWidget* child) {
    const int id = ControlIdOf(child, &window);
    if (id != 0 && PidHelpString(id))
        return kHelpContextId + id;
    return window.HelpId != 0 ? kHelpContextTopic + window.HelpId : 0;
}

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
QString PlainText(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}
} // namespace

std::vector<HelpSection> HelpSections() {
    std::vector<HelpSection> sections;
    const QDir folder(QString::fromStdString(Folders::ProgramFolder() + "help"));
    const QStringList pages =
        folder.entryList({"*.htm", "*.html"}, QDir::Files | QDir::Readable, QDir::Name);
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
        if (heads.empty()) {
            const QRegularExpressionMatch t = title.match(html);
            sections.push_back({name.toStdString(),
                                PlainText(t.hasMatch() ? t.captured(1) : name).toStdString(),
                                PlainText(content).toStdString()});
            continue;
        }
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

std::vector<HelpSection> SearchHelp(const std::string& query) {
    const QStringList words =
        QString::fromStdString(query).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    std::vector<HelpSection> found;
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
    if (row < 0 || static_cast<std::size_t>(row) >= found_.size())
        return false;
    if (!OpenHelpTopic(found_[static_cast<std::size_t>(row)].page)) {
        PidMessageBox("Failed to launch help.", kMbIconStop);
        return false;
    }
    return true;
}
