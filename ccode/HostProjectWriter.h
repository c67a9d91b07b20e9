// The host project export ("Visual C++ Prototype..."): writes into an empty
// folder a complete host-side project for one of three studio versions, a
// dialog application that downloads the circuit's configuration to the
// development board and reconfigures its chips through the generated C code.
//
// Everything comes from the templates the program carries (HostTemplates,
// built from ccode/hosttemplates) and from the four C texts of McuFileWriter.
// Text templates have CR LF line ends; the lines the writers generate end with
// a line feed alone. WIZARDTEMPLATE becomes the project identifier in capitals,
// WizardTemplate the identifier; markers (//[Name] lines) take generated text.
//
// Folder tree below the root folder ({P} the project identifier): CCode/ (the
// generated C files, chip and CAM classes, download manager, chip RAM helper),
// PortIO/ and PortIO/res/ (the port library), {P}/ and {P}/res/ (the dialog
// application), {P}.dsw or {P}.sln in the root.
//
// Every failure is thrown as a KvError carrying the message to show; files and
// folders written before stay. Every path written is checked to stay inside the
// root folder: the project identifier and the class names are C identifiers,
// and the four C base names may not hold a folder, "..", or be empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ccode/McuFileWriter.h"

class McuFileChip;
class McuFileCode;
class McuFileFunction;
class McuFileModule;

// One template carried by the program: its name ("MFC\MainProject\Resource.h"),
// bytes and size (the bytes are followed by a zero).
struct HostTemplate {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};
const HostTemplate* HostTemplates(std::size_t& count);

// "" when the name can name a project (letters and digits of the ASCII set,
// blanks, underscores; not empty), else the message that says why not.
std::string HostProjectNameError(const std::string& name);

// The versions of the studio, in list order.
enum HostStudioVersion : int { kStudio60 = 0, kStudio2002 = 1, kStudio2003 = 2 };

class ProjectWriter {
public:
    // root: the project folder (a "/" is added when it lacks one). Throws
    // KvError for a project name HostProjectNameError refuses.
    ProjectWriter(const std::string& root, const std::string& projectName);
    virtual ~ProjectWriter() = default;

    const std::string& GetRoot() const { return m_root; }
    const std::string& GetProjectName() const { return m_projectName; }
    const std::string& GetIdentifier() const { return m_identifier; }

    // Makes sure the folder and its parents exist below the root.
    void CreateFolder(const std::string& relative) const;
    // The template as text with CR LF line ends; KvError when there is none.
    static std::string LoadTemplateText(const std::string& name);
    // The template's bytes unchanged; KvError when there is no such template.
    static std::string LoadTemplateBytes(const std::string& name);
    // Replaces the placeholders, then creates or truncates root + relative.
    void WriteText(std::string text, const std::string& relative) const;
    void CopyTextTemplate(const std::string& name, const std::string& relative) const;
    void CopyBinaryTemplate(const std::string& name, const std::string& relative) const;
    // Runs the generator and writes the four C files into CCode/; throws
    // "There are no reconfigurable chips with CAMs that have C Code enabled."
    // when no chip has C code.
    void GenerateCCode();
    // The system's text for an error number, or "Unspecified error.".
    static std::string SystemErrorText(int error);

    // root + relative, refused (KvError) when it would leave the root.
    std::string Resolve(const std::string& relative) const;
    // Writes bytes to root + relative unchanged.
    void WriteBytes(const std::string& bytes, const std::string& relative) const;

    McuFileWriter& GetGenerator() { return m_generator; }

protected:
    std::string m_root;
    std::string m_projectName;
    std::string m_identifier;
    McuFileWriter m_generator;
};

// The class files of the C code project: one class per chip with C code
// (from the ChipTemplate templates) and one per CAM with C code. Each file
// goes into CCode/ and its name into the project's header or source list.
class ClassFileWriter {
public:
    ClassFileWriter(const ProjectWriter& project, std::vector<std::string>& headers,
                    std::vector<std::string>& sources);

protected:
    void WriteFile(const std::string& text, const std::string& file);
    const ProjectWriter& m_project;
    std::vector<std::string>& m_headers;
    std::vector<std::string>& m_sources;
};

class ChipClassWriter : public ClassFileWriter {
public:
    using ClassFileWriter::ClassFileWriter;
    void Write(const McuFileCode& model);
    std::string CamIncludes(const McuFileChip& c) const;
    std::string CamMembers(const McuFileChip& c) const;
    const std::vector<std::string>& GetClassNames() const { return m_classNames; }
    // The chip's name on the sheet as a C identifier (its generation's names).
    static std::string ClassName(const McuFileChip& c);
    static std::string ChipName(const McuFileChip& c);

private:
    std::vector<std::string> m_classNames;
};

class CamClassWriter : public ClassFileWriter {
public:
    using ClassFileWriter::ClassFileWriter;
    void Write(const McuFileCode& model);
    // Chip name, blank, instance name as a C identifier (the generation's names).
    static std::string ClassName(const McuFileModule& m);
    static std::string MemberName(const McuFileModule& m);
    std::string MethodHead(const McuFileFunction& f, bool qualified) const;
    static std::string MethodBody(const McuFileFunction& f);

private:
    void WriteMethods(const McuFileModule& m);
    std::string m_className, m_header, m_source;
};

// The dialog-application project ("MFC Application").
class MfcProjectWriter : public ProjectWriter {
public:
    MfcProjectWriter(const std::string& root, const std::string& projectName, int studioVersion);
    // Writes the whole project; throws KvError with the message to show.
    void Write();
    // Root folder + project file name (the root alone before Write).
    std::string GetProjectFilePath() const { return m_root + m_projectFileName; }
    const std::vector<std::string>& GetGeneratedHeaders() const { return m_headers; }
    const std::vector<std::string>& GetGeneratedSources() const { return m_sources; }

    void WriteMainDialog(const ChipClassWriter& chips);
    void WriteDownloadManager();
    void WriteProjectFiles();
    void WriteCCodeProjectFile();

private:
    std::vector<McuFileChip*> ChipsWithCode() const;
    int m_studioVersion;
    std::string m_projectFileName;
    std::vector<std::string> m_headers, m_sources;
};
