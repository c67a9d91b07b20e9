// The pictures among KorvanePID's tool windows: the block diagram
// (CBlockDiagramView), the typeset transfer function (CTransferFunctionView)
// and the Design Notes page. Both diagrams draw in inches in the 8 by 4 inch
// area of their window and redraw after every build of the circuit.
#pragma once

#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/PidDiagrams.h"
#include "pidtool/ui/ControlAnchors.h"
#include "pidtool/ui/PidDocHost.h"

#include <QTextBrowser>

// Sets the painter to inches in a drawing area (a window's, or a printed page's).
void ApplyInches(QPainter& painter, const DrawingArea& area, double dpiX, double dpiY);
QColor ToQColor(const DiagramArgb& c);

class CBlockDiagramView : public CPIDSubView, public CircuitObserver {
    Q_OBJECT
public:
    explicit CBlockDiagramView(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CBlockDiagramView() override;
    void OnCircuitChanged() override;
    void OnUpdate(CPIDSubView* sender, int hint) override;
    void RebuildDiagram();
    const BlockDiagram& Diagram() const { return diagram_; }
    void Draw(QPainter& painter) override;
    bool Draws() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawElement(QPainter& p, const DiagramElement& e);
    BlockDiagram diagram_;
};

class CTransferFunctionView : public CPIDSubView, public CircuitObserver {
    Q_OBJECT
public:
    explicit CTransferFunctionView(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CTransferFunctionView() override;
    void OnCircuitChanged() override;
    // The formula as the next paint lays it out.
    FormulaPicture Layout() const;
    int Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int paints_ = 0;
};

// The Design Notes page: its one control, the read-only rich text, is
// anchored to every side of the page at its first size.
class DesignNotesView : public CPIDSubView, public ControlAnchors {
    Q_OBJECT
public:
    explicit DesignNotesView(CPIDDocHost& host, QWidget* parent = nullptr);
    QTextBrowser* Text() const { return text_; }
    QWidget* GetAnchoredWindow() const override { return const_cast<DesignNotesView*>(this); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* text_;
    QRect first_;
    bool layoutActive_ = false;
};
