// XmlHelper: a reader of tagged values in a text that it holds, for the
// one-line XML texts that the state-driven data and the tools save
// ("<GroupName>x</GroupName><Min>1.000000</Min>..."). No attributes, no
// escapes, no nesting of the same name: it is not an XML parser.
#pragma once

#include <string>
#include <string_view>

class XmlHelper {
public:
    XmlHelper() = default;
    explicit XmlHelper(std::string text) : m_text(std::move(text)) {}

    void SetText(std::string text) { m_text = std::move(text); }
    // What is left of the held text.
    const std::string& GetText() const { return m_text; }

    // Finds the first "<name>" and the first "</name>" after it, returns the
    // text between them and removes the element, tags included, from the held
    // text. Empty (and the text unchanged) when either tag is missing.
    std::string TakeElement(std::string_view name);

    // TakeElement, then: the default when the element's text is empty, else
    // the text, its decimal integer (leading number, as atoi reads it) or its
    // floating-point value (leading number, as atof reads it; C locale).
    std::string GetText(std::string_view name, const std::string& defaultValue);
    int GetInt(std::string_view name, int defaultValue);
    double GetDouble(std::string_view name, double defaultValue);

private:
    std::string m_text;
};
