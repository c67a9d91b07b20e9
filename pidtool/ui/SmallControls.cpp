/*
 * Provides the small widgets of the tool's windows: a label that opens a link or help page, an
 * edit field with its own colours, a list that shows a text while empty, and a button drawn from
 * bitmaps. The link label turns the outcome of opening into a code, and from it into its visited
 * colour or an error message. The bitmap button takes the place of an existing push button and
 * forwards its clicks, with images that PidButtonBitmap paints from the palette as one strip of
 * four.
 */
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
#include <QPalette>
#include <QPolygonF>
#include <QUrl>

// Code 0 has an error text here although OpenTarget returns 0 for success; Open therefore asks for
// a text only when the code is not 0. An unlisted code such as 7 gives "Unknown Error (7)
// occurred."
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

// For a help topic the tooltip is left alone, so the internal page name does not appear there
// unless SetTipText puts it in.
void HyperlinkStatic::SetLink(const QString& target, bool helpTopic) {
    m_target = target;
    m_helpTopic = helpTopic;
    if (!helpTopic)
        setToolTip(target);
    // A caption that is already set is kept; the target stands in only for an empty one. The
    // fitting comes last because it measures the final text.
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
    // An invalid hover colour selects the palette's highlight colour.
    m_hover = hover.isValid() ? hover : palette().color(QPalette::Highlight);
    Restyle();
}

// Mode 1 underlines at all times, -1 only under the pointer, and other values not at all.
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
    if (!m_autoSize)
        return;
    // As large as the text; a centred text keeps its centre, a right-aligned
    // one its right edge, any other its left edge; a vertically centred one
    // keeps its vertical centre, any other its top.
    const QSize want = sizeHint();
    const QRect now = geometry();
    const Qt::Alignment a = alignment();
    int left = now.left(), top = now.top();
    // A label at 10 that is 100 wide and needs 60 moves to 10 + 50 - 30 = 30 when centred, and to
    // 10 + 100 - 60 = 50 when right-aligned.
    if (a & Qt::AlignHCenter)
        left = now.left() + now.width() / 2 - want.width() / 2;
    else if (a & Qt::AlignRight)
        left = now.left() + now.width() - want.width();
    if (a & Qt::AlignVCenter)
        top = now.top() + now.height() / 2 - want.height() / 2;
    setGeometry(left, top, want.width(), want.height());
}

// Hovering wins over visited, so a visited link still reacts to the pointer.
QColor HyperlinkStatic::CurrentColour() const {
    if (m_hovering)
        return m_hover;
    return m_visited ? m_visitedColour : m_link;
}

// Must run after each change of the hover, visited, colour or underline state, because the font
// and palette hold the result and do not follow the members by themselves.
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
    // Moving off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
}

// Returns 0 on success, else a code for HyperlinkOpenErrorText. A help topic that fails for
// whatever reason counts as not found.
int HyperlinkStatic::OpenTarget() const {
    // A document is opened by the desktop's handler as a URL or a local file,
    // never as a command line.
    if (m_helpTopic)
        return OpenHelpTopic(m_target.toStdString()) ? 0 : kNotFound;
    const QUrl url = QUrl::fromUserInput(m_target);
    if (!url.isValid() || url.isEmpty())
        return kNotFound;
    if (url.isLocalFile()) {
        // Local files are checked beforehand because openUrl reports only success or failure; this
        // way a missing file and a missing folder get different messages.
        const QFileInfo file(url.toLocalFile());
        if (!file.exists())
            return file.dir().exists() ? kNotFound : kPathNotFound;
    }
    return QDesktopServices::openUrl(url) ? 0 : kNoAssociation;
}

bool HyperlinkStatic::Open() {
    const int code = OpenTarget();
    // The visited state follows the latest attempt, so a failure also takes back an earlier
    // visited colour. Restyling precedes the message box so that the label is already right while
    // the box is open.
    m_visited = code == 0;
    Restyle();
    if (code != 0) {
        Feedback().Beep();
        PidMessageBox(HyperlinkOpenErrorText(code), kMbIconExclamation);
    }
    return code == 0;
}

