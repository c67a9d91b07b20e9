// The view's commands that take its content elsewhere (CSV, images, the design
// report, printing) and that arrange its windows.
#include "filtertool/FilterReport.h"
#include "filtertool/ui/BodePlot.h"
#include "filtertool/ui/CDoredaVazDlg.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/PlotDialogs.h"
#include "filtertool/ui/PoleZeroPlot.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/HtmlPrinter.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

#include <cerrno>
#include <cstdio>

namespace kfilter {

namespace {

// The size of the plot images of the design report.
constexpr int kReportImageWidth = 650;
constexpr int kReportImageHeight = 550;

std::string SaveFailure(const std::string& path, int cause) {
    return "Can't save file " + path + ", error = " + std::to_string(unsigned(cause)) + "\n";
}

} // namespace

// Without a valid instance the suffix alone is the name. Otherwise title, instance name and suffix
// are joined: "Audio.flt", "Stage1" and ".csv" give "Audio_Stage1.csv".
std::string CKorvaneFilterView::ProposedName(const std::string& suffix) const {
    if (!m_doc || !m_doc->IsValidIndex(-1))
        return suffix;
    std::string title = m_doc->GetTitle();
    const size_t dot = title.find_last_of('.');
    if (dot != std::string::npos)
        title.erase(dot);
    return title + "_" + m_doc->GetInstanceName(-1) + suffix;
}

void CKorvaneFilterView::BindCommands() {
    CommandTable& c = m_commands;
    // Both lambdas run each time a state is asked for, not once here. enabled holds its own copy
    // of has, since the handlers outlive this function.
    auto has = [this] { return Active() != nullptr; };
    auto enabled = [has] { return CommandState{has(), false, {}}; };
    c.SetHandler(ID_EXPORT_CSV, [this] { ExportCsv(); }, enabled);
    c.SetHandler(ID_EXPORT_BODE_IMAGE, [this] { ExportPlotImage(true); }, enabled);
    c.SetHandler(ID_EXPORT_POLE_ZERO_IMAGE, [this] { ExportPlotImage(false); }, enabled);
    c.SetHandler(ID_EXPORT_REPORT, [this] { ExportReport(); }, enabled);
    c.SetHandler(ID_PRINT_REPORT, [this] { PrintReport(false); }, enabled);
    c.SetHandler(ID_PREVIEW_REPORT, [this] { PrintReport(true); }, enabled);
    // The number picks the pages: 0 prints the visible plots, 1 the Bode plot alone and 2 the
    // pole-zero plot alone. PrintPlots() turns it into its two flags.
    c.SetHandler(ID_FILE_PRINT, [this] { PrintPlots(false, 0); }, enabled);
    c.SetHandler(ID_FILE_PRINT_PREVIEW, [this] { PrintPlots(true, 0); }, enabled);
    c.SetHandler(ID_PRINT_BODE, [this] { PrintPlots(false, 1); }, enabled);
    c.SetHandler(ID_PREVIEW_BODE, [this] { PrintPlots(true, 1); }, enabled);
    c.SetHandler(ID_PRINT_POLE_ZERO, [this] { PrintPlots(false, 2); }, enabled);
    c.SetHandler(ID_PREVIEW_POLE_ZERO, [this] { PrintPlots(true, 2); }, enabled);
    // The printer is made on first use and kept, so what is set up here holds for the next
    // PrintPlots(), which uses the same object. The three setup commands share this handler.
    auto setup = [this] {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPageSetupDialog dialog(m_printer.get(), this);
        Feedback().RunDialog(dialog);
    };
    for (int id : {ID_FILE_PRINT_SETUP, ID_SETUP_BODE, ID_SETUP_POLE_ZERO})
        c.SetHandler(id, setup);
    // Each plot's toggle is enabled only while the other plot is shown, so the last one can't be
    // switched off. With the Bode plot alone, its command is checked but disabled, and the
    // pole-zero command is enabled. isVisibleTo() leaves out whether the view itself is on screen.
    c.SetHandler(
        ID_BODE_PLOT, [this] { TogglePlot(true); },
        [this] {
            return CommandState{m_poleZeroPlot->isVisibleTo(this), m_bodePlot->isVisibleTo(this),
                                {}};
        });
    c.SetHandler(
        ID_POLE_ZERO_PLOT, [this] { TogglePlot(false); },
        [this] {
            return CommandState{m_bodePlot->isVisibleTo(this), m_poleZeroPlot->isVisibleTo(this),
                                {}};
        });
    c.SetHandler(ID_TRANSFER_FUNCTION, [this] { EditTransferFunction(); }, enabled);
    c.SetHandler(ID_ZOOM_FIT, [this] { ZoomFitPlots(); }, enabled);
    // The zoom and pan modes live in the shared PlotState(), not in this view, so the handlers
    // don't capture the view and stay enabled without an active instance.
    c.SetHandler(
        ID_ZOOM_AREA,
        [] { PlotState().zoomAreaMode ? LeaveZoomAreaMode() : EnterZoomAreaMode(); },
        [] { return CommandState{true, PlotState().zoomAreaMode, {}}; });
    c.SetHandler(
        ID_PAN_AREA, [] { TogglePanMode(); },
        [] { return CommandState{true, PlotState().panMode, {}}; });
    c.SetHandler(
        ID_SHADE_NYQUIST,
        [] {
            PlotState().shadeNyquistRegion = !PlotState().shadeNyquistRegion;
            InvalidateAllPlots();
        },
        [this] {
            // The command needs realised data on show or an instance whose AutoClock is off.
            // Otherwise it is disabled, though its check mark still follows the flag.
            FilterInstance* i = Active();
            const bool meaningful =
                i && (PlotState().realisedDataShown || !i->clockData.AutoClock);
            return CommandState{meaningful, PlotState().shadeNyquistRegion, {}};
        });
    BindCamListCommands();
    c.SetHandler(ID_SEND_FILTER, [this] { SendFilter(); },
                 [this] { return CommandState{Active() && HasTargetChip(), false, {}}; });
    c.SetHandler(ID_UPDATE_FILTER, [this] { UpdateFilter(); }, [this] {
        return CommandState{Active() && HasTargetChip() && PlotState().realisedDataShown, false,
                            {}};
    });
    c.SetHandler(ID_NEW_INSTANCE, [this] { NewInstance(); }, enabled);
    c.SetHandler(ID_MANAGE_INSTANCES, [this] { ManageInstances(); }, enabled);
    c.SetHandler(ID_COMMIT_EDIT, [] {
        // The focused edit loses the focus for a moment, which commits it.
        QWidget* focused = QApplication::focusWidget();
        auto* edit = qobject_cast<QLineEdit*>(focused);
        if (!edit)
            return;
        edit->setModified(true);
        QWidget* plot = focused->window()->findChild<QWidget*>("BodePlot");
        if (plot)
            plot->setFocus(Qt::OtherFocusReason);
        focused->setFocus(Qt::OtherFocusReason);
    });
    auto pane = [this](bool next) {
        // Collected anew at each call, in the order of the cycle; hidden panes are left out so
        // that the focus can't land on one.
        std::vector<QWidget*> panes;
        for (QWidget* w : {static_cast<QWidget*>(m_poleZeroPlot),
                           static_cast<QWidget*>(m_bodePlot), Control(1016)})
            if (w && w->isVisible())
                panes.push_back(w);
        if (panes.empty())
            return;
        // Adding the size before taking 1 off keeps the unsigned index from going below zero. Of
        // three panes, the step back from 0 gives 0 + 3 - 1 = 2, and the step on from 2 gives 3,
        // which the remainder turns into 0. If no pane has the focus, the first one gets it either
        // way.
        size_t at = 0;
        for (size_t i = 0; i < panes.size(); ++i)
            if (panes[i]->hasFocus())
                at = next ? i + 1 : i + panes.size() - 1;
        panes[at % panes.size()]->setFocus(Qt::OtherFocusReason);
    };
    c.SetHandler(ID_NEXT_PANE, [pane] { pane(true); });
    c.SetHandler(ID_PREV_PANE, [pane] { pane(false); });
}

// --- exports ---------------------------------------------------------------------------------

void CKorvaneFilterView::ExportCsv() {
    if (!Active())
        return;
    if (std::optional<std::string> path =
            AskExportPath(this, "Export Frequency Response Data",
                          FolderOf(m_doc->GetPathName()) + ProposedName(".csv"),
                          "Comma Separated Values (*.csv);;All File (*)", "csv"))
        m_bodePlot->ExportCsv(*path);
}

void CKorvaneFilterView::ExportPlotImage(bool bode) {
    if (!Active())
        return;
    PlotWindow* plot = bode ? static_cast<PlotWindow*>(m_bodePlot) : m_poleZeroPlot;
    ExportImageDlg dialog("bmp",
                          FolderOf(m_doc->GetPathName()) +
                              ProposedName(bode ? "_bode" : "_pole_zero"),
                          this);
    // The plot's present size is the proposal; the picture is then rendered at the size the dialog
    // returns, and an empty string from SaveImageFile() means it was saved.
    const QRect image = plot->GetImageRect();
    dialog.SetImageSize(image.width(), image.height());
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return;
    const QImage picture = plot->RenderToImage(dialog.imageWidth, dialog.imageHeight);
    const std::string error = SaveImageFile(picture, dialog.GetPathName());
    if (!error.empty())
        ShowMessageBox(error, nullptr, kMbOk | kMbIconExclamation);
}

// Writes both plot images first and then builds the HTML that refers to them. With a folder and a
// base name the images go beside the report; otherwise they become temporary files. An empty
// result means failure, with the reason in error if the caller passed one; without an active
// instance error is left as it was.
std::string CKorvaneFilterView::BuildReportHtml(const std::string& folder, const std::string& base,
                                                std::string* error) {
    FilterInstance* instance = Active();
    if (!instance)
        return std::string();
    const bool named = !folder.empty() && !base.empty();
    std::string refs[2];
    PlotWindow* plots[2] = {m_bodePlot, m_poleZeroPlot};
    const char* suffixes[2] = {"_bode.png", "_pole_zero.png"};
    for (int k = 0; k < 2; ++k) {
        std::string path;
        if (named) {
            // The file gets the full path but the HTML just the name, so the report can be moved
            // along with its images: base "amp" gives "amp_bode.png".
            path = folder + base + suffixes[k];
            refs[k] = base + suffixes[k];
        } else {
            const TempFile temp = CreateTempFile(".png");
            if (!temp.file) {
                if (error)
                    *error = "Can't create a temporary image file.";
                return std::string();
            }
            // Only the name is wanted here. The open stream is closed before SaveImageFile()
            // writes to the same path.
            std::fclose(temp.file);
            path = refs[k] = temp.path;
        }
        const QImage image = plots[k]->RenderToImage(kReportImageWidth, kReportImageHeight);
        const std::string failure = SaveImageFile(image, path);
        if (!failure.empty()) {
            if (error)
                *error = failure;
            return std::string();
        }
    }
    const CamPtrArray& cams =
        PlotState().realisedDataShown ? m_doc->GetCamPtrArray(-1) : m_idealCams;
    const std::string title = window()->windowTitle().toStdString();
    return FilterReport(instance->filter, cams).BuildDocument(title, refs[0], refs[1]);
}

void CKorvaneFilterView::ExportReport() {
    if (!Active())
        return;
    const std::optional<std::string> path = AskExportPath(
        this, "Export Filter Design Report", FolderOf(m_doc->GetPathName()) + ProposedName(".html"),
        "Html Report (*.htm *.html)", "html");
    if (!path)
        return;
    // completeBaseName() drops only the last extension, so "amp.v2.html" gives its images names
    // that begin with "amp.v2".
    const std::string base = QFileInfo(QString::fromStdString(*path)).completeBaseName().toStdString();
    std::string error;
    const std::string html = BuildReportHtml(FolderOf(*path), base, &error);
    if (html.empty()) {
        ShowMessageBox(error, nullptr, kMbOk | kMbIconExclamation);
        return;
    }
    const FileResult written = WriteFileAtomically(*path, html);
    // A failure without an error number is reported as EIO, so the message can't read error = 0.
    if (!written)
        ShowMessageBox(SaveFailure(*path, written.errorNumber ? written.errorNumber : EIO),
                       nullptr, kMbOk);
}

void CKorvaneFilterView::PrintReport(bool preview) {
    std::string error;
    const std::string html = BuildReportHtml("", "", &error);
    if (html.empty()) {
        ShowMessageBox(error, nullptr, kMbOk | kMbIconExclamation);
        return;
    }
    HtmlPrinter& printer = Singleton<HtmlPrinter>::Instance();
    printer.SetHtml(html);
    // The images are temporary files given by their full paths.
    printer.SetBaseUrl(QUrl::fromLocalFile(QString::fromStdString(Folders::TempFolder())));
    if (preview)
        printer.Preview();
    else
        printer.Print(true);
}

// --- printing the plots ------------------------------------------------------------------------

int CKorvaneFilterView::PlotPageCount() const {
    // A single-plot job counts as one page whatever is visible; otherwise the count is 0, 1 or 2.
    if (m_printBodeOnly || m_printPoleZeroOnly)
        return 1;
    return int(m_bodePlot->isVisibleTo(this)) + int(m_poleZeroPlot->isVisibleTo(this));
}

void CKorvaneFilterView::PrintPlotsOn(QPrinter& printer) {
    std::vector<PlotWindow*> pages;
    const bool pz = m_poleZeroPlot->isVisibleTo(this), bode = m_bodePlot->isVisibleTo(this);
    // The pole-zero plot goes first. With both visible and no flag set it is added here and the
    // Bode plot by the test for two pages below; with the Bode plot alone the else branch adds it,
    // and the page count of 1 keeps it from being added twice.
    if (m_printPoleZeroOnly || (pz && !m_printBodeOnly))
        pages.push_back(m_poleZeroPlot);
    else if (bode)
        pages.push_back(m_bodePlot);
    if (PlotPageCount() == 2 && bode)
        pages.push_back(m_bodePlot);
    QPainter painter;
    if (pages.empty() || !painter.begin(&printer))
        return;
    // The page's size is used at the origin, since the painter's zero point already lies inside
    // the margins. The scale is relative to 96 dots per inch: a 600 dpi printer gives 6.25.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = printer.resolution() / 96.0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        pages[i]->PrintPage(painter, QRect(QPoint(0, 0), page.size()), scale);
    }
    painter.end();
}

