// Checkers of what the report writes: a small HTML parser that reports the
// first fault of a document (unbalanced or misnested elements, bad attribute
// syntax, a bare "<" or "&" in text, a document that is not html with head,
// title and body), and a PNG reader that verifies signature, chunk CRCs,
// the header and the size of the inflated image data.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace reportcheck {

// After an error, imageSources and text hold what was gathered up to the fault, so a caller should
// look at error first.
struct HtmlResult {
    std::string error;                    // "" when the document is valid
    std::vector<std::string> imageSources; // the src of every img, in order
    // Includes the text of the title but not that of a style element.
    std::string text;                      // the text content (entities as written)
};

// Elements that have no end tag, so ParseHtml never puts them on its stack of open elements. The
// name must be in lower case, as ParseHtml makes it.
inline bool IsVoid(const std::string& tag) {
    return tag == "img" || tag == "br" || tag == "hr" || tag == "meta" || tag == "link";
}

// Elements whose start tag ends an open paragraph.
inline bool ClosesParagraph(const std::string& tag) {
    return tag == "p" || tag == "div" || tag == "table" || tag == "hr" || tag == "ul" ||
           tag == "ol" || (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
}

// Reads the document in one pass. The stack open holds the elements still waiting for an end tag,
// seen holds the start tags in order for the structure tests at the end, and i stands at the next
// unread character whenever the loop starts again.
inline HtmlResult ParseHtml(const std::string& html) {
    HtmlResult r;
    std::vector<std::string> open;
    std::vector<std::string> seen;
    // Keeps the first fault and ignores later ones. It does not leave the loop itself: the caller
    // breaks, or the loop condition stops the next pass.
    auto fail = [&](const std::string& what, std::size_t at) {
        if (r.error.empty())
            r.error = what + " at offset " + std::to_string(at);
    };
    std::size_t i = 0;
    while (i < html.size() && r.error.empty()) {
        const char c = html[i];
        if (c == '&') {
            // Checks the form of a reference, not whether its name exists. For "&amp;" at offset
            // 0, j stops at the semicolon at 4, five characters go to the text and reading goes on
            // at 5. "&#160;" passes too, while "&;" and "& " are faults.
            std::size_t j = i + 1;
            if (j < html.size() && html[j] == '#')
                ++j;
            std::size_t start = j;
            while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
                ++j;
            if (j == start || j >= html.size() || html[j] != ';')
                fail("bare &", i);
            r.text += html.substr(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c != '<') {
            r.text += c;
            ++i;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t j = i + (closing ? 2 : 1);
        std::string name;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
        // The name must follow the "<" or "</" directly. Anything else is refused here, including
        // the "<!" of a doctype or a comment.
        if (name.empty()) {
            fail("bare <", i);
            break;
        }
        // Attributes.
        bool selfClosing = false;
        std::string src;
        while (j < html.size() && html[j] != '>') {
            if (std::isspace(static_cast<unsigned char>(html[j]))) {
                ++j;
                continue;
            }
            // A slash counts as self-closing when ">" follows at once. Elsewhere between
            // attributes it falls through to the name test below and is a bad attribute.
            if (html[j] == '/' && j + 1 < html.size() && html[j + 1] == '>') {
                selfClosing = true;
                ++j;
                continue;
            }
            std::string attr;
            while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j])) ||
                                       html[j] == '-' || html[j] == '_'))
                attr += html[j++];
            // An empty name means a character that cannot begin an attribute. Stopping here is
            // needed because j would not move on and the loop would never end. An end tag may hold
            // spaces but no attributes.
            if (attr.empty() || closing) {
                fail("bad attribute in <" + name + ">", j);
                break;
            }
            // Stays empty for an attribute without "=", so "<img src>" ends up as an image without
            // a source.
            std::string value;
            if (j < html.size() && html[j] == '=') {
                ++j;
                if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
                    const char q = html[j++];
                    // The value ends at the same kind of quote that opened it, so it may contain
                    // the other quote and ">".
                    const std::size_t end = html.find(q, j);
                    if (end == std::string::npos) {
                        fail("unterminated attribute", j);
                        break;
                    }
                    value = html.substr(j, end - j);
                    if (value.find('<') != std::string::npos)
                        fail("< in an attribute", j);
                    j = end + 1;
                } else {
                    // An unquoted value runs to a space or ">", so a slash belongs to it: "<img
                    // src=a/>" gives the source "a/" and is not marked as self-closing.
                    while (j < html.size() && !std::isspace(static_cast<unsigned char>(html[j])) &&
                           html[j] != '>') {
                        if (std::string("\"'=<`").find(html[j]) != std::string::npos)
                            fail("bad unquoted attribute value", j);
                        value += html[j++];
                    }
                    if (value.empty())
                        fail("empty unquoted attribute value", j);
                }
            }
            if (name == "img" && attr == "src")
                src = value;
        }
        if (j >= html.size()) {
            fail("unterminated tag", i);
            break;
        }
        i = j + 1;
        if (closing) {
            // Example: for "<div><p>one</div>" the stack ends in div, p. The p is dropped first,
            // then div matches its end tag. Without this, an omitted "</p>" would count as
            // misnesting.
            while (!open.empty() && open.back() == "p" && name != "p")
                open.pop_back(); // a paragraph ends with its parent
            if (open.empty() || open.back() != name) {
                fail("</" + name + "> does not close " + (open.empty() ? "anything" : open.back()),
                     i);
                break;
            }
            open.pop_back();
            continue;
        }
        // Void and self-closing elements are recorded too, before the stack is touched.
        seen.push_back(name);
        if (name == "img") {
            if (src.empty())
                fail("img without src", i);
            r.imageSources.push_back(src);
        }
        // In "<p>one<p>two" the second start tag ends the first paragraph. This looks at the
        // innermost element alone: with a b open inside the p, the paragraph stays open.
        if (ClosesParagraph(name) && !open.empty() && open.back() == "p")
            open.pop_back();
        if (IsVoid(name) || selfClosing)
            continue;
        open.push_back(name);
        // Style sheets and titles may hold "<" or "&" that must not be parsed as markup. The
        // position is left on the end tag, so the next pass takes the element off the stack in the
        // usual way.
        if (name == "style" || name == "title") { // raw text up to the end tag
            const std::size_t end = html.find("</" + name + ">", i);
            if (end == std::string::npos) {
                fail("unterminated <" + name + ">", i);
                break;
            }
            if (name == "title")
                r.text += html.substr(i, end - i);
            i = end;
        }
    }
    if (r.error.empty() && !open.empty())
        r.error = "unclosed <" + open.back() + ">";
    // Compares the first places of two start tags; seen.size() stands for not found. With html,
    // head, title, body the places are 0 to 3, so head comes before title and title before body. A
    // missing tag makes the result false.
    auto before = [&](const char* a, const char* b) {
        std::size_t pa = seen.size(), pb = seen.size();
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (seen[k] == a && pa == seen.size())
                pa = k;
            if (seen[k] == b && pb == seen.size())
                pb = k;
        }
        return pa < pb && pb < seen.size();
    };
    if (r.error.empty() && (seen.empty() || seen[0] != "html"))
        r.error = "the document is not <html>";
    if (r.error.empty() && !(before("head", "title") && before("title", "body")))
        r.error = "no head with a title before the body";
    return r;
}

