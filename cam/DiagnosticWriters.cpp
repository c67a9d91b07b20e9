/*
 * Appends texts line by line to files for a later comparison, and tells the user in a message box
 * when a file cannot be opened.
 */
#include "cam/DiagnosticWriters.h"

#include "foundation/CFormat.h"
#include "foundation/RtfMessage.h"

#include <fstream>
#include <sstream>

namespace {

// getline drops the line breaks, which AppendLinesToFile puts back. "a\nb\n" gives two lines, not
// a third empty one.
LineArray LinesOf(const std::string& text) {
    LineArray lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

bool AppendLinesToFile(const std::string& path, const LineArray& lines) {
    const std::string prefix = "Error detected:   ";
    if (path.empty()) {
        ShowMessageBox(prefix + "You did not specify an output file name.\n", nullptr, kMbOk);
        return false;
    }
    std::ofstream out(path, std::ios::app);
    if (!out) {
        ShowMessageBox(prefix + CFormat("Can't open output file %s\n", path.c_str()), nullptr,
                       kMbOk);
        return false;
    }
    for (const std::string& line : lines)
        out << line << '\n';
    // Flushing here brings a failed write into the result; otherwise it would surface in the
    // destructor, where nobody sees it.
    return static_cast<bool>(out.flush());
}

void DumpTextPair(const std::string& first, const std::string& second) {
    AppendLinesToFile("dump1.txt", LinesOf(first));
    AppendLinesToFile("dump2.txt", LinesOf(second));
}
