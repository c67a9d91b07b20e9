// Loading a circuit file: version checks, section balance, the blocks in file
// order, id translation, the CAMs' set-up after reading, the integrity report,
// and the clean-up and notices of opening a circuit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamBlock.h"
#include "cam/CamDefinitionCache.h"
#include "cam/CamLibraryCompare.h"
#include "cam/IOCellFactory.h"
#include "cam/io_cells.h"
#include "circuit/ChipBlock.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "document/SharedUtilities.h"
#include "foundation/CFormat.h"
#include "foundation/Keywords.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"
#include "foundation/ip_parse.h"
#include "platform/Folders.h"
#include "platform/StoredPaths.h"
#include "wiring/CompoundWire.h"
#include "wiring/CompoundWireBlock.h"
#include "wiring/WireMeshManager.h"

namespace {

constexpr const char* kOldestReadable = "2.0.16";
constexpr const char* kNotCompatible =
    "\\cf10ERROR\\cf0  - This file is corrupted and / or not compatible with the current "
    "version of KorvaneDesigner.";
constexpr const char* kHandEditing =
    "\\par\nThis corruption can be caused by hand editing of the circuit file\\par\n\\par\n";

// The opening and closing keywords whose lines must balance.
constexpr std::string_view kBalancedSections[][2] = {
    {"MODULE:", "ENDMODULE:"},
    {"SAVED_VARIABLES:", "ENDSAVED_VARIABLES:"},
    {"SYMBOL:", "ENDSYMBOL:"},
    {"CIRCUIT:", "ENDCIRCUIT:"},
    {"CCODE:", "ENDCCODE:"},
    {"DIALOGITEMS:", "ENDDIALOGITEMS:"},
    {"DIALOGEQUATIONS:", "ENDDIALOGEQUATIONS:"},
    {"SIMEQUATIONS:", "ENDSIMEQUATIONS:"},
    {"BITMAP_DATA:", "ENDBITMAP_DATA:"},
};

bool BeginsWith(const std::string& line, std::string_view keyword) {
    return std::string_view(line).starts_with(keyword);
}

// Every opening line of the nine sections has its closing line (counts only,
// from the last line back to line 1; the version line is not examined).
bool SectionsBalance(const LineArray& lines) {
    int counters[std::size(kBalancedSections)] = {};
    if (lines.size() > 1)
        for (std::size_t i = lines.size() - 1; i >= 1; --i) {
            // Every keyword begins with one of these letters (most lines hold data).
            if (lines[i].empty() || !std::strchr("MSCDBE", lines[i][0]))
                continue;
            for (std::size_t k = 0; k < std::size(kBalancedSections); ++k) {
                if (BeginsWith(lines[i], kBalancedSections[k][1]))
                    --counters[k];
                else if (BeginsWith(lines[i], kBalancedSections[k][0]))
                    ++counters[k];
            }
            if (i == 1)
                break;
        }
    return std::all_of(std::begin(counters), std::end(counters), [](int c) { return c == 0; });
}

// The factor for the coordinates of the file: 20 divided by the width on the
// last "Chip_width" line; 1.0 without one, and for a width that is not a
// positive finite number.
double CoordinateScale(const LineArray& lines) {
    for (std::size_t i = lines.size(); i-- > 1;) {
        const std::string& line = lines[i];
        if (line.compare(0, 10, "Chip_width") != 0)
            continue;
        double width = 0;
        std::string field = line.size() > 11 ? line.substr(11, 13) : std::string();
        if (CScan(field.c_str(), "%lf", &width) != 1 || !std::isfinite(width) || width <= 0)
            return 1.0;
        double scale = 20.0 / width;
        return std::isfinite(scale) && scale > 0 ? scale : 1.0;
    }
    return 1.0;
}

std::string DoubleBackslashes(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

std::string CamReadErrorReport(CAMg& cam, const std::string& path) {
    const std::string base = StripFolderAndExtension(path);
    std::string logPath = cam.SaveReadLogFile(base + ".err");
    std::string logBase =
        logPath.size() > 4 ? logPath.substr(0, logPath.size() - 4) : Folders::LogFolder() + base;
    return std::string("\\cf10 ERROR loading CAM") + " \"" + cam.GetModuleId() + "\" (" +
           cam.GetModuleName() + ") " + "contained in circuit file" + " " +
           DoubleBackslashes(path) + " " + "\\cf0\\par\n" + " " +
           EscapeRtfText(cam.TakeMessageText()) + " " + "\\par\nSee file" + " " +
           DoubleBackslashes(logBase) + ".err " + "for further details\\par\n";
}

// The wires take their end contacts once, when the CAMs read have all set up their
// contacts, not after each CAM's (a walk of CAMs times wires).
struct WiresAttachedOnce {
    explicit WiresAttachedOnce(SchematicSheet& s) : sheet(s) { sheet.HoldWireAttachment(true); }
    ~WiresAttachedOnce() { sheet.HoldWireAttachment(false); }
    WiresAttachedOnce(const WiresAttachedOnce&) = delete;
    WiresAttachedOnce& operator=(const WiresAttachedOnce&) = delete;
    SchematicSheet& sheet;
};

// A CAM's name longer than a name may be is cut as the CAM is kept; the notice says so.
std::string CutLongCamName(CAMg& cam) {
    const std::string& name = cam.GetUserVisibleInstanceName();
    if (name.size() <= kMaxObjectNameLength)
        return {};
    const std::size_t length = name.size();
    cam.SetUserVisibleInstanceName(CutObjectName(name));
    return "A CAM's name has " + std::to_string(length) + " characters, more than a name may have (" +
           std::to_string(kMaxObjectNameLength) + "); it is cut to \"" +
           cam.GetUserVisibleInstanceName() + "\".\n";
}

} // namespace

IOCellsMadeLater::IOCellsMadeLater()
    : m_make(std::move(Singleton<ChipServices>::Instance().createIOCells)) {
    Singleton<ChipServices>::Instance().createIOCells = nullptr;
}

IOCellsMadeLater::~IOCellsMadeLater() {
    Restore();
}

void IOCellsMadeLater::MakeMissing() {
    Restore();
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        MakeMissingFor(*c);
}

void IOCellsMadeLater::MakeMissingFor(chip& c) {
    auto& make = Singleton<ChipServices>::Instance().createIOCells;
    if (make && c.GetIOCells().empty())
        make(c);
}

void IOCellsMadeLater::Restore() {
    if (m_make)
        Singleton<ChipServices>::Instance().createIOCells = std::move(m_make);
    m_make = nullptr;
}

std::string LoadReport(const std::string& message) {
    return RtfHeader() + message + std::string(kRtfClosing);
}

bool CheckCircuitHeader(SchematicSheet& sheet, const LineArray& lines) {
    // The version of the first line with a token, when that token is the keyword.
    bool found = false;
    sheet.SetFileVersion(ReadCircuitVersionLine(lines, found));
    return found;
}

int CheckLoadedCircuit(SchematicSheet& sheet, std::string& text) {
    if (!sheet.GetVersionDigest().empty() &&
        ComputeVersionDigest(sheet.GetFileVersion()) != sheet.GetVersionDigest()) {
        text = "\\par\n This File is Corrupted \\par\n";
        return 0;
    }
    std::string chips;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->IsCorrupted())
            chips += "Corrupted chip: " + c->GetName() + "   ";
    if (!chips.empty()) {
        text = std::string("The following chips are corrupted in the .kd2 file.") + kHandEditing +
               chips;
        return 0;
    }
    if (sheet.IsViewCorrupted()) {
        text = std::string("View Corrupted.") + kHandEditing;
        return 0;
    }
    std::string cams;
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it) {
        CAMg* cam = *it;
        if (!cam->CamVariablesCorrupted)
            continue;
        if (chip* c = dynamic_cast<chip*>(cam->GetOwner()))
            cams += c->GetName() + "/";
        cams += cam->GetUserVisibleInstanceName() + "   ";
    }
    if (!cams.empty()) {
        text =
            std::string("The following CAMs are corrupted in the .kd2 file.") + kHandEditing + cams;
        return 0;
    }
    if (Singleton<WireMeshManager>::Instance().WiresCorrupted())
        ShowMessageBox("Some wires were corrupted in the .kd2 file, they have been deleted.\n\n"
                       "This corruption can be caused by hand editing of the circuit file.",
                       nullptr, kMbOk);
    return 1;
}

