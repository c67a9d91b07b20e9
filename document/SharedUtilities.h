// Free functions of the shell shared by the circuit file, the clipboard, the
// CAM and chip code: version texts of circuit lines, the version digest of the
// view block, the text-file reader with its message boxes, small text helpers,
// the folder-tree file search, the contact traversal and the removal of the
// CAMs read by a failed load.
//
// The version parser and comparison (ParseVersionString, CompareVersionStrings)
// are in foundation/Version.h; the comment-free trimming and the look-up-table
// value list in cam/CamText.h and cam/LutText.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/cStdioFileArray.h"

class Contact;
class Drawable;

// The second token of the first line whose first token is not empty, when
// that token is KD20_VERSION:; empty otherwise (also for no lines).
std::string GetCircuitVersionFromLines(const LineArray& lines);
// The same, and whether the version line was found.
std::string ReadCircuitVersionLine(const LineArray& lines, bool& found);

// The digest of a version text stored as INFO1 in the view block.
std::string ComputeVersionDigest(const std::string& version);

// True unless opening the path for reading fails because it is not there.
bool FileExists(const std::string& path);

// Appends the lines of a text file, plain or compressed and scrambled (whole
// lines, whatever their length). Failures are shown in a message box and give
// -1: an empty path ("Error detected:   You did not specify an input file
// name.\n"), a file that is not there ("Warning:   Cannot find file:  %s \n"),
// a file that cannot be read ("Can't open file %s error code = %s\n").
int ReadTextFileLines(const std::string& path, LineArray& lines);

// The name without its folders (up to the last "/" or "\") and without its
// extension (from the last dot on).
std::string StripFolderAndExtension(const std::string& path);

// The text without "//" comments (each line end kept; a single "/" stays).
std::string StripLineComments(const std::string& text);

// The position just after the first blank- or tab-separated token of the list
// that equals the word; -1 when none does or the list is empty.
int FindTokenIndex(const std::string& word, const std::string& list);

// Sorts into descending byte order; returns the count.
int SortTextsDescending(std::vector<std::string>& texts);

// Depth-first search of the folder tree under root (symbolic links are not
// followed, at most kMaxSearchDepth levels): the first file whose lower-cased
// name equals the lower-cased name and whose folder's full path contains the
// folder part (any folder when empty). Empty when none matches. The working
// folder is never changed.
inline constexpr int kMaxSearchDepth = 32;
std::string
FindFileInFolderTree(const std::string& fileName, const std::string& folderPart,
                     const std::filesystem::path& root = std::filesystem::current_path());

// The contacts reachable from the contact through the wires of the list (the
// wires with both end contacts that have the contact at one end, in reverse
// list order); each new one is appended to visited and searched from. Returns
// the number appended. The start contact is not appended.
int nodeTree(Contact* contact, const std::vector<Drawable*>& wires, std::vector<Contact*>& visited);

bool ArrayContainsValue(const std::vector<std::uint32_t>& values, std::uint32_t value);

// Removes from the CAM registry and deletes every CAM created during the
// current read. Returns true.
bool RemoveNewlyReadCams();
