/*
 * Holds one controller design and moves it to and from its .kpd file, with the names, failure
 * texts and clock arithmetic that go with it. Saving runs from OnSaveDocument through Serialize to
 * an atomic write. Opening reads the bytes under a size limit and hands them to Deserialize, which
 * takes the same fields in the same order. Both open a folder scope first, because the linked
 * circuit's path can be stored relative to the design's folder. Failures of either path end in
 * ReportSaveLoadException.
 */
#include "pidtool/PIDDoc.h"

#include "foundation/FileRead.h"
#include "foundation/RtfMessage.h"
#include "foundation/TextHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/StoredPaths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// A .kpd holds twelve strings; none of a real design comes near this size.
constexpr std::size_t kMaxKpdFileSize = 16u * 1024u * 1024u;

// Low byte first, whatever the host's byte order: 300 becomes 2C 01 00 00. The unsigned copy keeps
// the sign out of the shifts.
void PutInt32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
void PutUInt16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// The bit pattern is written, not a text form, so a value comes back without rounding.
void PutDouble(std::string& out, double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
void PutString(std::string& out, const std::string& s) {
    // The prefix takes the shortest form: a length of 5 is one byte, 300 is FF 2C 01. 0xFFFE is
    // kept out of the two-byte form because Reader::Length takes it as the mark of 16-bit
    // characters, so a string of 65534 bytes gets FF FF FF and four length bytes.
    const std::size_t n = s.size();
    if (n < 0xFF) {
        out.push_back(static_cast<char>(n));
    } else if (n < 0xFFFE) {
        out.push_back('\xFF');
        PutUInt16(out, static_cast<uint16_t>(n));
    } else {
        out.push_back('\xFF');
        PutUInt16(out, 0xFFFF);
        PutInt32(out, static_cast<int32_t>(static_cast<uint32_t>(n)));
    }
    out += s;
}

// Reads the archive stream; every read checks the bytes left first.
class Reader {
public:
    // Only a view is kept, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    bool Int32(int& v) {
        uint64_t u;
        if (!Raw(u, 4))
            return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    }
    bool Double(double& d) {
        uint64_t u;
        if (!Raw(u, 8))
            return false;
        std::memcpy(&d, &u, sizeof d);
        return true;
    }
    bool Byte(bool& v) {
        uint64_t u;
        if (!Raw(u, 1))
            return false;
        v = u != 0;
        return true;
    }
    // Narrow strings are taken byte for byte; wide ones are turned from UTF-16 into UTF-8.
    // PutString writes only the narrow form.
    bool String(std::string& s) {
        uint64_t n;
        bool wide = false;
        if (!Length(n, wide))
            return false;
        if (!wide) {
            // Comparing n with the bytes left, instead of adding it to pos_, rules out a wrapped
            // sum.
            if (n > b_.size() - pos_)
                return false;
            s.assign(b_.substr(pos_, n));
            pos_ += n;
            return true;
        }
        // Here n counts two-byte units. Unit does no check of its own, so this one has to cover
        // the whole loop.
        if (n > (b_.size() - pos_) / 2)
            return false;
        s.clear();
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t c = Unit(i);
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && Unit(i + 1) >= 0xDC00 &&
                Unit(i + 1) < 0xE000) {
                // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of i passes over the second half.
                c = 0x10000 + ((c - 0xD800) << 10) + (Unit(i + 1) - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c < 0xE000) {
                c = '?'; // a lone surrogate has no character
            }
            AppendUtf8(s, c);
        }
        // Moved only now, since Unit counts from pos_ throughout the loop.
        pos_ += 2 * n;
        return true;
    }

    bool StartsWith(std::string_view tag) const { return b_.substr(pos_).starts_with(tag); }
    // Unchecked: call it only after StartsWith has matched n bytes. With pos_ past the end, the
    // subtractions in the size checks would wrap.
    void Skip(std::size_t n) { pos_ += n; }

