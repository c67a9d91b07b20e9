// ConfigurationUi: the view's configuration commands in the program: the
// Configuration menu's downloads to the board and writes to files, Write KHF
// File to Serial Port, Display Board Information and the transmit-data
// display switch (Ctrl+Alt+F9), bound to the command table. It owns the
// program's port object (vtConfigurationIO over the termios and libusb
// transports) and answers the commands' questions with the dialogs of
// configdata/ui through the UI feedback (so the test mode answers them).
//
// The commands themselves are ConfigurationCommands (configdata/ConfigCommands.h).
// The port stays open between board operations; the frame closes it when the
// program loses activation.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "configdata/ConfigCommands.h"
#include "configdata/LibusbTransport.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/vtConfigurationIO.h"

class CKD20App;
class CommandTable;
class chip;

class ConfigurationUi : public ConfigCommandHost {
public:
    explicit ConfigurationUi(CKD20App& app);
    ~ConfigurationUi() override;

    // Binds the commands and their states (the write and download commands
    // need a chip on the sheet).
    void Bind(CommandTable& commands);
    void ClosePort() { m_io.ClosePort(); }

    ConfigurationCommands& Commands() { return m_commands; }
    vtConfigurationIO& PortObject() { return m_io; }
    PosixSerialTransport& SerialTransport() { return m_serial; }

    // The selection, until the editor's selection manager installs its own:
    // a chip is selected when the active sheet has it selected.
    std::function<bool(const chip&)> isSelected;
    std::function<bool()> selectionIsEmpty;

    // ---- ConfigCommandHost ------------------------------------------------------
    std::optional<WriteConfigChoice> AskWriteConfigFile(const std::string& proposedName,
                                                       int lastFormatCode) override;
    std::optional<unsigned> AskStartAddress(int formatCode) override;
    std::optional<std::string> AskKhfFile() override;
    void PlaySoundFile(const std::string& relativeName) override;
    void SetStatusText(const std::string& text) override;
    void ShowTransmitData(const std::string& text) override;
    std::string DocumentTitle() const override;
    bool SelectionIsEmpty() const override;
    bool IsSelected(const chip& c) const override;
    void SetWaitCursor(bool on) override;

private:
    // Where the Write Configuration Data dialog starts: the circuit's folder.
    std::string ProposedFolder() const;

    CKD20App& m_app;
    PosixSerialTransport m_serial;
    LibusbTransport m_usb;
    vtConfigurationIO m_io;
    ConfigurationCommands m_commands;
};
