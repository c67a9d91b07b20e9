#include "app/NewCamCommand.h"

#include <filesystem>

#include "app/EditState.h"
#include "app/ViewState.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"

// ---- Command and CommandManager ---------------------------------------------------------

bool Command::Run(std::unique_ptr<Command> command) {
    const int result = command->Execute(); // an exception deletes it on the way out
    auto& manager = Singleton<CommandManager>::Instance();
    switch (result) {
    case kDone:
        manager.Push(std::move(command));
        return true;
    case kFailed:
        return false;
    case kPending:
        manager.SetPending(std::move(command));
        return true;
    default:
        return true;
    }
}

CommandManager::~CommandManager() {
    Clear();
}

void CommandManager::EraseFront(std::size_t count) {
    for (std::size_t i = 0; i < count && !m_history.empty(); ++i) {
        m_history.front()->Discard(true);
        m_history.pop_front();
    }
}

void CommandManager::Push(std::unique_ptr<Command> command) {
    if (!m_history.empty() && m_undoPosition != 0 && !m_pending) {
        EraseFront(m_undoPosition);
        m_undoPosition = 0;
    }
    m_history.push_front(std::move(command));
    m_undoPosition = 0;
}

void CommandManager::CompletePending(bool placed, int point) {
    std::unique_ptr<Command> p = std::move(m_pending);
    if (!p)
        return;
    p->Complete(placed, point);
    if (placed)
        Push(std::move(p));
}

void CommandManager::Clear() {
    for (std::size_t i = 0; i < m_history.size(); ++i)
        m_history[i]->Discard(i < m_undoPosition);
    m_history.clear();
    m_undoPosition = 0;
}

// ---- NewCAMCmd ----------------------------------------------------------------------------

namespace {

// The device point that a CAM placed by dragging waits at: far off the sheet.
constexpr long kOffSheet = -10000;

// Whether no object of the circuit other than the one with the id goes by the name.
bool IsNameFree(const std::string& name, int objectId) {
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if ((*it)->GetObjectId() != objectId && (*it)->GetUserVisibleInstanceName() == name)
            return false;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetObjectId() != objectId && c->GetName() == name)
            return false;
    return true;
}

} // namespace

NewCAMCmd::~NewCAMCmd() {
    DeleteCam(); // only a CAM the registry never took
}

void NewCAMCmd::SetSource(ViewHost& view, const std::string& path, bool dragPlacement,
                          bool fromAutomation) {
    m_view = &view;
    m_path = path;
    m_dragPlacement = dragPlacement;
    m_fromAutomation = fromAutomation;
}

void NewCAMCmd::ReportError(const std::string& plain, const std::string& rich) {
    if (m_fromAutomation)
        throw KvError(plain);
    if (!rich.empty())
        ShowRtfMessage(rich, nullptr, "KorvaneDesigner2", kMbOk | kMbIconStop, true, "");
    else
        ShowMessageBox(plain, "KorvaneDesigner2", kMbOk | kMbIconStop);
}

void NewCAMCmd::DeleteCam() {
    if (m_cam && m_ownsCam) {
        delete m_cam;
        m_cam = nullptr;
    }
    m_ownsCam = false;
}

bool NewCAMCmd::ReadCamFile() {
    std::string required;
    const std::string escaped = EscapeRtfText(m_path);
    const std::string frame = RtfHeader();
    if (m_cam->CheckRequiredProgramVersion(m_path, required) == 0) {
        DeleteCam();
        std::string name = std::filesystem::path(m_path).filename().string();
        for (std::size_t at; (at = name.find(".cam")) != std::string::npos;)
            name.erase(at, 4);
        ReportError("CAM \"" + name + "\" was not found or is not correctly formatted.",
                    frame + "\\cf10Read Error.\\cf0\\par\n CAM \\b " + escaped +
                        " \\b0 is not a correctly formatted CAM. \\par\n\\cf10 Read Aborted "
                        "\\cf0." +
                        std::string(kRtfClosing));
        return false;
    }
    const std::string program = m_view->GetSheet().GetProgramVersion();
    if (CompareVersionStrings(required, program) == 1) {
        DeleteCam();
        const std::size_t slash = m_path.find_last_of("/\\");
        const std::string tail = slash == std::string::npos ? m_path : m_path.substr(slash);
        ReportError("Unable to read CAM " + tail + " with version " + program +
                        " of KorvaneDesigner2.\nThis CAM requires KorvaneDesigner2 version " +
                        required + " or greater.",
                    frame + "\\cf10Read Error.\\cf0\\par\nUnable to read CAM \\b " + escaped +
                        " \\b0 with version " + program + " of KorvaneDesigner2.\\par\n" +
                        "\\cf3 This CAM requires KorvaneDesigner2 version " + required +
                        " or greater.\\cf0\\par\n\\cf10 Read Aborted \\cf0." +
                        std::string(kRtfClosing));
        return false;
    }
    return true;
}

