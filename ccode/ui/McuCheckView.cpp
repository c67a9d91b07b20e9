/*
 * Keeps a titled column of check boxes whose order on screen follows the m_boxes vector. Adding or
 * sorting changes the vector first, then Layout places the widgets to match. State calls look a
 * box up by label and key, and a missing box is ignored when set. The view stays registered with
 * the display manager from construction to destruction.
 */
#include "ccode/ui/McuCheckView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

#include "ccode/ui/McuQtStyle.h"
#include "foundation/Singleton.h"

McuCheckView::McuCheckView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::Box);
    m_group = new QGroupBox;
    m_layout = new QVBoxLayout(m_group);
    m_layout->addStretch();
    setWidget(m_group);
    Singleton<McuDisplayManager>::Instance().AddObserver(this);
    OnDisplaySchemeChanged();
}

McuCheckView::~McuCheckView() {
    Singleton<McuDisplayManager>::Instance().RemoveObserver(this);
}

void McuCheckView::SetTitle(const std::string& title) {
    m_group->setTitle(QString::fromStdString(title));
}

void McuCheckView::AddCheckBox(const std::string& label, int state, const void* key) {
    auto* box = new QCheckBox(QString::fromStdString(label), m_group);
    box->setObjectName(QString::fromStdString(label));
    // The entry goes in before SetCheck, which finds the box through m_boxes. The label and key
    // pair has to be new: Find returns the first match, so a repeated pair would set the earlier
    // box.
    m_boxes.push_back({label, key, box});
    SetCheck(label, state, key);
    Layout();
}

const McuCheckView::Box* McuCheckView::Find(const std::string& label, const void* key) const {
    for (const Box& b : m_boxes)
        if (b.label == label && b.key == key)
            return &b;
    return nullptr;
}

void McuCheckView::EnableCheckBox(const std::string& label, bool enabled, const void* key) {
    if (const Box* b = Find(label, key))
        b->box->setEnabled(enabled);
}

void McuCheckView::SetCheck(const std::string& label, int state, const void* key) {
    const Box* b = Find(label, key);
    if (!b)
        return;
    // Three-state mode is not switched off again, so a box once given 2 can still be clicked to
    // partly checked after a later 0 or 1. Other nonzero states, such as 5, count as checked.
    if (state == 2)
        b->box->setTristate(true);
    b->box->setCheckState(state == 2   ? Qt::PartiallyChecked
                          : state != 0 ? Qt::Checked
                                       : Qt::Unchecked);
}

int McuCheckView::GetCheck(const std::string& label, const void* key) const {
    const Box* b = Find(label, key);
    if (!b)
        return 0;
    switch (b->box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void McuCheckView::SortCheckBoxes() {
    std::stable_sort(m_boxes.begin(), m_boxes.end(),
                     [](const Box& a, const Box& b) { return a.label < b.label; });
    Layout();
    // Gives the label font to boxes added since the last restyling, as AddCheckBox sets none.
    OnDisplaySchemeChanged();
}

std::vector<std::string> McuCheckView::Labels() const {
    std::vector<std::string> labels;
    for (const Box& b : m_boxes)
        labels.push_back(b.label);
    return labels;
}

void McuCheckView::Layout() {
    for (const Box& b : m_boxes)
        m_layout->removeWidget(b.box);
    // Inserting from index 0 upward keeps the constructor's stretch last: two boxes land at 0 and
    // 1, the stretch at 2, and the boxes stay packed at the top.
    int at = 0;
    for (const Box& b : m_boxes)
        m_layout->insertWidget(at++, b.box);
}

void McuCheckView::OnDisplaySchemeChanged() {
    const McuDisplayManager& d = Singleton<McuDisplayManager>::Instance();
    setStyleSheet(QString("QScrollArea, QGroupBox { background: %1; }"
                          "QGroupBox { color: %2; border: 1px solid %3; margin-top: 1.2em; }"
                          "QCheckBox { color: %4; } QCheckBox:disabled { color: %5; }")
                      .arg(McuColorName(d.GetColor(kMcuColorBackground)),
                           McuColorName(d.GetColor(kMcuColorGroupTitle)),
                           McuColorName(d.GetColor(kMcuColorGroupFrame)),
                           McuColorName(d.GetColor(kMcuColorCheckLabel)),
                           McuColorName(d.GetColor(kMcuColorDisabled))));
    m_group->setFont(McuQFont(d.GetFont(kMcuFontGroupTitle)));
    for (const Box& b : m_boxes)
        b.box->setFont(McuQFont(d.GetFont(kMcuFontCheckLabel)));
}
