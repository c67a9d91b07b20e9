// CKorvaneFilterView: the one view of KorvaneFilter, a form that shows the
// pole-zero plot and the Bode plot side by side (43 : 57 of the width, all extra
// height), the filter parameters and the target choice in a column on the right,
// and the filter type, approximation with its pole and chip counts, the plot
// units and the dynamic range along the bottom.
//
// Every edit goes into the document's active filter instance and re-runs the
// design; the view then refreshes itself and the plots through the document's
// update of all views with a FilterUpdateHint that says what to refresh:
//   0 Parameters  1 PoleCounts  2 Target  3 PlotUnits  4 IdealRealisation
//   5 ExchangeData  6 BodeRecalc  7 PoleZeroRecalc  8 RealisedUpload
// The view keeps no design data of its own apart from the ideal realisation.
//
// It also carries the commands that take its content elsewhere (CSV, images, the
// design report, printing) and arrange its windows (which plot is shown, zoom and
// pan modes, the transfer-function editor); the commands of the link to KD20 are
// bound by the link and stay disabled until then.
#pragma once

#include "filtertool/BiquadCAM.h"
#include "filtertool/KorvaneFilterDoc.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class CommandTable;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace kfilter {

class BodePlot;
class CamListDlg;
class PoleZeroPlot;

class CKorvaneFilterView : public QWidget {
    Q_OBJECT
public:
    CKorvaneFilterView(CommandTable& commands, QWidget* parent = nullptr);
    ~CKorvaneFilterView() override;

    void SetDocument(CKorvaneFilterDoc* doc) { m_doc = doc; }
    CKorvaneFilterDoc* GetDocument() const { return m_doc; }
    BodePlot* GetBodePlot() const { return m_bodePlot; }
    PoleZeroPlot* GetPoleZeroPlot() const { return m_poleZeroPlot; }
    const CamPtrArray& IdealCams() const { return m_idealCams; }

    // Every time the framework starts a new or opened document.
    void OnInitialUpdate();
    // The document's update of all views; a null hint refreshes all but flag 8.
    void OnUpdate(const FilterUpdateHint* hint);
    void UpdateAllViews(const FilterUpdateHint* hint);

    // --- parts of an update --------------------------------------------------------------
    void UpdateParameterFields();
    void UpdatePoleCounts();
    void UpdateTargetControls();
    void FillPlotUnitCombos();
    void UpdatePlotUnitCombos();
    void UpdateIdealRealisation();
    void UpdatePrependHoldState();
    // Reads and applies the seven parameter edits.
    void CommitParameterEdits();
    // The range tooltip of a parameter control (empty for any other control).
    std::string GetParameterTooltip(int controlId);
    // The window title: "%s - Filter Instance %d of %d (%s) - KorvaneFilter".
    std::string FrameTitle() const;

    // --- commands ----------------------------------------------------------------------------
    void ExportCsv();
    void ExportPlotImage(bool bode);
    void ExportReport();
    // The report's HTML with its two images written into the folder (ending in "/") under
    // the base name, or into temporary files when either is empty. Empty text and the
    // error in `error` when an image cannot be written.
    std::string BuildReportHtml(const std::string& folder, const std::string& base,
                                std::string* error = nullptr);
    void PrintReport(bool preview);
    // The framework printing of the plots: a page per enabled plot (one with a single-plot
    // flag), the pole-zero plot first.
    int PlotPageCount() const;
    void PrintPlotsOn(QPrinter& printer);
    void PrintPlots(bool preview, int singlePlot); // singlePlot: 0 both, 1 Bode, 2 pole-zero
    void TogglePlot(bool bode);
    void ZoomFitPlots();
    void EditTransferFunction();
    void NewInstance();
    void ManageInstances();
    // Builds the active instance's filter in KD20 / reads its CAMs back from KD20.
    void SendFilter();
    void UpdateFilter();
    // The instance's CAMs read back from KD20 become the design where they differ from it.
    void AdoptRealisedCams();
    // The chip list's first entry carries a chip tag: KD20 is linked and holds the target.
    bool HasTargetChip() const;

    // --- the CAM listing window ------------------------------------------------------------
    CamListDlg* GetCamListDlg() const { return m_camListDlg; }
    // Shows the list in the CAM listing (an instance's realised CAMs or the ideal ones).
    void ShowInCamList(CamPtrArray& list);
    // Show or hide the listing (docked when it comes back), dock or float it, print it.
    void ToggleCamList();
    void ToggleCamListDocking();
    void DockCamList();
    void UndockCamList();
    void PrintListing();
    // The listing's row selection changed: the plots show the selected CAMs.
    void OnCamListSelectionChanged();
    // The list is the ideal realisation or the realised CAMs of one of the instances.
    bool IsLiveCamList(const CamPtrArray* list) const;
    // The docked listing's place in the form's bottom strip, beside the approximations.
    void InsertDockedCamList(QWidget* list);
    void RemoveDockedCamList(QWidget* list);

    // The widgets by their control id (tests drive the form through them).
    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;

    // The name proposed by the save dialogs: the document title without its extension,
    // "_" and the instance name, then the suffix.
    std::string ProposedName(const std::string& suffix) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildParameters();
    QWidget* BuildTarget();
    QWidget* BuildBottomStrip();
    void BindCommands();
    void BindCamListCommands();
    void OnFilterTypeClicked(int type);
    void OnApproximationClicked(int approximation);
    void OnPlotUnitChanged(int axis, int index);
    void OnInstanceChosen(int index);
    void OnInstanceNameEdited(const QString& text);
    void OnChipChosen(int index);
    void OnClockChosen(int index);
    void OnParameterHighlightChanged(int oldId, int newId);
    void RepaintEditColours();
    void SetFieldsEnabled(const std::vector<int>& ids, bool enabled);
    void SetField(int id, double value);
    void ClearField(int id);
    void ArrangePlots();
    FilterInstance* Active() const;

    CommandTable& m_commands;
    CKorvaneFilterDoc* m_doc = nullptr;
    BodePlot* m_bodePlot = nullptr;
    PoleZeroPlot* m_poleZeroPlot = nullptr;
    QWidget* m_plotRow = nullptr;
    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_approxGroup = nullptr;
    QComboBox* m_instances = nullptr;
    QComboBox* m_chips = nullptr;
    QComboBox* m_clocks = nullptr;
    std::vector<std::string> m_chipGuids; // per chip entry; empty for placeholders
    int m_filterType = 0;
    int m_approximation = 0;
    bool m_printPoleZeroOnly = false;
    bool m_printBodeOnly = false;
    bool m_initialised = false;
    bool m_updating = false;
    bool m_fillingTargets = false;
    CamPtrArray m_idealCams;
    CamListDlg* m_camListDlg = nullptr; // a child of the view, docked or floating
    QHBoxLayout* m_bottomRow = nullptr;
    std::unique_ptr<QPrinter> m_printer; // the printer set up for the plots
};

} // namespace kfilter
