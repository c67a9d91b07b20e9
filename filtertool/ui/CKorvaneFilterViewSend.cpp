// The view's two commands that reach KD20: Send Filter (build the active instance's filter as
// CAMs on its target chip) and Update Filter (read the CAMs back; KD20's CAMs win), and the
// adoption of CAMs read back.
#include "filtertool/FilterDesigner.h"
#include "filtertool/ui/BasePlot.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "foundation/RtfMessage.h"

#include <QApplication>
#include <QUuid>

namespace kfilter {

namespace {

const char* const kComms = "Problem communicating with KorvaneDesigner2: ";
const char* const kNoTarget = "Target chip not found.  Please specify a new target chip.";
const char* const kNoCams =
    "Target cams not found.  Re-send your circuit to KorvaneDesigner2 and try again.";
const char* const kIncompatible = "At least one CAM was modified in KorvaneDesigner2\n"
                                  "to be an AllPass or Pole/Zero Filter Type.\n\n"
                                  "These filter types are not compatible with KorvaneFilter.\n\n"
                                  "Please re-send your circuit to KorvaneDesigner2.";

// The wait cursor while a command talks to KD20.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void Warn(const char* text, const char* caption) {
    ShowMessageBox(text, caption, kMbOk | kMbIconExclamation);
}

// KD20 in front, the progress in its status bar and after its title.
void BeginProgress(FilterDesigner& designer, const std::string& status,
                   const std::string& captionSuffix) {
    designer.ActivateDesigner();
    designer.SetStatusBarText(status);
    designer.SetCaption(designer.GetCaption() + captionSuffix);
}

// KD20's status bar and caption back to its own (an empty caption restores its title).
void EndProgress(FilterDesigner& designer) {
    designer.SetStatusBarText("");
    designer.SetCaption("");
}

// The same after a failure, whose report matters more than these.
void EndQuietly(FilterDesigner& designer) {
    try {
        EndProgress(designer);
    } catch (const DesignerError&) {
    }
}

} // namespace

bool CKorvaneFilterView::HasTargetChip() const {
    return !m_chipGuids.empty() && !m_chipGuids[0].empty();
}

void CKorvaneFilterView::SendFilter() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    FilterDesigner& designer = Designer();
    designer.BeginCommand();
    WaitCursor wait;
    UpdateTargetControls();
    if (!designer.IsLinked() || !HasTargetChip()) {
        Warn(kNoTarget, "Unable to Build Circuit");
        RefreshAllPlots(true);
        return;
    }
    try {
        BeginProgress(designer, "Building Filter...", " (Building Filter)");
        // The chain is the instance's own: every CAM made in KD20 is recorded in it at once,
        // so that a send that fails part-way is continued, not duplicated, by the next one.
        CamPtrArray& realised = instance->realisedCams;
        realised.MergeFrom(m_idealCams);
        realised.NameCams(instance->name);
        m_doc->SetModifiedFlag(true);
        designer.BuildChain(*instance, realised);
        if (instance->instanceGuid.empty())
            instance->instanceGuid =
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        if (realised.GetSize() > 0) {
            std::string warning;
            if (!designer.StoreInstanceRecord(*instance, warning) && !warning.empty())
                ShowMessageBox(warning, "Unable to Store Filter Instance",
                               kMbOk | kMbIconExclamation);
        }
        UpdateTargetControls();
        ShowInCamList(realised);
        SetRealisedCamsOnAllPlots(realised);
        RefreshAllPlots(false);
        designer.SelectCams(realised, true);
        EndProgress(designer);
    } catch (const DesignerError& e) {
        EndQuietly(designer);
        designer.ReportError(e, kComms);
    }
    m_commands.UpdateStates();
}

void CKorvaneFilterView::UpdateFilter() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    FilterDesigner& designer = Designer();
    designer.BeginCommand();
    WaitCursor wait;
    UpdateTargetControls();
    const char* const caption = "Unable to Update Realized Data";
    if (!designer.IsLinked() || !HasTargetChip()) {
        Warn(kNoTarget, caption);
        RefreshAllPlots(true);
        return;
    }
    try {
        BeginProgress(designer, "Reading Filter...", " (Reading Filter)");
        CamPtrArray& realised = instance->realisedCams;
        designer.RefreshCams(realised);
        bool sections = true;
        for (int i = 0; i < realised.GetSize(); ++i)
            sections = sections && realised.GetAt(i).ToStandardBiquad(false) != nullptr;
        if (realised.GetSize() == 0) {
            ShowInCamList(realised);
            Warn(kNoCams, caption);
            RefreshAllPlots(true);
        } else if (!sections) {
            ShowInCamList(realised);
            Warn(kIncompatible, "Unable to upload CAMs from KorvaneDesigner2");
            RefreshAllPlots(true);
        } else {
            const FilterUpdateHint upload = HintOf({8});
            UpdateAllViews(&upload);
        }
        EndProgress(designer);
    } catch (const DesignerError& e) {
        EndQuietly(designer);
        designer.ReportError(e, kComms);
    }
    m_commands.UpdateStates();
}

void CKorvaneFilterView::AdoptRealisedCams() {
    FilterInstance* instance = Active();
    if (!instance || instance->realisedCams.GetSize() == 0)
        return;
    const CamPtrArray& realised = instance->realisedCams;
    if (!m_idealCams.EqualsArray(realised)) {
        // KD20's CAMs win: the design becomes a custom filter with their response.
        TransferFunction tf;
        tf.DeleteAllSections();
        for (int i = 0; i < realised.GetSize(); ++i)
            if (std::unique_ptr<StandardBiquad> section = realised.GetAt(i).ToStandardBiquad(false))
                tf.AddSection(std::move(section));
        instance->filter.SetCustomTransferFunction(tf);
        m_doc->SetModifiedFlag(true);
        const FilterUpdateHint adopted = HintOf({0, 1, 5, 6, 7});
        UpdateAllViews(&adopted);
    }
    ShowInCamList(instance->realisedCams);
    SetIdealCamsOnAllPlots(realised);
    SetRealisedCamsOnAllPlots(realised);
    RefreshAllPlots(false);
    try {
        Designer().SelectCams(realised, true);
    } catch (const DesignerError&) {
    }
}

} // namespace kfilter
