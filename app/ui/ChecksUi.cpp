/*
 * Builds the HTML design report for file, printer and preview, and keeps the check sheet in step
 * with the program. The constructor wires callbacks into the view, the main frame, the selection
 * and the design rules, and the destructor takes back those of the view, the rules and the
 * resource meter. All three report commands go through MakeReport, which draws the sheet's
 * pictures with the view on a QtPictureCanvas. Export writes the HTML to the chosen file, while
 * print and preview hand it to the shared HtmlPrinter.
 */
#include "app/ui/ChecksUi.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/SelectionManager.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "checks/CheckBitmaps.h"
#include "checks/DesignReport.h"
#include "checks/DesignRuleIssues.h"
#include "checks/ReportPictures.h"
#include "checks/ResourceMeter.h"
#include "checks/ui/CheckSheetDlg.h"
#include "document/Preferences.h"
#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/HtmlPrinter.h"
#include "foundation/ui/QtGrafTarget.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

using namespace kd20;

namespace {

constexpr const char* kCaption = "KorvaneDesigner2";

// A report picture drawn by the window's text and bitmap drawing.
class QtPictureCanvas : public PictureCanvas {
public:
    // Sizes below 1 are raised to 1, because an empty QImage is null and cannot be painted on. The
    // background holds red in its lowest byte, then green, then blue: 0x0000FF fills the image
    // with red.
    QtPictureCanvas(int width, int height, KvColour background)
        : m_image(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
        m_image.fill(QColor(background & 0xFF, (background >> 8) & 0xFF,
                            (background >> 16) & 0xFF));
        m_painter = std::make_unique<QPainter>(&m_image);
        m_target = std::make_unique<QtGrafTarget>(m_painter.get());
    }
    GrafTarget& Target() override { return *m_target; }
    // Ends the drawing before the pixels are read. The target goes first because it draws through
    // the painter, and the painter goes before the image is used. Afterwards Target() has nothing
    // to refer to, so the image can be taken only once, as the last step.
    RgbImage TakeImage() override {
        m_target.reset();
        m_painter.reset();
        RgbImage out;
        out.width = m_image.width();
        out.height = m_image.height();
        out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            // Rows are read through their scan lines, since an image row may be padded in memory.
            const auto* line = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = 0; x < out.width; ++x)
                out.pixels.push_back(0xFF000000u | (line[x] & 0x00FFFFFFu));
        }
        return out;
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtGrafTarget> m_target;
};

void RegisterCheckBitmaps() {
    // Identifiers without a picture are passed over, so only existing bitmaps are registered.
    for (int id : CheckBitmapIds())
        if (const RgbImage* picture = GetCheckBitmap(id))
            BitmapResources::Register(id, ImageFromRgb(*picture));
}

// Shows the wait cursor for the lifetime of the object. Qt stacks override cursors, so each set
// needs exactly one restore, which the destructor gives on every way out of the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ChecksUi::ChecksUi(CKD20App& app) : m_app(app) {
    RegisterCheckBitmaps();
    // The meter is given the address of the preferences' display settings, not a copy made here.
    // The destructor sets it back to null.
    SetResourceMeterDisplay(&m_app.GetPreferences().display);
    // The callbacks below capture this view pointer as it is now, so the view must exist before
    // ChecksUi is constructed.
    CKD20View* view = m_app.View();
    CheckSheetHost host;
    host.parent = m_app.MainFrame();
    host.profile = &m_app.GetProfile();
    host.isSelected = [view](const Drawable* object) {
        return view->GetSheet().IsSelected(object);
    };
    host.select = [view](Drawable* object) { view->GetSheet().Select(object); };
    host.deselect = [view](Drawable* object) { view->GetSheet().Deselect(object); };
    host.redraw = [view] {
        view->InvalidateSheet();
        // Repaints at once instead of waiting for the event loop, so the change is visible before
        // the caller goes on.
        view->viewport()->repaint();
    };
    host.setModified = [this] {
        // The document is looked up at each call, as another one may be open by then, or none.
        if (CKD20Doc* doc = m_app.Document())
            doc->SetModifiedFlag(true);
    };
    host.librariesFolder = m_app.GetLibrariesFolder();
    m_sheet = std::make_shared<CheckSheetDlg>(std::move(host));
    // Every change of the schematic's selection marks the sheet's rows.
    Singleton<SelectionManager>::Instance().AddChangeListener(
        [sheet = std::weak_ptr<CheckSheetDlg>(m_sheet)] {
            // The destructor does not unregister this listener. Once the sheet is gone the lock
            // yields null and the call does nothing.
            if (auto open = sheet.lock())
                open->RefreshPages();
        });

    // The markers are repainted after every run of the rules.
    Singleton<DesignRuleIssues>::Instance().SetChangedCallback([view] { view->InvalidateSheet(); });
    view->onDocumentModified = [this] { m_sheet->UpdatePages(); };
    view->onCircuitShown = [this] { m_sheet->UpdatePages(); };
    CMainFrame* frame = m_app.MainFrame();
    // The handler installed earlier is copied into the capture before it is overwritten, and is
    // called after the sheet is destroyed. Without this chaining the earlier handler would be
    // lost.
    frame->onClosing = [this, previous = frame->onClosing] {
        m_sheet->DestroyIfOpen();
        if (previous)
            previous();
    };
    Singleton<HtmlPrinter>::Instance().SetView(frame);
}

