// The window side of KorvanePID's one document: the design (CPIDDoc) with the
// views that show it, and the base of every tool window (CPIDSubView).
#pragma once

#include "pidtool/DesignRules.h"
#include "pidtool/PIDDoc.h"

#include <QWidget>

class QPainter;

#include <functional>
#include <vector>

class CPIDSubView;

// The view that holds the tool windows in its tab controls: a press on a tool
// window (or on its tab) may start dragging it into another tab control.
class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;
    virtual void PressToolWindow(CPIDSubView* window, const QPoint& globalPos) = 0;
};

// A document update that rebuilds nothing (the target-chip request).
inline constexpr int HINT_NO_REBUILD = 0x1234;

// The open design and its views, in the order they are updated.
class CPIDDocHost {
public:
    CPIDDoc& Doc() { return doc_; }
    void AddView(CPIDSubView* view);
    void RemoveView(CPIDSubView* view);
    const std::vector<CPIDSubView*>& Views() const { return views_; }
    // Tells every view but the sender (null: all) that the document changed.
    void UpdateAllViews(CPIDSubView* sender, int hint = 0);
    // Runs the "Circuit Options" sheet modally (installed by the main frame).
    std::function<void()> RunCircuitOptions;
    // Shows the help of a help context asked in a window (its HelpId; installed by
    // the main frame).
    std::function<void(int context, int windowHelpId)> HtmlHelp;

private:
    CPIDDoc doc_;
    std::vector<CPIDSubView*> views_;
};

// The base of the tool windows: its tab's icon, whether it belongs to the top
// tab control, its help context, and the 8 by 4 inch drawing area.
class CPIDSubView : public QWidget {
    Q_OBJECT
public:
    CPIDSubView(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CPIDSubView() override;

    virtual void OnUpdate(CPIDSubView* sender, int hint) { update(); }
    // Draws the picture of the 8 by 4 inch area on a painter already in
    // inches (the block diagram; the base draws nothing).
    virtual void Draw(QPainter& painter) {}
    virtual bool Draws() const { return false; }

    int ToolWindowIcon = -1;
    bool PinnedToTop = false;
    int HelpId = 0;
    const DrawingArea& Area() const { return area_; }
    // The view whose tab controls hold this window (none for the view itself).
    void SetToolWindowHost(ToolWindowHost* host) { toolWindowHost_ = host; }
    // A left-button press on the window or its tab, at a screen point.
    void PressForDrag(const QPoint& globalPos);

protected:
    CPIDDocHost& host_;
    CPIDDoc& doc() { return host_.Doc(); }
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // "What's This?" on the window: the help of its control under the point,
    // else its own topic; a window without a topic leaves it to its parent.
    bool event(QEvent* event) override;

private:
    DrawingArea area_;
    ToolWindowHost* toolWindowHost_ = nullptr;
};

// Refuses a text that is no number with "Please enter a number." (caption
// "KorvanePID"); true and the value when it reads.
bool ReadDoubleField(const QString& text, double& value);
QString DoubleFieldText(double value);
// The one message box of the tool: caption "KorvanePID".
int PidMessageBox(const std::string& text, unsigned type);
