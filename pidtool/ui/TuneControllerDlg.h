// The "PID Controller Tuning" dialog: sliders over the realisable range of P,
// I, D and the signal path clock, the requested and realised values beside
// them. Modeless, only its width can change; one object per program, its
// window made on the first Show and destroyed by the close box or Esc (its
// placement saved in the profile section "TuneController").
#pragma once

#include "pidtool/DesignRules.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/ControlAnchors.h"
#include "pidtool/ui/DesignPages.h"
#include "pidtool/ui/PidDocHost.h"
#include "pidtool/ui/SmallControls.h"

#include <QDialog>
#include <QSlider>

#include <map>

class CGeneralDlg;

class TuneControllerDlg : public QDialog, public CircuitObserver, public ControlAnchors {
    Q_OBJECT
public:
    static TuneControllerDlg& Instance(CPIDDocHost& host);
    static TuneControllerDlg* Existing();
    static void Destroy();
    // The owner page is going away.
    static void ForgetOwner(CGeneralDlg* page);
    ~TuneControllerDlg() override;

    void Show(CGeneralDlg* owner);
    void OnCircuitChanged() override;
    void Refresh();
    void EnableControls(bool on);
    void UpdateFromCircuit();
    bool ValuesAvailable() const { return valuesAvailable_; }

    QWidget* GetAnchoredWindow() const override { return const_cast<TuneControllerDlg*>(this); }
    // The window's size when it was made: the smallest it may become, and
    // its only height.
    QSize InitialSize() const { return {initialWidth_, initialHeight_}; }

    QWidget* Control(int id) const;
    template <class T> T* Get(int id) const { return qobject_cast<T*>(Control(id)); }
    bool Store();

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TuneControllerDlg(CPIDDocHost& host);
    template <class T> T* Add(int id, T* widget);
    void Load();
    ControlLookup Lookup() const;
    void OnSlider(int sliderId);
    // Places every control where the dialog's layout puts it, then hands the
    // places to the anchors (the layout is gone: the anchors move them).
    void CreateWindowAndAnchors();
    void SavePlacement();
    void RestorePlacement();

    CPIDDocHost& host_;
    CGeneralDlg* owner_ = nullptr;
    std::map<int, QWidget*> controls_;
    bool valuesAvailable_ = false;
    bool exchanging_ = false;
    bool created_ = false;
    int initialWidth_ = 0, initialHeight_ = 0;
};