// The topic is a page name with an optional anchor: "tune.htm#gain" looks for the file
// help/tune.htm under the program folder and opens it at "gain". False means that the page is
// missing or the desktop refused it.
bool OpenHelpTopic(const std::string& topic) {
    const std::size_t hash = topic.find('#');
    const QString page =
        QString::fromStdString(Folders::ProgramFolder() + "help/" + topic.substr(0, hash));
    if (!QFileInfo::exists(page))
        return false;
    QUrl url = QUrl::fromLocalFile(page);
    // The anchor is added as a fragment after the conversion, since fromLocalFile would take a '#'
    // as part of the file name.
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
    // Apply sets the palette, which raises a palette change and not an enabled change, so this
    // does not call itself again.
    if (event->type() == QEvent::EnabledChange)
        Apply();
}

void ColorEdit::Apply() {
    // Starting from the application's palette and not from the widget's own drops the custom
    // colours, which is how a disabled field gets its standard look back.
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
    // With rows present the text is not visible, so no repaint is needed.
    if (topLevelItemCount() == 0)
        viewport()->update();
}

void EmptyTextListCtrl::paintEvent(QPaintEvent* event) {
    // The base paints first, because its background would otherwise cover the text.
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() != 0)
        return;
    QPainter p(viewport());
    p.setPen(QColor(20, 20, 100));
    QRect r = viewport()->rect();
    r.setTop(r.top() + 10);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_empty);
}

namespace {
constexpr int kButtonWidth = 24, kButtonHeight = 22;

// The picture of one bitmap, in a button-sized square at the origin.
bool DrawButtonPicture(QPainter& p, int id, const QColor& ink) {
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    const auto page = [&](double x, double y) {
        p.drawRect(QRectF(x, y, 8, 11));
        p.drawLine(QPointF(x + 2, y + 3), QPointF(x + 6, y + 3));
        p.drawLine(QPointF(x + 2, y + 6), QPointF(x + 6, y + 6));
    };
    const auto lens = [&](bool plus) {
        p.drawEllipse(QRectF(5, 4, 10, 10));
        p.drawLine(QPointF(14, 13), QPointF(19, 18));
        p.drawLine(QPointF(7.5, 9), QPointF(12.5, 9));
        if (plus)
            p.drawLine(QPointF(10, 6.5), QPointF(10, 11.5));
    };
    switch (id) {
    case 121: // print
        p.drawRect(QRectF(5, 9, 14, 7));
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawLine(QPointF(8, 16), QPointF(8, 19));
        p.drawLine(QPointF(16, 16), QPointF(16, 19));
        p.drawLine(QPointF(8, 19), QPointF(16, 19));
        return true;
    case 117: // next page
        p.drawPolyline(QPolygonF{{9, 5}, {15, 11}, {9, 17}});
        return true;
    case 120: // previous page
        p.drawPolyline(QPolygonF{{15, 5}, {9, 11}, {15, 17}});
        return true;
    case 119: // show two pages
        // Each page is 8 wide, so the two cover 3 to 11 and 13 to 21 of the 24 pixels; the single
        // page below covers 8 to 16, centred on 12.
        page(3, 5);
        page(13, 5);
        return true;
    case 118: // show one page
        page(8, 5);
        return true;
    case 122:
        lens(true);
        return true;
    case 115:
        lens(false);
        return true;
    default:
        return false;
    }
}
} // namespace

