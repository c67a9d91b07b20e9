/*
 * Turns one BiquadCAM into the seven cell texts of its row and the background of each cell.
 * CamListingParameter maps a column to a parameter name; the gain texts and the colours both go
 * through it, so that text and tint of a cell speak of the same parameter. Nothing is kept between
 * calls except constant tables.
 */
#include "filtertool/CamListing.h"

#include "foundation/CFormat.h"
#include "foundation/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Hz(double kHz) {
    return FormatWithUnitPrefix(kHz * 1000, 3, kUnitPrefixForm) + "Hz";
}

std::string Number(double value) {
    return CFormat("%.3g", value);
}

} // namespace

const std::array<const char*, kCamListingColumns>& CamListingHeaders() {
    static const std::array<const char*, kCamListingColumns> headers = {
        "Module",  "Filter Type",         "Corner Frequency", "Gain",
        "DC Gain", "High Frequency Gain", "Quality Factor"};
    return headers;
}

const char* CamListingParameter(int column) {
    static const char* const parameters[] = {"Fo", "G", "Glow", "Ghigh", "Q"};
    return column >= 2 && column < kCamListingColumns ? parameters[column - 2] : nullptr;
}

std::array<std::string, kCamListingColumns> CamListingCells(const BiquadCAM& cam) {
    std::array<std::string, kCamListingColumns> cells;
    cells[0] = cam.GetCamTypeName();
    cells[1] = cam.GetOption("filt");
    const bool realisable = cam.IsRealisable();
    std::string& corner = cells[2];
    corner = Hz(cam.GetRequestedValue("Fo"));
    // Zero is recognised by its formatted text, so this literal has to match what Hz gives for 0.
    if (corner == "0 Hz")
        corner.clear();
    else if (realisable)
        corner += " (" + Hz(cam.GetRealisedValue("Fo")) + " realized) [" +
                  Hz(cam.GetLowerLimit("Fo")) + "-" + Hz(cam.GetUpperLimit("Fo")) + "])";
    for (int column = 3; column < kCamListingColumns; ++column) {
        const char* p = CamListingParameter(column);
        std::string& cell = cells[column];
        cell = Number(cam.GetRequestedValue(p));
        if (cell == "0")
            cell.clear();
        else if (realisable)
            cell += " (" + Number(cam.GetRealisedValue(p)) + " realized) [" +
                    Number(cam.GetLowerLimit(p)) + "-" + Number(cam.GetUpperLimit(p)) + "])";
    }
    return cells;
}

std::optional<CellColour> CamListingCellBackground(const BiquadCAM& cam, int column) {
    if (!cam.IsRealisable())
        return std::nullopt;
    const char* p = CamListingParameter(column);
    if (!p)
        return CellColour{};
    // A parameter that is not requested (0) has no deviation: (0 - 0) / 0 is not a number.
    const double d = std::fabs(cam.GetDeviationPercent(p));
    // Written as a negated comparison so that a not-a-number deviation also ends up white.
    if (!(d > 1))
        return CellColour{};
    // Falls linearly from 255 at 1 % to 150 at 5 %: a deviation of 3 % gives 2 * 105 / 4 + 150 =
    // 202.5, cut to 202.
    const int g = d <= 5 ? int((5 - d) * 105 / 4 + 150) : 150;
    return CellColour{255, g, 150};
}
