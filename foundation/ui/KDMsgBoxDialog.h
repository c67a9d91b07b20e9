// KDMsgBoxDialog: the system's rich-text message box. It shows the request's
// text (RTF through RtfToHtml, or plain text) in a read-only text browser with
// the icon and buttons of the request's type, captioned with its caption; a
// request with a suppression key offers "Do not show this message again.".
#pragma once

#include "foundation/RtfMessage.h"

#include <QDialog>

class QCheckBox;
class QTextBrowser;

class KDMsgBoxDialog : public QDialog {
    Q_OBJECT
public:
    explicit KDMsgBoxDialog(const MessageRequest& request, QWidget* parent = nullptr);

    // The button that closed the box (Escape or the close box: Cancel, or No
    // when the box has no Cancel, or OK for a box with OK alone).
    MessageReply Reply() const;
    QTextBrowser* Browser() const { return m_browser; }

private:
    void Finish(int button);

    QTextBrowser* m_browser = nullptr;
    QCheckBox* m_dontShow = nullptr;
    int m_button = kIdOk;
    int m_escapeButton = kIdOk;
};