// The view's two handlers capture this object, so they are cleared before it goes. The view may
// already be gone, hence the test.
ChecksUi::~ChecksUi() {
    m_sheet->DestroyIfOpen();
    Singleton<DesignRuleIssues>::Instance().SetChangedCallback({});
    if (CKD20View* view = m_app.View()) {
        view->onDocumentModified = nullptr;
        view->onCircuitShown = nullptr;
    }
    SetResourceMeterDisplay(nullptr);
}

void ChecksUi::Bind(CommandTable& commands) {
    commands.SetHandler(ID_CHECK_SHEET, [this] { ShowCheckSheet(); });
    commands.SetHandler(ID_DESIGN_REPORT, [this] { ExportReport(); });
    commands.SetHandler(ID_FILE_PRINT, [this] { PrintReport(true); });
    commands.SetHandler(ID_FILE_PRINT_DIRECT, [this] { PrintReport(false); });
    commands.SetHandler(ID_FILE_PRINT_PREVIEW, [this] { PreviewReport(); });
}

void ChecksUi::ShowCheckSheet() {
    m_sheet->Show();
}

void ChecksUi::SetStatus(const std::string& text) {
    if (CKD20View* view = m_app.View())
        view->SetStatusText(text, true);
}

std::string ChecksUi::MainWindowText() const {
    CMainFrame* frame = m_app.MainFrame();
    return frame ? frame->windowTitle().toStdString() : std::string();
}

// Only a final extension of four characters is looked at: "amp.KD2" becomes "amp.htm", while
// "amp.txt" comes back unchanged. An empty path stays empty, which ExportReport takes as a circuit
// without a file.
std::string ChecksUi::ProposedReportPath(const std::string& circuitPath) {
    std::string path = circuitPath;
    if (path.size() >= 4) {
        std::string end = path.substr(path.size() - 4);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold in a non-ASCII path.
        for (char& ch : end)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (end == ".kd2")
            path.replace(path.size() - 4, 4, ".htm");
    }
    return path;
}

std::string ChecksUi::MakeReport(const std::string& folder, const std::string& title,
                                 std::string& missing) {
    CKD20View* view = m_app.View();
    SchematicSheet& sheet = view->GetSheet();
    // A printOnBlack of zero selects the white background, any other value the black one.
    const bool white = m_app.GetPreferences().display.printOnBlack == 0;
    SheetPictureDrawer drawer(sheet, *view, white, [](int w, int h, KvColour background) {
        return std::unique_ptr<PictureCanvas>(new QtPictureCanvas(w, h, background));
    });
    DesignReport report(folder, &drawer);
    // The text about missing pictures is fetched after Generate, as the pictures are written while
    // the report is generated.
    const std::string html = report.Generate(title);
    missing = report.GetMissingPicturesText();
    view->InvalidateSheet();
    return html;
}

void ChecksUi::ExportReport() {
    CKD20Doc* doc = m_app.Document();
    std::string proposed = ProposedReportPath(doc ? doc->GetPathName() : std::string());
    // A circuit without a path gets a name made from the circuits folder and its title, so
    // "Filter" is proposed as "Filter.htm" in that folder.
    if (proposed.empty())
        proposed = m_app.GetCircuitsFolder() + (doc ? doc->GetTitle() : std::string()) + ".htm";
    FileDialogRequest request;
    request.save = true;
    request.title = "Design Report";
    request.proposedPath = proposed;
    request.filter = "Html Report (*.htm *.html)";
    request.defaultSuffix = "htm";
    request.parent = m_app.MainFrame();
    const std::optional<std::string> chosen = Feedback().AskFileName(request);
    if (!chosen)
        return;
    namespace fs = std::filesystem;
    const fs::path target(*chosen);
    std::string missing;
    FileResult written;
    {
        WaitCursor wait;
        SetStatus("Generating html report...");
        // The chosen path gives both arguments: for "out/amp.htm" the pictures go to "out" and the
        // report is titled "amp".
        const std::string html =
            MakeReport(target.parent_path().string(), target.stem().string(), missing);
        // The result is only kept here and reported after the block. A failed write is reported in
        // preference to missing pictures, so at most one box appears.
        written = WriteFileAtomically(target.string(), html);
        SetStatus("");
    }
    if (!written)
        ShowMessageBox(written.error, kCaption, kMbOk | kMbIconExclamation);
    else if (!missing.empty())
        ShowMessageBox(missing, kCaption, kMbOk | kMbIconExclamation);
}

// Returns the shared printer loaded with a fresh report. The wait cursor ends on return, so it is
// gone before the caller opens the print dialog or the preview.
HtmlPrinter& ChecksUi::PrepareReportForPrinter(const std::string& status) {
    HtmlPrinter& printer = Singleton<HtmlPrinter>::Instance();
    std::string missing;
    WaitCursor wait;
    SetStatus(status);
    printer.SetHtml(MakeReport("", MainWindowText(), missing));
    // The pictures are temporary files given by their full paths: a local page
    // loads them, a blank one does not.
    printer.SetBaseUrl(QUrl::fromLocalFile(QString::fromStdString(Folders::TempFolder())));
    SetStatus("");
    return printer;
}

void ChecksUi::PrintReport(bool withDialog) {
    PrepareReportForPrinter("Preparing document for printer...").Print(withDialog);
}

void ChecksUi::PreviewReport() {
    PrepareReportForPrinter("Preparing document for print preview...").Preview();
}
