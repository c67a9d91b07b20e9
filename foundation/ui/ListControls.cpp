#include "foundation/ui/ListControls.h"

#include "platform/Profile.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <numeric>

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTreeWidget(parent), m_emptyText(tr("No items to show.")) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
}

void CListCtrlEx::SetEmptyText(const QString& text) {
    m_emptyText = text;
    viewport()->update();
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() != 0 || m_emptyText.isEmpty())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(4, 8, -4, -4), Qt::AlignHCenter | Qt::AlignTop,
               m_emptyText);
}

CAutoSizeListCtrl::CAutoSizeListCtrl(QWidget* parent) : CListCtrlEx(parent) {
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            RememberFractions();
    });
}

void CAutoSizeListCtrl::SetColumns(const QStringList& titles, const std::vector<double>& weights) {
    setColumnCount(static_cast<int>(titles.size()));
    setHeaderLabels(titles);
    m_fractions.assign(titles.size(), titles.isEmpty() ? 0.0 : 1.0 / titles.size());
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (weights.size() == static_cast<size_t>(titles.size()) && sum > 0)
        for (size_t i = 0; i < weights.size(); ++i)
            m_fractions[i] = weights[i] / sum;
    FitColumns();
}

void CAutoSizeListCtrl::RememberFractions() {
    const int width = viewport()->width();
    if (width <= 0)
        return;
    m_fractions.resize(columnCount());
    for (int i = 0; i < columnCount(); ++i)
        m_fractions[i] = static_cast<double>(columnWidth(i)) / width;
}

void CAutoSizeListCtrl::FitColumns() {
    const int width = viewport()->width();
    if (width <= 0 || m_fractions.empty())
        return;
    m_fitting = true;
    int used = 0;
    for (int i = 0; i < columnCount(); ++i) {
        const bool last = i == columnCount() - 1;
        const int w = last ? std::max(10, width - used)
                           : static_cast<int>(std::lround(m_fractions[i] * width));
        setColumnWidth(i, w);
        used += w;
    }
    m_fitting = false;
}

void CAutoSizeListCtrl::resizeEvent(QResizeEvent* event) {
    CListCtrlEx::resizeEvent(event);
    FitColumns();
}

void CAutoSizeListCtrl::SaveState(Profile& profile, const std::string& section) const {
    const int width = std::max(1, viewport()->width());
    for (int i = 0; i < columnCount(); ++i) {
        const int percent = static_cast<int>(std::lround(100.0 * columnWidth(i) / width));
        profile.WriteProfileInt(section, "ColWidth" + std::to_string(i), percent);
        profile.WriteProfileInt(section, "ColIndex" + std::to_string(i), header()->visualIndex(i));
    }
}

bool CAutoSizeListCtrl::LoadState(const Profile& profile, const std::string& section) {
    const int n = columnCount();
    std::vector<int> widths(n), order(n);
    for (int i = 0; i < n; ++i) {
        widths[i] = profile.GetProfileInt(section, "ColWidth" + std::to_string(i), -1);
        order[i] = profile.GetProfileInt(section, "ColIndex" + std::to_string(i), -1);
        if (widths[i] <= 0 || order[i] < 0 || order[i] >= n)
            return false;
    }
    for (int i = 0; i < n; ++i)
        m_fractions[i] = widths[i] / 100.0;
    for (int visual = 0; visual < n; ++visual)
        for (int logical = 0; logical < n; ++logical)
            if (order[logical] == visual)
                header()->moveSection(header()->visualIndex(logical), visual);
    FitColumns();
    return true;
}
