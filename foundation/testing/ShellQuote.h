// A path or word for the tests' shell commands (popen, std::system), quoted so that the shell
// takes it as one word whatever it holds: the checkout, and so every path in the build tree, may
// lie in a folder whose name has a blank or a quote in it.
#pragma once

#include <string>

namespace kvtest {

inline std::string ShellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace kvtest
