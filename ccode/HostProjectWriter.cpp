/*
 * Writes a complete MFC host project into a folder: generated C code, C++ classes wrapped around
 * it, a port library, a dialog application and the Visual Studio project files. The base writer
 * checks paths, finds the built-in templates, fills in the project name and writes the files,
 * while the MFC writer decides what is written and in which order. Generation comes first, since
 * it builds the model that the later steps read. The class writers then append their file names to
 * two shared lists and the chip writer collects its class names; the dialog and the project files
 * are made from these, so they come last. Failures are thrown as KvError, and files written up to
 * then stay on disk.
 */
#include "ccode/HostProjectWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/McuFunction.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "ccode/McuTokens.h"
#include "circuit/chip.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

namespace fs = std::filesystem;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. An empty search text would
// match everywhere without end, hence the early return.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Changes ASCII letters alone, independent of the locale; digits, underscores and other bytes pass
// through.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string IncludeLine(const std::string& file) {
    return "#include \"" + file + "\"\n";
}

// The output name of an identifier of the C code library (API function or table).
std::string ApiName(const McuNameChecker& names, const std::string& name) {
    return names.GetName(name, 1);
}

void ExpandDataTypes(McuGeneration& generation, std::string& text) {
    generation.dataTypes.ExpandTokens(text);
}
void ExpandEnumerations(McuGeneration& generation, std::string& text) {
    generation.enumerations.ExpandTokens(text);
}

// A C base name of the output-file record as a file name in CCode/.
std::string CheckedBaseName(const std::string& base) {
    // Refuses both kinds of slash, because the project is meant for Windows even when it is
    // written elsewhere. Callers add the extension themselves, so "api" becomes "CCode/api.h"; a
    // dot inside the name is allowed.
    if (base.empty() || base == "." || base == ".." ||
        base.find_first_of("/\\") != std::string::npos || base.find('\0') != std::string::npos)
        throw KvError("The C code file name \"" + base +
                      "\" is not valid.  Enter a file name without a folder.");
    return base;
}

std::string FileErrorText(const std::string& path, int error) {
    std::string text = "Could not write " + path + ": " + ProjectWriter::SystemErrorText(error);
    // Keeps the message to at most 511 bytes, cutting its end, so a very long path can push out
    // the system's reason.
    if (text.size() > 511)
        text.resize(511);
    return text;
}

} // namespace

// Returns the message to show, or an empty string for a valid name. "My Host_2" passes and
// "Host-2" is refused; letters outside ASCII count as symbols.
std::string HostProjectNameError(const std::string& name) {
    if (name.empty())
        return "Please specify a project name.";
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ' ' || c == '_'))
            return "The project name is not valid.  The name must not include any symbols.";
    return "";
}

// ---------------------------------------------------------------- ProjectWriter

ProjectWriter::ProjectWriter(const std::string& root, const std::string& projectName)
    : m_root(root), m_projectName(projectName) {
    // Both arguments are checked before anything touches the disk, so a refused project leaves no
    // trace.
    const std::string error = HostProjectNameError(projectName);
    if (!error.empty())
        throw KvError(error);
    if (m_root.empty())
        throw KvError("Please specify a project folder.");
    // Resolve joins the root and the relative path by plain concatenation and relies on this
    // closing slash.
    if (m_root.back() != '/')
        m_root += '/';
    // A name the check above lets through is never empty as an identifier.
    m_identifier = McuNameChecker::MakeValid(projectName);
}

// Turns a path relative to the project into one that can be opened, or throws if it would lead
// outside. The folder and file writes of this class go through it.
std::string ProjectWriter::Resolve(const std::string& relative) const {
    const fs::path rel(relative);
    bool escapes = rel.is_absolute() || relative.find('\0') != std::string::npos;
    // A ".." part is refused wherever it stands, so "CCode/../x" fails although it would end up
    // inside the root.
    for (const fs::path& part : rel)
        escapes = escapes || part == "..";
    if (!escapes) {
        // Also through links already on disk: the resolved path stays below the root.
        const fs::path root = fs::weakly_canonical(fs::path(m_root) / ".");
        // weakly_canonical follows the links in the part of the path that exists and accepts a
        // rest that doesn't, so it also works for files not yet written. If PortIO were a link to
        // a folder elsewhere, the relative path would begin with ".." and be refused.
        const fs::path inside = fs::weakly_canonical(root / rel).lexically_relative(root);
        escapes = inside.empty() || *inside.begin() == "..";
    }
    if (escapes)
        throw KvError("The path " + relative + " would leave the project folder " + m_root + ".");
    // The path is returned as composed, not in its resolved form, so messages show the folder the
    // way the user gave it.
    return m_root + relative;
}

