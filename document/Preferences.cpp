/*
 * Turns the option pages into lines of text in one ini section and back again. A load reads its
 * key with a sentinel as the default, so an absent key and a key that holds the sentinel look the
 * same, and then takes over the fields that parse. The chip and display lines go through
 * ScanNumbers, the wire line through sscanf because of its hexadecimal field. LoadAll and SaveAll
 * run the pages in turn on one IniFile and go on after a page that reports false.
 */
#include "document/Preferences.h"

#include "foundation/CFormat.h"
#include "platform/IniFile.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kMissing = "ERROR";
constexpr const char* kNone = "NONE";

std::string Read(const IniFile& ini, const char* key, const char* sentinel) {
    return ini.GetString(kSettings, key, sentinel, 257);
}

// Reads up to n whitespace-separated numbers in the C locale; returns how
// many converted (the way sscanf counts them).
int ScanNumbers(const std::string& text, double* out, int n) {
    // Slots that the text does not reach keep the caller's value; LoadDisplay relies on this for
    // its defaults.
    std::istringstream in(text);
    // A new stream takes the global locale, which may expect a decimal comma, while the classic
    // locale reads 16000.5 with a point.
    in.imbue(std::locale::classic());
    int count = 0;
    while (count < n && (in >> out[count]))
        ++count;
    return count;
}

} // namespace

std::array<KvColour, 10> DisplayPagePrefs::DefaultColours() {
    return {0x0000FF, 0xFFFFFF, 0xA0A0FF, 0xFFFFFF, 0xFFFFFF,
            0xC8C8C8, 0xA0A0FF, 0x202040, 0x000000, 0x8080FF};
}

const std::array<const char*, 10>& DisplayPagePrefs::ColourNames() {
    // The position is the link to the colours: entry i names colours[i] and matches the value i of
    // PrefColour, so the three lists must change together.
    static const std::array<const char*, 10> names = {"Active chip border",
                                                      "Inactive chip border",
                                                      "Active chip text",
                                                      "Inactive chip text",
                                                      "Active resource panel text",
                                                      "Inactive resource panel text",
                                                      "Selected resource panel item text",
                                                      "Selected chip background",
                                                      "Unselected chip background",
                                                      "Selected item color"};
    return names;
}

bool Preferences::LoadCam(const IniFile& ini) {
    const std::string v = Read(ini, "CAM", kMissing);
    if (v == kMissing) {
        camShowDialog = 1;
        return false;
    }
    camShowDialog = std::atoi(v.c_str());
    return true;
}

bool Preferences::LoadChip(const IniFile& ini) {
    const std::string v = Read(ini, "Chip", kMissing);
    if (v == kMissing) {
        chip.defaultChipType = 2;
        chip.defaultFrequency = 16000.0;
        chip.reservedValue = 1;
        chip.useCRC16 = 0;
        chip.offsetNullingDefault = 1;
        return false;
    }
    // A short text treats the fields differently: the first three members keep their present
    // values, the last two fall back to 0 and 1. The text "3 8000" gives type 3 and 8000 kHz,
    // leaves reservedValue alone and sets useCRC16 to 0 and offsetNullingDefault to 1.
    double f[5] = {2, 16000, static_cast<double>(chip.reservedValue), 0, 1};
    const int n = ScanNumbers(v, f, 5);
    if (n >= 1)
        chip.defaultChipType = static_cast<int>(f[0]);
    if (n >= 2)
        chip.defaultFrequency = f[1];
    if (n >= 3)
        chip.reservedValue = static_cast<int>(f[2]);
    chip.useCRC16 = n >= 4 ? static_cast<int>(f[3]) : 0;
    chip.offsetNullingDefault = n >= 5 ? static_cast<int>(f[4]) : 1;
    if (chip.defaultChipType < 0 || chip.defaultChipType > 12)
        chip.defaultChipType = 2; // an unknown part index would give no chip at all
    return true;
}

bool Preferences::LoadDisplay(const IniFile& ini) {
    const std::string v = Read(ini, "Display", kMissing);
    // The defaults stand here in field order, so a missing key and a short text take the same path
    // below. The text "1 0 1" gives chipDragMode 1 and snapChip 1, and the other fields come from
    // this array.
    double f[7] = {0, 1, 0, 0, 1, 1, 0};
    const bool found = v != kMissing;
    if (found)
        ScanNumbers(v, f, 7);
    display.chipDragMode = static_cast<int>(f[0]);
    display.camDragMode = 1; // forced after every load
    display.snapChip = static_cast<int>(f[2]);
    display.snapCam = static_cast<int>(f[3]);
    display.soundOn = static_cast<int>(f[4]);
    display.chipDisplayMode = static_cast<int>(f[5]);
    display.printOnBlack = static_cast<int>(f[6]);
    return found;
}

