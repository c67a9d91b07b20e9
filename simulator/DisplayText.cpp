/*
 * Keeps the state of the modal text dialog: the window calls OnRun or OnStep while DoModal waits
 * in RunModal.
 */
#include "simulator/DisplayText.h"

#include <utility>

DisplayText::DisplayText(std::string shown) : text(std::move(shown)) {}

std::string DisplayText::FormatLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        // In "a\r\nb" the gap between the two break characters is empty and dropped, giving
        // "a\r\nb\r\n".
        if (end > start) {
            out.append(text, start, end - start);
            out += "\r\n";
        }
        start = end + 1;
    }
    return out;
}

void DisplayText::OnRun() {
    runFlag = 1;
    result = kResultOk;
    closed = true;
}

void DisplayText::OnStep() {
    runFlag = 0;
    result = kResultOk;
    closed = true;
}

int DisplayText::DoModal(DisplayTextWindow& window) {
    // Preset, so closing without a button reports cancel.
    result = kResultCancel;
    closed = false;
    window.RunModal(*this);
    closed = true;
    return result;
}
