#include "cam/McuMethodState.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string Encode(const std::string& name) {
    std::string out;
    for (char c : name)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

std::string Decode(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += word[i];
        }
    }
    return out;
}

} // namespace

int McuMethodState::GetFunctionState(const std::string& variable,
                                     const std::string& function) const {
    const int* v = m_map.Lookup(VarAssoc{variable, function});
    return v ? *v : -1;
}

void McuMethodState::SetFunctionState(const std::string& variable, const std::string& function,
                                      int value) {
    m_map.SetAt(VarAssoc{variable, function}, value);
}

int McuMethodState::GetState() const {
    int result = -1;
    m_map.ForEach([&](const VarAssoc&, int value) {
        const int previous = result;
        result = previous != -1 && previous != value ? 2 : value;
    });
    return result;
}

void McuMethodState::SetAll(int value) {
    if (value == 2)
        return;
    m_map.ForEachMutable([&](const VarAssoc&, int& v) { v = value; });
}

void McuMethodState::Merge(const McuMethodState& other) {
    other.m_map.ForEach([&](const VarAssoc& key, int value) {
        if (int* mine = m_map.Lookup(key))
            *mine = (*mine == -1 || *mine == value) ? value : 2;
    });
}

void McuMethodState::Apply(const McuMethodState& other) {
    other.m_map.ForEach([&](const VarAssoc& key, int value) {
        if (int* mine = m_map.Lookup(key))
            if (value != 2)
                *mine = value;
    });
}

void McuMethodState::Save(std::string& text) const {
    text += std::to_string(m_map.GetCount()) + "\n";
    m_map.ForEach([&](const VarAssoc& key, int value) {
        text +=
            Encode(key.variable) + " " + Encode(key.function) + " " + std::to_string(value) + "\n";
    });
}

void McuMethodState::Load(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    if (!(words >> word))
        return;
    const long count = std::atol(word.c_str());
    for (long i = 0; i < count; ++i) {
        std::string variable, function, value;
        if (!(words >> variable >> function >> value))
            break; // the text holds fewer triples than its count says
        SetFunctionState(Decode(variable), Decode(function), std::atoi(value.c_str()));
    }
}
