// The four design pages of KorvanePID: System (CClockDlg), Properties
// (CGeneralDlg), Input (CInputOutputDlg) and Filter (CFilterDlg). Each shows
// document fields, stores them when the user leaves a field or presses Enter
// (only when something changed: then every other view is told and the design
// is marked modified), and is enabled only with a target chip. Controls are
// named by their ids ("id1032") so that tests and help find them.
#pragma once

#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/PidDocHost.h"
#include "pidtool/ui/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <map>

class TuneControllerDlg;

// A limit label: always underlined, RGB(0, 0, 255) also when visited,
// RGB(140, 140, 255) under the mouse, the help topic on extending the limits.
void SetUpLimitLabel(HyperlinkStatic* label);

// The fields that the Properties page and the tuning dialog share under the
// same ids: the requested P, I, D and signal path clock (1032, 1033, 1034,
// 1039), their realised values (1038, 1040, 1041, 1043) and the limit labels
// (1056 .. 1063). `control` finds a field of the window by its id.
using ControlLookup = std::function<QWidget*(int id)>;
void LoadRequestedConstants(const ControlLookup& control, const CPIDDoc& doc);
// Stores the four requested fields in the document; false when one is no
// number. `changed` tells whether the document took a new value.
bool StoreRequestedConstants(const ControlLookup& control, CPIDDoc& doc, bool& changed);
// Colours the requested fields by the limits (RGB(255, 200, 200) outside
// them) and writes the limit labels.
void ShowConstantLimits(const ControlLookup& control, const CPIDDoc& doc, const PidLimits& limits);
// Empties the realised values and the limit labels (there is no target chip).
void ClearConstantLimits(const ControlLookup& control);

// The id-named children of a page.
class DesignPage : public CPIDSubView {
    Q_OBJECT
public:
    DesignPage(CPIDDocHost& host, int templateId, const char* tabText, int icon, QWidget* parent);
    QWidget* Control(int id) const;
    template <class T> T* Get(int id) const { return qobject_cast<T*>(Control(id)); }
    // Runs the store; false when a field was no number.
    virtual bool Store() = 0;
    virtual void Load() = 0;
    void OnUpdate(CPIDSubView* sender, int hint) override;
    // The Enter accelerator (command 32777).
    void OnEnter() { Store(); }

protected:
    virtual void ApplyChipRule(bool hasChip) = 0;
    template <class T> T* Add(int id, T* widget);
    void Changed(); // UpdateAllViews(this), modified flag
    bool loading_ = false;

private:
    std::map<int, QWidget*> controls_;
};

class CClockDlg : public DesignPage {
    Q_OBJECT
public:
    explicit CClockDlg(CPIDDocHost& host, QWidget* parent = nullptr);
    bool Store() override;
    void Load() override;

protected:
    void ApplyChipRule(bool hasChip) override;

private:
    void OnControllerTypeChanged(int index);
};

class CGeneralDlg : public DesignPage, public CircuitObserver {
    Q_OBJECT
public:
    explicit CGeneralDlg(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CGeneralDlg() override;
    bool Store() override;
    void Load() override;
    void OnCircuitChanged() override;
    // The tuning dialog was hidden or closed: the check box is cleared.
    void OnTuningHidden();

protected:
    void ApplyChipRule(bool hasChip) override;

private:
    void ApplyRowVisibility();
    ControlLookup Lookup() const;
};

class CInputOutputDlg : public DesignPage, public CircuitObserver {
    Q_OBJECT
public:
    explicit CInputOutputDlg(CPIDDocHost& host, QWidget* parent = nullptr);
    ~CInputOutputDlg() override;
    bool Store() override;
    void Load() override;
    void OnCircuitChanged() override;

protected:
    void ApplyChipRule(bool hasChip) override;

private:
    void ScalingEnableRule();
    void SetPointSourceRule();
    void RangeColouring();
    bool External() const;
};

class CFilterDlg : public DesignPage {
    Q_OBJECT
public:
    explicit CFilterDlg(CPIDDocHost& host, QWidget* parent = nullptr);
    bool Store() override;
    void Load() override;
    int LastType() const { return type_; }

protected:
    void ApplyChipRule(bool hasChip) override;

private:
    void FilterEnableRule();
    void OnUnitChanged(int unit);
    bool enabled_ = false;
    int type_ = 0; // the type last shown (Bilinear at first)
};
