// KorvanePID's design document: the design values of one PID controller, the
// path of the KD20 circuit it is built in, and its .kpd file (a stream of
// fixed-width little-endian fields with no header; see docs/file-formats.md).
// Model code only: the KD20 side of open and save (opening and saving the
// linked circuit) belongs to the link to KD20.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Scaling of one controller input (PV or SP).
struct InputScaling {
    int Enabled = 0;
    int Invert = 0;
    double RangeMin = -3.3;
    double RangeMax = 3.3;
    double ScaleMin = -3.3;
    double ScaleMax = 3.3;
    double RealizedMin = -3.3;
    double RealizedMax = 3.3;
    bool operator==(const InputScaling&) const = default;
};

// The GUID texts of the built circuit that the .kpd file carries: the eleven
// of the fixed fields in file order, then the two level-shift sources of the
// trailing block. PidCircuitBuilder holds them; the document reads and writes them.
struct PidSavedGuids {
    std::string TargetChip;
    std::string OutputCell;
    std::string SummingStage;
    std::string ErrorStage;
    std::string Integrator;
    std::string DerivativeStage;
    std::string OutputFilter;
    std::string Hold;
    std::string SetPointSource;
    std::string OffsetSource;
    std::string PvInputCell;
    // Kept in the trailing block after the eleven (older files lack it).
    std::string FirstLevelShift;
    std::string SecondLevelShift;
    bool operator==(const PidSavedGuids&) const = default;
};

// The four bytes that open the trailing block of a .kpd file.
inline constexpr std::string_view kKpdTrailingTag{"KPX1", 4};

// Why a load or save failed (the class library's exception causes).
enum class DocFailure {
    FormatError, // the archive: a truncated or malformed stream
    FileNotFound,
    BadPath,
    DiskFull,
    AccessDenied,
    Generic,
    UserCancelled, // shows nothing
};

// Fixed texts by index; out-of-range indices give an empty text.
const char* ControllerTypeName(int type); // "P", "PI", "PD", "PID"
const char* FilterTypeName(int type);     // "Bilinear", "Biquadratic"
const char* FilterUnitName(int unit);     // "s (Tau)", "Hz (Fo)", "rad/s (Wo)"
const char* ChipTypeName(int kdChipType); // -1 "<No Chip>", 0..10 the part numbers

// The circuit file name suggested for a design file title: its last four
// characters (its extension, ".kpd" or another of three letters) are replaced
// by ".kd2"; a title without such an extension gets ".kd2" appended.
std::string SuggestedCircuitFileName(std::string_view kpdTitle);

// Whether a design's linked circuit lies beside it: in the design's folder or
// below it, with links and ".." resolved. A relative circuit path (KD20 would
// resolve it against its own folder) is never beside.
bool CircuitBesideDesign(const std::string& circuitPath, const std::string& kpdPath);

// The text of a load (saving false) or save failure; title is the file's
// title (%1); platformText, when not empty, is the error's own text. Empty for
// a user cancellation.
std::string DocFailureText(DocFailure failure, bool saving, std::string_view title,
                           std::string_view platformText = {});

class CPIDDoc {
public:
    CPIDDoc() = default;
    CPIDDoc(const CPIDDoc&) = delete;
    CPIDDoc& operator=(const CPIDDoc&) = delete;

    // New document: the builder's GUIDs emptied, every field at its default
    // except LinkedCircuitPath and TargetChipType.
    bool OnNewDocument();
    // Reads the .kpd at path. A failure is reported (unless SuppressErrorBoxes)
    // and leaves the document unchanged.
    bool OnOpenDocument(const std::string& path);
    // Writes the .kpd at path through a temporary file (a failed save leaves
    // the old file); clears the modified flag on success.
    bool OnSaveDocument(const std::string& path);
    // Shows the failure's text (caption "KorvanePID", warning icon) unless
    // SuppressErrorBoxes is set or it is a cancellation; returns the text.
    std::string ReportSaveLoadException(DocFailure failure, bool saving, const std::string& path,
                                        std::string_view platformText = {});

    // The file's bytes and their reading; Deserialize changes nothing on failure.
    // After the fixed fields comes the trailing block (kKpdTrailingTag, then the
    // PV and SP Invert flags and the two level-shift GUID texts); a file
    // without it (written before the block existed) leaves those four as they
    // were, and bytes after the fixed fields that do not start with the tag are
    // ignored, as before.
    std::string Serialize() const;
    bool Deserialize(std::string_view bytes);

    // The GUID store that fields 29 to 39 go to (the builder's); the document
    // keeps its own until one is set. The caller keeps it alive.
    void SetGuidStore(PidSavedGuids* store) { guids_ = store ? store : &ownGuids_; }
    PidSavedGuids& Guids() { return *guids_; }
    const PidSavedGuids& Guids() const { return *guids_; }

