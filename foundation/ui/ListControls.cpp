/*
 * Keeps a list's tool tips, empty-list text and column widths in step with its contents and size.
 * In CListCtrlEx, signals of the header and the model lead to UpdateCutTexts, which compares texts
 * with their room and sets or clears tool tips. CAutoSizeListCtrl holds one fraction of the
 * viewport width per column: dragging a column edge rewrites the fractions, and FitColumns turns
 * them back into pixels after a resize. A flag in each class keeps the list's own changes from
 * being handled as outside ones. SetColumns has to run before LoadState, which fills the fractions
 * in place.
 */
#include "foundation/ui/ListControls.h"

#include "platform/Profile.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QResizeEvent>

#include <cmath>
#include <numeric>

namespace {
// The tool tip that the list gave a cut cell (the whole text), so that it
// knows its own from a caller's.
constexpr int kOwnTipRole = Qt::UserRole + 0x4B00;

// A cut cell gets its whole text as tool tip unless it has one of its own; the
// list's tool tip goes once the text fits.
void ShowWholeTextIfCut(QTreeWidgetItem& item, int column, bool cut) {
    const QString text = item.text(column);
    const QString tip = item.toolTip(column);
    // Two empty strings would compare equal, so an empty tip is ruled out first. A different tip
    // set later by a caller no longer matches the remembered text and is left alone.
    const bool ours = !tip.isEmpty() && tip == item.data(column, kOwnTipRole).toString();
    if (cut && (ours || tip.isEmpty())) {
        if (tip != text)
            item.setToolTip(column, text);
        item.setData(column, kOwnTipRole, text);
    } else if (!cut && ours) {
        item.setToolTip(column, QString());
        item.setData(column, kOwnTipRole, QVariant());
    }
}
} // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTreeWidget(parent), m_emptyText(tr("No items to show.")) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    connect(header(), &QHeaderView::sectionResized, this, [this] { UpdateCutTexts(); });
    // A new heading text needs only the headings measured again; the range 0, 0 adds no more than
    // the first row.
    connect(model(), &QAbstractItemModel::headerDataChanged, this, [this] { UpdateCutTexts(0, 0); });
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Rows are counted among the top-level items, so the numbers of child rows would
                // point at the wrong ones.
                if (!parent.isValid())
                    UpdateCutTexts(first, last);
            });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!from.parent().isValid())
                    UpdateCutTexts(from.row(), to.row());
            });
}

void CListCtrlEx::UpdateCutTexts(int first, int last) {
    // Setting a tool tip changes item data, which emits dataChanged and leads back here; the flag
    // ends that inner call at once.
    if (m_updatingTips)
        return;
    m_updatingTips = true;
    // The headings first: the header cuts them alike.
    if (QTreeWidgetItem* heading = headerItem()) {
        const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
        for (int c = 0; c < columnCount(); ++c) {
            const QString text = heading->text(c);
            const bool cut = !text.isEmpty() &&
                             header()->fontMetrics().horizontalAdvance(text) + 2 * headerMargin >
                                 header()->sectionSize(c);
            ShowWholeTextIfCut(*heading, c, cut);
        }
    }
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // In an empty list last becomes -1 and the loop does not run.
    if (last < 0 || last >= topLevelItemCount())
        last = topLevelItemCount() - 1;
    for (int r = std::max(0, first); r <= last; ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = 0; c < columnCount(); ++c) {
            const QString text = item->text(c);
            // For example, a column of 80 pixels with a margin of 3 leaves 74; an icon 16 wide
            // takes 20 more, so a text of 60 pixels counts as cut in the remaining 54.
            int room = columnWidth(c) - 2 * margin;
            if (!item->icon(c).isNull())
                room -= iconSize().isValid() ? iconSize().width() + 4
                                             : style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
            if (item->data(c, Qt::CheckStateRole).isValid())
                room -= style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
            const bool cut = !text.isEmpty() &&
                             QFontMetrics(item->font(c)).horizontalAdvance(text) > room;
            ShowWholeTextIfCut(*item, c, cut);
        }
    }
    m_updatingTips = false;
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
    // FitColumns gives the last column its width, so Qt must not stretch it as well.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        // Widths set by FitColumns arrive here too; remembering them would replace the fractions
        // by their rounded pixel values.
        if (!m_fitting)
            RememberFractions();
    });
}

void CAutoSizeListCtrl::SetColumns(const QStringList& titles, const std::vector<double>& weights) {
    setColumnCount(static_cast<int>(titles.size()));
    setHeaderLabels(titles);
    // Equal shares stand unless there is one weight per title and the sum is positive. Weights 1,
    // 1, 2 give 0.25, 0.25 and 0.5.
    m_fractions.assign(titles.size(), titles.isEmpty() ? 0.0 : 1.0 / titles.size());
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (weights.size() == static_cast<size_t>(titles.size()) && sum > 0)
        for (size_t i = 0; i < weights.size(); ++i)
            m_fractions[i] = weights[i] / sum;
    FitColumns();
}

// After a drag the fractions need not add up to 1; FitColumns makes up for it in the last column.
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
        // The last column takes what is left, so that rounding opens no gap: three equal columns
        // in 500 pixels become 167, 167 and 166. It keeps at least 10 pixels when the others use
        // up the width.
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
    // At least 1, so that a list without a width does not divide by zero.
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
        // Everything is read and checked before anything is changed, so a missing or out-of-range
        // value leaves the present layout whole.
        if (widths[i] <= 0 || order[i] < 0 || order[i] >= n)
            return false;
    }
    for (int i = 0; i < n; ++i)
        m_fractions[i] = widths[i] / 100.0;
    // Positions are filled from the left, so each move brings a section from further right and
    // leaves those already placed alone. With stored positions 2, 0, 1 the order goes from 0 1 2
    // to 1 0 2 and then to 1 2 0.
    for (int visual = 0; visual < n; ++visual)
        for (int logical = 0; logical < n; ++logical)
            if (order[logical] == visual)
                header()->moveSection(header()->visualIndex(logical), visual);
    FitColumns();
    return true;
}