void NewCAMCmd::LoadAndConfigure() {
    SchematicSheet& sheet = m_view->GetSheet();
    if (!sheet.GetActiveChip(true)) {
        ReportError(kNoChip, "");
        return;
    }
    m_view->SetWaitCursor(true);
    // The load's text stands while the wait cursor does; then the status bar
    // says again what it said (a tool's progress text, or the idle text).
    const std::string statusBefore = sheet.GetLayer().GetStatusText();
    sheet.GetLayer().SetStatusText(kLoading);
    auto endLoad = [&] {
        m_view->SetWaitCursor(false);
        sheet.GetLayer().SetStatusText(statusBefore);
    };
    std::string message;
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_path, error)) {
        message = "CAM not found:  " + m_path;
    } else {
        sheet.MakeActive();
        m_cam = new CAMg("CAMg_" + std::to_string(Singleton<CAMManager>::Instance().GetCount()),
                         &sheet);
        m_ownsCam = true;
        if (!ReadCamFile()) {
            endLoad();
            return;
        }
        m_cam->SetGrafUtil(&sheet.GetLayer());
        if (m_cam->LoadCAMFromFile(m_path) != 0) {
            message = m_cam->GetMessageText();
            if (message.empty())
                message = m_cam->GetReadErrorText();
            if (message.empty())
                message = "CAM \"" + m_path + "\" was not found or is not correctly formatted.";
        }
    }
    endLoad();
    if (!message.empty()) {
        if (m_cam)
            m_cam->SaveReadLogFile("load_error.txt");
        DeleteCam();
        ReportError(message, "");
        return;
    }
    // Named after its module id: the first name that no other CAM and no
    // chip of the circuit has (the new CAM belongs to no chip yet).
    m_cam->SetUserVisibleInstanceName(
        MakeUniqueObjectName(m_cam->GetModuleId(), m_cam->GetObjectId(), IsNameFree));
    // A CAM placed by dragging waits off the sheet and follows the pointer
    // (as pasted objects and a new chip do): it shows only where it is
    // dropped. Otherwise it stays at the pointer when that is over the view,
    // else at the visible part's corner.
    IPoint at = m_view->GetCursorPosition();
    const ISize client = sheet.GetLayer().GetClientSize();
    if (m_dragPlacement)
        at = IPoint{kOffSheet, kOffSheet};
    else if (at.x < 0 || at.y < 0 || at.x >= client.cx || at.y >= client.cy)
        at = IPoint{20, 20};
    m_cam->MoveTo(sheet.GetLayer().DeviceToWorld(at.x, at.y, true));
    m_cam->SetAcceptParametersSilently(m_fromAutomation || m_startedByDrag || !m_showDialog ? 1 : 0);
    const int result = m_cam->DoModal();
    m_view->UpdateNow();
    if (result != 1) {
        DeleteCam();
        return;
    }
    Singleton<CAMManager>::Instance().AddCam(m_cam);
    m_ownsCam = false;
    sheet.LayOut();
    sheet.BuildObjectRectList();
    if (!m_dragPlacement)
        return;
    // The default edit state picks the CAM up under the pointer.
    auto* edit = dynamic_cast<EditState*>(m_view->GetState());
    if (!edit) {
        m_view->SetState(std::make_unique<EditState>(*m_view));
        edit = static_cast<EditState*>(m_view->GetState());
    }
    edit->StartCamPlacement(m_cam);
}

namespace {
std::function<void()>& EndObserver() {
    static std::function<void()> observer;
    return observer;
}
void TellEnd() {
    if (EndObserver())
        EndObserver()();
}
} // namespace

void NewCAMCmd::SetEndObserver(std::function<void()> observer) {
    EndObserver() = std::move(observer);
}

int NewCAMCmd::Execute() {
    int result = kFailed;
    try {
        result = ExecuteOnce();
    } catch (...) {
        TellEnd();
        throw;
    }
    if (result != kPending)
        TellEnd();
    return result;
}

int NewCAMCmd::ExecuteOnce() {
    LoadAndConfigure();
    if (!m_cam)
        return kFailed;
    if (m_dragPlacement) {
        auto* edit = dynamic_cast<EditState*>(m_view->GetState());
        if (!edit || edit->GetDraggedCam() != m_cam) {
            Complete(false, 0);
            return kFailed;
        }
        // The edit state says when the CAM was dropped or the drag abandoned;
        // the command completes on the window's thread afterwards.
        ViewHost* view = m_view;
        edit->SetPlacementListener([view](bool placed) {
            view->Post([placed] {
                Singleton<CommandManager>::Instance().CompletePending(placed, 0);
            });
        });
        return kPending;
    }
    m_view->InvalidateAll();
    m_view->UpdateNow();
    return kDone;
}

void NewCAMCmd::Complete(bool placed, int) {
    m_view->InvalidateAll();
    if (placed) {
        m_placed = true;
        // Dragged out of a chooser: the dialog skipped before the drag opens now.
        if (m_cam && m_startedByDrag && m_showDialog) {
            m_cam->SetAcceptParametersSilently(0);
            const int result = m_cam->DoModal();
            if (result != 2)
                if (chip* owner = m_cam->GetOwnerChip())
                    if (ChipResourcePanel* panel = owner->GetResourcePanel())
                        panel->SetDirty();
        }
    } else if (m_cam) {
        // Abandoned: the CAM goes.
        if (Singleton<CAMManager>::Instance().Contains(m_cam))
            Singleton<CAMManager>::Instance().DeleteCam(m_cam);
        else
            DeleteCam();
        m_cam = nullptr;
        m_view->GetSheet().BuildObjectRectList();
    }
    m_view->UpdateNow();
    TellEnd();
}

void NewCAMCmd::Discard(bool undone) {
    if (undone && m_cam) {
        if (Singleton<CAMManager>::Instance().Contains(m_cam))
            Singleton<CAMManager>::Instance().DeleteCam(m_cam);
        else
            DeleteCam();
        m_cam = nullptr;
    }
}
