// RtfToHtml: the one converter from the system's rich text to HTML.
//
// The system composes its reports and message texts as RTF (foundation/
// RtfMessage.h) and the windows show them as HTML (a QTextBrowser, a web
// view). This converter knows the subset that the system writes:
//
//   groups            { ... } keep and restore the character formatting
//   destinations      \fonttbl, \colortbl (read), \stylesheet, \info, \* (skipped)
//   characters        \b \b0 \i \i0 \ul \ulnone \ulw \cfN \fN \fsN (half points) \plain
//   paragraphs        \par (ends a paragraph), \pard (resets alignment),
//                     \ql \qc \qr \qj, \line (line break), \tab
//   escapes           \\ \{ \} \'hh (Windows-1252 byte), \uN (with \ucN skip),
//                     \~ (no-break space), \- (optional hyphen, dropped),
//                     \_ (hyphen), \bullet \emdash \endash \lquote \rquote
//                     \ldblquote \rdblquote
//   ignored           every other control word (\viewkind4, \nowidctlpar, ...)
//
// The HTML is UTF-8. Each paragraph is a <p> element with no margins; runs of
// text with one formatting become <span style="..."> elements, the style listing
// only what differs from the document default (the first font, 8 points, colour
// 1 of the table). Model code only: no Qt.
#pragma once

#include <string>
#include <string_view>

struct RtfHtmlOptions {
    // The default font size in points when the text sets none.
    int defaultPointSize = 8;
};

// The body: the paragraphs only, no <html> frame.
std::string RtfToHtmlBody(std::string_view rtf, const RtfHtmlOptions& options = {});

// A whole page: "<html><body style=...>" + body + "</body></html>", the body's
// style naming the document's first font and default size.
std::string RtfToHtml(std::string_view rtf, const RtfHtmlOptions& options = {});

// The plain text of the rich text (paragraphs end with "\n"), for logs and the
// test mode's record.
std::string RtfToPlainText(std::string_view rtf);

// Plain text placed into HTML: EscapeHtmlText (foundation/TextHelpers.h).