private:
    bool Raw(uint64_t& u, int width) {
        // A failed read leaves pos_ where it was.
        if (b_.size() - pos_ < static_cast<std::size_t>(width))
            return false;
        u = 0;
        // Without the unsigned char step a byte of 0x80 or more could be sign-extended and set the
        // higher bits of u.
        for (int i = 0; i < width; ++i)
            u |= static_cast<uint64_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += width;
        return true;
    }
    uint32_t Unit(uint64_t i) const {
        const std::size_t at = pos_ + 2 * i;
        return static_cast<unsigned char>(b_[at]) | (static_cast<unsigned char>(b_[at + 1]) << 8);
    }
    // The length prefix; 0xFF 0xFFFE marks 16-bit characters, whose own
    // prefix follows (once: a second marker is a format error).
    bool Length(uint64_t& n, bool& wide) {
        // FF FE FF 05 takes both rounds: the first finds the marker, the second reads 5 as the
        // count of units. FF 2C 01 ends in the first round with 300.
        for (int round = 0; round < 2; ++round) {
            if (!Raw(n, 1))
                return false;
            if (n < 0xFF)
                return true;
            if (!Raw(n, 2))
                return false;
            if (n == 0xFFFE) {
                if (wide)
                    return false;
                wide = true;
                continue;
            }
            if (n < 0xFFFF)
                return true;
            return Raw(n, 4);
        }
        return false;
    }

    std::string_view b_;
    std::size_t pos_ = 0;
};

std::string FileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReplacePercent1(std::string text, std::string_view title) {
    // Only the first %1 is replaced, and a %1 inside the title is left alone.
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, title);
    return text;
}

DocFailure FailureFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return DocFailure::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DocFailure::BadPath;
    case ENOSPC:
    case EDQUOT:
        return DocFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return DocFailure::AccessDenied;
    default:
        return DocFailure::Generic;
    }
}

// Reads a regular file of at most kMaxKpdFileSize bytes. A folder, pipe or
// device is refused without reading from it.
std::optional<std::string> ReadKpdBytes(const std::string& path, DocFailure& failure) {
    FileReadResult file = ReadRegularFile(path, kMaxKpdFileSize);
    switch (file.status) {
    case FileReadResult::Status::Ok:
        return std::move(file.data);
    case FileReadResult::Status::CannotOpen:
        failure = FailureFromErrno(file.error);
        break;
    case FileReadResult::Status::NotAFile:
        failure = DocFailure::Generic;
        break;
    case FileReadResult::Status::TooLarge:
        // A file above the limit is treated as no design at all, so it gets the format text, which
        // DocFailureText puts before a platform text.
        failure = DocFailure::FormatError;
        break;
    }
    return std::nullopt;
}

} // namespace

const char* ControllerTypeName(int type) {
    // Deserialize stores whatever integer the file holds as the type, so an index outside the
    // table must give an empty text.
    static const char* const names[] = {"P", "PI", "PD", "PID"};
    return type >= 0 && type < 4 ? names[type] : "";
}

const char* FilterTypeName(int type) {
    static const char* const names[] = {"Bilinear", "Biquadratic"};
    return type >= 0 && type < 2 ? names[type] : "";
}

const char* FilterUnitName(int unit) {
    static const char* const names[] = {"s (Tau)", "Hz (Fo)", "rad/s (Wo)"};
    return unit >= 0 && unit < 3 ? names[unit] : "";
}

const char* ChipTypeName(int kdChipType) {
    static const char* const names[] = {"KV641R4", "KV541R4", "KV642R4", "KV542R4",
                                        "KV642R2", "KV643R4", "KV543R4", "KV648R4",
                                        "KV548R4", "KV672R4", "KV572R4"};
    if (kdChipType >= 0 && kdChipType < 11)
        return names[kdChipType];
    return "<No Chip>"; // -1, and any type that no chip of the type library has
}

std::string SuggestedCircuitFileName(std::string_view kpdTitle) {
    // The title's last four characters are its extension (".kpd", or
    // another one typed with the name); a title without one is used whole.
    std::string name(kpdTitle);
    // "motor.kpd" gives "motor.kd2"; "a.json" has no dot four characters from its end and gives
    // "a.json.kd2".
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        name.resize(name.size() - 4);
    return name + ".kd2";
}

// True for a circuit in the design's folder or in a folder below it. weakly_canonical resolves
// links and ".." on both sides, so two spellings of one place compare equal, and the circuit need
// not exist yet.
bool CircuitBesideDesign(const std::string& circuitPath, const std::string& kpdPath) {
    namespace fs = std::filesystem;
    const fs::path circuit(circuitPath);
    if (circuitPath.empty() || !circuit.is_absolute())
        return false;
    std::error_code ec;
    const fs::path folder =
        fs::weakly_canonical(fs::absolute(fs::path(kpdPath), ec), ec).parent_path();
    if (ec)
        return false;
    const fs::path file = fs::weakly_canonical(circuit, ec);
    if (ec)
        return false;
    // Component by component: "/a/designs2/x.kd2" is not below "/a/designs".
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d)
            return false;
    // At least one component must be left over, so the folder itself does not count.
    return f != file.end();
}

