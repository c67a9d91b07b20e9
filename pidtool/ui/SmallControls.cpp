#include "pidtool/ui/SmallControls.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/ui/PidDocHost.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

std::string HyperlinkOpenErrorText(int code) {
    std::string reason;
    switch (code) {
    case 0:
        reason = "The operating system is out\nof memory or resources.";
        break;
    case 2:
        reason = "The specified file was not found.";
        break;
    case 3:
        reason = "The specified path was not found.";
        break;
    case 5:
        reason = "The operating system denied\naccess to the specified file.";
        break;
    case 8:
        reason = "There was not enough memory to complete the operation.";
        break;
    case 11:
        reason = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        break;
    case 26:
        reason = "A sharing violation occurred. ";
        break;
    case 27:
        reason = "The filename association is\nincomplete or invalid.";
        break;
    case 28:
        reason = "The DDE transaction could not\nbe completed because the request timed out.";
        break;
    case 29:
        reason = "The DDE transaction failed.";
        break;
    case 30:
        reason = "The DDE transaction could not\nbe completed because other DDE "
                 "transactions\nwere being processed.";
        break;
    case 31:
        reason = "There is no application associated\nwith the given filename extension.";
        break;
    case 32:
        reason = "The specified dynamic-link library was not found.";
        break;
    default:
        reason = "Unknown Error (" + std::to_string(code) + ") occurred.";
        break;
    }
    return "Unable to open hyperlink:\n\n" + reason;
}

HyperlinkStatic::HyperlinkStatic(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    Restyle();
}

void HyperlinkStatic::SetLink(const QString& target, bool helpTopic) {
    m_target = target;
    m_helpTopic = helpTopic;
    if (!helpTopic)
        setToolTip(target);
    if (text().isEmpty())
        setText(target);
    FitToText();
}

void HyperlinkStatic::SetTipText(const QString& text) {
    setToolTip(text);
}

void HyperlinkStatic::SetColours(const QColor& link, const QColor& visited, const QColor& hover) {
    m_link = link;
    m_visitedColour = visited;
    m_hover = hover.isValid() ? hover : palette().color(QPalette::Highlight);
    Restyle();
}

void HyperlinkStatic::SetUnderline(int mode) {
    m_underline = mode;
    Restyle();
}

void HyperlinkStatic::SetAutoSize(bool on) {
    m_autoSize = on;
    FitToText();
    update();
}

void HyperlinkStatic::FitToText() {
    if (m_autoSize)
        resize(sizeHint());
}

QColor HyperlinkStatic::CurrentColour() const {
    if (m_hovering)
        return m_hover;
    return m_visited ? m_visitedColour : m_link;
}

void HyperlinkStatic::Restyle() {
    QFont f = font();
    f.setUnderline(m_underline == 1 || (m_underline == -1 && m_hovering));
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CurrentColour());
    setPalette(p);
}

void HyperlinkStatic::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    m_hovering = true;
    Restyle();
}

void HyperlinkStatic::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    m_hovering = false;
    Restyle();
}

void HyperlinkStatic::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
}

bool HyperlinkStatic::Open() {
    // A document is opened by the desktop's handler as a URL or a local file,
    // never as a command line.
    bool ok = false;
    if (m_helpTopic) {
        ok = OpenHelpTopic(m_target.toStdString());
    } else {
        const QUrl url = QUrl::fromUserInput(m_target);
        ok = url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
    }
    m_visited = ok;
    Restyle();
    if (!ok) {
        Feedback().Beep();
        PidMessageBox(HyperlinkOpenErrorText(2), kMbIconExclamation); // not found
    }
    return ok;
}

bool OpenHelpTopic(const std::string& topic) {
    const std::size_t hash = topic.find('#');
    const QString page =
        QString::fromStdString(Folders::ProgramFolder() + "help/" + topic.substr(0, hash));
    if (!QFileInfo::exists(page))
        return false;
    QUrl url = QUrl::fromLocalFile(page);
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(topic.substr(hash + 1)));
    return QDesktopServices::openUrl(url);
}

ColorEdit::ColorEdit(QWidget* parent) : QLineEdit(parent) {
    Apply();
}

void ColorEdit::SetBackColor(const QColor& colour) {
    if (colour == m_back)
        return;
    m_back = colour;
    Apply();
}

void ColorEdit::SetTextColor(const QColor& colour) {
    if (colour == m_text)
        return;
    m_text = colour;
    Apply();
}

void ColorEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Apply();
}

void ColorEdit::Apply() {
    QPalette p = QApplication::palette(this);
    if (isEnabled()) {
        p.setColor(QPalette::Base, m_back);
        p.setColor(QPalette::Text, m_text);
    }
    setPalette(p);
    ++m_repaints;
    update();
}

EmptyTextListCtrl::EmptyTextListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void EmptyTextListCtrl::SetEmptyText(const QString& text) {
    m_empty = text;
    if (topLevelItemCount() == 0)
        viewport()->update();
}

void EmptyTextListCtrl::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() != 0)
        return;
    QPainter p(viewport());
    p.setPen(QColor(20, 20, 100));
    QRect r = viewport()->rect();
    r.setTop(r.top() + 10);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_empty);
}

bool IsMainWindowDisabled() {
    return QApplication::activeModalWidget() != nullptr;
}
