// McuCheckView: a titled group of check boxes, one per chip, CAM or CAM type,
// in the colours and fonts of the display manager's current scheme (it
// observes the manager and repaints when told). A box is identified by its
// label and key together (two boxes may share a label when their keys
// differ); SortCheckBoxes orders them by label (byte order, equal labels in
// adding order). Used by the C code options' Primary Configuration and Clocks
// pages and by the browser's check items.
#pragma once

#include <QScrollArea>

#include <string>
#include <vector>

#include "ccode/McuDisplayManager.h"

class QCheckBox;
class QGroupBox;
class QVBoxLayout;

class McuCheckView : public QScrollArea, public McuDisplayObserver {
    Q_OBJECT
public:
    explicit McuCheckView(QWidget* parent = nullptr);
    ~McuCheckView() override;

    void SetTitle(const std::string& title);
    // A state of 2 makes a three-state box shown partly checked.
    void AddCheckBox(const std::string& label, int state, const void* key = nullptr);
    void EnableCheckBox(const std::string& label, bool enabled, const void* key = nullptr);
    void SetCheck(const std::string& label, int state, const void* key = nullptr);
    // 0 unchecked, 1 checked, 2 partly; 0 when there is no such box.
    int GetCheck(const std::string& label, const void* key = nullptr) const;
    void SortCheckBoxes();
    int GetCount() const { return static_cast<int>(m_boxes.size()); }
    // The labels in display order.
    std::vector<std::string> Labels() const;

    void OnDisplaySchemeChanged() override;

private:
    struct Box {
        std::string label;
        const void* key;
        QCheckBox* box;
    };
    const Box* Find(const std::string& label, const void* key) const;
    void Layout();

    QGroupBox* m_group = nullptr;
    QVBoxLayout* m_layout = nullptr;
    std::vector<Box> m_boxes; // display order
};
