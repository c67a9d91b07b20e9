/*
 * Connects the configuration commands to the program: Bind routes the menu commands to m_commands,
 * which is given this object as its host for file names, addresses, status text and the selection.
 * The questions are put as dialogs through Feedback(), and a cancelled write or address dialog
 * comes back as an empty optional. The commands share one port object, m_io, which the destructor
 * closes.
 */
#include "app/ui/ConfigurationUi.h"

#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "document/SchematicSheet.h"

#include "circuit/ChipManager.h"
#include "configdata/UsbBoards.h"
#include "configdata/ui/WriteConfigDialogs.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "app/SelectionManager.h"
#include "foundation/ui/UiFeedback.h"

#include <QApplication>

#include <filesystem>

using namespace kd20;

// Members are built in the order of their declaration: m_io takes the two transports and
// m_commands takes m_io, so that order must be kept in the class.
ConfigurationUi::ConfigurationUi(CKD20App& app)
    : m_app(app), m_io(m_serial, &m_usb, LoadUsbBoards(UsbBoardsPath()).boards),
      m_commands(*this, m_io, app.GetPreferences()) {
    isSelected = [](const chip& c) {
        return Singleton<SelectionManager>::Instance().IsSelected(&c);
    };
    selectionIsEmpty = [] { return Singleton<SelectionManager>::Instance().IsEmpty(); };
}

ConfigurationUi::~ConfigurationUi() {
    // The transports still exist here, because members are destroyed only after this body has run.
    m_io.ClosePort();
}

void ConfigurationUi::Bind(CommandTable& c) {
    // Asks for the chips at each state query, so the commands follow the circuit. For the two
    // commands on the selection, ApplyCommandRules adds the selection test.
    auto withChips = [] {
        return CommandState{ConfigurationCommands::HasChips(), false, std::nullopt};
    };
    c.SetHandler(ID_WRITE_CONFIG_SERIAL, [this] { m_commands.OnWriteConfigToSerialPort(); },
                 withChips);
    c.SetHandler(ID_WRITE_CONFIG_SERIAL_SELECTED,
                 [this] { m_commands.OnWriteConfigSelectedToSerialPort(); }, withChips);
    c.SetHandler(ID_WRITE_CONFIG_FILE, [this] { m_commands.OnWriteConfigToFiles(false); },
                 withChips);
    c.SetHandler(ID_WRITE_CONFIG_FILE_SELECTED, [this] { m_commands.OnWriteConfigToFiles(true); },
                 withChips);
    c.SetHandler(ID_WRITE_KHF_SERIAL, [this] { m_commands.OnWriteKhfFileToSerialPort(); });
    c.SetHandler(ID_BOARD_INFORMATION, [this] { m_commands.OnDisplayBoardInformation(); });
    // This id has no entry in the list of CommandRules.cpp, so its state comes from here: enabled,
    // with the second value following the display switch.
    c.SetHandler(
        ID_DEV_DOWNLOAD, [this] { m_commands.ToggleTransmitDisplay(); },
        [this] {
            return CommandState{true, m_commands.IsTransmitDisplayOn(), std::nullopt};
        });
}

// The configuration data of a saved circuit is proposed beside it; an untitled circuit's in
// the folder of the last circuit dialog.
std::string ConfigurationUi::ProposedFolder() const {
    const CKD20Doc* doc = m_app.Document();
    if (!doc || doc->GetPathName().empty())
        return m_app.GetLastFolder();
    std::error_code ec;
    // The overload with an error code reports a failure without throwing, and the last folder is
    // used then. A circuit named "amp.x" while the working directory is /home/u/work gives
    // "/home/u/work/".
    const std::filesystem::path circuit = std::filesystem::absolute(doc->GetPathName(), ec);
    if (ec)
        return m_app.GetLastFolder();
    return circuit.parent_path().string() + "/";
}

std::optional<WriteConfigChoice> ConfigurationUi::AskWriteConfigFile(const std::string& name,
                                                                    int lastFormatCode) {
    // The name is appended directly, so ProposedFolder has to end in a separator, the last folder
    // it falls back to included.
    CWriteConfigDataDlg dialog(ProposedFolder() + name, lastFormatCode, m_app.MainFrame());
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    WriteConfigChoice choice;
    choice.path = dialog.GetPathName();
    choice.settings = dialog.GetSettings();
    choice.formatCode = dialog.GetFormatCode();
    return choice;
}

std::optional<unsigned> ConfigurationUi::AskStartAddress(int formatCode) {
    StartAddressDlg dialog(formatCode, m_app.MainFrame());
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Address();
}

std::optional<std::string> ConfigurationUi::AskKhfFile() {
    FileDialogRequest request;
    request.save = false;
    request.title = "Open";
    request.proposedPath = m_app.GetLastFolder();
    request.filter = "KHF Files (*.khf);;Text Files (*.txt);;All Files (*)";
    request.defaultSuffix = "khf";
    request.parent = m_app.MainFrame();
    return Feedback().AskFileName(request);
}

// The view's sound rule (the Preferences' sound option, a beep when the file
// cannot be played).
void ConfigurationUi::PlaySoundFile(const std::string& relativeName) {
    if (CKD20View* view = m_app.View())
        view->PlaySoundFile(relativeName);
}

void ConfigurationUi::SetStatusText(const std::string& text) {
    if (CKD20View* view = m_app.View())
        view->SetStatusText(text, true);
}

void ConfigurationUi::ShowTransmitData(const std::string& text) {
    DisplayConfigData dialog(text, m_app.MainFrame());
    Feedback().RunDialog(dialog);
}

std::string ConfigurationUi::DocumentTitle() const {
    return m_app.Document() ? m_app.Document()->GetTitle() : std::string();
}

bool ConfigurationUi::SelectionIsEmpty() const {
    // A hook that is not set counts as an empty selection, in step with IsSelected, which then
    // reports no chip as selected.
    return !selectionIsEmpty || selectionIsEmpty();
}

bool ConfigurationUi::IsSelected(const chip& c) const {
    return isSelected && isSelected(c);
}

void ConfigurationUi::SetWaitCursor(bool on) {
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
