/*
 * Builds a message box from a request and reports how it was closed. The type is read as two bit
 * fields, one for the icon and one for the button set, and a clicked button closes the dialog with
 * its own id as the result. Reply is meant to be read after the dialog has ended, when the result
 * tells a click from an escape.
 */
#include "foundation/ui/KDMsgBoxDialog.h"

#include "foundation/ui/RtfToHtml.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "foundation/ui/UiFeedback.h"

namespace {

// Looks at bits 4 to 7 alone: a type of 0x24 gives 0x20 here, while its low 4 picks the buttons in
// the constructor. Unlisted values fall back to the information icon.
QStyle::StandardPixmap IconOf(unsigned type) {
    switch (type & 0xF0) {
    case kMbIconStop:
        return QStyle::SP_MessageBoxCritical;
    case kMbIconQuestion:
        return QStyle::SP_MessageBoxQuestion;
    case kMbIconExclamation:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

KDMsgBoxDialog::KDMsgBoxDialog(const MessageRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(request.caption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // With no icon bits set there is no icon at all, so IconOf's fallback serves only non-zero
    // values.
    if ((request.type & 0xF0) != 0) {
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(IconOf(request.type)).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("KDMsgBoxText");
    m_browser->setOpenExternalLinks(false);
    if (request.isRichText)
        m_browser->setHtml(QString::fromStdString(RtfToHtml(request.text)));
    else
        m_browser->setPlainText(QString::fromStdString(request.text));
    m_browser->setMinimumSize(380, 120);
    row->addWidget(m_browser, 1);
    layout->addLayout(row, 1);
    // Without a key m_dontShow stays null, which Reply takes as not ticked.
    if (!request.suppressionKey.empty()) {
        m_dontShow = new QCheckBox(tr("Do not show this message again."), this);
        layout->addWidget(m_dontShow);
    }

    auto* buttons = new QDialogButtonBox(this);
    struct ButtonSpec {
        int id;
        QDialogButtonBox::StandardButton standard;
    };
    std::vector<ButtonSpec> specs;
    switch (request.type & 0x0F) {
    case kMbOkCancel:
        specs = {{kIdOk, QDialogButtonBox::Ok}, {kIdCancel, QDialogButtonBox::Cancel}};
        m_escapeButton = kIdCancel;
        break;
    case kMbYesNoCancel:
        specs = {{kIdYes, QDialogButtonBox::Yes},
                 {kIdNo, QDialogButtonBox::No},
                 {kIdCancel, QDialogButtonBox::Cancel}};
        m_escapeButton = kIdCancel;
        break;
    case kMbYesNo:
        specs = {{kIdYes, QDialogButtonBox::Yes}, {kIdNo, QDialogButtonBox::No}};
        m_escapeButton = kIdNo;
        break;
    default:
        specs = {{kIdOk, QDialogButtonBox::Ok}};
        m_escapeButton = kIdOk;
    }
    const int defaultId = DefaultButton(request.type);
    for (const ButtonSpec& s : specs) {
        QPushButton* b = buttons->addButton(s.standard);
        b->setDefault(s.id == defaultId);
        if (s.id == defaultId)
            b->setFocus();
        // The click comes after this loop and the local specs are gone, so the lambda needs its
        // own copy of the id.
        const int id = s.id;
        connect(b, &QPushButton::clicked, this, [this, id] { Finish(id); });
    }
    layout->addWidget(buttons);
    m_button = m_escapeButton;
}

void KDMsgBoxDialog::Finish(int button) {
    m_button = button;
    done(button);
}

// Escape and the close box reject the dialog, which leaves the result 0 without passing through
// Finish; the escape button then stands in. Button ids must therefore differ from 0.
MessageReply KDMsgBoxDialog::Reply() const {
    MessageReply r;
    r.button = result() == 0 ? m_escapeButton : m_button;
    r.dontShowAgain = m_dontShow && m_dontShow->isChecked();
    return r;
}