// Creates missing parents as well, and accepts a folder that is already there.
void ProjectWriter::CreateFolder(const std::string& relative) const {
    std::string path = Resolve(relative);
    std::error_code ec;
    fs::create_directories(path, ec);
    // The second test catches a path that is no folder although no error was reported; ENOTDIR
    // then supplies the message.
    if (ec || !fs::is_directory(path))
        throw KvError(SystemErrorText(ec ? ec.value() : ENOTDIR));
}

// Template names are keys into a table compiled into the program, backslashes included, and must
// match exactly. The string is built from the stored size, so zero bytes inside an icon survive.
std::string ProjectWriter::LoadTemplateBytes(const std::string& name) {
    std::size_t count = 0;
    const HostTemplate* all = HostTemplates(count);
    for (std::size_t i = 0; i < count; ++i)
        if (name == all[i].name)
            return std::string(reinterpret_cast<const char*>(all[i].bytes), all[i].size);
    // A name the writer misspelt, or a template left out of the build: never an empty file.
    throw KvError("The program carries no host project template " + name + ".");
}

// Gives a template Windows line ends whichever way it was stored: a lone "\n" becomes "\r\n", and
// an existing "\r\n" stays as it is. "a\nb\r\n" becomes "a\r\nb\r\n".
std::string ProjectWriter::LoadTemplateText(const std::string& name) {
    const std::string raw = LoadTemplateBytes(name);
    std::string text;
    // Room for one added "\r" per 16 bytes: a text of 1600 bytes reserves 1700. This is just an
    // estimate; the string still grows if lines are shorter.
    text.reserve(raw.size() + raw.size() / 16);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The test for the first position keeps raw[i - 1] from reading before the start when the
        // text begins with a line end.
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))
            text += '\r';
        text += raw[i];
    }
    return text;
}

// Replaces an existing file of the same name. Binary mode keeps the bytes as given, so the line
// ends chosen by the caller reach the disk unchanged. The folder must exist already.
void ProjectWriter::WriteBytes(const std::string& bytes, const std::string& relative) const {
    const std::string path = Resolve(relative);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw KvError(FileErrorText(path, errno));
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the check because buffered data may be written only now; a full disk would
    // otherwise go unnoticed. If errno holds nothing, EIO stands in for the reason.
    out.close();
    if (!out)
        throw KvError(FileErrorText(path, errno ? errno : EIO));
}

// Puts the project's identifier in place of the template name, in capitals where the template uses
// capitals. With the identifier "Demo", "WizardTemplateDlg" becomes "DemoDlg". The text is taken
// by value, so the caller's copy keeps its placeholders.
void ProjectWriter::WriteText(std::string text, const std::string& relative) const {
    ReplaceAll(text, "WIZARDTEMPLATE", Upper(m_identifier));
    ReplaceAll(text, "WizardTemplate", m_identifier);
    WriteBytes(text, relative);
}

void ProjectWriter::CopyTextTemplate(const std::string& name, const std::string& relative) const {
    WriteText(LoadTemplateText(name), relative);
}

// Skips the line end and name replacements of the text route, since either could damage an icon.
void ProjectWriter::CopyBinaryTemplate(const std::string& name, const std::string& relative) const {
    WriteBytes(LoadTemplateBytes(name), relative);
}

// Fills the generator's model and writes the four C files. Later steps read that model through
// GetFileCode, so this has to run before them.
void ProjectWriter::GenerateCCode() {
    std::string apiH, apiC, camH, camC;
    m_generator.Generate(apiH, apiC, camH, camC);
    bool any = false;
    // The chips are known only after Generate, so this check can't come earlier. It still stands
    // before the first C file is written.
    for (McuFileChip* c : m_generator.GetFileCode()->GetChips())
        any = any || c->HasModules();
    if (!any)
        throw KvError("There are no reconfigurable chips with CAMs that have C Code enabled.");
    // The base names come from the user's options; the class headers, stdafx.h and project file
    // steps read the same options again, so all of them refer to the same files.
    const McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    WriteBytes(apiH, "CCode/" + CheckedBaseName(files.apiH) + ".h");
    WriteBytes(apiC, "CCode/" + CheckedBaseName(files.apiC) + ".c");
    WriteBytes(camH, "CCode/" + CheckedBaseName(files.modH) + ".h");
    WriteBytes(camC, "CCode/" + CheckedBaseName(files.modC) + ".c");
}

// Returns a full sentence ending in a period, with a fixed text for error 0 or when the system has
// no description.
std::string ProjectWriter::SystemErrorText(int error) {
    if (error == 0)
        return "Unspecified error.";
    const char* text = std::strerror(error);
    return text && *text ? std::string(text) + "." : "Unspecified error.";
}

