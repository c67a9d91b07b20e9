#include "foundation/ui/UiFeedback.h"

#include "foundation/ui/KDMsgBoxDialog.h"
#include "foundation/ui/RtfToHtml.h"
#include "foundation/ui/Unattended.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The model's MessageSink, answered by the installed feedback.
class FeedbackMessageSink : public MessageSink {
public:
    MessageReply Show(const MessageRequest& request) override {
        return Feedback().ShowMessage(request);
    }
};

struct FeedbackState {
    DialogFeedback dialogs;
    UiFeedback* installed = nullptr;
    FeedbackMessageSink sink;
};

FeedbackState& State() {
    static FeedbackState state;
    return state;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return Trim(text);
}

std::string HexType(unsigned type) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", type);
    return buf;
}

bool IsBoxAnswer(const std::string& word) {
    return word == "ok" || word == "cancel" || word == "yes" || word == "no";
}

int ButtonFromName(const std::string& word) {
    if (word == "cancel")
        return kIdCancel;
    if (word == "yes")
        return kIdYes;
    if (word == "no")
        return kIdNo;
    return kIdOk;
}

} // namespace

UiFeedback& Feedback() {
    FeedbackState& s = State();
    UiFeedback& installed = s.installed ? *s.installed : s.dialogs;
    // Nobody to answer (a call of another program, a hidden window): no box waits.
    if (UiFeedback* unattended = UnattendedFeedbackOver(installed))
        return *unattended;
    return installed;
}

void InstallUiFeedback(UiFeedback* feedback) {
    FeedbackState& s = State();
    s.installed = feedback;
    InstallMessageSink(&s.sink);
}

std::string ButtonName(int button) {
    switch (button) {
    case kIdCancel:
        return "cancel";
    case kIdYes:
        return "yes";
    case kIdNo:
        return "no";
    default:
        return "ok";
    }
}

int DefaultButton(unsigned type) {
    const unsigned buttons = type & 0x0F;
    const bool second = (type & kMbDefButton2) != 0;
    switch (buttons) {
    case kMbOkCancel:
        return second ? kIdCancel : kIdOk;
    case kMbYesNo:
    case kMbYesNoCancel:
        return second ? kIdNo : kIdYes;
    default:
        return kIdOk;
    }
}

// --- dialogs -----------------------------------------------------------------------

MessageReply DialogFeedback::ShowMessage(const MessageRequest& request) {
    KDMsgBoxDialog box(request, static_cast<QWidget*>(const_cast<void*>(request.parent)));
    box.exec();
    return box.Reply();
}

std::optional<std::vector<std::string>> UiFeedback::AskFileNames(const FileDialogRequest& request) {
    if (std::optional<std::string> one = AskFileName(request))
        return std::vector<std::string>{*one};
    return std::nullopt;
}

std::optional<std::string> DialogFeedback::AskFileName(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent, QString::fromStdString(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.folder ? QFileDialog::Directory
                       : request.save ? QFileDialog::AnyFile
                                      : QFileDialog::ExistingFile);
    if (request.folder)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!request.filter.empty())
        dialog.setNameFilter(QString::fromStdString(request.filter));
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    const QFileInfo proposed(QString::fromStdString(request.proposedPath));
    if (!request.proposedPath.empty()) {
        dialog.setDirectory(proposed.absolutePath());
        if (!proposed.fileName().contains('*'))
            dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::vector<std::string>> DialogFeedback::AskFileNames(
    const FileDialogRequest& request) {
    if (!request.multiple)
        return UiFeedback::AskFileNames(request);
    const QStringList files = QFileDialog::getOpenFileNames(
        request.parent, QString::fromStdString(request.title),
        QString::fromStdString(request.proposedPath), QString::fromStdString(request.filter));
    if (files.isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(f.toStdString());
    return paths;
}

int DialogFeedback::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

int DialogFeedback::RunMenu(QMenu& menu, const QPoint& globalPos) {
    QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

bool DialogFeedback::PlaySound(const std::string& path) {
    return false;
}

void DialogFeedback::Beep() {
    QApplication::beep();
}

// --- test mode ---------------------------------------------------------------------

TestModeFeedback::TestModeFeedback(const std::string& scriptPath, const std::string& logPath)
    : m_logPath(logPath) {
    std::vector<std::string> lines;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    SetScript(lines);
}

void TestModeFeedback::SetScript(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.clear();
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        m_script.push_back(line);
    }
}

void TestModeFeedback::AddAnswer(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back(Trim(line));
}

std::vector<std::string> TestModeFeedback::Records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void TestModeFeedback::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

std::vector<std::string> TestModeFeedback::RecordsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& r : Records())
        if (r.compare(0, prefix.size(), prefix) == 0)
            out.push_back(r);
    return out;
}

// The next script line when it answers this kind of request ("box", "file",
// "dialog"); lines of another kind stay for later requests.
std::optional<std::string> TestModeFeedback::NextAnswer(const std::string& kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_script.empty())
        return std::nullopt;
    const std::string& line = m_script.front();
    const std::string word = line.substr(0, line.find(' '));
    bool fits = false;
    if (kind == "box")
        fits = IsBoxAnswer(word);
    else if (kind == "file")
        fits = word == "file" || word == "cancel";
    else if (kind == "dialog")
        fits = word == "dialog";
    else if (kind == "menu")
        fits = word == "menu";
    if (!fits)
        return std::nullopt;
    std::string answer = line;
    m_script.pop_front();
    return answer;
}

