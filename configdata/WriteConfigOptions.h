// WriteConfigOptions: the write-configuration options that the user chooses
// for configuration data files, kept in section "WriteConfig" of KD20.ini,
// and the model half of the write-configuration file dialog (its ten format
// filters, the format code of a chosen file, the start address of the record
// forms). No window here; the dialogs in configdata/ui/ call these.
//
// Every option is declared once, in kWriteConfigOptions, with its ini key,
// its index in ChipConfigSettings, its default and its range. Loading reads
// the keys in the table's order; a missing file or key, a text that is not a
// whole decimal number, or a number outside the range gives the default.
// Saving writes every option as "%d" and keeps the file's other sections and
// keys.
#pragma once

#include "configdata/ChipConfigSettings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class IniFile;

struct WriteConfigOption {
    const char* key;   // ini key in section "WriteConfig"
    int index;         // ChipConfigSettings index
    int defaultValue;
    int minValue;
    int maxValue;
    const char* group; // the options dialog's group box or label
    const char* label0; // the choice for value 0 (radio groups), else the control's text
    const char* label1; // the choice for value 1 (radio groups), else ""
};

// The eight options in the order in which they are read and written.
extern const std::array<WriteConfigOption, 8> kWriteConfigOptions;

namespace WriteConfigOptions {

inline constexpr const char* kSection = "WriteConfig";
inline constexpr const char* kDialogCaption = "Configuration File Options";
inline constexpr const char* kRestoreDefaultsText = "Restore Defaults";
// Caption of the message shown when a key cannot be written.
inline constexpr const char* kWriteFailedCaption = "ERROR";

// The option of a key (case-insensitive, as the ini compares), or null.
const WriteConfigOption* Find(std::string_view key);

// Sets the eight options of the record to their defaults; the other indexes
// are left alone.
void RestoreDefaults(ChipConfigSettings& settings);

// The value of one option as the ini text gives it: the default for "ERROR"
// (the missing-key sentinel), for a text that is not a whole decimal number
// and for a number outside the option's range.
int ParseValue(const WriteConfigOption& option, std::string_view text);

// Reads the eight options from the ini into the record (other indexes are
// left alone).
void Load(const IniFile& ini, ChipConfigSettings& settings);
// The same from a file path (the program passes Folders::KD20IniPath()); a
// missing or unreadable file gives the defaults.
void Load(const std::string& iniPath, ChipConfigSettings& settings);

// Writes the eight options under section "WriteConfig" and saves the file
// once; every other section and key is kept. An option value outside its
// range is written as its default. Returns "" on success, else the message
// to show captioned kWriteFailedCaption.
std::string Save(const std::string& iniPath, const ChipConfigSettings& settings);

// "Could not write to  <path>  file." (made with "%s %s %s").
std::string WriteFailedText(const std::string& iniPath);

// What the view derives after the file dialog's OK: index 9 := index 5,
// 10 := (index 4 = 1), 11 := (index 3 = 0), 12 := (index 0 = 0),
// 13 := the format code.
void CompleteForView(ChipConfigSettings& settings, int formatCode);

} // namespace WriteConfigOptions

// The ten filters of the write-configuration file dialog, entries counted
// from 1 as the dialog counts them.
struct ConfigFileFilter {
    const char* text;      // "KHF File (*.khf)|*.khf|", ...
    const char* extension; // default extension without dot
    int formatCode;
};
extern const std::array<ConfigFileFilter, 10> kConfigFileFilters;

namespace ConfigFileDialog {

inline constexpr const char* kTitle = "Write Configuration Data";
inline constexpr const char* kDefaultExtension = "bin";
inline constexpr const char* kOptionsButtonText = "Configuration File Options";

// The ten filter texts joined, followed by one more "|".
std::string FilterString();
// The first entry (from 1) whose code is the format code; 0 when none.
int InitialFilterIndex(int lastFormatCode);
// The extension of an entry's file pattern, with its dot (".khf", ".HEX",
// ".txt"); the entry is taken as GetFormatCode takes it.
std::string FilterExtension(int filterIndex);
// The format code for a chosen file name and selected entry (from 1). The
// extension is the text after the file name's last dot; a name without one
// is taken with the selected filter's extension. An extension equal to the
// entry's default extension (case-sensitively) gives the entry's code; else
// "khf", "ms1", "ms2", "bin" (lower-cased) give 0, 2, 4, 6 and any other the
// entry's code. An entry outside 1..10 is taken as entry 4 (the binary filter
// of the default extension).
int GetFormatCode(int filterIndex, std::string_view fileName);
// The file name as the dialog returns it: a name without an extension gets
// the selected filter's extension (a KHF file chosen as "design" is written
// as "design.khf" in the KHF form, never as a binary "design.bin").
std::string WithFilterExtension(int filterIndex, std::string_view fileName);

} // namespace ConfigFileDialog

// The start address of the record forms.
namespace StartAddress {

inline constexpr const char* kCaption = "S-Record Start Address";
inline constexpr const char* kInitialText = "0";
inline constexpr int kMaxTextLength = 6;
// True for the forms that ask for a start address (codes 2 to 5 and 8).
bool IsRecordForm(int formatCode);
// Address width in bytes: 2 for codes 2, 3 and 8, 3 for codes 4 and 5, else 0.
int AddressWidth(int formatCode);
// The address the text gives ("%x"), when the dialog accepts it: a number was
// read and number + 1000 < 2^(8 × width). Empty otherwise (the dialog beeps).
std::optional<unsigned> Accept(std::string_view text, int formatCode);
// The largest address that Accept takes for the form: 2^(8 × width) - 1001;
// -1 for a form without a start address.
long long MaxAddress(int formatCode);
// The dialog's five static texts; the two limits are MaxAddress of S1 and S2
// in upper-case hexadecimal ("For S1 records, the maximum address is FC17").
std::array<std::string, 5> StaticTexts();

} // namespace StartAddress
