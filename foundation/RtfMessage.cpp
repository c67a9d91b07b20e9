#include "foundation/RtfMessage.h"

#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"

#include <cstring>
#include <mutex>

namespace {

struct MessageState {
    std::mutex mutex;
    MessageSink* sink = nullptr;
    std::set<int> ignored;
};

MessageState& State() {
    return Singleton<MessageState>::Instance();
}

} // namespace

const std::string& RtfHeader() {
    static const std::string header =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fmodern\\fcharset0 Courier New;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
        "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
        "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
        "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
        "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
        "\\red255\\green255\\blue255;}\n"
        "\\viewkind4\\uc1\\pard\\nowidctlpar\\cf1\\f0\\fs16";
    return header;
}

std::string WrapPlainTextAsRtf(std::string_view plain) {
    return RtfHeader() + EscapeRtfText(plain) + std::string(kRtfClosing);
}

MessageReply RecordingMessageSink::Show(const MessageRequest& request) {
    shown.push_back(request);
    if (replies.empty())
        return MessageReply{};
    MessageReply r = replies.front();
    replies.pop_front();
    return r;
}

void InstallMessageSink(MessageSink* sink) {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = sink;
}

MessageSink* GetMessageSink() {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sink;
}

int ShowRtfMessage(std::string_view text, const void* parent, const char* caption, unsigned type,
                   bool isRichText, std::string_view suppressionKey) {
    int number = 0;
    const bool numbered = !suppressionKey.empty() && StringToInt(suppressionKey, number);
    if (numbered && KDMsgBox::IsIgnored(number))
        return kIdOk;
    MessageSink* sink = GetMessageSink();
    if (!sink)
        return kIdOk;
    MessageRequest request;
    request.text = isRichText ? std::string(text) : WrapPlainTextAsRtf(text);
    request.caption = caption ? std::string(caption) : GetAppProductName();
    request.type = type;
    request.suppressionKey = std::string(suppressionKey);
    request.parent = parent;
    const MessageReply reply = sink->Show(request);
    if (numbered && reply.dontShowAgain)
        KDMsgBox::SetIgnored(number, true);
    return reply.button;
}

int ShowMessageBox(std::string_view text, const char* caption, unsigned type) {
    return ShowMessageBox(text, caption, type, nullptr);
}

int ShowMessageBox(std::string_view text, const char* caption, unsigned type,
                   const void* parent) {
    MessageSink* sink = GetMessageSink();
    if (!sink)
        return kIdOk;
    MessageRequest request;
    request.text = std::string(text);
    request.isRichText = false;
    request.caption = caption ? std::string(caption) : GetAppProductName();
    request.type = type;
    request.parent = parent;
    return sink->Show(request).button;
}

std::string ShowLastErrorBox(std::string_view operation, int errorNumber) {
    const std::string text = std::string(operation) + " failed: GetLastError returned " +
                             std::to_string(static_cast<unsigned>(errorNumber)) + "\n" +
                             std::strerror(errorNumber);
    ShowMessageBox(text, "Error", kMbIconInformation);
    return text;
}

bool KDMsgBox::IsIgnored(int messageNumber) {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.ignored.count(messageNumber) != 0;
}

void KDMsgBox::SetIgnored(int messageNumber, bool ignored) {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (ignored)
        s.ignored.insert(messageNumber);
    else
        s.ignored.erase(messageNumber);
}

std::set<int> KDMsgBox::GetIgnoredMessages() {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.ignored;
}

void KDMsgBox::ClearIgnoredMessages() {
    MessageState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ignored.clear();
}

void KDMsgBox::LoadIgnoredMessages(const SettingsStore& ini) {
    const std::string text = ini.GetString("Settings", "IgnoreMessageBox", "");
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        int number = 0;
        if (end > i && StringToInt(std::string_view(text).substr(i, end - i), number))
            SetIgnored(number, true);
        i = end;
    }
}

std::string KDMsgBox::FormatIgnoredMessages() {
    std::string text;
    for (int number : GetIgnoredMessages()) // std::set: ascending
        text += std::to_string(number) + " ";
    return text;
}

bool KDMsgBox::SaveIgnoredMessages(SettingsStore& ini) {
    return ini.WriteString("Settings", "IgnoreMessageBox", FormatIgnoredMessages());
}