// -------------------------------------------------------------- ClassFileWriter

ClassFileWriter::ClassFileWriter(const ProjectWriter& project, std::vector<std::string>& headers,
                                 std::vector<std::string>& sources)
    : m_project(project), m_headers(headers), m_sources(sources) {}

// Writes the text as given, without the project name replacement, so a CAM or chip whose name
// happens to contain the template's name is left alone. The lists receive the name without its
// folder, because the C code project file sits in CCode itself.
void ClassFileWriter::WriteFile(const std::string& text, const std::string& file) {
    m_project.WriteBytes(text, "CCode/" + file);
    if (file.find(".cpp") != std::string::npos)
        m_sources.push_back(file);
    else if (file.find(".h") != std::string::npos)
        m_headers.push_back(file);
}

// -------------------------------------------------------------- ChipClassWriter

std::string ChipClassWriter::ChipName(const McuFileChip& c) {
    return c.GetChip().GetName();
}

// The one source of the class name: file names, members and handlers are all built from it and
// must agree.
std::string ChipClassWriter::ClassName(const McuFileChip& c) {
    return c.Generation().names.MakeIdentifier(ChipName(c));
}

// Uses the same name function as the writer of the CAM classes, so the included files are the ones
// it creates.
std::string ChipClassWriter::CamIncludes(const McuFileChip& c) const {
    std::string text;
    for (McuFileModule* m : c.GetModules())
        text += IncludeLine(CamClassWriter::ClassName(*m) + ".h");
    return text;
}

// Declares one member per CAM. For chip "Main" with CAM "Gain", the type is made from "Main Gain"
// and the member from "Gain".
std::string ChipClassWriter::CamMembers(const McuFileChip& c) const {
    std::string text =
        "// Public CAM member variables for easy access to the chip's CAMs\npublic:\n";
    for (McuFileModule* m : c.GetModules())
        text +=
            "   " + CamClassWriter::ClassName(*m) + " " + CamClassWriter::MemberName(*m) + ";\n";
    return text;
}

void ChipClassWriter::Write(const McuFileCode& model) {
    McuGeneration& generation = model.Generation();
    const McuNameChecker& apiNames = generation.names;
    for (McuFileChip* c : model.GetChips()) {
        if (!c->HasModules())
            continue;
        const std::string name = ClassName(*c);
        // The template's names, whole identifiers only: the chip's own names
        // may hold "chip1" or an API name ("Boardchip1", "kv_Boardchip1").
        const std::string family = c->GetChip().Clocks().Constants().name;
        // The keys are the names as they stand behind "kv_" in the template. The reconfiguration
        // functions carry the family name of this chip, so the map is built anew for each one.
        std::map<std::string, std::string> names = {
            {"Byte", "DataType::Byte"},
            {"Chip", "DataType::Chip"},
            {"chip1", c->GetName()},
            {"GetReconfigData", ApiName(apiNames, "Get" + family + "ReconfigData")},
            {"ClearReconfigData", ApiName(apiNames, "Clear" + family + "ReconfigData")}};
        // These API functions and tables have the same name for all families, so the template's
        // name is looked up directly.
        for (const char* api : {"GetPrimaryConfigData", "GetResetData", "apiReconfigInfo",
                                "apiAddress1", "apiReconfigData", "apiInvalid"})
            names[api] = ApiName(apiNames, api);
        auto placeholders = [&](std::string& text) {
            // Names not in the map get an empty answer instead of a replacement.
            ReplaceTokens(text, "kv_", [&](const std::string& n) -> std::optional<std::string> {
                const auto it = names.find(n);
                return it == names.end() ? std::nullopt : std::optional(it->second);
            });
            // The text after "chip1" must be empty: "chip1" becomes the class name, while "chip12"
            // is another identifier and gets no replacement.
            ReplaceTokens(text, "chip1", [&](const std::string& rest) {
                return rest.empty() ? std::optional(name) : std::nullopt;
            });
        };
        std::string source =
            ProjectWriter::LoadTemplateText("Common\\CCodeProject\\ChipTemplate.cpp");
        placeholders(source);
        std::string header =
            ProjectWriter::LoadTemplateText("Common\\CCodeProject\\ChipTemplate.h");
        placeholders(header);
        // Inserted after the placeholders are done, so CAM names that look like a placeholder are
        // not rewritten.
        ReplaceAll(header, "//[CamIncludes]", CamIncludes(*c));
        ReplaceAll(header, "//[CamMembers]", CamMembers(*c));
        // Must follow the steps above, because both the placeholders and the inserted text can
        // bring in data type tokens.
        ExpandDataTypes(generation, header);
        ExpandDataTypes(generation, source);
        WriteFile(header, name + ".h");
        WriteFile(source, name + ".cpp");
        // Appended just for chips with modules, in model order. The dialog writer pairs this list
        // by index with ChipsWithCode, which applies the same filter, so the two must change
        // together.
        m_classNames.push_back(name);
    }
}

