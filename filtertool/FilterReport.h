// FilterReport: the HTML text of the filter design report of one filter instance
// (the frequency-response image, the parameter table and the CAM listing, a page
// break, the pole-zero image and the transfer function in pole/zero form), and the
// shorter listing document that holds only the CAM listing.
//
// The report only builds text; it reads the filter and the CAM list and changes
// nothing. The texts it inserts (title, image references, CAM types and options)
// are HTML-escaped; the transfer function's own HTML and the numbers go in as they
// are.
#pragma once

#include "filtertool/BiquadCAM.h"
#include "filtertool/Filter.h"

#include <string>

class FilterReport {
public:
    // Neither is owned; both must stay unchanged while the report builds.
    FilterReport(const Filter& filter, const CamPtrArray& cams) : m_filter(filter), m_cams(cams) {}

    std::string BuildHead(const std::string& title) const;
    std::string BuildTail() const;
    // Empty for a custom filter.
    std::string BuildParameterTable() const;
    std::string BuildCamListing() const;
    std::string BuildTransferFunction() const;
    std::string BuildBody(const std::string& responseImage, const std::string& poleZeroImage) const;
    std::string BuildDocument(const std::string& title, const std::string& responseImage,
                              const std::string& poleZeroImage) const;
    // Head, CAM listing and tail (no body element).
    std::string BuildListingDocument(const std::string& title) const;

    // "Custom Filter", or the filter type's and the approximation's names.
    std::string FilterName() const;

private:
    const Filter& m_filter;
    const CamPtrArray& m_cams;
};

// '&', '<', '>' and '"' as entities.
std::string EscapeHtml(const std::string& text);