    // Commands: Save clears SaveAsRequested, Save As sets it.
    void OnFileSave() { SaveAsRequested = false; }
    void OnFileSaveAs() { SaveAsRequested = true; }
    // A save must ask for the circuit file first.
    bool NeedsCircuitFileDialog() const {
        return LinkedCircuitPath.empty() || SaveAsRequested || CircuitNotChosenHere;
    }
    // The linked circuit came with the design from outside its folder: the
    // next save asks for the circuit file instead of writing over it. Setting
    // a linked circuit path clears it.
    void SetCircuitNotChosenHere() { CircuitNotChosenHere = true; }
    bool GetCircuitNotChosenHere() const { return CircuitNotChosenHere; }

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    bool HasIntegralTerm() const { return ControllerType == 1 || ControllerType == 3; }
    bool HasDerivativeTerm() const { return ControllerType == 2 || ControllerType == 3; }
    bool HasOutputFilter() const { return OutputFilterType != 2; }
    bool HasOffsetCompensation() const { return OffsetCompensation != 0.0; }

    // Dividers from {1, 2, 4, ..., 510} giving the smallest clock above the
    // requested one; requested receives the realised clock; larger >= smaller.
    static void FindClockDividers(double master, double& requested, int& larger, int& smaller);
    double RealizedSignalPathClock() const;

    // Getters and setters; the grouped setters write their fields together.
    int GetControllerType() const { return ControllerType; }
    void SetControllerType(int v) { ControllerType = v; }
    double GetRequestedP() const { return RequestedP; }
    double GetRequestedI() const { return RequestedI; }
    double GetRequestedD() const { return RequestedD; }
    void SetRequestedConstants(double p, double i, double d) {
        RequestedP = p;
        RequestedI = i;
        RequestedD = d;
    }
    int GetOutputFilterType() const { return OutputFilterType; }
    double GetOutputFilterConstant() const { return OutputFilterConstant; }
    double GetOutputFilterSecondParam() const { return OutputFilterSecondParam; }
    int GetOutputFilterConstantUnit() const { return OutputFilterConstantUnit; }
    void SetOutputFilter(int type, double constant, double secondParam, int unit) {
        OutputFilterType = type;
        OutputFilterConstant = constant;
        OutputFilterSecondParam = secondParam;
        OutputFilterConstantUnit = unit;
    }
    double GetSignalPathClock() const { return SignalPathClock; }
    void SetSignalPathClock(double v) { SignalPathClock = v; }
    double GetMasterClock() const { return MasterClock; }
    void SetMasterClock(double v) { MasterClock = v; }
    const InputScaling& GetPvScaling() const { return PvScaling; }
    void SetPvScaling(const InputScaling& s) { PvScaling = s; }
    const InputScaling& GetSpScaling() const { return SpScaling; }
    void SetSpScaling(const InputScaling& s) { SpScaling = s; }
    int GetSetPointInternal() const { return SetPointInternal; }
    double GetSetPointVoltage() const { return SetPointVoltage; }
    void SetSetPoint(int internal, double voltage) {
        SetPointInternal = internal;
        SetPointVoltage = voltage;
    }
    double GetOffsetCompensation() const { return OffsetCompensation; }
    void SetOffsetCompensation(double v) { OffsetCompensation = v; }
    bool GetContinuousDownload() const { return ContinuousDownload; }
    void SetContinuousDownload(bool v) { ContinuousDownload = v; }
    const std::string& GetLinkedCircuitPath() const { return LinkedCircuitPath; }
    void SetLinkedCircuitPath(const std::string& v) {
        LinkedCircuitPath = v;
        CircuitNotChosenHere = false;
    }
    int GetTargetChipType() const { return TargetChipType; }
    void SetTargetChipType(int v) { TargetChipType = v; }
    int GetNoAutoUpdatePvWire() const { return NoAutoUpdatePvWire; }
    int GetNoAutoUpdateSpWire() const { return NoAutoUpdateSpWire; }
    int GetNoAutoUpdateOutputCell() const { return NoAutoUpdateOutputCell; }
    void SetNoAutoUpdate(int pvWire, int spWire, int outputCell) {
        NoAutoUpdatePvWire = pvWire;
        NoAutoUpdateSpWire = spWire;
        NoAutoUpdateOutputCell = outputCell;
    }
    bool GetSuppressErrorBoxes() const { return SuppressErrorBoxes; }
    void SetSuppressErrorBoxes(bool v) { SuppressErrorBoxes = v; }
    bool GetSaveAsRequested() const { return SaveAsRequested; }
    void SetSaveAsRequested(bool v) { SaveAsRequested = v; }

private:
    void ResetDesign();

    int ControllerType = 3;
    double RequestedP = 1.0;
    double RequestedI = 1.0;
    double RequestedD = 0.25;
    int OutputFilterType = 2;
    double OutputFilterConstant = 1000.0;
    double OutputFilterSecondParam = 1.0;
    int OutputFilterConstantUnit = 1;
    double SignalPathClock = 100.0;
    double MasterClock = 16000.0;
    InputScaling PvScaling;
    InputScaling SpScaling;
    int SetPointInternal = 0;
    double SetPointVoltage = 0.0;
    double OffsetCompensation = 0.0;
    bool ContinuousDownload = false;
    std::string LinkedCircuitPath;
    int TargetChipType = -1;
    int NoAutoUpdatePvWire = 0;
    int NoAutoUpdateSpWire = 0;
    int NoAutoUpdateOutputCell = 0;
    bool SuppressErrorBoxes = false;
    bool SaveAsRequested = false;
    bool CircuitNotChosenHere = false; // not stored in the file

    bool modified_ = false;
    PidSavedGuids ownGuids_;
    PidSavedGuids* guids_ = &ownGuids_;
};
