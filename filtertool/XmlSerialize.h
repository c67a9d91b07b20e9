// XmlSerialize: the element encoding of every saved object of KorvaneFilter.
//
// The encoding is deliberately tiny: one element per line, "<name>value</name>\n", composite
// elements either in block form ("<name>\n" children "</name>\n") or inline form ("<name>"
// children "</name>\n"). There is no declaration, no attribute and no comment, and the reader
// works by plain substring search: GetElementText finds the first "<name>" and the first
// "</name>" of the kept text, returns what lies between and removes the element from the kept
// text, so repeated siblings are read by calling it again until it returns an empty text.
//
// Two deliberate differences from a naive writer keep documents intact:
//  - doubles are written so that they read back exactly ("%f" when that already round-trips,
//    the shortest exact fixed-point text otherwise), always in the C locale;
//  - leaf texts written with FormatStringElement escape '&', '<' and '>', and ReadString
//    turns "&amp;", "&lt;" and "&gt;" back. Files of older writers contain no entities, so they
//    read as before.
#pragma once

#include <memory>
#include <string>
#include <vector>

class XmlSerialize {
public:
    // Readers of repeated elements stop after this many and report a partial load: every read
    // searches and shortens the whole kept text, so a hostile file with millions of siblings
    // would otherwise keep the reader busy for hours. Real documents hold a few dozen.
    static constexpr int kMaxRepeated = 1000;

    XmlSerialize() = default;
    explicit XmlSerialize(std::string text) : m_elementText(std::move(text)) {}
    XmlSerialize(const XmlSerialize&) = default;
    XmlSerialize& operator=(const XmlSerialize&) = default;
    // Saved objects are deleted through this base (sections, instances).
    virtual ~XmlSerialize() = default;

    // The element text of the object under `name`; `state` also writes the link state to KD20
    // (snapshots and texts exchanged with KD20; never set for files on disk). The base has none.
    virtual std::string Save(const std::string& name, bool state) const;
    // Keeps `text` as the kept element text; true when it is not empty.
    virtual bool Load(const std::string& text, bool state);

    // Writers: each returns a new line and keeps nothing.
    static std::string FormatIntElement(const std::string& name, int value);
    static std::string FormatBoolElement(const std::string& name, bool value);
    static std::string FormatDoubleElement(const std::string& name, double value);
    // Inserts `text` unchanged (it may consist of element lines itself).
    static std::string FormatTextElement(const std::string& name, const std::string& text);
    // A leaf text value, with '&', '<' and '>' escaped so that it cannot break the document.
    static std::string FormatStringElement(const std::string& name, const std::string& text);

    // The double text used by FormatDoubleElement: exact on reading, C locale.
    static std::string FormatDouble(double value);
    static std::string EscapeText(const std::string& text);
    static std::string UnescapeText(const std::string& text);
    // atoi / atof of the C library in the C locale, whatever the process locale is.
    static int ParseInt(const std::string& text);
    static double ParseDouble(const std::string& text);

    // Readers: each consumes the first element of that name from the kept text.
    std::string GetElementText(const std::string& name);
    int ReadInt(const std::string& name, int defaultValue);
    bool ReadBool(const std::string& name, bool defaultValue);
    double ReadDouble(const std::string& name, double defaultValue);
    std::string ReadString(const std::string& name, const std::string& defaultValue);
    std::string ReadStringDefault(const std::string& name, const char* literal) {
        return ReadString(name, literal);
    }

    const std::string& GetKeptText() const { return m_elementText; }

    // The element texts of `items` one after the other, each under `element`.
    template <class Item>
    static std::string SaveRepeated(const std::string& element, bool state,
                                    const std::vector<std::unique_ptr<Item>>& items) {
        std::string text;
        for (const auto& item : items)
            text += item->Save(element, state);
        return text;
    }
    // Reads every `element` of the kept text into a new Item appended to `items`, at most
    // kMaxRepeated; false when an item's Load fails or the limit cuts the list short.
    template <class Item>
    bool LoadRepeated(const std::string& element, bool state,
                      std::vector<std::unique_ptr<Item>>& items) {
        bool ok = true;
        for (std::string t = GetElementText(element); !t.empty(); t = GetElementText(element)) {
            if (int(items.size()) >= kMaxRepeated)
                return false;
            auto item = std::make_unique<Item>();
            if (!item->Load(t, state))
                ok = false;
            items.push_back(std::move(item));
        }
        return ok;
    }

protected:
    std::string m_elementText;
};
