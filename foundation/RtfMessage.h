// The system's messages: the rich-text frame of every report and message box,
// the interface through which model code shows a message (the program installs
// a dialog-backed sink at start-up, tests install RecordingMessageSink), and
// the process-wide list of messages that the user chose not to see again.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Type flags of a message box: one button set plus one icon.
enum MessageBoxType : unsigned {
    kMbOk = 0x00,
    kMbOkCancel = 0x01,
    kMbYesNoCancel = 0x03,
    kMbYesNo = 0x04,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100, // the second button is the default (No of Yes/No)
};

// The button that closed the box.
enum MessageButton : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// The standard preamble of the system's rich text: font table (f0 Arial, f1
// Courier New), the 16-colour table and 8-point Arial in colour 1. Three lines,
// the last without a line end.
const std::string& RtfHeader();
// The closing of a rich-text document.
inline constexpr std::string_view kRtfClosing = "\n\\par }";
// RtfHeader() + EscapeRtfText(plain) + kRtfClosing.
std::string WrapPlainTextAsRtf(std::string_view plain);

struct MessageRequest {
    std::string text;             // rich text, ready to show (plain text when !isRichText)
    bool isRichText = true;       // false for the plain message boxes
    std::string caption;          // never empty: the product name by default
    unsigned type = kMbOk;        // MessageBoxType flags
    std::string suppressionKey;   // empty: the box offers no "do not show again"
    const void* parent = nullptr; // the owner window, opaque to model code
};

struct MessageReply {
    int button = kIdOk;
    bool dontShowAgain = false; // the user ticked "do not show again"
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MessageReply Show(const MessageRequest& request) = 0;
};

// Records every request and answers from a queue of replies (OK when empty).
class RecordingMessageSink : public MessageSink {
public:
    MessageReply Show(const MessageRequest& request) override;
    std::vector<MessageRequest> shown;
    std::deque<MessageReply> replies;
};

// The sink that ShowRtfMessage calls; none installed means every message is
// answered with OK without being shown. The caller keeps the sink alive.
void InstallMessageSink(MessageSink* sink);
MessageSink* GetMessageSink();

// Shows the text modally and returns the button pressed. A null caption means
// the product name. With isRichText false the text is escaped and wrapped in
// the standard frame first. The suppression key is a message number ("%d");
// a message whose number is in the ignored list is not shown and answers OK,
// and a reply with dontShowAgain adds the number to the list.
int ShowRtfMessage(std::string_view text, const void* parent, const char* caption, unsigned type,
                   bool isRichText, std::string_view suppressionKey);

// A plain message box (no rich text) with the type's buttons and icon; a null
// caption means the product name. Returns the button pressed.
int ShowMessageBox(std::string_view text, const char* caption, unsigned type);
// The same box owned by a window (opaque to model code; null: no owner).
int ShowMessageBox(std::string_view text, const char* caption, unsigned type, const void* parent);

// The box that reports a failed system call: captioned "Error" with the
// information icon, the text "%s failed: GetLastError returned %u\n%s" with
// the operation, the error number (errno here) and the system's description.
// Returns the text shown.
std::string ShowLastErrorBox(std::string_view operation, int errorNumber);

// The ini store that the ignored-messages list is kept in (platform/IniFile
// implements it).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string GetString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const = 0;
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
};

// The rich-text message box's process-wide state: the numbers of the messages
// the user chose not to see again.
class KDMsgBox {
public:
    static bool IsIgnored(int messageNumber);
    static void SetIgnored(int messageNumber, bool ignored);
    static std::set<int> GetIgnoredMessages();
    static void ClearIgnoredMessages();

    // Section "Settings", key "IgnoreMessageBox": blank-separated numbers. A
    // missing key leaves the list empty; words that are no number are skipped.
    static void LoadIgnoredMessages(const SettingsStore& ini);
    // Writes "%d " for every ignored number in ascending order.
    static bool SaveIgnoredMessages(SettingsStore& ini);
    // The key's text for the current list.
    static std::string FormatIgnoredMessages();
};
