/*
 * Turns table values into the text of a LUT file and parses such text back, stopping at the first
 * token that is no number.
 */
#include "automation/LutFile.h"

#include "foundation/CFormat.h"

#include <cstdlib>

namespace automation {

std::string LutFileText(const std::vector<double>& values) {
    std::string text;
    for (double v : values)
        text += CFormat("%5.3f,\r\n", v);
    return text;
}

bool ReadLutFileValues(const std::string& text, int count, std::vector<double>& values,
                       int& badValue) {
    CLocaleScope cLocale;
    values.clear();
    std::size_t start = 0;
    while (start <= text.size() && static_cast<int>(values.size()) < count) {
        std::size_t end = text.find_first_of(" ,|\t\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string token = text.substr(start, end - start);
        // After the last token this passes text.size(), which ends the loop.
        start = end + 1;
        const std::size_t first = token.find_first_not_of(" \t\r");
        // In "0.500,\r\n" the lone carriage return between comma and line feed trims to nothing
        // and is skipped.
        if (first == std::string::npos)
            continue;
        token = token.substr(first, token.find_last_not_of(" \t\r") - first + 1);
        char* rest = nullptr;
        const float value = std::strtof(token.c_str(), &rest);
        // "abc" converts nothing and "1.5x" leaves a rest; both are refused. After two good values
        // badValue is 3.
        if (rest == token.c_str() || *rest != '\0') {
            badValue = static_cast<int>(values.size()) + 1;
            return false;
        }
        values.push_back(value);
    }
    return true;
}

} // namespace automation
