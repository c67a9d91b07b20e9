// KorvanePID's small controls: a static text that works as a link to a help
// topic or document (HyperlinkStatic), an edit whose background marks a value
// as in or out of range (ColorEdit), and a list that says so when it is empty
// (EmptyTextListCtrl).
#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>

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
    // a help topic as a page of the program's help folder.
    bool Open();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Restyle();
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

// Opens a page of the program's help (the folder "help" beside the program;
// a topic may end in "#anchor") with the desktop's handler; false when the
// page is missing or cannot be opened.
bool OpenHelpTopic(const std::string& topic);

// True while a modal dialog of the program is open (the main window is disabled).
bool IsMainWindowDisabled();