struct PngInfo {
    std::string error; // "" when valid
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // the pixels, filter bytes removed (colour type 2, filter 0)
};

// The caller must make sure that four bytes exist from at on. The cast to an unsigned byte keeps
// values from 0x80 up from being sign-extended. The bytes 0, 0, 1, 2 give 258.
inline std::uint32_t BigEndian(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Walks the chunks first, collecting the header and the compressed data, then inflates and unpacks
// the rows. On an error the other fields may be partly filled.
inline PngInfo ReadPng(const std::string& bytes) {
    PngInfo info;
    if (bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        info.error = "no PNG signature";
        return info;
    }
    std::string idat;
    bool header = false, end = false;
    int colourType = -1;
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC, so an empty one takes 12
    // bytes. Reading stops after IEND.
    for (std::size_t at = 8; at + 12 <= bytes.size() && !end;) {
        const std::uint32_t length = BigEndian(bytes, at);
        if (at + 12 + length > bytes.size()) {
            info.error = "a chunk runs past the end";
            return info;
        }
        const std::string type = bytes.substr(at + 4, 4);
        // The CRC covers the type and the data but not the length field.
        const std::string body = bytes.substr(at + 4, 4 + length);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                static_cast<uInt>(body.size()));
        if (BigEndian(bytes, at + 8 + length) != static_cast<std::uint32_t>(crc)) {
            info.error = "bad CRC of " + type;
            return info;
        }
        const std::string data = bytes.substr(at + 8, length);
        if (type == "IHDR" && length == 13) {
            header = true;
            info.width = BigEndian(data, 0);
            info.height = BigEndian(data, 4);
            colourType = std::uint8_t(data[9]);
            // The walk goes on after this error, and the test behind the loop returns it.
            if (std::uint8_t(data[8]) != 8)
                info.error = "not 8 bits";
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so they are joined
            // before inflating.
            idat += data;
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!info.error.empty())
        return info;
    if (!header || !end || colourType != 2 || info.width == 0 || info.height == 0) {
        info.error = "missing or odd IHDR/IEND";
        return info;
    }
    // A row is one filter byte and three bytes per pixel: a picture 2 wide and 3 high has rows of
    // 7 bytes and 21 bytes in all, of which 18 reach rgb.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(info.width);
    std::vector<std::uint8_t> raw(rowBytes * info.height);
    uLongf size = static_cast<uLongf>(raw.size());
    // size goes in as the room available and comes out as the bytes written. A stream that is too
    // long makes uncompress fail; one that is too short is caught by comparing the sizes.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        size != raw.size()) {
        info.error = "the image data does not inflate to its size";
        return info;
    }
    for (std::uint32_t y = 0; y < info.height; ++y) {
        // With filter 0 the bytes of a row are the pixel values themselves, so they can be copied
        // without undoing a prediction.
        if (raw[y * rowBytes] != 0) {
            info.error = "a row filter other than 0";
            return info;
        }
        info.rgb.insert(info.rgb.end(), raw.begin() + y * rowBytes + 1,
                        raw.begin() + (y + 1) * rowBytes);
    }
    return info;
}

// The number of distinct colours of the picture.
inline std::size_t ColourCount(const PngInfo& png) {
    // Each pixel is searched for in a plain list, so the time grows with pixels times colours. No
    // pixels give 0.
    std::vector<std::uint32_t> seen;
    for (std::size_t k = 0; k + 2 < png.rgb.size(); k += 3) {
        // Packs a pixel into one number to compare: 255, 0, 16 becomes 0xFF0010.
        const std::uint32_t c = (std::uint32_t(png.rgb[k]) << 16) | (std::uint32_t(png.rgb[k + 1]) << 8) |
                                png.rgb[k + 2];
        bool known = false;
        for (std::uint32_t s : seen)
            known = known || s == c;
        if (!known)
            seen.push_back(c);
    }
    return seen.size();
}

} // namespace reportcheck
