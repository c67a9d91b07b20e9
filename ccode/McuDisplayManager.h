// McuDisplayManager: the colours, fonts and show/hide flags of the windows that
// show C functions and check lists (Singleton<McuDisplayManager>), and the
// observers told when they change.
//
// Three display schemes, one current:
//   0  the code of one CAM instance (a CAM's own function dialog, the
//      browser's instance items)
//   1  a CAM type's merged code
//   2  the browser tree, its messages and every check list
// Each scheme is 10 colours and 6 font descriptions (face, height in tenths of
// a point, weight); the tables are in McuDisplayManager.cpp. Selecting a
// scheme that does not exist selects scheme 2; a selection with notify tells
// the observers only when the current scheme changed.
//
// The five flags (all on after construction and ResetFlags) are saved with the
// circuit (McuGlobalPersist); the schemes are not. Flags read from a file and
// flags set by the display options dialog notify nobody by themselves: the
// dialog's caller calls NotifyObservers.
#pragma once

#include <array>
#include <string>
#include <vector>

struct McuColor {
    int r = 0, g = 0, b = 0;
    bool operator==(const McuColor&) const = default;
};

struct McuFontSpec {
    std::string face;
    int height = 0; // tenths of a point
    int weight = 0; // 400 normal, 700 bold
    bool operator==(const McuFontSpec&) const = default;
};

enum McuDisplayScheme : int {
    kMcuSchemeInstance = 0,
    kMcuSchemeType = 1,
    kMcuSchemeTree = 2,
};

// Colour roles (indices of GetColor).
enum McuColorRole : int {
    kMcuColorBackground = 0,
    kMcuColorGroupFrame = 1,
    kMcuColorGroupTitle = 2,
    kMcuColorCheckFrame = 3,
    kMcuColorCheckLabel = 4,
    kMcuColorDescription = 5,
    kMcuColorMethod = 6,
    kMcuColorDataType = 7,
    kMcuColorMessage = 8,
    kMcuColorDisabled = 9,
};

// Font roles (indices of GetFont).
enum McuFontRole : int {
    kMcuFontGroupTitle = 0,
    kMcuFontCheckLabel = 1,
    kMcuFontUnused = 2,
    kMcuFontMethod = 3,
    kMcuFontBoldMethod = 4,
    kMcuFontMessage = 5,
};

class McuDisplayObserver {
public:
    virtual ~McuDisplayObserver() = default;
    // Redraw with the current scheme and flags.
    virtual void OnDisplaySchemeChanged() = 0;
};

class McuDisplayManager {
public:
    struct DisplaySchemeData {
        std::array<McuColor, 10> colors;
        std::array<McuFontSpec, 6> fonts;
    };

    McuDisplayManager();
    virtual ~McuDisplayManager() = default;

    void SelectScheme(int scheme, bool notify);
    int GetCurrentScheme() const { return m_current; }
    // Index 0..9 / 0..5 of the current scheme; std::invalid_argument outside.
    McuColor GetColor(int index) const;
    McuFontSpec GetFont(int index) const;
    // Each component plus delta, clamped to 0..255.
    static McuColor ShadeColor(McuColor color, int delta);

    void AddObserver(McuDisplayObserver* observer);
    void RemoveObserver(McuDisplayObserver* observer);
    // Every observer in list order; an observer may remove itself meanwhile.
    void NotifyObservers();

    void ResetFlags();

    bool showDescription = true;
    bool showArguments = true;
    bool showBoldFace = true;
    bool highlightParams = true;
    bool onlyShowProgrammable = true;

private:
    std::array<DisplaySchemeData, 3> m_schemes;
    int m_current = kMcuSchemeTree;
    std::vector<McuDisplayObserver*> m_observers;
};
