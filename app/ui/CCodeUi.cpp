/*
 * Turns four command ids into modal windows. Each handler builds a fresh context of callbacks into
 * the application, hands it to a dialog on the stack and runs that through Feedback(). The circuit
 * title takes another path: a shared singleton, refreshed whenever the document's title changes.
 */
#include "app/ui/CCodeUi.h"

#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/ui/McuBrowser.h"
#include "ccode/ui/McuOutputSettingsDlg.h"
#include "ccode/ui/McuWriteCodeDlg.h"
#include "ccode/ui/VisualCppDlg.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"

using namespace kd20;

CCodeUi::CCodeUi(CKD20App& app) : m_app(app) {
    // Every C file written from here (Generate C Code, the host project, the
    // state-driven code) names the open circuit in its header.
    if (CKD20Doc* doc = app.Document()) {
        const auto follow = [doc] {
            Singleton<McuFileHeaderEnvironment>::Instance().circuitTitle = doc->GetFileTitle();
        };
        // The document is also the connection's context object, so the captured pointer is not
        // used once the document is destroyed.
        QObject::connect(doc, &CKD20Doc::titleChanged, doc, follow);
        // The signal reports later changes only; this call sets the title the document already
        // has.
        follow();
    }
}

McuUiContext CCodeUi::Context() const {
    McuUiContext context;
    context.parent = m_app.MainFrame();
    // Looked up at each call, not captured; without a document the path is empty.
    context.documentPath = [this] {
        return m_app.Document() ? m_app.Document()->GetPathName() : std::string();
    };
    context.lastFolder = [this] { return m_app.GetLastFolder(); };
    context.setModified = [this] {
        if (m_app.Document())
            m_app.Document()->SetModifiedFlag(true);
    };
    return context;
}

void CCodeUi::Bind(CommandTable& commands) {
    // The handlers keep this pointer, so the object must outlive their last execution.
    commands.SetHandler(ID_ALGORITHMIC_METHOD, [this] { GenerateCCode(); });
    commands.SetHandler(ID_GENERATION_OPTIONS, [this] { GenerationOptions(); });
    commands.SetHandler(ID_CAM_FUNCTIONS, [this] { CamFunctions(); });
    commands.SetHandler(ID_VISUAL_CPP, [this] { VisualCppPrototype(); });
}

void CCodeUi::VisualCppPrototype() {
    VisualCppDlg sheet(Context(), m_app.GetProfile());
    Feedback().RunDialog(sheet);
}

void CCodeUi::GenerateCCode() {
    McuWriteCodeDlg dialog(Context());
    Feedback().RunDialog(dialog);
}

void CCodeUi::CamFunctions() {
    McuSettingsDlg dialog(Context());
    Feedback().RunDialog(dialog);
}

void CCodeUi::GenerationOptions() {
    McuOutputSettingsDlg sheet(Context());
    Feedback().RunDialog(sheet);
}
