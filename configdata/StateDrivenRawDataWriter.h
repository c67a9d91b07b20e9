// StateDrivenRawDataWriter: state-driven configurations as text files of their
// configuration streams, in KHF text (OutputKHF) or C-formatted text.
//
// Per chip address a, in the output folder:
//   all in one file    "StateDrivenOutput_Address1_<a>.txt":
//                        the banner "Primary Configurations" (style "***",
//                        width 80, one blank framed line above and below),
//                        each primary block under its banner "<label> (<n>
//                        bytes)" (style "|-|", no blank lines) with 5 leading
//                        and 1 trailing dummy bytes, then "Transition
//                        Configurations" and each transition block under
//                        "<label> (<n> bytes)" with 1 trailing dummy byte;
//                        both section banners even when a section is empty
//   separate files     the folder "StateDrivenOutput_Address1_<a>/" with
//                        "(Primary) <file name>.khf" per primary block and
//                        "<file name>.khf" per transition block (".khf" also
//                        for C-formatted text); two blocks whose file names
//                        are equal get " (2)", " (3)", ... before ".khf"
//
// Everything is built in memory first (the output map, by path). A folder
// that cannot be created ends the run before anything is written, with a
// message naming it. Files are written one by one, each safely (a temporary
// file renamed over the old one); a file that cannot be written is reported
// with its path and the reason, the files written before it stay.
#pragma once

#include <map>
#include <string>

#include "configdata/StateDrivenGeneration.h"

class StateDrivenRawDataWriter : public StateDrivenWriter {
public:
    StateDrivenRawDataWriter() = default;

    // Builds the output map (the image errors and the notes are shown at the
    // end). False, after showing why, when an output folder cannot be made.
    bool Generate();
    bool AnyOutputFileExists() const;
    // The text of one block's stream ("\n" line ends).
    static std::string BlockText(const ChipConfigData& data, bool primary);
    const std::map<std::string, std::string>& GetOutput() const { return m_output; }
    const std::string& GetNotes() const { return m_notes; }
    const std::string& GetErrors() const { return m_errors; }

    // The Generate button's run: Generate, the question when a file exists,
    // the files, "Code Generated Successfully".
    StateDrivenRunResult Run();

private:
    std::string SummaryText(const std::vector<OutputBlock>& primaries,
                            const std::vector<OutputBlock>& transitions) const;

    std::map<std::string, std::string> m_output;
    std::string m_folder;
    std::string m_notes;
    std::string m_errors;
};