// The strip is 96 by 22 pixels, its images in the order that CurrentImage returns: 0 normal, 1
// pressed, 2 focused, 3 disabled. An id without a picture gives a null pixmap.
QPixmap PidButtonBitmap(int resourceId, const QPalette& palette) {
    QPixmap strip(4 * kButtonWidth, kButtonHeight);
    strip.fill(palette.color(QPalette::Button));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor light = palette.color(QPalette::Light), dark = palette.color(QPalette::Dark);
    for (int image = 0; image < 4; ++image) {
        // Saving and restoring for each image keeps the shifts from adding up; image 2 starts at 2
        // * 24 = 48 whatever was drawn before it.
        p.save();
        p.translate(image * kButtonWidth, 0);
        // The half pixel puts the one-pixel lines on pixel centres, so antialiasing does not smear
        // them over two rows.
        const QRectF frame(0.5, 0.5, kButtonWidth - 1, kButtonHeight - 1);
        const bool pressed = image == 1;
        // Raised, or sunken while pressed (its picture one pixel down and right).
        p.setPen(pressed ? dark : light);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(pressed ? light : dark);
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
        if (image == 2) {
            p.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
            p.drawRect(QRectF(2.5, 2.5, kButtonWidth - 5, kButtonHeight - 5));
        }
        if (pressed)
            p.translate(1, 1);
        const QColor ink = image == 3 ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                                      : palette.color(QPalette::Active, QPalette::ButtonText);
        if (!DrawButtonPicture(p, resourceId, ink)) {
            p.restore();
            return {};
        }
        p.restore();
    }
    return strip;
}

CMappedBitmapButton::CMappedBitmapButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

// The old images go first, so after a failed load the button has none and paints nothing. The id
// is kept for the reload after a palette change.
bool CMappedBitmapButton::LoadImages(int bitmapId) {
    images_.clear();
    bitmapId_ = bitmapId;
    const QPixmap strip = PidButtonBitmap(bitmapId, palette());
    if (strip.isNull() || strip.width() < 4)
        return false;
    const int w = strip.width() / 4;
    for (int k = 0; k < 4; ++k)
        images_.push_back(strip.copy(k * w, 0, w, strip.height()));
    update();
    return true;
}

// Takes over the place, name, text, tip and enabled state of the parent's direct child named "id"
// plus the number. The old button is hidden and not deleted, because it still carries the
// handlers. The enabled state is copied once; later changes must be made on this button.
bool CMappedBitmapButton::Attach(int controlId, QWidget* parent, int bitmapId) {
    if (!parent)
        return false;
    auto* old = parent->findChild<QAbstractButton*>(QString("id%1").arg(controlId),
                                                    Qt::FindDirectChildrenOnly);
    if (!old || old == this)
        return false;
    setParent(parent);
    setObjectName(old->objectName());
    // The text is not painted, but its '&' letter still gives the button its shortcut.
    setText(old->text());
    setToolTip(old->toolTip());
    setEnabled(old->isEnabled());
    move(old->pos());
    // Clearing the old name makes a search by name find this button alone.
    old->setObjectName(QString());
    old->hide();
    // A click on a disabled button does nothing, so the hidden one has to stay enabled for its
    // handlers to run.
    connect(this, &QAbstractButton::clicked, old, &QAbstractButton::click);
    if (!LoadImages(bitmapId))
        return false;
    SizeToImage();
    show();
    return true;
}

void CMappedBitmapButton::SizeToImage() {
    if (!images_.empty())
        resize(images_[0].size());
}

QSize CMappedBitmapButton::sizeHint() const {
    return images_.empty() ? QSize(kButtonWidth, kButtonHeight) : images_[0].size();
}

// The order sets the priority: pressed before focused, focused before disabled. The result is the
// index into the four images.
int CMappedBitmapButton::CurrentImage() const {
    if (isDown())
        return 1;
    if (hasFocus())
        return 2;
    if (!isEnabled())
        return 3;
    return 0;
}

void CMappedBitmapButton::paintEvent(QPaintEvent*) {
    // Anything but a full set draws nothing, which keeps the index below within range.
    if (images_.size() != 4)
        return;
    QPainter(this).drawPixmap(0, 0, images_[static_cast<std::size_t>(CurrentImage())]);
}

void CMappedBitmapButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The palette's colours are painted into the images, so they have to be made anew; a button
    // without images yet is left alone.
    if (event->type() == QEvent::PaletteChange && images_.size() == 4)
        LoadImages(bitmapId_);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

// Tells whether a modal window is active anywhere in the application, without looking at the main
// window's own enabled flag; modeless windows do not count.
bool IsMainWindowDisabled() {
    return QApplication::activeModalWidget() != nullptr;
}
