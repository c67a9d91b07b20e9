// The view's configuration commands, headless: the download of every chip (or
// of the selected chips) to the board, the configuration data files in the ten
// forms, a KHF file sent to the serial port, and the board information. The
// view (app/ui) binds them to its command table and implements the host with
// its dialogs; a driver or a test implements it with a script.
//
// Chips are handled in load order. Every message goes through the model's
// message box (caption "KorvaneDesigner2", stop icon for a failure); sounds,
// status texts, the dialogs and the transmit-data window go through the host.
//
// Differences from a plain walk over the chips (each one a fault it avoids):
//   - a download stops at a chip that cannot be routed and says why, instead
//     of sending the null image and ringing the success bell;
//   - a download of the selected chips when no chip is selected says so
//     (also when other objects are selected) and sends nothing;
//   - a file is written only when all of its chips were rendered (through a
//     temporary file renamed over the old one), so a record form that would
//     overflow its address field writes nothing and says why.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "configdata/ChipConfigSettings.h"

class ConfigurationFile;
class chip;
class Preferences;
class vtConfigurationIO;

// The answer of the Write Configuration Data dialog.
struct WriteConfigChoice {
    std::string path;
    ChipConfigSettings settings; // indexes 0 to 6 and 8 from the options
    int formatCode = 0;          // of the chosen filter or the typed extension
};

// What the commands ask of the program.
class ConfigCommandHost {
public:
    virtual ~ConfigCommandHost() = default;
    // The Write Configuration Data dialog with the proposed file name and the
    // last format code; nothing when cancelled.
    virtual std::optional<WriteConfigChoice> AskWriteConfigFile(const std::string& proposedName,
                                                               int lastFormatCode) = 0;
    // The start-address dialog of a record form; nothing when cancelled.
    virtual std::optional<unsigned> AskStartAddress(int formatCode) = 0;
    // The KHF file to send to the serial port; nothing when cancelled.
    virtual std::optional<std::string> AskKhfFile() = 0;
    // The view's sound player (a name relative to the program folder).
    virtual void PlaySoundFile(const std::string& relativeName) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // The modal transmit-data window with the diagnostic text.
    virtual void ShowTransmitData(const std::string& text) = 0;
    // The document's title ("filter.kd2", "Untitled").
    virtual std::string DocumentTitle() const = 0;
    // The selection: whether it holds no object at all, and whether it holds the chip.
    virtual bool SelectionIsEmpty() const = 0;
    virtual bool IsSelected(const chip& c) const = 0;
    // The wait cursor around a board operation.
    virtual void SetWaitCursor(bool on) {}
};

class ConfigurationCommands {
public:
    static constexpr const char* kBell = "KDdata/bell.wav";
    static constexpr const char* kNoChipsSelected = "No chips are selected for download.";

    // All three outlive the object.
    ConfigurationCommands(ConfigCommandHost& host, vtConfigurationIO& io, Preferences& prefs);

    // ---- Commands (they show their failures) ------------------------------------
    void OnWriteConfigToSerialPort();         // 33028: timed download of all chips
    void OnWriteConfigSelectedToSerialPort(); // 33148
    void OnWriteConfigToFiles(bool selectedOnly); // 33044, 1188
    void OnWriteKhfFileToSerialPort();        // 38189
    void OnDisplayBoardInformation();         // 33136
    void ToggleTransmitDisplay() { m_transmitDisplay = !m_transmitDisplay; } // 38190
    bool IsTransmitDisplayOn() const { return m_transmitDisplay; }
    // Whether the circuit has a chip to work on (the commands are disabled without).
    static bool HasChips();

    // ---- The work under the commands ---------------------------------------------
    // Routes and sends every (selected) chip; throws KvError with the text to show.
    void DownloadConfiguration(bool selectedOnly);
    // The file commands; their messages are shown here.
    void WriteConfigurationToFiles(bool selectedOnly);
    // Runs the dialog for the chip; the chosen path, "" when cancelled.
    std::string WriteConfigurationFile(const chip& c);
    // Routes the chip and appends its stream to the file being made.
    bool WriteConfigurationFileToPath(chip& c, ConfigurationFile& file, bool isLast);
    // The message of the board information ("" when the board gave no version).
    std::string BoardInformationText();

    // The part names of the board's chips as the board reports them (last in
    // the chain first); in USB mode the default chip type of the chip page.
    std::vector<std::string> GetBoardChipNames();
    // Those as part indices, last name first, in a table of 256 (zeros beyond).
    std::vector<int> GetBoardChipTypes();
    // The board's version text for the port settings ("" without an answer).
    std::string GetBoardVersionText();
    // The USB board, or a serial board whose version text has "DVK Version:"
    // (the program installs it as ConfigDataEnvironment::hasBoardBanner).
    bool HasBoardBanner();
    // The chip with the smallest load order above loadOrder, or null.
    static chip* NextChipInLoadOrder(int loadOrder);
    // The chips the commands handle, in load order.
    std::vector<chip*> QualifyingChips(bool selectedOnly) const;
    // Document title, " - ", chip name, without / \ : * ? " < > | and without
    // every ".kd2" and " (Read Only)".
    static std::string ProposedFileName(const std::string& title, const std::string& chipName);

    // The names of the chips that the last file command could not route (the
    // command went on with the image routing left, as the router told the
    // user itself).
    const std::vector<std::string>& LastRoutingFailures() const { return m_routingFailures; }

    // The options of the last confirmed file dialog.
    const ChipConfigSettings& WriteOptions() const { return m_writeOptions; }
    int WriteFormat() const { return m_writeFormat; }
    bool WriteFilePerChip() const { return m_writeFilePerChip != 0; }

private:
    void CopyPortSettings();
    void ShowError(const std::string& text) const;

    ConfigCommandHost& m_host;
    vtConfigurationIO& m_io;
    Preferences& m_prefs;
    ChipConfigSettings m_writeOptions;
    int m_writeFilePerChip = 0;
    int m_writeFormat = 0;
    bool m_transmitDisplay = false;
    std::vector<std::string> m_routingFailures;
};
