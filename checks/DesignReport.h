// DesignReport: the HTML design report of the whole circuit.
//
// For every chip (ascending id) a section with the chip's picture, a table of
// its clocks, a table of its IO cells and a table of its CAMs; every module
// row has its own picture and its options, parameters and clocks. The text
// is built from fixed templates (DesignReport.cpp) and is the same for the
// file export and for printing.
//
// Pictures: with a picture folder, each picture is a PNG file in that folder
// and the report refers to it by its bare file name (the report is saved in
// the same folder). The names are made from the chip's name (a chip) or the
// owner chip's name, "_" and the instance name (a module), with every
// character other than letters, digits, "-" and "_" made "_", and a "_2",
// "_3", ... suffix where two pictures of the report would share a name.
// Without a folder, each picture is a new temporary file (eight random
// capital letters, ".png", deleted at program exit) referred to by its path.
// A picture that cannot be drawn or saved leaves its reference in the text;
// the report is made all the same and GetMissingPictures names it.
//
// Every text that comes from the circuit (names, descriptions, values, the
// title) is escaped for HTML (EscapeHtmlText, foundation/TextHelpers.h).
#pragma once

#include <string>
#include <vector>

class CAMg;
class ReportPictureDrawer;
class chip;

class DesignReport {
public:
    // pictureFolder: where the PNG files go (with or without a final "/");
    // empty: temporary files. drawer: null draws no pictures (every picture
    // is then missing).
    DesignReport(const std::string& pictureFolder, ReportPictureDrawer* drawer);

    // head(title) + body + end.
    std::string Generate(const std::string& title);

    // The reference of the picture written for the object (a file name or a
    // temporary path).
    std::string SaveChipPicture(chip& c);
    std::string SaveCamPicture(CAMg& cam);

    // Paths of the pictures written, and of those that could not be.
    const std::vector<std::string>& GetPictureFiles() const { return m_written; }
    const std::vector<std::string>& GetMissingPictures() const { return m_missing; }
    // "" when every picture was saved; else the warning that names the missing ones.
    std::string GetMissingPicturesText() const;

    // The chip section and its parts (for tests).
    std::string BuildChipSection(chip& c);
    std::string BuildClockRows(chip& c) const;
    std::string BuildModuleRow(CAMg& cam);

    // A picture file name made safe from the text (no extension).
    static std::string SafePictureName(const std::string& text);

private:
    std::string SavePicture(class Drawable& object, const std::string& baseName, double zoom);
    std::string UniqueName(const std::string& base);

    bool m_nonstandard = false;
    std::string m_folder;
    ReportPictureDrawer* m_drawer;
    std::vector<std::string> m_usedNames;
    std::vector<std::string> m_written;
    std::vector<std::string> m_missing;
};

// A frequency in hertz as the report writes it: FormatWithUnitPrefix with
// three decimals in the short form, then "Hz" ("4 MHz", "250 kHz").
std::string ReportFrequency(double hertz);