void CKorvaneFilterView::PrintPlots(bool preview, int singlePlot) {
    if (!Active())
        return;
    // The choice is kept in members because the preview may call PrintPlotsOn() more than once
    // while it is open. They must stay set until the dialog has closed.
    m_printBodeOnly = singlePlot == 1;
    m_printPoleZeroOnly = singlePlot == 2;
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    if (preview) {
        QPrintPreviewDialog dialog(m_printer.get(), this);
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { PrintPlotsOn(*p); });
        Feedback().RunDialog(dialog);
    } else {
        QPrintDialog dialog(m_printer.get(), this);
        // With no plot visible the count is 0, and max() keeps the range at 1 to 1.
        dialog.setMinMax(1, std::max(1, PlotPageCount()));
        if (Feedback().RunDialog(dialog) == QDialog::Accepted)
            PrintPlotsOn(*m_printer);
    }
    m_printBodeOnly = m_printPoleZeroOnly = false;
}

// --- windows ---------------------------------------------------------------------------------

void CKorvaneFilterView::TogglePlot(bool bode) {
    PlotWindow* plot = bode ? static_cast<PlotWindow*>(m_bodePlot) : m_poleZeroPlot;
    const bool visible = !plot->isVisibleTo(this);
    plot->setVisible(visible);
    plot->setEnabled(visible);
    ArrangePlots();
    Profile().WriteProfileInt(bode ? "BodePlot" : "PoleZeroPlot", "Visible", visible ? 1 : 0);
    // Hiding or showing one plot changes whether the other one's command is enabled, so the states
    // are refreshed at once.
    m_commands.UpdateStates();
}

void CKorvaneFilterView::ArrangePlots() {
    // The row's layout gives a lone plot the whole width and two plots 43 : 57.
    m_plotRow->layout()->invalidate();
    m_bodePlot->UpdateRangeButtons();
}

void CKorvaneFilterView::ZoomFitPlots() {
    if (!Active())
        return;
    m_bodePlot->ZoomFit(true, true, 0);
    m_poleZeroPlot->ZoomFit(true, true, 0);
    m_doc->SetModifiedFlag(true);
    m_commands.UpdateStates();
}

void CKorvaneFilterView::EditTransferFunction() {
    FilterInstance* instance = Active();
    if (!instance)
        return;
    // The dialog works on a copy, so the filter keeps its old function until the dialog has
    // closed.
    TransferFunction copy(instance->filter.GetTransferFunction());
    CDoredaVazDlg dialog(&copy, this);
    Feedback().RunDialog(dialog);
    // Whichever way it closed, the edited function becomes the filter's.
    instance->filter.SetCustomTransferFunction(copy);
    m_doc->SetModifiedFlag(true);
    // The views are told last, when the filter already holds the new function.
    UpdateAllViews(nullptr);
}

} // namespace kfilter
