// The user options of KD20 (the Preferences sheet's pages) and their keys in
// section "Settings" of KD20.ini. The view keeps one Preferences for its life;
// the chips, CAMs, wires and the download read their options from it. The
// sheet's windows edit these members.
//
// Every value is read with the sentinel default "ERROR" ("NONE" for the port
// keys); a value equal to the sentinel counts as missing and gives the
// defaults below.
//
//   CAM             "%d"                  display the settings dialog of a new CAM (1)
//   Chip            "%d %g %d %d %d"      default chip type (2), default frequency in kHz
//                                         (16000), reserved value (1), use CRC16 (0),
//                                         offset nulling default (1); missing trailing
//                                         fields take their defaults
//   Display         "%d %d %d %d %d %d %d" chip drag mode (0), CAM drag mode (1, forced
//                                         to 1 after every load), snap chip (0), snap CAM
//                                         (0), sound on (1), chip display mode (1), print
//                                         on black (0)
//   SerialPort      the serial port, or "NONE" in USB mode
//   SerialBaudRate  the baud rate text ("57600")
//   USBPort, USBPortSymbolic   the USB board's port and symbolic name, or "NONE"
//   Wire            "%d %d %x %d %d %d %d" route method (2), colour choice (2), custom
//                                         colour in hexadecimal (ffffff), label flag (1),
//                                         label font weight (400), italic (1), point
//                                         size (8); missing trailing fields keep theirs
//   WireFont        the face of the net labels' font ("Times New Roman")
#pragma once

#include "foundation/GrafUtil.h"
#include "wiring/WireSheet.h"

#include <array>
#include <functional>
#include <string>

class IniFile;

struct ChipPagePrefs {
    int defaultChipType = 2;
    double defaultFrequency = 16000.0; // kHz, 0.001 .. 100000
    int listIndex = 0;
    int reservedValue = 1;
    int useCRC16 = 0;
    int offsetNullingDefault = 0;
};

struct DisplayPagePrefs {
    int chipDragMode = 0;
    int camDragMode = 1;
    int chipDisplayMode = 1;
    int soundOn = 1;
    int snapChip = 0;
    int snapCam = 0;
    int activeChipColours = 1;
    int printOnBlack = 0;
    // The ten colours of the display, in list order.
    std::array<KvColour, 10> colours = DefaultColours();
    static std::array<KvColour, 10> DefaultColours();
    static const std::array<const char*, 10>& ColourNames();
};

enum PrefColour : int {
    kActiveChipBorder = 0,
    kInactiveChipBorder = 1,
    kActiveChipText = 2,
    kInactiveChipText = 3,
    kActivePanelText = 4,
    kInactivePanelText = 5,
    kSelectedPanelItemText = 6,
    kSelectedChipBackground = 7,
    kUnselectedChipBackground = 8,
    kSelectedItemColour = 9,
};

struct PortPagePrefs {
    std::string baudRate = "57600";
    std::string portName;
    std::string usbSymbolicName;
    int portKind = 0; // 0 serial, 1 USB
};

class Preferences {
public:
    int camShowDialog = 1; // "Display settings dialog upon creation of new CAM"
    ChipPagePrefs chip;
    DisplayPagePrefs display;
    PortPagePrefs port;
    // The "Wires" page: what new wires and nets take (the sheet reads it).
    WirePreferences wire;

    // The highest-numbered serial port that exists, for a port page without a
    // recorded port (the program passes the port layer's scan).
    std::function<std::string()> findSerialPort;

    // Each page's load: false when its key was missing (the defaults apply).
    bool LoadCam(const IniFile& ini);
    bool LoadChip(const IniFile& ini);
    bool LoadDisplay(const IniFile& ini);
    bool LoadPort(const IniFile& ini);
    bool LoadWire(const IniFile& ini);
    bool SaveCam(IniFile& ini) const;
    bool SaveChip(IniFile& ini) const;
    bool SaveDisplay(IniFile& ini) const;
    bool SavePort(IniFile& ini) const;
    bool SaveWire(IniFile& ini) const;

    // Every page in the order Display, CAM, Chip, Port, Wire; true only when
    // every page succeeded (all are processed in any case).
    bool LoadAll(const std::string& iniPath);
    bool SaveAll(const std::string& iniPath) const;

    // The key texts as written.
    std::string ChipText() const;
    std::string DisplayText() const;
    std::string WireText() const;
};
