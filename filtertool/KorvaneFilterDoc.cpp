/*
 * Keeps a list of filter instances, one of them active, and moves it between memory, document
 * files and the designer program. OnOpenDocument takes a text snapshot through Save, then runs
 * Load, which checks the version tags or hands untagged text to LoadOldFormat; a refused file ends
 * with the snapshot loaded back. A false result from Load has two meanings, told apart by
 * m_lastError: a message there means refusal, while an empty one means damaged content that may
 * still be usable. Messages, questions and view updates go through m_ui, which starts out as a
 * silent default and so needs no null test.
 */
#include "filtertool/KorvaneFilterDoc.h"

#include "filtertool/FilterDesigner.h"

#include "foundation/FileRead.h"
#include "foundation/Version.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>


namespace {
std::string Format(const char* pattern, const std::string& a) {
    std::string out = pattern;
    size_t pos = out.find("%s");
    if (pos != std::string::npos)
        out.replace(pos, 2, a);
    return out;
}

std::string FileError(const char* pattern, const std::string& path, int cause) {
    std::string out = Format(pattern, path);
    size_t pos = out.find("%u");
    if (pos != std::string::npos)
        out.replace(pos, 2, std::to_string(unsigned(cause)));
    return out;
}

// Splits at the dots into exactly four numbers: "2.4" gives 2, 4, 0, 0, and anything after a
// fourth field is ignored.
std::vector<int> VersionFields(const std::string& v) {
    std::vector<int> fields(4, 0);
    size_t start = 0;
    for (int i = 0; i < 4 && start <= v.size(); ++i) {
        size_t dot = v.find('.', start);
        fields[i] = XmlSerialize::ParseInt(
            v.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return fields;
}
} // namespace

int CompareVersions(const std::string& a, const std::string& b) {
    std::vector<int> x = VersionFields(a), y = VersionFields(b);
    // The first differing field decides. As numbers, "2.10" is above "2.9", which a plain text
    // comparison would order the other way.
    for (int i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

// m_writerVersion copies m_programVersion, which works because the class declares m_programVersion
// first and members are initialised in declaration order.
CKorvaneFilterDoc::CKorvaneFilterDoc()
    : m_programVersion(GetVersionTable(ProgramId::KorvaneFilter).FileVersion),
      m_writerVersion(m_programVersion) {}

void CKorvaneFilterDoc::SetPathName(const std::string& path) {
    m_pathName = path;
    size_t slash = path.find_last_of('/');
    // Without a slash the whole path serves as the title.
    m_title = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------- instance accessors

int CKorvaneFilterDoc::ResolveIndex(int index) const {
    // An index equal to the count passes this test on purpose of the documented rule and is caught
    // by the next one. With 3 instances and number 1 active, index 7 gives 1 while index 3 throws.
    if (index < 0 || index > GetInstanceCount())
        index = m_activeIndex;
    if (index < 0 || index >= GetInstanceCount())
        throw InvalidArgumentError("Filter instance " + std::to_string(index) +
                                   " does not exist (the document has " +
                                   std::to_string(GetInstanceCount()) + ").");
    return index;
}

bool CKorvaneFilterDoc::IsValidIndex(int index) const {
    // Repeats the mapping of ResolveIndex without throwing; the two must change together, or
    // callers that check first could still meet the exception.
    if (index < 0 || index > GetInstanceCount())
        index = m_activeIndex;
    return index >= 0 && index < GetInstanceCount();
}

FilterInstance& CKorvaneFilterDoc::GetFilterInstance(int index) {
    return m_instances.GetAt(ResolveIndex(index));
}

std::string CKorvaneFilterDoc::SetInstanceName(const std::string& name, int index) {
    // Stores the name as given; unlike AddFilterInstance, this does not make it unique.
    return GetFilterInstance(index).name = name;
}

std::string CKorvaneFilterDoc::SetInstanceGuid(const std::string& guid, int index) {
    return GetFilterInstance(index).instanceGuid = guid;
}

std::string CKorvaneFilterDoc::SaveFilterInstance(const std::string& elementName, int index) {
    return GetFilterInstance(index).Save(elementName, true);
}

int CKorvaneFilterDoc::SetActiveFilterInstance(int index) {
    // An index outside the list is ignored, so callers learn from the returned value which
    // instance is active now.
    if (index >= 0 && index < GetInstanceCount())
        m_activeIndex = index;
    return m_activeIndex;
}

int CKorvaneFilterDoc::AddFilterInstance() {
    auto instance = std::make_unique<FilterInstance>();
    // The new filter is designed before it joins the list. The active index is left alone; callers
    // that want the new instance active set it from the returned index.
    instance->filter.Design();
    int index = m_instances.Add(std::move(instance));
    m_instances.MakeNameUnique(index);
    return index;
}

bool CKorvaneFilterDoc::RemoveFilterInstance(int index) {
    if (m_activeIndex == -1)
        return false;
    index = ResolveIndex(index);
    m_instances.RemoveAt(index);
    // When the active instance goes, the first remaining one takes over. With an empty list the
    // index is still 0, which IsValidIndex then reports as invalid, and the views are not updated.
    if (index == m_activeIndex) {
        m_activeIndex = 0;
        if (GetInstanceCount() > 0)
            m_ui->UpdateAllViews(FilterUpdateHint());
    } else if (index < m_activeIndex) {
        // Later entries moved down by one, so the index follows to keep the same instance active:
        // removing 0 while 2 is active makes it 1.
        --m_activeIndex;
    }
    return true;
}

// ---------------------------------------------------------------- element tree

std::string CKorvaneFilterDoc::Save(const std::string& name, bool state) const {
    // The version written is that of the running program, not m_writerVersion, so saving an older
    // document again stamps it with the current version.
    return "<" + name + ">\n" + FormatStringElement("KorvaneFilterVersion", m_programVersion) +
           FormatStringElement("EarliestVersion", kEarliestVersion) +
           m_instances.Save("FilterInstanceArray", state) +
           FormatIntElement("ActiveFilterInstance", m_activeIndex) + "</" + name + ">\n";
}

bool CKorvaneFilterDoc::Load(const std::string& text, bool state) {
    // A false result does not end the load: the tags are still read, and ok carries the failure to
    // the caller at the end.
    bool ok = XmlSerialize::Load(text, state);
    m_writerVersion = ReadString("KorvaneFilterVersion", "PRE_XML");
    // "PRE_XML" is the default handed to ReadString, so finding it here means the version tag is
    // absent and the text is tried as one of the older line formats.
    if (m_writerVersion == "PRE_XML")
        return LoadOldFormat(text);
    std::string earliest = ReadString("EarliestVersion", "");
    if (earliest.empty()) {
        m_lastError = "Unrecognized data format. (EarliestVersion Tag Missing)";
        return false;
    }
    // Both version checks come before m_instances is touched, so a file refused here leaves the
    // current instances in place.
    if (CompareVersions(m_programVersion, earliest) < 0) {
        m_lastError =
            "Unable to load filter file.  This file requires version " + earliest +
            " or later of KorvaneFilter to load.\n\nYour current version: " + m_programVersion +
            "\n\nPlease download the latest version of KorvaneFilter from www.korvane.com.";
        return false;
    }
    if (!m_instances.Load(GetElementText("FilterInstanceArray"), state))
        ok = false;
    m_activeIndex = ReadInt("ActiveFilterInstance", 0);
    // Also true for an empty list, where even index 0 is out of range. The load then counts as
    // damaged, without an error text.
    if (m_activeIndex < 0 || m_activeIndex >= GetInstanceCount()) {
        m_activeIndex = 0;
        ok = false;
    }
    return ok;
}

// Older line formats: one value per line, CR LF line ends, first line "V100 ", "V014 " or
// "V200 ". The band edges are in kHz: A and B bound the stop band, C and D the pass band.
bool CKorvaneFilterDoc::LoadOldFormat(const std::string& text) {
    if (text.empty()) {
        m_lastError = "File is empty - file open aborted.";
        return false;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    const std::string& first = lines.empty() ? text : lines[0];
    // The trailing space belongs to the mark: a first line starting with "V1000" is refused.
    if (first.rfind("V100 ", 0) != 0 && first.rfind("V014 ", 0) != 0 &&
        first.rfind("V200 ", 0) != 0) {
        m_lastError = "Corrupted file and/or invalid file format.";
        return false;
    }
    // Takes line numbers counted from 1 and gives empty text past the end, so a short file does
    // not read outside the vector.
    auto line = [&](int n) -> std::string {
        return n - 1 < int(lines.size()) ? lines[n - 1] : std::string();
    };
    auto dbl = [&](int n) { return ParseDouble(line(n)); };
    auto num = [&](int n) { return ParseInt(line(n)); };

    // From here on the old instances are gone; the checks above have to come first.
    m_instances.RemoveAll();
    m_activeIndex = AddFilterInstance();
    m_ui->ChooseTargetChip(m_activeIndex);
    FilterInstance& instance = m_instances.GetAt(m_activeIndex);
    Filter& filter = instance.filter;

    double ripple = dbl(2), a = dbl(3) * 1000, b = dbl(4) * 1000, c = dbl(5) * 1000,
           d = dbl(6) * 1000;
    double gain = dbl(7), attenuation = dbl(9);
    int approximation = num(10), type = num(11);
    // Approximation and type are limited to 0 to 4 before they reach the filter; anything else
    // falls back to 0.
    if (approximation < 0 || approximation > 4)
        approximation = 0;
    if (type < 0 || type > 4)
        type = 0;
    if (type == kHighPass && !line(22).empty()) {
        std::swap(a, b);
        std::swap(c, d);
    }
    // Set ahead of the switch so that a type with no case of its own still receives ripple, gain
    // and attenuation.
    filter.SetPassBandRipple(ripple);
    filter.SetPassBandGain(gain);
    filter.SetStopBandAttenuation(attenuation);
    filter.SetApproximationType(approximation);
    filter.SetFilterType(type);
    switch (type) {
    case kLowPass:
        filter.SetLowPass(c, ripple, a, attenuation);
        break;
    case kHighPass:
        filter.SetHighPass(d, ripple, b, attenuation);
        break;
    case kBandPass:
        // The centre is the geometric mean of the pass band edges: 1 kHz and 4 kHz give a centre
        // of 2 kHz and a width of 3 kHz.
        filter.SetBandPass(std::sqrt(d * c), d - c, ripple, b - a, attenuation);
        break;
    case kBandStop:
        // Here the centre comes from the stop band edges A and B, while the first width is still
        // that of the pass band.
        filter.SetBandStop(std::sqrt(b * a), d - c, ripple, b - a, attenuation);
        break;
    default:
        break;
    }
    // A failed design does not stop the scale and clock settings from being read; the result is
    // returned without an error text, so OnOpenDocument treats it as a partial load.
    bool ok = filter.Design();
    // The first flag equal to 1 wins, and mode 2 remains when neither is set. The phase scale uses
    // the same scheme with modes 0 and 1 exchanged.
    instance.magnitudeScale.Mode = num(12) == 1 ? 0 : num(13) == 1 ? 1 : 2;
    instance.phaseScale.Mode = num(16) == 1 ? 1 : num(17) == 1 ? 0 : 2;
    instance.delayScale.Mode = num(14) == 0 ? 1 : 0;
    instance.clockData.AutoClock = num(22) == 0;
    return ok;
}

// ---------------------------------------------------------------- document operations

bool CKorvaneFilterDoc::OnNewDocument() {
    // IsReady answers false until the list again holds an instance, so callers can avoid the empty
    // state in between.
    m_ready = false;
    m_instances.RemoveAll();
    m_activeIndex = 0;
    SetActiveFilterInstance(AddFilterInstance());
    m_fitPlots = true;
    m_writerVersion = m_programVersion;
    m_modified = false;
    m_title = "DudurAva";
    m_pathName.clear();
    m_ready = true;
    m_ui->ChooseTargetChip(m_activeIndex);
    return true;
}

bool CKorvaneFilterDoc::OnLoadFilterInstances(FilterDesigner& designer) {
    // The question comes before anything is changed, so Cancel leaves the document as it was. An
    // unmodified document is replaced without asking.
    if (m_modified &&
        !m_ui->AskOkCancel("Warning, importing filters from KorvaneDesigner2\nwill remove any "
                           "exisiting filters.\n\nDo you wish to continue the import?"))
        return false;
    bool freshStart = false;
    try {
        designer.SetStatusBarText("Searching for filters...");
        const std::string caption = designer.GetCaption();
        designer.SetCaption(caption + " - Searching for filters...");
        m_instances.Load(designer.CollectInstanceTags(), true);
        // The first instance with realised CAMs becomes the active one.
        m_activeIndex = 0;
        const int n = GetInstanceCount();
        for (int k = 0; k < n; ++k) {
            FilterInstance& instance = m_instances.GetAt(k);
            char text[64];
            std::snprintf(text, sizeof text, "Analyzing Filter %d of %d (", k + 1, n);
            const std::string progress = text + instance.name + ")";
            designer.SetStatusBarText(progress);
            m_ui->SetStatusText(progress);
            designer.SetCaption(caption + " - " + progress);
            designer.RefreshCams(instance.realisedCams);
            if (instance.realisedCams.GetSize() > 0) {
                // The views are updated while instance k is temporarily the active one; the search
                // result is put back afterwards.
                const int active = m_activeIndex;
                m_activeIndex = k;
                FilterUpdateHint hint(false);
                hint.flags[0] = hint.flags[4] = hint.flags[8] = true;
                m_ui->UpdateAllViews(hint);
                m_activeIndex = active;
            } else if (k == m_activeIndex) {
                // The index steps past instances without CAMs and stops at the first that has
                // some. If instance 0 has none and 1 has some, it stays at 1 even when 2 has none;
                // if all lack them, it ends at n and is reset below.
                ++m_activeIndex;
            }
        }
        // Instances whose CAMs have all gone from KD20 are kept, the first one active.
        if (m_activeIndex >= n)
            m_activeIndex = 0;
        freshStart = n == 0;
        std::string found = "No filters found";
        if (n == 1)
            found = "One filter found and loaded into KorvaneFilter";
        else if (n > 1)
            found = std::to_string(n) + " filters found and loaded into KorvaneFilter";
        designer.SetStatusBarText(found);
        m_ui->SetStatusText(found);
        designer.SetCaption("");
        m_fitPlots = false;
    } catch (const DesignerError&) {
        // Clearing the status bar and caption may fail for the same reason as the import. That
        // second failure is swallowed so that the fresh document below is still built.
        try {
            designer.SetStatusBarText("");
            designer.SetCaption("");
        } catch (const DesignerError&) {
        }
        freshStart = true;
    }
    // Reached after a designer failure or when no instance was found. RemoveAll also discards
    // instances read before the failure.
    if (freshStart) {
        m_ready = false;
        m_instances.RemoveAll();
        m_activeIndex = 0;
        SetActiveFilterInstance(AddFilterInstance());
        m_fitPlots = true;
        m_ready = true;
        m_ui->ChooseTargetChip(m_activeIndex);
    }
    // Runs for imported and fresh documents alike; the method returns false just for a cancelled
    // question, not for a designer failure.
    m_ui->UpdateAllViews(FilterUpdateHint(true));
    return true;
}

bool CKorvaneFilterDoc::OnOpenDocument(const std::string& path) {
    m_lastError.clear();
    m_ready = false;
    // Taken with state true, unlike the file itself, so that putting the document back also
    // restores what the saved file form leaves out.
    const std::string snapshot = Save("KorvaneFilterDoc", true);
    const int snapshotActive = m_activeIndex;
    const std::string snapshotWriter = m_writerVersion;

    // Only a regular file is a document (a folder, pipe or device is refused unread).
    const FileReadResult file = ReadRegularFile(path, kMaxFileSize);
    // Nothing has been replaced yet, so the current document simply stays and m_ready is set
    // again.
    if (file.status == FileReadResult::Status::CannotOpen ||
        file.status == FileReadResult::Status::NotAFile) {
        m_ui->ShowMessage(FileError("Can't open file %s, error = %u\n", path, file.error),
                          MessageIcon::None);
        m_ready = true;
        return false;
    }
    std::string text;
    if (file.status == FileReadResult::Status::TooLarge)
        m_lastError = "File is too large to be a KorvaneFilter document.";
    else
        text = file.data.substr(0, file.data.find('\0')); // the file is a C string

    // Load is skipped when the size check has already set an error. Its false state argument
    // matches the one OnSaveDocument passes to Save.
    bool loaded = m_lastError.empty() && Load(text, false);
    // Damaged content with at least one instance is accepted: the user is told, and the open goes
    // on to succeed below.
    if (!loaded && m_lastError.empty() && GetInstanceCount() > 0) {
        m_ui->ShowMessage(
            "Input file is malformed - design partially loaded.  Please check your design and "
            "re-save file to fix any errors.",
            MessageIcon::Information);
        m_fitPlots = true;
    }
    // Covers a load that reported no error but produced an empty list; it is turned into a
    // refusal.
    if (m_lastError.empty() && GetInstanceCount() == 0)
        m_lastError = "No valid filter instances found.";
    if (m_lastError.empty()) {
        m_ready = true;
        m_modified = false;
        SetPathName(path);
        return true;
    }
    // Copied first because loading the snapshot may itself write m_lastError.
    std::string error = m_lastError;
    Load(snapshot, true);
    // Load has set both of these from the snapshot text, where the version is the program's own,
    // so the remembered values are put back after it. Path, title and the modified flag were not
    // touched.
    m_activeIndex = snapshotActive;
    m_writerVersion = snapshotWriter;
    m_lastError = error + "\n\nFile open cancelled for " + path;
    m_ui->ShowMessage(m_lastError, MessageIcon::Information);
    m_ready = true;
    return false;
}

bool CKorvaneFilterDoc::OnSaveDocument(const std::string& path) {
    m_ready = false;
    const std::string text = Save("KorvaneFilterDoc", false);
    m_ready = true;
    // Written beside the old file and renamed over it: a failed save keeps the old one.
    const FileResult saved = WriteFileAtomically(path, text);
    if (!saved) {
        // A failure that carries no error number is reported as a general input/output error
        // instead of 0.
        const int cause = saved.errorNumber ? saved.errorNumber : EIO;
        m_ui->ShowMessage(FileError("Can't save file %s, error = %u\n", path, cause),
                          MessageIcon::None);
        return false;
    }
    // Done after the write has succeeded; a failed save keeps the document modified and under its
    // former path and title.
    m_modified = false;
    SetPathName(path);
    return true;
}
