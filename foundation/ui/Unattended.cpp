#include "foundation/ui/Unattended.h"

#include "foundation/ui/RtfToHtml.h"
#include "foundation/ui/UiFeedback.h"

#include <QDialog>
#include <QMenu>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::uintmax_t kLogLimit = 1u << 20;

// Each line end becomes one space and only the outer blanks go: " a\nb " gives "a b". Text of
// blanks alone returns early, because substr would throw on npos.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The plain text of a box as the user would read it (line ends kept).
std::string PlainText(const MessageRequest& request) {
    std::string text = request.isRichText ? RtfToPlainText(request.text) : request.text;
    // Carriage returns go first, so that the trimming loop need only look for line feeds and
    // spaces.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool IsOkOnly(unsigned type) {
    return (type & 0x0F) == kMbOk;
}

bool IsFailure(unsigned type) {
    return (type & 0xF0) == kMbIconStop;
}

// The choice that leaves everything as it is: Cancel where the box has one, else No.
int AbandoningButton(unsigned type) {
    switch (type & 0x0F) {
    case kMbOkCancel:
    case kMbYesNoCancel:
        return kIdCancel;
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdOk;
    }
}

class UnattendedFeedback;

struct UnattendedState {
    // Not owned; each pointer is valid because the destructor of the call removes it.
    std::vector<UnattendedCall*> calls; // innermost last
    std::function<bool()> windowHidden;
    std::string logPath;
};

UnattendedState& State() {
    static UnattendedState state;
    return state;
}

bool WindowHidden() {
    const UnattendedState& s = State();
    // Calling an empty std::function throws, so it is tested first; with no test set the window
    // counts as shown.
    return s.windowHidden && s.windowHidden();
}

void Log(const std::string& line) {
    const std::string& path = State().logPath;
    if (path.empty())
        return;
    std::error_code ec;
    // For a missing file file_size returns the largest value and sets ec, so the size test passes
    // and only !ec, read after it, prevents the rename.
    if (std::filesystem::file_size(path, ec) > kLogLimit && !ec)
        std::filesystem::rename(path, path + ".old", ec);
    std::ofstream out(path, std::ios::app);
    out << "[" << static_cast<long>(getpid()) << "] " << line << "\n";
}

class UnattendedFeedback : public UiFeedback {
public:
    // Not owned, and null until UnattendedFeedbackOver sets it.
    UiFeedback* installed = nullptr;

    MessageReply ShowMessage(const MessageRequest& request) override {
        const bool okOnly = IsOkOnly(request.type);
        // Only a question can still reach the user; an OK-only box is answered here even with the
        // window shown.
        if (!okOnly && !WindowHidden())
            return installed->ShowMessage(request);
        MessageReply reply;
        reply.button = AbandoningButton(request.type);
        const std::string text = PlainText(request);
        UnattendedState& s = State();
        // The call gets the text with its line ends, the log a flattened one. Outside a call a
        // failure is only logged.
        if (okOnly && IsFailure(request.type) && !s.calls.empty())
            s.calls.back()->AddFailure(text);
        char type[16];
        std::snprintf(type, sizeof type, "%x", request.type);
        Log("box " + request.caption + "|" + type + "|" + OneLine(text) + " -> " +
            ButtonName(reply.button));
        return reply;
    }

    std::optional<std::string> AskFileName(const FileDialogRequest& request) override {
        if (!WindowHidden())
            return installed->AskFileName(request);
        Log("file " + request.title + "|" + request.proposedPath + " -> cancel");
        return std::nullopt;
    }

    std::optional<std::vector<std::string>> AskFileNames(
        const FileDialogRequest& request) override {
        if (!WindowHidden())
            return installed->AskFileNames(request);
        Log("file " + request.title + "|" + request.proposedPath + " -> cancel");
        return std::nullopt;
    }

    int RunDialog(QDialog& dialog) override {
        if (!WindowHidden())
            return installed->RunDialog(dialog);
        Log("dialog " + dialog.windowTitle().toStdString() + " -> reject");
        return QDialog::Rejected;
    }

    int RunMenu(QMenu& menu, const QPoint& globalPos) override {
        if (!WindowHidden())
            return installed->RunMenu(menu, globalPos);
        Log("menu " + menu.title().toStdString() + " -> none");
        return 0;
    }

    void StatusText(const std::string& text) override { installed->StatusText(text); }
    bool PlaySound(const std::string& path) override { return installed->PlaySound(path); }
    void Beep() override { installed->Beep(); }
};

} // namespace

UiFeedback* UnattendedFeedbackOver(UiFeedback& installed) {
    static UnattendedFeedback unattended;
    if (State().calls.empty() && !WindowHidden())
        return nullptr;
    unattended.installed = &installed;
    return &unattended;
}

void SetWindowHiddenTest(std::function<bool()> hidden) {
    State().windowHidden = std::move(hidden);
}

void SetUnattendedLog(const std::string& path) {
    State().logPath = path;
}

UnattendedCall::UnattendedCall() {
    State().calls.push_back(this);
}

UnattendedCall::~UnattendedCall() {
    End();
}

void UnattendedCall::End() {
    // The destructor calls End() again after an explicit one, so the second run must do nothing.
    if (!m_open)
        return;
    m_open = false;
    std::vector<UnattendedCall*>& calls = State().calls;
    // Removal goes by address, not from the back, so calls may end in any order.
    calls.erase(std::remove(calls.begin(), calls.end(), this), calls.end());
}

std::string UnattendedCall::FailureText() const {
    std::string text;
    for (const std::string& failure : m_failures)
        text += (text.empty() ? "" : "\n\n") + failure;
    return text;
}