// --------------------------------------------------------------- CamClassWriter

std::string CamClassWriter::ClassName(const McuFileModule& m) {
    return m.GetChip().Generation().names.MakeIdentifier(ChipClassWriter::ChipName(m.GetChip()) +
                                                         " " + m.GetInstanceName());
}

// The chip's name isn't needed here, since the member already lives inside that chip's class.
std::string CamClassWriter::MemberName(const McuFileModule& m) {
    return m.GetChip().Generation().names.MakeIdentifier(m.GetInstanceName());
}

// Builds the signature for the header or, qualified, for the source: "void SetGain(float g)"
// against "void MainGain::SetGain(float g)". The qualified form reads m_className, which Write
// must have set for the current CAM.
std::string CamClassWriter::MethodHead(const McuFileFunction& entry, bool qualified) const {
    const McuFunction& f = entry.GetFunction();
    std::string head = f.GetReturnType() + " ";
    if (qualified)
        head += m_className + "::";
    head += f.GetName() + "(";
    for (int i = 0; i < f.GetParameterCount(); ++i) {
        std::string type, name;
        f.GetParameter(i, type, name);
        head += (i ? ", " : "") + type + " " + name;
    }
    return head + ")";
}

// The method forwards to the C function, putting the stored instance in front of its own
// parameters. A function f with one parameter g that returns a value gives "return f(m_instance,
// g);"; for void the "return" is left out.
std::string CamClassWriter::MethodBody(const McuFileFunction& entry) {
    const McuFunction& f = entry.GetFunction();
    std::string body = f.GetReturnType() == "void" ? "" : "return ";
    body += entry.GetName() + "(m_instance";
    for (int i = 0; i < f.GetParameterCount(); ++i) {
        std::string type, name;
        f.GetParameter(i, type, name);
        body += ", " + name;
    }
    return body + ");\n";
}

// Appends to the two texts that Write has begun; it neither starts nor closes the class. The
// description goes into both files, indented by three in the header and by nothing in the source.
void CamClassWriter::WriteMethods(const McuFileModule& m) {
    const std::string rule = "//-----------------------------------------------------------\n";
    for (McuFileFunction* entry : m.GetFunctions()) {
        const std::string& description = entry->GetFunction().GetDescription();
        m_header += "\n   " + rule;
        m_header +=
            McuFileFormatter::WriteComment(description, BannerStyle("//", " ", " "), 61, 3, 66, 2);
        m_header += "   " + rule + "   " + MethodHead(*entry, false) + ";\n";
        m_source += rule;
        m_source +=
            McuFileFormatter::WriteComment(description, BannerStyle("//", " ", " "), 61, 0, 66, 2);
        m_source += rule + MethodHead(*entry, true) + "\n{\n   " + MethodBody(*entry) + "}\n\n";
    }
}

void CamClassWriter::Write(const McuFileCode& model) {
    McuGeneration& generation = model.Generation();
    for (McuFileModule* m : model.GetModules()) {
        m_className = ClassName(*m);
        // Assigned, not appended, so nothing of the previous CAM remains in the texts.
        m_header =
            "#pragma once\n\nclass " + m_className + "\n{\npublic:\n   " + m_className + "();\n";
        // stdafx.h comes first as the precompiled header. It also brings in the generated C
        // headers, which declare the functions and the instance used by the methods.
        m_source = "#include \"stdafx.h\"\n" + IncludeLine(m_className + ".h") + "\n" +
                   m_className + "::" + m_className + "()\n{\n   m_instance = " + m->GetName() +
                   ";\n}\n\n";
        WriteMethods(*m);
        // The class is closed after its last method; the token expansions follow once both texts
        // are complete, so signatures taken from the function descriptions are covered too.
        m_header += "\nprivate:\n   DataType::CAM m_instance;\n};\n";
        ExpandDataTypes(generation, m_header);
        ExpandDataTypes(generation, m_source);
        ExpandEnumerations(generation, m_header);
        ExpandEnumerations(generation, m_source);
        WriteFile(m_header, m_className + ".h");
        WriteFile(m_source, m_className + ".cpp");
    }
}

// ------------------------------------------------------------- MfcProjectWriter

MfcProjectWriter::MfcProjectWriter(const std::string& root, const std::string& projectName,
                                   int studioVersion)
    : ProjectWriter(root, projectName),
      m_studioVersion(studioVersion == 0 || studioVersion == 1 ? studioVersion : 2) {}

