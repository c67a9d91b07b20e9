/*
 * Turns library names into C identifiers that are unique within one registry. A caller gives the
 * settings through Reset or the constructor and then asks MakeOutputName for each name, which
 * cleans, cuts and numbers it and stores the result under the prefixed name and the kind. GetName
 * later rebuilds the same key to look the result up. The set of taken names knows no kinds, so
 * names of two kinds cannot end up equal.
 */
#include "ccode/McuNameChecker.h"

#include <cctype>

void McuNameChecker::Reset(const std::string& prefix, int truncationLength) {
    m_prefix = prefix;
    m_truncation = truncationLength < 0 ? -1 : truncationLength;
    m_names.clear();
    m_used.clear();
    m_emptyNameCounter = 0;
}

std::string McuNameChecker::MakeValid(const std::string& text) {
    std::string s;
    for (char c : text)
        s += c == ' ' ? '_' : c;
    std::string out;
    for (char c : s) {
        switch (c) {
        case '!':
            c = 'l';
            break;
        case '@':
            c = 'a';
            break;
        case '$':
            c = 'S';
            break;
        case '*':
            c = 'x';
            break;
        case '+':
            c = 't';
            break;
        case '\\':
            c = '_';
            break;
        default:
            break;
        }
        // The cast and the range test keep isalnum to plain ASCII; each byte of a UTF-8 letter is
        // 0x80 or more and is dropped.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && (std::isalnum(u) || c == '_'))
            out += c;
    }
    // After the removal, so that "-1x" gives "_1x".
    if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0])))
        out.insert(out.begin(), '_');
    return out;
}

std::string McuNameChecker::MakeIdentifier(const std::string& name) {
    std::string id = MakeValid(name);
    return id.empty() ? "Name_" + std::to_string(++m_emptyNameCounter) : id;
}

std::string McuNameChecker::MakeOutputName(const std::string& name, int kind, bool makeValid) {
    const std::string registered = m_prefix + name;
    std::string candidate = registered;
    if (makeValid) {
        candidate = MakeIdentifier(candidate);
    }
    const bool truncate = m_truncation >= 0;
    const std::size_t limit = truncate ? static_cast<std::size_t>(m_truncation) : 0;
    if (truncate && candidate.size() > limit)
        candidate.resize(limit);
    const std::string base = candidate;
    // Each round starts again from base, so suffixes do not pile up: with limit 8 and "SetPower"
    // taken, "_1" gives at = 6 and "SetPow_1".
    for (int i = 1; m_used.count(candidate); ++i) {
        candidate = base;
        const std::string suffix = "_" + std::to_string(i);
        if (truncate) {
            const std::size_t at = limit >= suffix.size() ? limit - suffix.size() : 0;
            // A short base loses nothing: with limit 8, "Set" ends before at = 6 and becomes
            // "Set_1".
            if (at < candidate.size())
                candidate.erase(at, suffix.size());
        }
        candidate += suffix;
    }
    m_used.insert(candidate);
    m_names[{registered, kind}] = candidate;
    return candidate;
}

std::string McuNameChecker::GetName(const std::string& name, int kind) const {
    auto it = m_names.find({m_prefix + name, kind});
    return it != m_names.end() ? it->second : "<Not Found: " + name + ">";
}
