// McuModFileMaker: the CAM-functions header and source of one generation,
// from the file model: per CAM type a banner "<module id>.cam", then under a
// banner per C code variable the functions enabled through it, then the
// functions needed only because others call them ("Required Functions For").
// Each function has a box with its name, declaration, description and the CAM
// instances that use it; the header receives the declaration, the source the
// definition. A function that a later variable of the same type selects again
// is written a second time inside a comment (its body replaced by a NOTE), so
// that it is listed under every variable while compiled once.
//
// A "/*" that would stand inside an open comment (a line opening a comment
// while the text is still inside the comment of such a repeat, or the fill
// "/" of a banner followed by its "*\") is written as two blanks: a C comment
// does not nest, so the text means the same and compilers do not warn of
// "/*" within a comment.
#pragma once

#include <set>
#include <string>

#include "ccode/McuFileCode.h"
#include "ccode/McuGeneration.h"

class McuModFileMaker {
public:
    // The CAM-functions files of the generation's model.
    explicit McuModFileMaker(McuGeneration& generation) : m_model(&generation.model) {}
    virtual ~McuModFileMaker() = default;

    // camHeader, camSource, apiHeader: base names without extension.
    void Write(const std::string& camHeader, const std::string& camSource,
               const std::string& apiHeader);
    void GetText(std::string& header, std::string& source) const {
        header = m_header;
        source = m_source;
    }

private:
    void WriteFunctions();
    void WriteType(const McuFileType& type);
    void WriteVariableFunctions(const McuFileVariable& variable, std::set<std::string>& written);
    void WriteFunctionBody(const McuFunction& f, int indent, bool inComment);
    static std::string InstanceTable(const McuFileFunction& f);

    std::string m_header;
    std::string m_source;
    bool m_lastBodyCommented = false;
    McuFileCode* m_model;
};

// Rewrites every "/*" that stands inside a block comment of C text as two blanks
// (string and character literals and line comments are left alone).
std::string UnnestComments(const std::string& text);
