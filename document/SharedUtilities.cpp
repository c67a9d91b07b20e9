/*
 * Free helpers around reading a circuit: picking out the version line, loading and cleaning text,
 * matching tokens, finding files on disk, following wires from contact to contact and deleting
 * CAMs that a read created. The functions keep no state of their own between calls; they work on
 * what the caller passes in, on the disk or on the CAMManager singleton. Failure is told by the
 * return value (-1, an empty string or a flag), and only ReadTextFileLines also shows the user a
 * message.
 */
#include "document/SharedUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/wire.h"
#include "foundation/FileRead.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/crypto.h"
#include "foundation/ip_parse.h"

// The first line that yields a token decides: if its keyword is not KD20_VERSION the search ends
// there, so a version further down is not seen. found tells a version line without a value (true,
// empty text) from no version line at all (false, empty text).
std::string ReadCircuitVersionLine(const LineArray& lines, bool& found) {
    ip_parse parser;
    found = false;
    for (const std::string& line : lines) {
        int position = 0;
        std::string first = parser.GetTokenString(line, position);
        if (first.empty())
            continue;
        if (parser.GetKeywordId(first) != kw::KD20_VERSION)
            return {};
        found = true;
        return parser.GetTokenString(line, position).substr(0, 299);
    }
    return {};
}

std::string GetCircuitVersionFromLines(const LineArray& lines) {
    bool found = false;
    return ReadCircuitVersionLine(lines, found);
}

std::string ComputeVersionDigest(const std::string& version) {
    return crypto::HashText(version);
}

bool FileExists(const std::string& path) {
    return SomethingLiesAt(path);
}

// Appends to lines, so several files can be gathered by repeated calls. On any -1 return lines is
// as it was, because the text is first read into a local array.
int ReadTextFileLines(const std::string& path, LineArray& lines) {
    if (path.empty()) {
        ShowMessageBox("Error detected:   You did not specify an input file name.\n", nullptr,
                       kMbOk);
        return -1;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        ShowMessageBox("Warning:   Cannot find file:  " + path + " \n", nullptr, kMbOk);
        return -1;
    }
    cStdioFileArray reader;
    if (reader.Open(path) < 0) {
        ShowMessageBox("Can't open file " + path + " error code = " + reader.GetErrorText() + "\n",
                       nullptr, kMbOk);
        return -1;
    }
    LineArray read = reader.TakeLines();
    if (lines.empty())
        lines = std::move(read);
    else
        lines.insert(lines.end(), std::make_move_iterator(read.begin()),
                     std::make_move_iterator(read.end()));
    return 0;
}

std::string StripFolderAndExtension(const std::string& path) {
    std::string name = path;
    // The folder goes first, so that a dot in a folder name is not taken for the extension:
    // "a.b/top.v2.ckt" becomes "top.v2", and "a.b/readme" stays "readme".
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    return name;
}

std::string StripLineComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            std::size_t end = text.find('\n', i);
            if (end == std::string::npos)
                break;
            // The loop's ++i then lands on the line end, which is copied: "a//b\nc" gives "a\nc".
            i = end - 1; // the line end itself is kept
            continue;
        }
        out += text[i];
    }
    return out;
}

// Tokens are cut to 299 characters before the comparison, so a longer word never matches; -1 means
// no match.
int FindTokenIndex(const std::string& word, const std::string& list) {
    ip_parse parser;
    int position = 0;
    std::string token;
    while (parser.NextToken(list, position, token))
        if (token.substr(0, 299) == word)
            return position;
    return -1;
}

int SortTextsDescending(std::vector<std::string>& texts) {
    std::sort(texts.begin(), texts.end(), std::greater<std::string>());
    return static_cast<int>(texts.size());
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// The file name matches without regard to case, while folderPart must occur with exact case in the
// absolute folder path; an empty folderPart accepts any folder. The first match in the iterator's
// order, which the standard leaves unspecified, is returned.
std::string FindFileInFolderTree(const std::string& fileName, const std::string& folderPart,
                                 const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const std::string wanted = Lower(fileName);
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return {};
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        // Must come before the checks below, since they skip directories with continue and the
        // iterator would then descend regardless. Entries directly in root have depth 0.
        if (it.depth() >= kMaxSearchDepth)
            it.disable_recursion_pending();
        const fs::directory_entry& entry = *it;
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec))
            continue;
        if (Lower(entry.path().filename().string()) != wanted)
            continue;
        const std::string folder = fs::absolute(entry.path().parent_path(), ec).string();
        if (folderPart.empty() || folder.find(folderPart) != std::string::npos)
            return fs::absolute(entry.path(), ec).string();
    }
    return {};
}

namespace {

// Depth-first walk over the wires, last wire first, returning how many contacts this call and its
// recursion appended. With wires A-B, B-C, A-D and root A, visited becomes D, B, C and the result
// is 3.
int NodeTreeFrom(Contact* root, Contact* contact, const std::vector<Drawable*>& wires,
                 std::vector<Contact*>& visited) {
    int appended = 0;
    for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
        auto* w = dynamic_cast<wire*>(*it);
        if (!w)
            continue;
        Contact* c0 = w->GetEndContact(0);
        Contact* c1 = w->GetEndContact(1);
        if (!c0 || !c1 || (c0 != contact && c1 != contact))
            continue;
        Contact* other = c0 == contact ? c1 : c0;
        // The root is never put in visited, so it needs its own test. Contacts the caller already
        // had in visited are neither counted nor walked through.
        if (other == root || std::find(visited.begin(), visited.end(), other) != visited.end())
            continue;
        // Recorded before the recursion, so that a loop of wires ends instead of recursing
        // forever.
        visited.push_back(other);
        ++appended;
        appended += NodeTreeFrom(root, other, wires, visited);
    }
    return appended;
}

} // namespace

int nodeTree(Contact* contact, const std::vector<Drawable*>& wires,
             std::vector<Contact*>& visited) {
    return NodeTreeFrom(contact, contact, wires, visited);
}

bool ArrayContainsValue(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool RemoveNewlyReadCams() {
    auto& cams = Singleton<CAMManager>::Instance();
    // Collected first and deleted afterwards, so that the manager's list is not changed while it
    // is being iterated.
    std::vector<CAMg*> read;
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if ((*it)->WasCreatedDuringRead())
            read.push_back(*it);
    for (CAMg* cam : read)
        cams.DeleteCam(cam);
    return true;
}
