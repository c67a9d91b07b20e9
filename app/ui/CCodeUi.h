// CCodeUi: KD20's C code commands, bound to the command table:
//   33139 Algorithmic Method...  (menu "&Dynamic Config.") the Generate C Code
//                                dialog (ccode/ui/McuWriteCodeDlg.h)
//   33140 the C code generation options (not in the menu)
//   33141 CAM C Code Functions, the C code browser (not in the menu)
//   33164 Visual C++ Prototype... (menu "&Dynamic Config.") the host project
//                                export (ccode/ui/VisualCppDlg.h)
// The windows are those of ccode/ui; this gives them the document (its path
// and modified flag) and the program's last folder, and the C files' headers
// the document's title after "Circuit:   ".
#pragma once

#include "ccode/ui/McuUiContext.h"

class CKD20App;
class CommandTable;

class CCodeUi {
public:
    explicit CCodeUi(CKD20App& app);

    void Bind(CommandTable& commands);
    void GenerateCCode();
    void GenerationOptions();
    void CamFunctions();
    void VisualCppPrototype();
    McuUiContext Context() const;

private:
    CKD20App& m_app;
};
