// The view's side of the CAM listing window: showing and hiding it, docking it into the
// form's bottom strip (where the pole and chip counts, the plot units and the dynamic range
// make room for it) or floating it, printing it, and the plots following its row selection.
#include "filtertool/FilterReport.h"
#include "filtertool/ui/BasePlot.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/CamListDlg.h"
#include "filtertool/ui/FilterCommands.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/HtmlPrinter.h"

#include <QHBoxLayout>

namespace kfilter {

namespace {

// Control ids of the form.
enum : int {
    kApproximationGroup = 1060,
    kPlotGroup = 1061,
    kDynamicRangeGroup = 1062,
    kFirstPoles = 1026,
    kFirstChips = 1043,
    kPolesLabel = 2010,
    kChipsLabel = 2011,
};

// The controls the docked listing takes the place of.
std::vector<int> MadeRoomFor() {
    std::vector<int> ids = {kPolesLabel, kChipsLabel, kPlotGroup, kDynamicRangeGroup};
    // The five pole controls and the five chip controls have consecutive ids, so i from 0 to 4
    // gives 1026 to 1030 and 1043 to 1047.
    for (int i = 0; i < 5; ++i) {
        ids.push_back(kFirstPoles + i);
        ids.push_back(kFirstChips + i);
    }
    return ids;
}

} // namespace

void CKorvaneFilterView::BindCamListCommands() {
    CommandTable& c = m_commands;
    c.SetHandler(
        ID_CAM_LIST, [this] { ToggleCamList(); },
        [this] {
            return CommandState{true, m_camListDlg && !m_camListDlg->isHidden(), {}};
        });
    c.SetHandler(
        ID_DOCK_CAM_LIST, [this] { ToggleCamListDocking(); },
        [this] {
            return CommandState{
                m_camListDlg != nullptr, m_camListDlg && m_camListDlg->IsDocked(), {}};
        });
    c.SetHandler(
        ID_PRINT_LISTING, [this] { PrintListing(); },
        [this] {
            return CommandState{Active() != nullptr, false, {}};
        });
}

void CKorvaneFilterView::ShowInCamList(CamPtrArray& list) {
    if (m_camListDlg)
        m_camListDlg->ShowCams(&list);
}

void CKorvaneFilterView::ToggleCamList() {
    if (!m_camListDlg)
        return;
    CamListDlg& list = *m_camListDlg;
    const bool visible = !list.isHidden();
    // A docked listing gives the strip back when it goes. It is hidden first, since Undock() shows
    // a listing again if it was shown before the move.
    if (visible && list.IsDocked()) {
        list.hide();
        UndockCamList();
    } else if (visible || !list.IsDocked()) {
        list.setVisible(!visible);
    } else {
        // The docked state is the chosen mode, not the present place: a listing hidden by the
        // first branch still counts as docked, and has to be put back into the strip before it is
        // shown.
        DockCamList();
        list.show();
    }
    // Null keeps the current array. The call refills a listing that has just been shown and does
    // nothing for a hidden one.
    list.ShowCams(nullptr);
}

void CKorvaneFilterView::ToggleCamListDocking() {
    if (!m_camListDlg)
        return;
    const bool wasDocked = m_camListDlg->IsDocked();
    m_camListDlg->SetDocked(!wasDocked);
    if (wasDocked)
        UndockCamList();
    else
        DockCamList();
}

void CKorvaneFilterView::DockCamList() {
    if (!m_camListDlg)
        return;
    m_camListDlg->Dock();
    for (int id : MadeRoomFor())
        if (QWidget* w = Control(id))
            w->hide();
}

void CKorvaneFilterView::UndockCamList() {
    if (!m_camListDlg)
        return;
    for (int id : MadeRoomFor())
        if (QWidget* w = Control(id))
            w->show();
    m_camListDlg->Undock();
}

void CKorvaneFilterView::InsertDockedCamList(QWidget* list) {
    // A listing already in the row is left where it is, so docking twice doesn't insert it twice.
    if (!m_bottomRow || m_bottomRow->indexOf(list) >= 0)
        return;
    // The listing goes right after the approximation group: a group at index 2 puts it at 3. For a
    // group outside the row indexOf() gives -1, which puts the listing first.
    const int approximation = m_bottomRow->indexOf(Control(kApproximationGroup));
    m_bottomRow->insertWidget(approximation + 1, list, 1);
}

void CKorvaneFilterView::RemoveDockedCamList(QWidget* list) {
    if (m_bottomRow)
        m_bottomRow->removeWidget(list);
}

// Only addresses are compared and the list itself is never read, so the question may be asked
// about an array whose instance is already gone.
bool CKorvaneFilterView::IsLiveCamList(const CamPtrArray* list) const {
    if (!list)
        return false;
    if (list == &m_idealCams)
        return true;
    if (!m_doc)
        return false;
    for (int i = 0; i < m_doc->GetInstanceCount(); ++i)
        if (list == &m_doc->GetInstances().GetAt(i).realisedCams)
            return true;
    return false;
}

void CKorvaneFilterView::OnCamListSelectionChanged() {
    if (!Active())
        return;
    // The listing's selection is kept in the CAMs, so handing the arrays to the plots again brings
    // it to them. With realised data shown, the ideal curves take the realised array too.
    if (PlotState().realisedDataShown) {
        const CamPtrArray& realised = m_doc->GetCamPtrArray(-1);
        SetRealisedCamsOnAllPlots(realised);
        SetIdealCamsOnAllPlots(realised);
    } else {
        SetIdealCamsOnAllPlots(m_idealCams);
    }
    RefreshAllPlots(false);
}

void CKorvaneFilterView::PrintListing() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    // Chooses the array as BuildReportHtml() does, so that the printed listing and the design
    // report agree.
    const CamPtrArray& cams =
        PlotState().realisedDataShown ? m_doc->GetCamPtrArray(-1) : m_idealCams;
    const std::string title = window()->windowTitle().toStdString();
    HtmlPrinter& printer = Singleton<HtmlPrinter>::Instance();
    printer.SetHtml(FilterReport(instance->filter, cams).BuildListingDocument(title));
    printer.Print(true);
}

} // namespace kfilter