void TestModeFeedback::Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(line);
    if (!m_logPath.empty()) {
        std::ofstream out(m_logPath, std::ios::app);
        out << line << "\n";
    }
}

MessageReply TestModeFeedback::ShowMessage(const MessageRequest& request) {
    MessageReply reply;
    reply.button = DefaultButton(request.type);
    if (auto answer = NextAnswer("box")) {
        std::istringstream words(*answer);
        std::string word, extra;
        words >> word >> extra;
        reply.button = ButtonFromName(word);
        reply.dontShowAgain = extra == "dontshow";
    }
    const std::string text =
        request.isRichText ? RtfToPlainText(request.text) : std::string(request.text);
    Record("box " + request.caption + "|" + HexType(request.type) + "|" + OneLine(text) + " -> " +
           ButtonName(reply.button) + (reply.dontShowAgain ? " dontshow" : ""));
    return reply;
}

std::optional<std::string> TestModeFeedback::AskFileName(const FileDialogRequest& request) {
    std::optional<std::string> result;
    if (auto answer = NextAnswer("file")) {
        if (answer->compare(0, 5, "file ") == 0)
            result = Trim(answer->substr(5));
    }
    Record("file " + request.title + "|" + request.proposedPath + " -> " +
           (result ? *result : std::string("cancel")));
    return result;
}

std::vector<std::string> TestModeFeedback::TakeFills() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> fills;
    while (!m_script.empty() && m_script.front().compare(0, 5, "fill ") == 0) {
        fills.push_back(m_script.front().substr(5));
        m_script.pop_front();
    }
    return fills;
}

namespace {

// Gives the dialog's child of the object name the text; false when there is
// no such child or it takes no text.
bool Fill(QDialog& dialog, const std::string& objectName, const QString& text) {
    QWidget* w = dialog.findChild<QWidget*>(QString::fromStdString(objectName));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = combo->findText(text);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        spin->setValue(text.toInt());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        button->setChecked(text == "1");
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        if (found.isEmpty())
            return false;
        for (QTreeWidgetItem* up = found.front()->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->setCurrentItem(found.front());
        found.front()->setSelected(true);
    } else {
        return false;
    }
    return true;
}

} // namespace

int TestModeFeedback::RunDialog(QDialog& dialog) {
    const std::string title = dialog.windowTitle().toStdString();
    const std::vector<std::string> fills = TakeFills();
    std::string button = "reject";
    if (auto answer = NextAnswer("dialog"))
        button = Trim(answer->substr(6));
    QAbstractButton* target = nullptr;
    if (button != "reject") {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
            QString t = b->text();
            t.remove('&');
            if (t.toStdString() == button) {
                target = b;
                break;
            }
        }
        if (!target)
            button = "reject (no button " + button + ")";
    }
    Record("dialog " + title + " -> " + button);
    // The fields are filled once the dialog shows, as a user would fill them.
    QTimer::singleShot(0, &dialog, [this, &dialog, target, fills] {
        for (const std::string& fill : fills) {
            const std::size_t blank = fill.find(' ');
            const QString text =
                QString::fromStdString(blank == std::string::npos ? "" : fill.substr(blank + 1));
            const bool done = Fill(dialog, fill.substr(0, blank), text);
            Record("fill " + fill + (done ? "" : " (no such field)"));
        }
        if (target)
            target->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

int TestModeFeedback::RunMenu(QMenu& menu, const QPoint&) {
    std::string wanted = "none";
    if (auto answer = NextAnswer("menu"))
        wanted = Trim(answer->substr(4));
    std::string items;
    QAction* chosen = nullptr;
    // The wanted item may lie in a popup (the first enabled one of that text).
    std::function<void(QMenu&, bool)> find = [&](QMenu& m, bool top) {
        for (QAction* a : m.actions()) {
            if (a->isSeparator())
                continue;
            QString t = a->text();
            t.remove('&');
            if (top)
                items += "|" + t.toStdString();
            if (a->menu()) {
                if (a->isEnabled())
                    find(*a->menu(), false);
            } else if (!chosen && t.toStdString() == wanted && a->isEnabled()) {
                chosen = a;
            }
        }
    };
    find(menu, true);
    Record("menu " + menu.title().toStdString() + items + " -> " + (chosen ? wanted : "none"));
    return chosen ? chosen->data().toInt() : 0;
}

void TestModeFeedback::StatusText(const std::string& text) {
    Record("status " + text);
}

bool TestModeFeedback::PlaySound(const std::string& path) {
    Record("sound " + path);
    return true;
}

void TestModeFeedback::Beep() {
    Record("beep");
}

std::unique_ptr<TestModeFeedback> TestModeFromEnvironment() {
    const char* script = std::getenv("KORVANE_TEST_SCRIPT");
    const char* log = std::getenv("KORVANE_TEST_LOG");
    if ((!script || !*script) && (!log || !*log))
        return nullptr;
    return std::make_unique<TestModeFeedback>(script ? script : "", log ? log : "");
}