// Keeps the model's order, which makes index i here the same chip as index i in the chip writer's
// class names.
std::vector<McuFileChip*> MfcProjectWriter::ChipsWithCode() const {
    std::vector<McuFileChip*> chips;
    for (McuFileChip* c : m_generator.GetFileCode()->GetChips())
        if (c->HasModules())
            chips.push_back(c);
    return chips;
}

void MfcProjectWriter::Write() {
    const std::string p = m_identifier;
    // All folders come first because the file writes don't create any.
    for (const std::string& folder :
         {std::string("CCode"), std::string("PortIO"), std::string("PortIO/res"), p, p + "/res"})
        CreateFolder(folder + "/");
    GenerateCCode();

    // The name is the template's key, with backslashes; the target is a path below the project
    // root, with forward slashes. The target is a string because some depend on the project's
    // identifier.
    struct Copy {
        const char* name;
        std::string to;
        bool binary;
    };
    const std::vector<Copy> copies = {
        {"Common\\CCodeProject\\stdafx.cpp", "CCode/stdafx.cpp", false},
        {"Common\\CCodeProject\\ChipRamHelper.cpp", "CCode/ChipRamHelper.cpp", false},
        {"Common\\CCodeProject\\ChipRamHelper.h", "CCode/ChipRamHelper.h", false},
        {"Common\\CCodeProject\\DownloadManager.h", "CCode/DownloadManager.h", false},
        {"Common\\PortIO\\stdafx.cpp", "PortIO/stdafx.cpp", false},
        {"Common\\PortIO\\stdafx.h", "PortIO/stdafx.h", false},
        {"Common\\PortIO\\ParallelPort.cpp", "PortIO/ParallelPort.cpp", false},
        {"Common\\PortIO\\ParallelPort.h", "PortIO/ParallelPort.h", false},
        {"Common\\PortIO\\Port.cpp", "PortIO/Port.cpp", false},
        {"Common\\PortIO\\Port.h", "PortIO/Port.h", false},
        {"Common\\PortIO\\PortBase.cpp", "PortIO/PortBase.cpp", false},
        {"Common\\PortIO\\PortBase.h", "PortIO/PortBase.h", false},
        {"Common\\PortIO\\PortCheck.h", "PortIO/PortCheck.h", false},
        {"Common\\PortIO\\PortSelectDlg.cpp", "PortIO/PortSelectDlg.cpp", false},
        {"Common\\PortIO\\PortSelectDlg.h", "PortIO/PortSelectDlg.h", false},
        {"Common\\PortIO\\Registry.cpp", "PortIO/Registry.cpp", false},
        {"Common\\PortIO\\Registry.h", "PortIO/Registry.h", false},
        {"Common\\PortIO\\SerialPort.cpp", "PortIO/SerialPort.cpp", false},
        {"Common\\PortIO\\SerialPort.h", "PortIO/SerialPort.h", false},
        {"Common\\PortIO\\PortIO.rc", "PortIO/PortIO.rc", false},
        {"Common\\PortIO\\PortIO_resource.h", "PortIO/PortIO_resource.h", false},
        {"Common\\PortIO\\WinIoWrapper.h", "PortIO/WinIoWrapper.h", false},
        {"Common\\PortIO\\WinIoWrapper.cpp", "PortIO/WinIoWrapper.cpp", false},
        {"MFC\\MainProject\\stdafx.cpp", p + "/stdafx.cpp", false},
        {"MFC\\MainProject\\AboutDlg.cpp", p + "/AboutDlg.cpp", false},
        {"MFC\\MainProject\\AboutDlg.h", p + "/AboutDlg.h", false},
        {"MFC\\MainProject\\WizardTemplate.cpp", p + "/" + p + ".cpp", false},
        {"MFC\\MainProject\\WizardTemplate.h", p + "/" + p + ".h", false},
        {"MFC\\MainProject\\Res\\WizardTemplate.manifest", p + "/res/" + p + ".manifest", false},
        {"MFC\\MainProject\\Res\\WizardTemplate.rc2", p + "/res/" + p + ".rc2", false},
        {"MFC\\MainProject\\Res\\WizardTemplate.ico", p + "/res/" + p + ".ico", true},
    };
    // Text copies receive Windows line ends and the project name; binary ones are passed on byte
    // for byte.
    for (const Copy& c : copies) {
        if (c.binary)
            CopyBinaryTemplate(c.name, c.to);
        else
            CopyTextTemplate(c.name, c.to);
    }
    // The port driver's own files are not ours to carry: their places are
    // written empty (docs/host-export.md).
    for (const char* driver : {"WinIo.sys", "WinIo.vxd", "WinIo.dll"})
        WriteBytes("", std::string("PortIO/res/") + driver);

    // A reference into the generator's model, so it is valid only after GenerateCCode and must not
    // outlive another generation.
    const McuFileCode& model = *m_generator.GetFileCode();
    CamClassWriter cams(*this, m_headers, m_sources);
    cams.Write(model);
    // Kept beyond its Write call, since the main dialog needs the class names it has collected.
    ChipClassWriter chips(*this, m_headers, m_sources);
    chips.Write(model);

    const McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    // Appended to both stdafx.h files, so sources of the C code project and of the application see
    // the generated declarations without including them one by one.
    const std::string includes = "\n" + IncludeLine(CheckedBaseName(files.apiH) + ".h") +
                                 IncludeLine(CheckedBaseName(files.modH) + ".h");
    WriteText(LoadTemplateText("Common\\CCodeProject\\stdafx.h") + includes, "CCode/stdafx.h");
    WriteText(LoadTemplateText("MFC\\MainProject\\stdafx.h") + includes, p + "/stdafx.h");
    std::string portCheck = LoadTemplateText("Common\\PortIO\\PortCheck.cpp");
    ReplaceAll(portCheck, "//[ParallelSuccess]", "ERROR_SUCCESS;");
    WriteText(portCheck, "PortIO/PortCheck.cpp");
    WriteMainDialog(chips);
    WriteDownloadManager();
    // Comes after both class writers, because the C code project file lists what they added to
    // m_headers and m_sources.
    WriteProjectFiles();
}