std::string LoadCircuitFile(SchematicSheet& sheet, const std::string& path,
                            std::vector<CompoundWire*>* olderWires) {
    // Relative paths of the blocks are read against the circuit's folder.
    const StoredPaths::FolderScope folder(path);
    sheet.MakeActive();
    GrafUtil& layer = sheet.GetLayer();
    LineArray lines;
    ReadTextFileLines(path, lines);
    const bool header = CheckCircuitHeader(sheet, lines);
    sheet.SetViewCorrupted(false);
    if (!header || CompareVersionStrings(sheet.GetFileVersion(), kOldestReadable) < 0)
        return LoadReport(kNotCompatible);
    if (CompareVersionStrings(sheet.GetFileVersion(), sheet.GetFileFormatVersion()) > 0)
        return LoadReport("This circuit must be read with KorvaneDesigner \\cf3version " +
                          sheet.GetFileVersion() + " \\cf0 or later.\\par\n" +
                          "You are currently running \\bversion " + sheet.GetProgramVersion() +
                          "\\b0.\n\nPlease upgrade to the latest version of KorvaneDesigner.");
    if (!SectionsBalance(lines))
        return LoadReport(
            "\\cf10ERROR\\cf0  - Unable to read circuit from corrupted file: \\par\n" +
            EscapeRtfText(path) + "\\par\n");
    layer.SetFileCoordinateScale(CoordinateScale(lines));
    Singleton<IOCellFactory>::Instance().SetView(&sheet);

    BeginIdTranslation();
    // ---- CAMs and IO cells (the CAM readers count lines from 1) ----
    int line = 1;
    std::vector<io_cells*> readCells;
    CamDefinitionCache definitions; // the CAM types read once each
    CAMg* cam = GetFirstCAMFromStringArray(lines, line, &sheet, &definitions);
    if (!cam || cam->GetLoadStatus() == -1) {
        delete cam;
        EndIdTranslation();
        return LoadReport("\\cf10ERROR\\cf0  - Unable to read CAM from file " +
                          EscapeRtfText(path) + "\\par\n");
    }
    while (cam) {
        cam->SetGrafUtil(&layer);
        cam->SetOwnerView(&sheet);
        if (cam->GetLoadStatus() == -1) {
            std::string report = CamReadErrorReport(*cam, path);
            delete cam;
            RemoveNewlyReadCams();
            EndIdTranslation();
            return LoadReport(report);
        }
        sheet.NoticeText() += CutLongCamName(*cam);
        Singleton<CAMManager>::Instance().AddCam(cam);
        if (auto* cell = dynamic_cast<io_cells*>(cam))
            readCells.push_back(cell);
        cam = GetNextCAMaFromStringArray(lines, line, &sheet, &definitions);
    }
    int position = std::max(line - 1, 0);

    // ---- nets (or the wires of an older file) ----
    auto& nets = Singleton<WireMeshManager>::Instance();
    nets.LoadFromCircuitFile(lines, position, &sheet);
    if (!nets.GetReadErrors().empty())
        sheet.NoticeText() += nets.GetReadErrors();
    if (nets.NoNetBlockRead()) {
        int last = -1;
        while (auto w = ReadCompoundWire(lines, position)) {
            CompoundWire* wire = w.release();
            wire->SetGrafUtil(&layer);
            sheet.AppendWire(wire);
            if (olderWires)
                olderWires->push_back(wire);
            last = position;
        }
        position = last >= 0 ? std::max(last - 10, 0) : 10;
    }

    // ---- chips ----
    // The chip reader runs to the end when it finds no further chip: the
    // view block is searched from behind the last chip read. The chips read
    // take the IO cells read before them; only a chip that gets none makes
    // its own afterwards.
    std::string chipReport;
    IOCellsMadeLater cellsLater;
    for (bool first = true;; first = false) {
        int after = position;
        auto c = first ? ReadChipBlock(lines, after, &chipReport)
                       : GetNextChipFromStringArray(lines, after, &chipReport);
        if (!c)
            break;
        position = after;
        c->SetGrafUtil(&layer);
        Singleton<ChipManager>::Instance().AddChip(std::move(c));
    }
    sheet.NoticeText() += chipReport;

    // ---- view block and the blocks of later subsystems ----
    ReadViewBlock(sheet, lines, position);
    CircuitBlocks& blocks = Singleton<CircuitBlocks>::Instance();
    blocks.Block(kw::BEGIN_MCUSAVE).LoadFromLines(lines, position);
    blocks.Block(kw::BEGIN_STATEDRIVEN_SAVE).LoadFromLines(lines, position);
    const int automationPosition = position;
    blocks.Block(kw::BEGIN_DESIGNRULE_SAVE).LoadFromLines(lines, position);
    sheet.NoticeText() += blocks.TakeDamageReport();

    sheet.MapProbeIdsAtTranslationEnd();
    EndIdTranslation();
    for (io_cells* cell : readCells)
        AdoptReadIOCell(cell);
    cellsLater.MakeMissing();

    // ---- every CAM sets itself up after reading and recomputes its netlists ----
    auto& registry = Singleton<CAMManager>::Instance();
    const DialogReplyMemo replies; // CAMs of one type and settings run one program
    std::optional<WiresAttachedOnce> attachOnce(std::in_place, sheet);
    for (CAMg* each : std::vector<CAMg*>(registry.Begin(), registry.End())) {
        each->SetOwnerView(&sheet);
        each->SetGrafUtil(&layer);
        each->SetUpSymbol(1, -1.0);
        each->SetUpContacts();
        chip* owner = dynamic_cast<chip*>(each->GetOwner());
        if (owner && !each->IsPlacedInChip())
            each->PlaceMeInChip(owner);
        each->SetAcceptParametersSilently(1);
        each->DoModal();
    }
    attachOnce.reset();

    nets.RefreshDrivers();
    std::string text;
    if (CheckLoadedCircuit(sheet, text) == 0)
        return LoadReport(text + "\\par\n\\cf10 ERROR \\cf0  - This circuit file cannot be loaded. "
                                 "Loading has been aborted");
    position = automationPosition;
    blocks.Block(kw::BEGIN_AUTOMATION_SAVE).LoadFromLines(lines, position);
    sheet.NoticeText() += blocks.TakeDamageReport();
    return {};
}

