// CPreferenceSheet: the "Preferences" sheet of KD20 (Settings > Preferences...),
// with the pages "Chip", "CAM", "Wires", "Port" and "Misc". The pages edit the
// program's live options (document/Preferences.h): OK and Apply store every page's
// controls into them (a chip frequency outside 0.001 to 100000 keeps the sheet
// open with the range message), Cancel keeps them as they were. The controls
// carry their dialog ids as object names ("1424", "6403", ...).
//
// What an Apply changes beyond the members is done through the services: the
// Misc page beeps when the sound was switched on, shows or hides every net
// label, and rebuilds every CAM's symbol when the colours changed; the caller
// hands the wire options to the sheet's model and repaints afterwards.
//
// The Port page lists the USB boards and the serial ports (again whenever a
// device node comes or goes while the sheet is open).
//
// The Misc page's colour editor stays hidden unless it is allowed when the page
// starts (mouse cursor at the screen's origin, the main window maximized and a
// circuit on the clipboard) and the reveal phrase is typed on the page; the hide
// phrase hides it again. Both phrases are settings (section "Maker" of KD20.ini).
#pragma once

#include "configdata/UsbTransport.h"
#include "document/Preferences.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

inline constexpr const char* kColourRevealPhraseKey = "ColourRevealPhrase";
inline constexpr const char* kColourHidePhraseKey = "ColourHidePhrase";
inline constexpr const char* kDefaultColourRevealPhrase = "colorize";
inline constexpr const char* kDefaultColourHidePhrase = "colorless";

// The status texts of a USB board on the Port page: its device opens, or not (or
// it is not connected at all).
inline constexpr const char* kUsbPortAvailableText = "Port is available and ready for use.";
inline constexpr const char* kUsbPortUnavailableText = "Port is UNAVAILABLE.  (Unplugged?)";

struct PreferenceSheetServices {
    // The USB boards with their status texts filled in.
    std::function<std::vector<USBPort>()> usbPorts;
    // Pane 0 of the status bar.
    std::function<void(const std::string&)> statusText;
    // Whether the colour editor may be revealed (checked when the Misc page starts).
    std::function<bool()> colourEditorAllowed;
    std::string revealPhrase = kDefaultColourRevealPhrase;
    std::string hidePhrase = kDefaultColourHidePhrase;
    // Every CAM rebuilds its symbol (the colours changed).
    std::function<void()> rebuildSymbols;
    // Repaints the view.
    std::function<void()> repaint;
};

class CPreferenceSheet : public QDialog {
    Q_OBJECT
public:
    CPreferenceSheet(Preferences& prefs, PreferenceSheetServices services,
                     QWidget* parent = nullptr);

    // Stores every page into the options; false (the message said) when a page
    // refuses its values.
    bool ApplyAll();

    // The Wires page's font description: face (size pt - style).
    static std::string FontDescription(const std::string& face, int points, int weight,
                                       bool italic);
    // The colour names of the Misc page's list (with "Active"/"Inactive" turned
    // into "Selected"/"Unselected" when the active chip colours are off).
    static std::vector<std::string> ColourListNames(bool activeChipColours);

    // The Misc page's typed-phrase collection (what a key press adds).
    void TypeOnMiscPage(char c);
    bool ColourEditorShown() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes an open drop-down, or takes back the completion that an
    // editable drop-down offers as the user types, before it closes the sheet.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildChipPage();
    QWidget* BuildCamPage();
    QWidget* BuildWirePage();
    QWidget* BuildPortPage();
    QWidget* BuildMiscPage();
    void LoadControls();
    bool StoreChipPage();
    void StoreWirePage();
    void StorePortPage();
    void StoreMiscPage();
    void FillPortList();
    void OnPortSelected();
    void PaintSwatch(QLabel* swatch, KvColour colour);
    void ShowWireColour(QLabel* swatch);
    void RefreshFontDescription();
    void FillColourList();
    void ShowColourControls(bool shown);

    Preferences& m_prefs;
    PreferenceSheetServices m_services;
    QTabWidget* m_tabs = nullptr;
    // Chip
    QComboBox* m_chipType = nullptr;
    QLineEdit* m_frequency = nullptr;
    QCheckBox* m_crc = nullptr;
    // CAM
    QCheckBox* m_camDialog = nullptr;
    // Wires
    QButtonGroup* m_route = nullptr;
    QButtonGroup* m_colour = nullptr;
    QLabel* m_swatch = nullptr;
    QCheckBox* m_newLabel = nullptr;
    QLabel* m_fontText = nullptr;
    KvColour m_customColour = 0xFFFFFF;
    std::string m_face;
    int m_weight = 400;
    bool m_italic = true;
    double m_scale = 8.0 / 12.0;
    // Port
    QComboBox* m_portList = nullptr;
    QComboBox* m_baud = nullptr;
    QLineEdit* m_portStatus = nullptr;
    std::vector<USBPort> m_usb;
    int m_pendingKind = 0;
    std::string m_pendingPort;
    std::string m_pendingSymbolic;
    // Misc
    QButtonGroup* m_chipDrag = nullptr;
    QButtonGroup* m_camDrag = nullptr;
    QButtonGroup* m_chipDisplay = nullptr;
    QCheckBox* m_sound = nullptr;
    QCheckBox* m_snapChip = nullptr;
    QCheckBox* m_snapCam = nullptr;
    QCheckBox* m_labels = nullptr;
    QLabel* m_labelHint = nullptr;
    QCheckBox* m_activeColours = nullptr;
    QCheckBox* m_printBlack = nullptr;
    QListWidget* m_colourList = nullptr;
    QLabel* m_colourSample = nullptr;
    std::vector<QWidget*> m_colourControls;
    std::array<KvColour, 10> m_colours{};
    bool m_soundChanged = false;
    bool m_labelsChanged = false;
    bool m_coloursChanged = false;
    bool m_colourEditorAllowed = false;
    std::string m_typed;
};