// Builds the dialog's source, header, resource ids and resource script. The number of state
// buttons has to match in all four, so they are made from one count here.
void MfcProjectWriter::WriteMainDialog(const ChipClassWriter& chipClasses) {
    const std::vector<McuFileChip*> chips = ChipsWithCode();
    const std::vector<std::string>& names = chipClasses.GetClassNames();
    // The template dialog has room for four state buttons. With six chips, the first four get one,
    // yet all six are still declared and downloaded.
    const int states = int(std::min<std::size_t>(names.size(), 4));

    // Download.
    std::string download;
    // With no chips the loop body never runs, so front() is not called on an empty list.
    bool sameAddress = true;
    for (McuFileChip* c : chips)
        sameAddress = sameAddress && c->GetAddress() == chips.front()->GetAddress();
    // One chip, or several sharing an address, are loaded by a single primary configuration
    // through the first class. Differing addresses need the load order below.
    if (!names.empty() && (names.size() == 1 || sameAddress)) {
        download = "   m_" + names.front() + ".ExecutePrimaryConfig();";
    } else if (!names.empty()) {
        // Sorts indices instead of chips, so the result can address both the chips and the class
        // names. Load orders 3, 1, 2 give the indices 1, 2, 0. The stable sort keeps chips with
        // equal load order in model order.
        std::vector<std::size_t> order(chips.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return chips[a]->GetChip().GetLoadOrder() < chips[b]->GetChip().GetLoadOrder();
        });
        download = "   const BYTE loadOrder[] = \n   {\n";
        // The last element gets a space where the others get a comma, which keeps the comments
        // behind them aligned.
        for (std::size_t k = 0; k < order.size(); ++k)
            download += "      m_" + names[order[k]] + ".GetDeviceID()" +
                        (k + 1 < order.size() ? "," : " ") + "  // Load order " +
                        std::to_string(chips[order[k]]->GetChip().GetLoadOrder()) + "\n";
        // The array holds bytes, so sizeof in the generated code is also the number of chips.
        download +=
            "   };\n\n"
            "   // First initialize the devices to their proper ID's based on load order\n"
            "   DownloadManager::Instance()->InitializeChips(loadOrder, sizeof(loadOrder));\n";
        // The configuration follows the same order, after all device IDs have been set.
        for (std::size_t i : order)
            download +=
                "\n   // Configure the chip by using a full reconfiguration since its device "
                "ID has already\n   // been established.\n   m_" +
                names[i] + ".AppendFullReconfig();\n   m_" + names[i] + ".ExecuteReconfig();\n";
    }
    // A single chip resets itself; with several, the download manager resets them together.
    const std::string reset = names.size() == 1 ? "   m_" + names.front() + ".ExecuteReset();"
                                                : "   DownloadManager::Instance()->ResetChips();";
    std::string declarations, messageMap, implementations;
    // Button numbers count from 1 and names from 0, hence n - 1. The handler's name must be the
    // same in the declaration, the message map and the definition.
    for (int n = 1; n <= states; ++n) {
        const std::string& name = names[std::size_t(n - 1)];
        const std::string handler = "OnState" + name;
        declarations += "   afx_msg void " + handler + "();\n";
        messageMap += "   ON_COMMAND(IDC_STATE" + std::to_string(n) + ", " + handler + ")\n";
        implementations += "void WizardTemplateDlg::" + handler +
                           "()\n{\n"
                           "   // Append the full data to the reconfiguration stream.\n   //\n"
                           "   // Alternatively, this could also be done with data generated\n"
                           "   // from the State-driven C Code tool.\n   //\n   m_" +
                           name +
                           ".AppendFullReconfig();\n\n"
                           "   // Here any other dynamic change to the chip could be done prior\n"
                           "   // to executing the reconfiguration.\n\n"
                           "   // Execute the reconfiguration\n   m_" +
                           name + ".ExecuteReconfig();\n}\n\n";
    }
    const std::string p = m_identifier;
    std::string source = LoadTemplateText("MFC\\MainProject\\WizardTemplateDlg.cpp");
    // The inserted text still says WizardTemplateDlg; WriteText below turns it into the project's
    // class name. Inserting must therefore come first.
    ReplaceAll(source, "//[DownloadChips]", download);
    ReplaceAll(source, "//[Reset]", reset);
    ReplaceAll(source, "//[ChipStatesMessageMap]", messageMap);
    ReplaceAll(source, "//[ChipStatesImplementations]", implementations);
    WriteText(source, p + "/" + p + "Dlg.cpp");

    std::string includes, members;
    for (const std::string& name : names) {
        includes += IncludeLine(name + ".h");
        members += "   " + name + " m_" + name + ";\n";
    }
    std::string header = LoadTemplateText("MFC\\MainProject\\WizardTemplateDlg.h");
    ReplaceAll(header, "//[ChipIncludes]", includes);
    ReplaceAll(header, "//[ChipMembers]", members);
    ReplaceAll(header, "//[ChipStatesDeclarations]", declarations);
    WriteText(header, p + "/" + p + "Dlg.h");

    std::string resource = LoadTemplateText("MFC\\MainProject\\Resource.h");
    // The template defines all four ids, and the unused ones are removed. With two chips,
    // IDC_STATE4 with 1009 and IDC_STATE3 with 1008 go. The line is matched character by
    // character, spacing included, so a change in the template has to be repeated here.
    for (int n = 4; n > states; --n)
        ReplaceAll(resource,
                   "#define IDC_STATE" + std::to_string(n) + "                      " +
                       std::to_string(1005 + n),
                   "");
    WriteText(resource, p + "/Resource.h");

    std::string script = LoadTemplateText("MFC\\MainProject\\WizardTemplate.rc");
    // Removes the same buttons from the script. Their left edges are 55 apart from 15 on: 180 for
    // button 4 and 125 for button 3. As above, the text must match the template exactly.
    for (int n = 4; n > states; --n)
        ReplaceAll(script,
                   "    PUSHBUTTON      \"State" + std::to_string(n) + "\",IDC_STATE" +
                       std::to_string(n) + "," + std::to_string(15 + 55 * (n - 1)) + ",97,50,14",
                   "");
    // The remaining captions show the chip's real name, not the identifier made from it. The
    // quotes in the search keep IDC_STATE ids and similar text out of it.
    for (int n = 1; n <= states; ++n)
        ReplaceAll(script, "\"State" + std::to_string(n) + "\"",
                   "\"" + ChipClassWriter::ChipName(*chips[std::size_t(n - 1)]) + "\"");
    // Without any button the frame around them would stand empty, so it goes as well.
    if (states == 0)
        ReplaceAll(script, "    GROUPBOX        \"Chip States\",IDC_STATIC,7,80,236,45", "");
    WriteText(script, p + "/" + p + ".rc");
}

