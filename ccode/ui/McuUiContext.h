// What the C code windows need of the program that shows them (KD20 installs
// it: app/ui/CCodeUi.h): the parent window, the active document's path and
// modified flag, and the program's last folder.
#pragma once

#include <functional>
#include <string>

class QWidget;

struct McuUiContext {
    QWidget* parent = nullptr;
    // The circuit file's path; empty for a circuit never saved.
    std::function<std::string()> documentPath;
    // The last folder of the profile (by default the Circuits folder), "/" at the end.
    std::function<std::string()> lastFolder;
    // Marks the active document modified.
    std::function<void()> setModified;

    void SetModified() const {
        if (setModified)
            setModified();
    }
};
