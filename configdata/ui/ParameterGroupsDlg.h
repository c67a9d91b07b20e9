// ParameterGroupsDlg ("CAM Parameter Ranges"): edits one parameter-sweep state
// (StateParamGroup): its name, its chip, and a range (minimum, maximum,
// number of steps, linear or logarithmic steps) for each numeric parameter of
// each CAM on the chip. The table of ranges is an HTML page in the dialog's
// browser (BuildParameterGroupsHtml); leaving an input or pressing Enter in
// it reads the page back into the group (UpdateParameterGroups) and shows the
// counts and their total. The dialog grows to show the whole table (within
// the screen). OK keeps the ranges and takes the name and the
// chip (refused for an empty or a used name); Cancel puts the ranges back as
// they were when the dialog opened.
#pragma once

#include <functional>
#include <vector>

#include "configdata/StateParamGroup.h"
#include "foundation/ui/HtmlDlgBase.h"

class QComboBox;
class QLineEdit;
class chip;

class ParameterGroupsDlg : public HtmlDlgBase {
    Q_OBJECT
public:
    ParameterGroupsDlg(StateParamGroup& group, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* ChipCombo() const { return m_chips; }
    // The chip chosen in the combo (null when none matches).
    chip* GetSelectedChip() const;
    // Reads the page into the group, writes the counts back; then runs the
    // callback with false when an entry could not be read (its prompt shown).
    void UpdateFromHtml(std::function<void(bool ok)> then = {});
    // True while no update is under way.
    bool IsIdle() const { return m_pending == 0; }

    void accept() override;
    void reject() override;

signals:
    // An update has read the page into the group and shown its counts (ok false: an entry
    // could not be read and its prompt was shown).
    void pageRead(bool ok);

protected:
    void OnDocumentComplete() override;
    void OnPageEvent(const QString& name, const QString& argument) override;

private:
    void FillChipCombo();
    void BuildHtml();
    void FitToPage();
    void Finish();

    StateParamGroup& m_group;
    std::vector<ParameterGroupSet> m_savedSets;
    QLineEdit* m_name = nullptr;
    QComboBox* m_chips = nullptr;
    int m_pending = 0;
    bool m_accepting = false;
};