bool Preferences::LoadPort(const IniFile& ini) {
    bool havePort = false;
    const std::string serial = Read(ini, "SerialPort", kNone);
    if (serial != kNone) {
        port.portName = serial;
        // The text "3" becomes ttyS2, while a name such as "ttyS0" converts to 0 and stays as it
        // is.
        const int n = std::atoi(serial.c_str());
        if (n != 0) // an old numbered port: COM1 is the first serial port, ttyS0
            port.portName = "ttyS" + std::to_string(n - 1);
        port.usbSymbolicName.clear();
        port.portKind = 0;
        havePort = true;
    } else {
        const std::string usb = Read(ini, "USBPort", kNone);
        const std::string symbolic = Read(ini, "USBPortSymbolic", kNone);
        if (usb != kNone) {
            port.portName = usb;
            port.usbSymbolicName = usb;
            port.portKind = 1;
        }
        if (symbolic != kNone)
            port.usbSymbolicName = symbolic;
        // A USB port needs both keys. With one of them missing, the half already stored is dropped
        // and the page becomes a serial one, named by the port scan if there is one; the result is
        // still false, as no port was recorded.
        if (usb != kNone && symbolic != kNone) {
            havePort = true;
        } else {
            port.portName.clear();
            port.usbSymbolicName.clear();
            port.portKind = 0;
            if (findSerialPort)
                port.portName = findSerialPort();
        }
    }
    const std::string baud = Read(ini, "SerialBaudRate", kNone);
    port.baudRate = baud == kNone ? "57600" : baud;
    return havePort && baud != kNone;
}

bool Preferences::LoadWire(const IniFile& ini) {
    const std::string v = Read(ini, "Wire", kMissing);
    // The page's own values stay where the text holds fewer fields.
    int route = 2, colour = 2, label = 0, weight = 400, italic = 1, size = 8;
    unsigned custom = 0xFFFFFF;
    const bool found = v != kMissing;
    if (found) {
        // The scan stops at the first field that does not convert. The text "1 3 ff0000" sets the
        // route, the choice and the colour, and leaves label 0, weight 400, italic 1 and size 8.
        std::sscanf(v.c_str(), "%d %d %x %d %d %d %d", &route, &colour, &custom, &label, &weight,
                    &italic, &size);
    } else {
        // A missing key turns the label on, whereas a text that ends before this field leaves it
        // off.
        label = 1;
    }
    wire.routeMethod = route;
    wire.colourChoice = colour;
    wire.customColour = custom;
    wire.showNewLabel = label != 0;
    const std::string face = Read(ini, "WireFont", kMissing);
    wire.labelFace = (face == kMissing ? std::string("Times New Roman") : face).substr(0, 31);
    wire.labelWeight = weight;
    wire.labelItalic = italic != 0;
    // The scale is the point size over 12, so 8 points are stored as about 0.667; WireText
    // multiplies by 12 to get the size back.
    wire.labelScale = size / 12.0;
    return found;
}

std::string Preferences::WireText() const {
    // The cast to int cuts off the fraction, so a product a hair below 8 would be written as 7;
    // the tiny addend prevents that.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %d %x %d %d %d %d", wire.routeMethod, wire.colourChoice,
                  static_cast<unsigned>(wire.customColour), wire.showNewLabel ? 1 : 0,
                  wire.labelWeight, wire.labelItalic ? 1 : 0,
                  static_cast<int>(wire.labelScale * 12.0 + 1e-9));
    return buf;
}

bool Preferences::SaveWire(IniFile& ini) const {
    bool ok = ini.WriteString(kSettings, "Wire", WireText());
    // The write stands before the && so that it also happens after the first one has failed.
    return ini.WriteString(kSettings, "WireFont", wire.labelFace) && ok;
}

std::string Preferences::ChipText() const {
    // %g writes six significant digits: 16000 stays 16000, but 12345.678 is written as 12345.7.
    return CFormat("%d %g %d %d %d", chip.defaultChipType, chip.defaultFrequency,
                   chip.reservedValue, chip.useCRC16, chip.offsetNullingDefault);
}

std::string Preferences::DisplayText() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d", display.chipDragMode,
                  display.camDragMode, display.snapChip, display.snapCam, display.soundOn,
                  display.chipDisplayMode, display.printOnBlack);
    return buf;
}

bool Preferences::SaveCam(IniFile& ini) const {
    return ini.WriteString(kSettings, "CAM", std::to_string(camShowDialog));
}

bool Preferences::SaveChip(IniFile& ini) const {
    return ini.WriteString(kSettings, "Chip", ChipText());
}

bool Preferences::SaveDisplay(IniFile& ini) const {
    return ini.WriteString(kSettings, "Display", DisplayText());
}

bool Preferences::SavePort(IniFile& ini) const {
    // The keys of the kind not in use are written as "NONE". LoadPort looks at SerialPort first,
    // so an old serial name left there would win over the USB port.
    const bool usb = port.portKind == 1;
    bool ok = ini.WriteString(kSettings, "SerialPort", usb ? std::string(kNone) : port.portName);
    ok = ini.WriteString(kSettings, "SerialBaudRate", port.baudRate) && ok;
    ok = ini.WriteString(kSettings, "USBPort", usb ? port.portName : std::string(kNone)) && ok;
    ok = ini.WriteString(kSettings, "USBPortSymbolic",
                         usb ? port.usbSymbolicName : std::string(kNone)) &&
         ok;
    return ok;
}

bool Preferences::LoadAll(const std::string& iniPath) {
    IniFile ini(iniPath);
    bool ok = LoadDisplay(ini);
    ok = LoadCam(ini) && ok;
    ok = LoadChip(ini) && ok;
    ok = LoadPort(ini) && ok;
    ok = LoadWire(ini) && ok;
    return ok;
}

bool Preferences::SaveAll(const std::string& iniPath) const {
    IniFile ini(iniPath);
    // Auto save is turned off before the first page writes, and one Save closes the batch; its
    // result counts along with those of the pages.
    ini.SetAutoSave(false);
    bool ok = SaveDisplay(ini);
    ok = SaveCam(ini) && ok;
    ok = SaveChip(ini) && ok;
    ok = SavePort(ini) && ok;
    ok = SaveWire(ini) && ok;
    return static_cast<bool>(ini.Save()) && ok;
}