std::string DocFailureText(DocFailure failure, bool saving, std::string_view title,
                           std::string_view platformText) {
    // The order decides: a cancel or a format error is settled whatever platformText says, then a
    // platform text wins, and only without one does the failure pick its own text.
    switch (failure) {
    case DocFailure::UserCancelled:
        return {};
    case DocFailure::FormatError:
        return "Unexpected file format.";
    default:
        break;
    }
    if (!platformText.empty())
        return std::string(platformText);
    switch (failure) {
    case DocFailure::FileNotFound:
    case DocFailure::BadPath:
        return ReplacePercent1("%1\nCannot find this file.\nPlease verify that the correct path "
                               "and file name are given.",
                               title);
    case DocFailure::DiskFull:
        return "Destination disk drive is full.";
    case DocFailure::AccessDenied:
        return ReplacePercent1(
            saving ? "Unable to write to %1, it is read-only or opened by someone else."
                   : "Unable to read from %1, it is opened by someone else.",
            title);
    default:
        return saving ? "Failed to save document." : "Failed to open document.";
    }
}

void CPIDDoc::ResetDesign() {
    // The link, the chip type and the box setting survive the reset. The saved GUIDs are not
    // touched here, so OnNewDocument clears them itself.
    const std::string linked = LinkedCircuitPath;
    const int chipType = TargetChipType;
    const bool suppress = SuppressErrorBoxes;
    ControllerType = 3;
    RequestedP = 1.0;
    RequestedI = 1.0;
    RequestedD = 0.25;
    // FilterTypeName gives an empty text for 2; its names cover 0 and 1.
    OutputFilterType = 2;
    OutputFilterConstant = 1000.0;
    OutputFilterSecondParam = 1.0;
    OutputFilterConstantUnit = 1;
    SignalPathClock = 100.0;
    MasterClock = 16000.0;
    PvScaling = InputScaling{};
    SpScaling = InputScaling{};
    SetPointInternal = 0;
    SetPointVoltage = 0.0;
    OffsetCompensation = 0.0;
    ContinuousDownload = false;
    NoAutoUpdatePvWire = 0;
    NoAutoUpdateSpWire = 0;
    NoAutoUpdateOutputCell = 0;
    SaveAsRequested = false;
    CircuitNotChosenHere = false;
    LinkedCircuitPath = linked;
    TargetChipType = chipType;
    SuppressErrorBoxes = suppress; // the start-up's setting, not a design value
}

// A new design starts unmodified and without GUIDs, yet still linked to the circuit that was in
// use.
bool CPIDDoc::OnNewDocument() {
    *guids_ = PidSavedGuids{};
    ResetDesign();
    modified_ = false;
    return true;
}

