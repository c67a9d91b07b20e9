// The listing of a filter's realised CAMs, one row per CAM, as the CAM list window and the
// design report show it: the CAM type, its "filt" choice, and the corner frequency and four
// gains as requested, as realised and with KD20's limits, and the tint of a cell whose
// realised value strays from the requested one.
//
//   "Corner Frequency": "1 kHz (1.02 kHz realized) [100 Hz-100 kHz])"
//   "Gain":             "2 (1.98 realized) [0.5-50])"
//
// The realised part is shown only for a CAM that KD20 realised (BiquadCAM::IsRealisable).
#pragma once

#include "filtertool/BiquadCAM.h"

#include <array>
#include <optional>
#include <string>

inline constexpr int kCamListingColumns = 7;

// "Module", "Filter Type", "Corner Frequency", "Gain", "DC Gain", "High Frequency Gain",
// "Quality Factor".
const std::array<const char*, kCamListingColumns>& CamListingHeaders();
// The parameter shown in a column: "Fo", "G", "Glow", "Ghigh", "Q" for columns 2 to 6,
// null for the others.
const char* CamListingParameter(int column);
// The texts of the CAM's row (not escaped). A value that is 0 gives an empty cell.
std::array<std::string, kCamListingColumns> CamListingCells(const BiquadCAM& cam);

struct CellColour {
    int r = 255, g = 255, b = 255;
    bool operator==(const CellColour&) const = default;
};
// The background of a cell of a realisable CAM (its text is black): white for the type
// columns and for a deviation of at most 1 %, else RGB(255, g, 150) with g falling from 255
// towards 150 at 5 % and staying there beyond. Nothing for a CAM that is not realisable (the
// list's own colours).
std::optional<CellColour> CamListingCellBackground(const BiquadCAM& cam, int column);
