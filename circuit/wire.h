// wire: the plain wire between two contacts, base of CompoundWire (object type 4).
//
// A wire keeps its two ends as object ids (saved as "Side1OfWire" and
// "Side2OfWire") and counts the ends connected ("connectionCount"). The ends are
// resolved through the object-id registry each time, so a deleted end reads as
// none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/Drawable.h"

class Contact;

class wire : public Drawable {
public:
    static constexpr std::uint32_t kDefaultColor = 0x00FF00; // COLORREF 0x00BBGGRR
    static constexpr double kDefaultHitTolerance = 0.2;

    wire(GrafUtil* layer, const std::string& name);

    const char* GetRuntimeClass() const override { return "wire"; }
    void UpdateReferenceIds() override;

    void SetColor(std::uint32_t color) { m_color = color; }
    std::uint32_t GetColor() const { return m_color; }
    double GetHitTolerance() const { return m_hitTolerance; }

    int GetEndId(int end) const { return end == 0 ? m_side1 : end == 1 ? m_side2 : 0; }
    void SetEndId(int end, int id);
    int GetConnectionCount() const { return m_connectionCount; }
    void SetConnectionCount(int n) { m_connectionCount = n; }

    // The object registered under the end's id, or null (end 0 or 1).
    Drawable* GetEndObject(int end) const;
    // That object when it is a contact or a wire node, else null.
    Contact* GetEndContact(int end) const;
    // The CAM, IO cell or chip that owns the end contact.
    Drawable* GetEndOwner(int end) const;
    // Stores the object's id as that end and counts the connection.
    void ConnectEnd(Drawable* object, int end);
    // 1 when both ends resolve by their stored ids, else 0.
    int CheckEnds() const;
    // Each end contact's AttachWire(this, -1); DetachFromEndContacts the reverse.
    void AttachToEndContacts();
    void DetachFromEndContacts();

    std::vector<DPoint>& GetPoints() { return m_points; }
    const std::vector<DPoint>& GetPoints() const { return m_points; }
    void SetPasted(bool pasted) {
        m_pasted = pasted;
        m_idsTranslated = false;
    }
    bool IsPasted() const { return m_pasted; }

protected:
    std::uint32_t m_color = kDefaultColor;
    double m_hitTolerance = kDefaultHitTolerance;
    int m_side1 = 0;
    int m_side2 = 0;
    int m_connectionCount = 0;
    std::vector<DPoint> m_points;
    int m_deviceLeft = 0, m_deviceTop = 0, m_deviceRight = 0, m_deviceBottom = 0;
    bool m_pasted = false;
    bool m_idsTranslated = false; // a pasted wire maps its ends once
};
