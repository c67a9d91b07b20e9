// KorvanePID's small controls: a static text that works as a link to a help
// topic or document (HyperlinkStatic), an edit whose background marks a value
// as in or out of range (ColorEdit), a list that says so when it is empty
// (EmptyTextListCtrl) and a button drawn from a strip of four images
// (CMappedBitmapButton).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>
#include <vector>

// The message of a failed open: "Unable to open hyperlink:\n\n" and the text
// of the error code.
std::string HyperlinkOpenErrorText(int code);

class HyperlinkStatic : public QLabel {
    Q_OBJECT
public:
    explicit HyperlinkStatic(QWidget* parent = nullptr);

    // The target and whether it is a topic of the program's help; a target
    // that is no help topic is also the tooltip. An empty text takes the
    // target; a non-empty text stays.
    void SetLink(const QString& target, bool helpTopic);
    void SetTipText(const QString& text);
    // A hover colour that is not valid means the system highlight colour.
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    // -1 underlined only under the mouse, 1 always, 0 never.
    void SetUnderline(int mode);
    void SetAutoSize(bool on);
    void FitToText();
    bool IsHovering() const { return m_hovering; }
    bool IsVisited() const { return m_visited; }
    const QString& Target() const { return m_target; }
    QColor CurrentColour() const;
    // Opens the target with the desktop's handler (never through a shell):
    // a help topic as a page of the program's help folder. A failure beeps
    // and names its cause: a file (or help page) that is not there (2), a
    // folder that is not there (3), no program to open it with (31).
    bool Open();
    static constexpr int kNotFound = 2, kPathNotFound = 3, kNoAssociation = 31;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Restyle();
    int OpenTarget() const; // 0, or the cause of the failure
    QColor m_link{0, 0, 238}, m_visitedColour{85, 26, 139}, m_hover{255, 0, 0};
    bool m_hovering = false;
    bool m_visited = false;
    int m_underline = -1;
    bool m_autoSize = true;
    QString m_target;
    bool m_helpTopic = false;
};

// An edit whose background colour marks its value; a disabled one shows the
// system's colours.
class ColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ColorEdit(QWidget* parent = nullptr);
    static QColor OutOfRange() { return QColor(255, 200, 200); }
    // Repaints only when the colour changes.
    void SetBackColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    QColor BackColor() const { return m_back; }
    int Repaints() const { return m_repaints; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Apply();
    QColor m_back = Qt::white;
    QColor m_text = Qt::black;
    int m_repaints = 0;
};

// A report list that paints its empty text below the header when it has no rows.
class EmptyTextListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit EmptyTextListCtrl(QWidget* parent = nullptr);
    void SetEmptyText(const QString& text);
    const QString& EmptyText() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_empty = "No items to show.";
};

// The button bitmaps of the program by resource id, drawn in the palette's
// colours: a strip of four equal images side by side (normal, pressed,
// focused, disabled). 121 print, 117 next page, 120 previous page, 119 show
// two pages, 118 show one page, 122 zoom in, 115 zoom out; a null pixmap for
// any other id.
QPixmap PidButtonBitmap(int resourceId, const QPalette& palette);

// An owner-drawn push button: image 1 while pressed, else 2 with the focus,
// else 3 when disabled, else 0.
class CMappedBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CMappedBitmapButton(QWidget* parent = nullptr);
    // Four images of a quarter of the bitmap's width each; false when the
    // bitmap is not there.
    bool LoadImages(int bitmapId);
    // Takes the place of the parent's push button of that id (which goes on
    // answering the clicks), loads the images and takes their size.
    bool Attach(int controlId, QWidget* parent, int bitmapId);
    void SizeToImage();
    int BitmapId() const { return bitmapId_; }
    int ImageCount() const { return static_cast<int>(images_.size()); }
    // The image the button shows now.
    int CurrentImage() const;
    const QPixmap& Image(int index) const { return images_[static_cast<std::size_t>(index)]; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // New system colours: the images are loaded again.
    void changeEvent(QEvent* event) override;

private:
    std::vector<QPixmap> images_;
    int bitmapId_ = -1;
};

// Opens a page of the program's help (the folder "help" beside the program;
// a topic may end in "#anchor") with the desktop's handler; false when the
// page is missing or cannot be opened.
bool OpenHelpTopic(const std::string& topic);

// True while a modal dialog of the program is open (the main window is disabled).
bool IsMainWindowDisabled();