void MfcProjectWriter::WriteDownloadManager() {
    std::string initFirst, initSecond, shutFirst, shutSecond;
    // Calls are collected in two groups and joined afterwards. If A and C belong to the second
    // family and B to the first, the resulting order is B, A, C, for starting and shutting down
    // alike.
    for (McuFileChip* c : ChipsWithCode()) {
        const std::string family = c->GetChip().Clocks().Constants().name;
        // The second family's calls follow the first family's.
        std::string& init = c->IsNimb() ? initSecond : initFirst;
        std::string& shut = c->IsNimb() ? shutSecond : shutFirst;
        const McuNameChecker& names = c->Generation().names;
        init += "   " + ApiName(names, "Initialize" + family + "ReconfigData") + "(" +
                c->GetName() + ");\n";
        shut += "   " + ApiName(names, "Shutdown" + family + "ReconfigData") + "(" + c->GetName() +
                ");\n";
    }
    std::string text = LoadTemplateText("Common\\CCodeProject\\DownloadManager.cpp");
    ReplaceAll(text, "//[InitializeReconfigData]", initFirst + initSecond);
    ReplaceAll(text, "//[ShutdownReconfigData]", shutFirst + shutSecond);
    WriteText(text, "CCode/DownloadManager.cpp");
}

void MfcProjectWriter::WriteCCodeProjectFile() {
    // Indexed by m_studioVersion, which the constructor limits to 0, 1 or 2; the tables in
    // WriteProjectFiles follow the same order.
    static const char* const kTemplates[] = {"Common\\CCodeProject\\CCode60.dsp",
                                             "Common\\CCodeProject\\CCode2002.vcproj",
                                             "Common\\CCodeProject\\CCode2003.vcproj"};
    std::string text = LoadTemplateText(kTemplates[m_studioVersion]);
    const McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    // The template lists the C files under fixed names, which give way to the ones from the
    // options. This runs before the class files are inserted, so a class file whose name contains
    // one of the fixed names stays intact.
    ReplaceAll(text, "ApiCode.c", CheckedBaseName(files.apiC) + ".c");
    ReplaceAll(text, "ApiCode.h", CheckedBaseName(files.apiH) + ".h");
    ReplaceAll(text, "CAMCode.c", CheckedBaseName(files.modC) + ".c");
    ReplaceAll(text, "CAMCode.h", CheckedBaseName(files.modH) + ".h");
    std::string headerMarker, sourceMarker;
    // Makes one file entry in the syntax of the project: a source block for the .dsp format, an
    // XML element for .vcproj.
    auto entry = [&](const std::string& name) {
        if (m_studioVersion == 0)
            return "\r\n# Begin Source File" + std::string(10, ' ') + "\r\nSOURCE=.\\" + name +
                   std::string(17, ' ') + "\r\n# End Source File" + std::string(12, ' ') + "\r\n";
        return "<File" + std::string(25, ' ') + "\r\n\tRelativePath=\"" + name + "\">" +
               std::string(8, ' ') + "\r\n</File>" + std::string(23, ' ') + "\r\n";
    };
    // The markers are the ends of the filter declarations for header and source files. An entry
    // placed right behind one lands in that filter's group.
    if (m_studioVersion == 0) {
        headerMarker = "# PROP Default_Filter \"h;hpp;hxx;hm;inl\"";
        sourceMarker = "# PROP Default_Filter \"cpp;c;cxx;rc;def;r;odl;idl;hpj;bat\"";
    } else {
        headerMarker = "Filter=\"h;hpp;hxx;hm;inl;inc\">";
        sourceMarker = "Filter=\"cpp;c;cxx;def;odl;idl;hpj;bat;asm\">";
    }
    auto insertAfter = [&](const std::string& marker, const std::string& name) {
        // Uses the first match; without one, the text stays as it is.
        const std::size_t at = text.find(marker);
        if (at != std::string::npos)
            text.insert(at + marker.size(), entry(name));
    };
    // Every entry goes directly behind the marker and so ahead of the earlier ones: A.h followed
    // by B.h appears as B.h, A.h.
    for (const std::string& h : m_headers)
        insertAfter(headerMarker, h);
    for (const std::string& s : m_sources)
        insertAfter(sourceMarker, s);
    WriteText(text, m_studioVersion == 0 ? "CCode/CCode.dsp" : "CCode/CCode.vcproj");
}

