/*
 * Connects the document with the windows that show it. A CPIDSubView registers with its
 * CPIDDocHost when constructed and leaves when destroyed, so the host must outlive its views.
 * Document changes travel through UpdateAllViews to OnUpdate, while presses and help requests go
 * the other way, to the tool-window host and the help callback.
 */
#include "pidtool/ui/PidDocHost.h"

#include "foundation/RtfMessage.h"
#include "pidtool/ui/ContextHelp.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

void CPIDDocHost::AddView(CPIDSubView* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CPIDDocHost::RemoveView(CPIDSubView* view) {
    std::erase(views_, view);
}

void CPIDDocHost::UpdateAllViews(CPIDSubView* sender, int hint) {
    // A copy: a view may add or remove views while it is updated.
    const std::vector<CPIDSubView*> views = views_;
    // Membership is checked again before the call, since a view deleted during an earlier OnUpdate
    // would leave a dangling pointer in the copy.
    for (CPIDSubView* v : views)
        if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
            v->OnUpdate(sender, hint);
}

CPIDSubView::CPIDSubView(CPIDDocHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    host_.AddView(this);
}

CPIDSubView::~CPIDSubView() {
    host_.RemoveView(this);
}

void CPIDSubView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    area_ = WithEdgeMargin(ComputeDrawingArea(width(), height(), logicalDpiX(), logicalDpiY()),
                           kDrawingEdgeMargin);
}

void CPIDSubView::PressForDrag(const QPoint& globalPos) {
    if (toolWindowHost_)
        toolWindowHost_->PressToolWindow(this, globalPos);
}

void CPIDSubView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        event->accept(); // the press is the window's: it may become a drag
        PressForDrag(event->globalPosition().toPoint());
    }
}

bool CPIDSubView::event(QEvent* event) {
    if (event->type() == QEvent::WhatsThis || event->type() == QEvent::QueryWhatsThis) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int context = HelpHitTest(*this, childAt(help->pos()));
        if (context == 0 || !host_.HtmlHelp) {
            event->ignore();
            return false;
        }
        // QueryWhatsThis only asks whether help exists, so it is accepted without opening
        // anything.
        if (event->type() == QEvent::WhatsThis)
            host_.HtmlHelp(context, HelpId);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Spaces round the number are dropped, and value is written only on success, so the caller's old
// value survives a refused text.
bool ReadDoubleField(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) {
        PidMessageBox("Please enter a number.", kMbIconExclamation);
        return false;
    }
    value = v;
    return true;
}

QString DoubleFieldText(double value) {
    // Fifteen significant digits show 0.1 as 0.1, where seventeen would show 0.10000000000000001.
    return QString::number(value, 'g', 15);
}

int PidMessageBox(const std::string& text, unsigned type) {
    return ShowMessageBox(text, "KorvanePID", type);
}
