// The "Circuit Options" sheet: the target chip page (the compatible chips of
// the circuit open in KD20, opening another circuit, adding and deleting
// chips) and the circuit update page (three automatic updates that can be
// switched off). The chip list needs KD20's automation: without a link the
// page is disabled and OK asks for a chip, as for an empty circuit.
#pragma once

#include "pidtool/ui/PidDocHost.h"
#include "pidtool/ui/SmallControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class TargetChipPage : public QWidget {
    Q_OBJECT
public:
    explicit TargetChipPage(CPIDDocHost& host, QWidget* parent = nullptr);
    // The apply of OK; false keeps the sheet open.
    bool Apply();
    void Cancel();
    EmptyTextListCtrl* List() const { return list_; }

private:
    void DeleteChip();
    CPIDDocHost& host_;
    EmptyTextListCtrl* list_;
    QPushButton* add_;
    QPushButton* open_;
    QPushButton* delete_;
    QLineEdit* linked_;
    std::string initialGuid_;
};

class CircuitUpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit CircuitUpdatePage(CPIDDocHost& host, QWidget* parent = nullptr);
    void Apply();

private:
    CPIDDocHost& host_;
    QCheckBox* pv_;
    QCheckBox* sp_;
    QCheckBox* out_;
};

class CircuitOptionsSheet : public QDialog {
    Q_OBJECT
public:
    explicit CircuitOptionsSheet(CPIDDocHost& host, QWidget* parent = nullptr);
    TargetChipPage* Target() const { return target_; }
    CircuitUpdatePage* Update() const { return update_; }
    void accept() override;
    void reject() override;

private:
    TargetChipPage* target_;
    CircuitUpdatePage* update_;
};
