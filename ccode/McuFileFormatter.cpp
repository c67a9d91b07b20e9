/*
 * Builds the fixed text around generated C code by appending to a string that the caller owns. The
 * guard object opens its include guard on construction and closes it on destruction, so text
 * appended during its lifetime lands between the two. The header block takes the circuit title,
 * clock and version from a shared environment object, where a set function replaces the default
 * source.
 */
#include "ccode/McuFileFormatter.h"

#include <cctype>
#include <iomanip>
#include <locale>
#include <sstream>

#include "foundation/Singleton.h"
#include "foundation/Version.h"

std::string McuFileGuards::GuardName(const std::string& name) {
    std::string guard = name + "_h";
    // The cast matters because toupper is undefined for negative char values, which non-ASCII
    // bytes can have. "ApiCode" gives "APICODE_H".
    for (char& c : guard)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return guard;
}

McuFileGuards::McuFileGuards(std::string& text, const std::string& name)
    : m_text(text), m_guard(GuardName(name)) {
    m_text += "#ifndef " + m_guard + "\n#define " + m_guard + "\n\n";
}

// Writes through the stored reference, so the string must outlive this object.
McuFileGuards::~McuFileGuards() {
    m_text += "#endif /* " + m_guard + " */\n";
}

std::string McuFileHeader::FormatDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream out;
    // Keeps month names and AM/PM independent of the global locale; 15:05 prints as "03:05 PM".
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%B %d, %Y:  %I:%M %p");
    return out.str();
}

McuFileHeader::McuFileHeader(std::string& text, const std::string& fileName,
                             const std::string& title, bool showCircuit) {
    const McuFileHeaderEnvironment& env = Singleton<McuFileHeaderEnvironment>::Instance();
    const std::time_t now = env.now ? env.now() : std::time(nullptr);
    const std::string version = env.versionText ? env.versionText() : GetAppVersionText();
    using F = McuFileFormatter;
    auto line = [&](const std::string& t, const char* style, int alignment, int delimiter) {
        text += F::FormatCommentLine(t, BannerStyle(style), 0, 70, alignment, delimiter, 2);
    };
    line("", "***", F::kFill, F::kTopCorner);
    line(title, "***", F::kCentre, F::kStyleBorders);
    line("", "*-*", F::kFill, F::kStyleBorders);
    line("", "***", F::kBlank, F::kStyleBorders);
    line("File:      " + fileName, "***", F::kLeft, F::kStyleBorders);
    // Without the circuit line the block is one line shorter.
    if (showCircuit)
        line("Circuit:   " + env.circuitTitle, "***", F::kLeft, F::kStyleBorders);
    line("Generated: " + FormatDate(now), "***", F::kLeft, F::kStyleBorders);
    line("Version:   " + version, "***", F::kLeft, F::kStyleBorders);
    line("", "***", F::kBlank, F::kStyleBorders);
    line("", "***", F::kFill, F::kBottomCorner);
    text += "\n";
}
