// kd2 check and kd2 report: the design checks of a circuit file, headless.
//
//   check   opens the circuit (its design-rule section gives the statuses),
//           runs the design rules and prints every issue with its status,
//           then each chip's power estimate and resource rows as its
//           resource meter counts them (the chip is routed for the CAB
//           locations, as the meter does)
//   report  writes the HTML design report with the pictures of every chip
//           and module beside it, drawn by the sheet's painter
#include <filesystem>
#include <ostream>

#include "cam/CAMg.h"
#include "ccode/ModelServices.h"
#include "checks/DesignReport.h"
#include "checks/DesignRuleIssues.h"
#include "checks/ReportPictures.h"
#include "checks/ResourceMeter.h"
#include "circuit/ChipManager.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "document/SheetPainter.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"
#include "tools/kd2/Kd2Session.h"

DesignChecksInstalled::DesignChecksInstalled() {
    InstallModelServices(ModelPart::Routing | ModelPart::DesignChecks);
}
DesignChecksInstalled::~DesignChecksInstalled() { UninstallModelServices(ModelPart::DesignChecks); }

namespace {

std::string RowText(const ResourceData& row) {
    std::string text = Latin1ToUtf8(row.GetLabelText());
    if (row.IsCabHeader()) {
        std::string clocks;
        for (int j : row.GetClocksInUse())
            clocks += (clocks.empty() ? "" : ",") + std::to_string(j);
        if (!clocks.empty())
            text += " CLK: " + clocks;
        if (row.IsLocked())
            text += " (locked)";
        return text;
    }
    text += row.HasIcons() ? "(" + std::to_string(row.GetUsed()) + " / " +
                                 std::to_string(row.GetTotal()) + ")"
                           : Latin1ToUtf8(row.GetValueText());
    for (int n = 0; n < row.GetCamCount(); ++n)
        if (const CAMg* cam = row.GetCam(n))
            text += " [" + cam->GetUserVisibleInstanceName() +
                    (row.GetCamUnits(n) > 0 ? " x" + std::to_string(row.GetCamUnits(n)) : "") + "]";
    return text;
}

void PrintIssues(std::ostream& out) {
    DesignRuleIssues& issues = Singleton<DesignRuleIssues>::Instance();
    out << "design-rule issues: " << issues.GetIssueCount() << "\n";
    for (int i = 0; i < issues.GetIssueCount(); ++i) {
        const DesignRuleIssue& issue = *issues.GetIssue(i);
        std::string status = GetIssueStatusText(issue.GetStatus());
        status.resize(8, ' ');
        out << "  " << status << " " << issue.GetRuleName() << ": " << issue.GetText() << "\n";
    }
}

void PrintChips(std::ostream& out) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        out << "chip " << c->GetName() << " (" << c->GetChipDataName() << ")\n";
        auto* meter = dynamic_cast<ResourceMeter*>(c->GetResourcePanel());
        if (!meter)
            continue;
        const bool wasOpen = meter->IsExpanded();
        meter->Expand();
        meter->SetDirty();
        meter->Recount();
        for (const auto& row : meter->GetRows())
            out << (row->GetNumber() > 0 && !row->IsCabHeader() ? "    " : "  ") << RowText(*row)
                << "\n";
        if (!wasOpen)
            meter->Collapse();
    }
}

} // namespace

int RunCheckVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    DesignChecksInstalled checks;
    return WithOpenCircuit(args[1], out, err, [&out](SchematicSheet&) {
        Singleton<DesignRuleIssues>::Instance().RunChecks();
        PrintIssues(out);
        PrintChips(out);
        return 0;
    });
}

int RunReportVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const fs::path target = args[2];
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        err << "The folder " << folder << " does not exist.\n";
        return 1;
    }
    DesignChecksInstalled checks;
    return WithOpenCircuit(args[1], out, err, [&](SchematicSheet& sheet) {
        Singleton<DesignRuleIssues>::Instance().RunChecks();
        // The painter of the sheet on a white page, as the view's clipboard picture.
        DisplayPagePrefs display;
        SheetPainter painter(display);
        std::unique_ptr<PaintHooks> hooks = MakeSheetPainterHooks(painter);
        SheetPictureDrawer drawer(sheet, *hooks, display.printOnBlack == 0);
        DesignReport report(folder, &drawer);
        const std::string html = report.Generate(target.stem().string());
        const FileResult written = WriteFileAtomically(target.string(), html);
        if (!written) {
            err << written.error << "\n";
            return 1;
        }
        out << target.string() << "\n"
            << report.GetPictureFiles().size() << " pictures in " << folder << "\n";
        err << report.GetMissingPicturesText();
        return 0;
    });
}