std::string CPIDDoc::Serialize() const {
    // The order of the calls is the file format and must match Deserialize step by step. It is not
    // regular: PvScaling writes ScaleMin before ScaleMax, SpScaling the other way round.
    std::string out;
    // 185 is the size up to the tag when the strings are empty: 9 integers (36), 17 doubles (136),
    // the flag byte and 12 one-byte prefixes. It is only a starting capacity; longer strings and
    // the trailing block make the buffer grow.
    out.reserve(185);
    PutInt32(out, PvScaling.Enabled);
    PutInt32(out, SetPointInternal);
    PutInt32(out, SpScaling.Enabled);
    PutDouble(out, OutputFilterConstant);
    PutDouble(out, OutputFilterSecondParam);
    PutDouble(out, PvScaling.RangeMax);
    PutDouble(out, PvScaling.RangeMin);
    PutDouble(out, PvScaling.ScaleMin);
    PutDouble(out, PvScaling.ScaleMax);
    PutDouble(out, SetPointVoltage);
    PutDouble(out, OffsetCompensation);
    PutDouble(out, RequestedD);
    PutDouble(out, RequestedI);
    PutDouble(out, RequestedP);
    PutDouble(out, SpScaling.RangeMax);
    PutDouble(out, SpScaling.RangeMin);
    PutDouble(out, MasterClock);
    PutDouble(out, SignalPathClock);
    PutInt32(out, ControllerType);
    PutInt32(out, OutputFilterType);
    PutInt32(out, OutputFilterConstantUnit);
    PutDouble(out, SpScaling.ScaleMax);
    PutDouble(out, SpScaling.ScaleMin);
    out.push_back(ContinuousDownload ? 1 : 0);
    // OnSaveDocument opens the design's folder scope before it calls Serialize, as the stored form
    // of this path depends on it.
    PutString(out, StoredPaths::ForFile(LinkedCircuitPath));
    PutInt32(out, NoAutoUpdatePvWire);
    PutInt32(out, NoAutoUpdateSpWire);
    PutInt32(out, NoAutoUpdateOutputCell);
    const PidSavedGuids& g = *guids_;
    for (const std::string* s : {&g.TargetChip, &g.OutputCell, &g.SummingStage, &g.ErrorStage,
                                 &g.Integrator, &g.DerivativeStage, &g.OutputFilter, &g.Hold,
                                 &g.SetPointSource, &g.OffsetSource, &g.PvInputCell})
        PutString(out, *s);
    // The trailing block: what the fixed fields never held.
    out += kKpdTrailingTag;
    // Deserialize looks for the tag right behind the last GUID string, so nothing may be written
    // between the two.
    PutInt32(out, PvScaling.Invert);
    PutInt32(out, SpScaling.Invert);
    PutString(out, g.FirstLevelShift);
    PutString(out, g.SecondLevelShift);
    return out;
}

bool CPIDDoc::Deserialize(std::string_view bytes) {
    Reader r(bytes);
    // Read into copies; the document changes only when the whole stream read.
    InputScaling pv = PvScaling, sp = SpScaling;
    // These hold no value until the chain below has succeeded, so nothing may use them before ok
    // is checked.
    int setPointInternal, controllerType, filterType, filterUnit, noPv, noSp, noOut;
    double filterConstant, filterSecond, setPointVoltage, offset, d, i, p, master, signalClock;
    bool continuous;
    std::string linked;
    PidSavedGuids g;
    // The chain stops at the first read that fails, so its order is the file's order and a file
    // cut short ends here.
    const bool ok = r.Int32(pv.Enabled) && r.Int32(setPointInternal) && r.Int32(sp.Enabled) &&
                    r.Double(filterConstant) && r.Double(filterSecond) && r.Double(pv.RangeMax) &&
                    r.Double(pv.RangeMin) && r.Double(pv.ScaleMin) && r.Double(pv.ScaleMax) &&
                    r.Double(setPointVoltage) && r.Double(offset) && r.Double(d) && r.Double(i) &&
                    r.Double(p) && r.Double(sp.RangeMax) && r.Double(sp.RangeMin) &&
                    r.Double(master) && r.Double(signalClock) && r.Int32(controllerType) &&
                    r.Int32(filterType) && r.Int32(filterUnit) && r.Double(sp.ScaleMax) &&
                    r.Double(sp.ScaleMin) && r.Byte(continuous) && r.String(linked) &&
                    r.Int32(noPv) && r.Int32(noSp) && r.Int32(noOut) && r.String(g.TargetChip) &&
                    r.String(g.OutputCell) && r.String(g.SummingStage) && r.String(g.ErrorStage) &&
                    r.String(g.Integrator) && r.String(g.DerivativeStage) &&
                    r.String(g.OutputFilter) && r.String(g.Hold) && r.String(g.SetPointSource) &&
                    r.String(g.OffsetSource) && r.String(g.PvInputCell);
    if (!ok)
        return false;
    if (r.StartsWith(kKpdTrailingTag)) {
        r.Skip(kKpdTrailingTag.size());
        // Once the tag is there, a cut block refuses the file; it is not taken for an older one.
        if (!(r.Int32(pv.Invert) && r.Int32(sp.Invert) && r.String(g.FirstLevelShift) &&
              r.String(g.SecondLevelShift)))
            return false;
    } else {
        // An older file: the level-shift sources stay those of the builder.
        g.FirstLevelShift = guids_->FirstLevelShift;
        g.SecondLevelShift = guids_->SecondLevelShift;
    }
    // Nothing below reads the stream, so a failed read cannot leave a half-loaded design.
    PvScaling = pv;
    SpScaling = sp;
    SetPointInternal = setPointInternal;
    OutputFilterConstant = filterConstant;
    OutputFilterSecondParam = filterSecond;
    SetPointVoltage = setPointVoltage;
    OffsetCompensation = offset;
    RequestedD = d;
    RequestedI = i;
    RequestedP = p;
    MasterClock = master;
    SignalPathClock = signalClock;
    ControllerType = controllerType;
    OutputFilterType = filterType;
    OutputFilterConstantUnit = filterUnit;
    ContinuousDownload = continuous;
    // The counterpart of ForFile in Serialize; it relies on the folder scope that OnOpenDocument
    // opens.
    LinkedCircuitPath = StoredPaths::FromFile(linked);
    CircuitNotChosenHere = false;
    NoAutoUpdatePvWire = noPv;
    NoAutoUpdateSpWire = noSp;
    NoAutoUpdateOutputCell = noOut;
    *guids_ = g;
    return true;
}