void CleanUpLoadedWires(SchematicSheet& sheet) {
    // The wires read take their places at their end contacts and nodes first,
    // so that a node counts its wires before lone nodes are removed.
    for (CompoundWire* w : sheet.GetWires())
        w->AttachToEndContacts();
    DeleteState(sheet).RemoveBrokenWires();
    auto& nets = Singleton<WireMeshManager>::Instance();
    std::vector<CompoundWire*> older;
    for (CompoundWire* w : sheet.GetWires()) {
        w->SetOwnerView(sheet.GetAvoidanceObjects());
        if (nets.NoNetBlockRead())
            older.push_back(w);
    }
    if (!older.empty()) {
        nets.RebuildMeshesFromWires(older);
        ShowMessageBox("The circuit you just loaded is based on an older file format.\n"
                       "Please save it to update the file format.",
                       nullptr, kMbOk);
    }
    nets.AfterLoadedWiresCleaned();
}

OpenResult OpenCircuit(SchematicSheet& sheet, const std::string& path) {
    OpenResult result;
    sheet.ResetForNewCircuit();
    Singleton<CircuitBlocks>::Instance().ResetAll();
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".kd2") != 0) {
        result.report = LoadReport("Invalid file type.");
        return result;
    }
    result.report = LoadCircuitFile(sheet, path);
    if (!result.report.empty()) {
        result.notice = sheet.NoticeText();
        return result;
    }
    CleanUpLoadedWires(sheet);
    sheet.Paint();
    std::string& notice = sheet.NoticeText();
    // CAMs and chips off the sheet's top or left edge cannot be reached: they
    // are removed, and the user is told which.
    DeleteState remover(sheet);
    auto& registry = Singleton<CAMManager>::Instance();
    for (CAMg* cam : std::vector<CAMg*>(registry.Begin(), registry.End())) {
        if (cam->GetObjectType() != kObjectCam || !registry.Contains(cam))
            continue;
        DPoint p = cam->GetPosition();
        if (p.x < 0 || p.y < 0) {
            notice += "The CAM " + cam->GetUserVisibleInstanceName() +
                      " lay at a negative sheet position and was removed.\n";
            remover.DeleteCam(cam);
        }
    }
    std::vector<chip*> offSheet;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->SetDirty();
        int left = 0, top = 0, right = 0, bottom = 0;
        c->GetDeviceRect(left, top, right, bottom);
        if (left < 0 || top < 0)
            offSheet.push_back(c);
    }
    for (chip* c : offSheet) {
        notice += "The chip " + c->GetName() +
                  " lay at a negative sheet position and was removed with its CAMs.\n";
        remover.DeleteChip(c);
    }
    remover.RemoveBrokenWires();
    sheet.m_rerouteOnDraw = true;
    sheet.SetModifiedFlag(false);
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        notice += c->BuildRamTransferTriggerMessage();
        notice += c->ResetRamTransferTriggers();
    }
    // Code the circuit carries that its library's modules do not: said before
    // it is generated into C files or run.
    notice += CamsDifferingFromLibraryText();
    if (SheetProbes* probes = sheet.GetLiveProbes())
        notice += probes->SignalFileNotice(path);
    result.notice = notice;
    notice.clear();
    return result;
}
