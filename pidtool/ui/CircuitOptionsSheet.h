// The "Circuit Options" sheet: the target chip page (the compatible chips of
// the circuit open in KD20, opening another circuit, adding and deleting
// chips, and retargeting the controller on OK) and the circuit update page
// (three automatic updates that can be switched off). A chip is known from one
// run to the next by its tag, the KD20 custom property "KorvanePID_Guid"; the
// builder's target chip GUID is the tag of the current target. Without a link
// to KD20 the page is disabled and OK asks for a chip, as for an empty circuit.
#pragma once

#include "automation/client/Kd20Client.h"
#include "pidtool/ui/PidDocHost.h"
#include "pidtool/ui/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <utility>
#include <vector>

// The chips the controller can be built in: KV641R4, KV541R4, KV642R4 and
// KV542R4 (KdChipType below 4).
inline bool IsCompatibleChipType(int kdChipType) {
    return kdChipType >= 0 && kdChipType < 4;
}

// The chip of KD20's design whose tag is guid (compared exactly); a null
// object when none has it. Throws Kd20Error on a failed call.
Kd20Object FindChipByTag(const std::string& guid);

// "Add Chip": a name (blank for a default one) and one of the five chip types.
class AddChipDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddChipDlg(QWidget* parent = nullptr);
    // The name of the chip added (read back from KD20 after OK).
    std::string ChipName() const;
    void accept() override;

private:
    QLineEdit* name_;
    QComboBox* type_;
};

class TargetChipPage : public QWidget {
    Q_OBJECT
public:
    explicit TargetChipPage(CPIDDocHost& host, QWidget* parent = nullptr);
    ~TargetChipPage() override;

    void FillChipList();
    void ClearChipList();
    // The tag of the row's chip (tagging it now when it has none); empty
    // after a reported failure.
    std::string ChipGuidAt(QTreeWidgetItem* row);
    void SelectChipByName(const std::string& name);
    QTreeWidgetItem* SelectedRow() const;

    // The buttons: "..." (open another circuit), "Add Chip...", "Delete Chip".
    void OpenCircuit();
    void AddChip();
    void DeleteChip();

    // OK, in two steps: Check asks what it must (false keeps the sheet
    // open); Retarget then makes the chosen chip the target, unless it
    // already is one.
    bool Check();
    void Retarget();
    void Cancel();

    EmptyTextListCtrl* List() const { return list_; }
    QLineEdit* LinkedCircuit() const { return linked_; }

private:
    Kd20Object ChipAt(QTreeWidgetItem* row) const;
    CPIDDocHost& host_;
    EmptyTextListCtrl* list_;
    QPushButton* add_;
    QPushButton* open_;
    QPushButton* delete_;
    QLineEdit* linked_;
    std::string initialGuid_;
    std::vector<std::pair<QTreeWidgetItem*, Kd20Object>> rows_;
    // The tag Check chose; empty when OK changes nothing.
    std::string chosenGuid_;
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