std::string CPIDDoc::ReportSaveLoadException(DocFailure failure, bool saving,
                                             const std::string& path,
                                             std::string_view platformText) {
    // The text is returned even when the box is suppressed, so a caller can still use it. A cancel
    // gives an empty text and no box.
    const std::string text = DocFailureText(failure, saving, FileTitle(path), platformText);
    if (!text.empty() && !SuppressErrorBoxes)
        ShowMessageBox(text, "KorvanePID", kMbIconExclamation);
    return text;
}

bool CPIDDoc::OnOpenDocument(const std::string& path) {
    DocFailure failure = DocFailure::Generic;
    const std::optional<std::string> bytes = ReadKpdBytes(path, failure);
    if (!bytes) {
        ReportSaveLoadException(failure, false, path);
        return false;
    }
    // A linked circuit in the design's folder is kept relative to it.
    const StoredPaths::FolderScope folder(path);
    // The scope above must last until this call returns. On failure the design that was open
    // stays, with its modified_ flag.
    if (!Deserialize(*bytes)) {
        ReportSaveLoadException(DocFailure::FormatError, false, path);
        return false;
    }
    modified_ = false;
    return true;
}

bool CPIDDoc::OnSaveDocument(const std::string& path) {
    const StoredPaths::FolderScope folder(path);
    // modified_ is cleared only after the write has succeeded, so after a failure the changes
    // still count as unsaved.
    const FileResult result = WriteFileAtomically(path, Serialize());
    if (!result) {
        // Generic lets result.error be the text shown; an empty one falls back to "Failed to save
        // document."
        ReportSaveLoadException(DocFailure::Generic, true, path, result.error);
        return false;
    }
    modified_ = false;
    return true;
}

// Tries the dividers 1, 2, 4 and so on to 510 in pairs (256 values each, 65536 pairs) for the
// lowest clock above the target. For a master of 16000 and a request of 100 the product is 160,
// first met as 1 and 160. The clock found is written back into requested.
void CPIDDoc::FindClockDividers(double master, double& requested, int& larger, int& smaller) {
    int a = 1, b = 1;
    // The test in the loop wants a clock strictly above the target; taking off 0.001 lets an exact
    // match pass.
    double target = requested - 0.001;
    // With the target at the master clock no pair gives e above 0, so 1 and 1 stay: a request of
    // 20000 with a master of 16000 gives 16000.
    if (target > master)
        target = master;
    // For a positive master and target this is more than e can reach, so the first pair above the
    // target is taken.
    double best = master * 100.0;
    auto next = [](int d) { return d == 1 ? 2 : d + 2; };
    for (int a2 = 1; a2 <= 510; a2 = next(a2)) {
        for (int b2 = 1; b2 <= 510; b2 = next(b2)) {
            const double e = master / (static_cast<double>(b2) * a2) - target;
            // Strictly smaller, so of several pairs with the same product the first one found
            // stays.
            if (e > 0 && e < best) {
                best = e;
                a = a2;
                b = b2;
            }
        }
    }
    requested = master / (static_cast<double>(a) * b);
    // The search may find the two in either order (1 and 160 above), so they are put in the order
    // the results promise.
    if (a < b)
        std::swap(a, b);
    larger = a;
    smaller = b;
}

double CPIDDoc::RealizedSignalPathClock() const {
    // A copy, because FindClockDividers overwrites it with the realised clock; SignalPathClock
    // keeps the request.
    double requested = SignalPathClock;
    int larger = 1, smaller = 1;
    FindClockDividers(MasterClock, requested, larger, smaller);
    return MasterClock / (static_cast<double>(larger) * smaller);
}