// Writes the project files of the C code, the application and the port library, and the workspace
// that opens them together.
void MfcProjectWriter::WriteProjectFiles() {
    WriteCCodeProjectFile();
    const std::string p = m_identifier;
    static const char* const kWorkspace[] = {
        "MFC\\WizardTemplate60.dsw", "MFC\\WizardTemplate2002.sln", "MFC\\WizardTemplate2003.sln"};
    static const char* const kApplication[] = {"MFC\\MainProject\\WizardTemplate60.dsp",
                                               "MFC\\MainProject\\WizardTemplate2002.vcproj",
                                               "MFC\\MainProject\\WizardTemplate2003.vcproj"};
    static const char* const kPortIO[] = {"Common\\PortIO\\PortIO60.dsp",
                                          "Common\\PortIO\\PortIO2002.vcproj",
                                          "Common\\PortIO\\PortIO2003.vcproj"};
    // Version 0 uses the .dsw and .dsp formats, the other two .sln and .vcproj. The extension has
    // to agree with the template picked by the same number.
    const bool old = m_studioVersion == 0;
    // The workspace lies directly in the project root, so its name has no folder.
    m_projectFileName = p + (old ? ".dsw" : ".sln");
    CopyTextTemplate(kWorkspace[m_studioVersion], m_projectFileName);
    CopyTextTemplate(kApplication[m_studioVersion], p + "/" + p + (old ? ".dsp" : ".vcproj"));
    CopyTextTemplate(kPortIO[m_studioVersion], old ? "PortIO/PortIO.dsp" : "PortIO/PortIO.vcproj");
}
