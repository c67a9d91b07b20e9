// The contacts of a CAM, made from the pin lines of its current netlist, and
// the layout of its symbol on which they sit.
//
// A pin line (the text after INPUT:, OUTPUT: and the other pin keywords):
//
//   name flag1 flag2 side x y [clock ...]
//        |     |     |    `- offset on the symbol, symbol pixels at zoom 1
//        |     |     `- "top", "bottom", "right"; anything else is left
//        `-----`- the two 0/1 phase flags of the pin
//
// Clock code kept in the contact: no clock token 4, CLOCKA..CLOCKD 0..3,
// NOCLOCK 6, any other single token 4, two or more tokens 5.
//
// A pin keeps its contact's object id in the long variable
// "<name>.unique_id": after a circuit is read the id there has been re-issued
// (TranslateUniqueIdVariables) and the new contact takes it over; after the
// CAM deleted its contacts itself (DeleteContacts) the contact made anew takes
// its predecessor's id back. Wires and probes refer to contacts by id.
#include <algorithm>
#include <cmath>

#include "cam/CAMg.h"
#include "cam/CamView.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/CFormat.h"
#include "foundation/RtfMessage.h"

namespace {

constexpr int kPinTokenBuffer = 100;
constexpr double kPinExtentPerSize = 0.225;
constexpr double kPinLeadLength = 2.5;

int PinNumber(const std::string& token) {
    const double v = std::trunc(CAtof(token));
    return v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : static_cast<int>(v);
}

int ClockCodeOf(const std::vector<std::string>& tokens) {
    if (tokens.size() <= 6)
        return 4;
    if (tokens.size() > 7)
        return 5;
    static const char* const clocks[] = {"CLOCKA", "CLOCKB", "CLOCKC", "CLOCKD"};
    for (int k = 0; k < 4; ++k)
        if (tokens[6] == clocks[k])
            return k;
    return tokens[6] == "NOCLOCK" ? 6 : 4;
}

std::string SideOf(const std::string& side) {
    return side == "top" || side == "bottom" || side == "right" ? side : std::string("left");
}

} // namespace

Contact* CAMg::FindContactByName(const std::string& name) const {
    for (const auto& contact : contactList)
        if (contact->GetName() == name)
            return contact.get();
    return nullptr;
}

void CAMg::AddContact(std::unique_ptr<Contact> contact) {
    contactList.push_back(std::move(contact));
    contactsMade = 1;
}

void CAMg::DeleteContacts() {
    for (const auto& contact : contactList)
        releasedContactIds.push_back(contact->GetObjectId());
    contactList.clear();
    contactsMade = 0;
}

void CAMg::SetHighlight(int state) {
    highlightState = state;
    for (const auto& contact : contactList)
        contact->SetHighlight(state != 0);
}

int CAMg::ContactTypeOfPinKeyword(int id) const {
    switch (id) {
    case kw::INPUT:
        return 0;
    case kw::COMP1_INPUT:
        return 1;
    case kw::COMP2_INPUT:
        return 4;
    case kw::SAR_INPUT:
        return 5;
    case kw::DIGITALBUS_INPUT:
        return 7;
    case kw::OUTPUT:
        return 10;
    case kw::SAR_OUTPUT:
        return 13;
    case kw::VDC_OUTPUT:
        return 12;
    case kw::COMP_OUTPUT:
        return 14;
    case kw::COMPA_OUTPUT:
        return 15;
    case kw::DIGITAL_OUTPUT:
        return 16;
    default:
        return -1;
    }
}

void CAMg::SetUpContacts() {
    if (IsHidden())
        return;
    if (contactsMade) {
        PositionContacts();
        return;
    }
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return;
    PruneUniqueIdVariables(net);
    int type = 0; // a pin keyword without a type of its own keeps the one before
    auto pin = [&](int keyword, const std::string& text) {
        const int t = ContactTypeOfPinKeyword(keyword);
        if (t >= 0)
            type = t;
        // A pin line without a name gives no contact (no wire could find it).
        if (camParser->GetFirstToken(text).empty()) {
            AppendMessageText(CFormat("The netlist %s of the CAM %s has a pin line without a "
                                      "name; it gives no contact.\n",
                                      net->GetName().c_str(), UserVisibleInstanceName.c_str()));
            return;
        }
        setUpContactFromIpString(text, 2.0, type);
    };
    for (const Netlist::Input& input : net->inputs)
        pin(input.type, input.text);
    for (const Netlist::Output& output : net->outputs)
        pin(output.type, output.text);
    contactsMade = 1;
    releasedContactIds.clear();
    if (ownerView)
        ownerView->OnContactsRebuilt();
}

void CAMg::setUpContactFromIpString(const std::string& pinLine, double sizeFactor,
                                    int contactType) {
    std::vector<std::string> tokens;
    int position = 0;
    for (std::string token; camParser->NextToken(pinLine, position, token);)
        tokens.push_back(token.substr(0, kPinTokenBuffer - 1));
    auto token = [&](std::size_t k) { return k < tokens.size() ? tokens[k] : std::string(); };
    const std::string name = token(0);
    const bool flag1 = PinNumber(token(1)) != 0;
    const bool flag2 = PinNumber(token(2)) != 0;
    const std::string side = SideOf(token(3));
    const int x = PinNumber(token(4));
    const int y = PinNumber(token(5));
    const int clockCode = ClockCodeOf(tokens);
    const double extent = sizeFactor * kPinExtentPerSize;

    Contact* contact = FindContactByName(name);
    if (!contact) {
        auto made = std::make_unique<Contact>(name, this, contactType, extent);
        contact = made.get();
        contactList.push_back(std::move(made));
    }
    contact->SetSize(Contact::kDefaultSize, Contact::kDefaultSize);
    contact->SetExtent(extent, extent);
    contact->SetValidPhases(flag1, flag2);
    contact->SetSampleClock(clockCode);

    const std::string idName = name + ".unique_id";
    long stored = 0;
    if (GetLongVariable(idName, stored)) {
        const int storedId = static_cast<int>(stored);
        const bool released = std::find(releasedContactIds.begin(), releasedContactIds.end(),
                                         storedId) != releasedContactIds.end();
        const int before = contact->GetObjectId();
        if (!(released && contact->TakeOverFreeId(storedId)))
            contact->MapOldIdToThis(storedId);
        if (ownerView && storedId != contact->GetObjectId())
            ownerView->RekeySimulationSamples(storedId, contact->GetObjectId());
        else if (ownerView && before != contact->GetObjectId())
            ownerView->RekeySimulationSamples(before, contact->GetObjectId());
    }
    SetLongVariable(idName, contact->GetObjectId());
    contact->SetHighlight(highlightState != 0);
    contact->SetPinOffset(x, y);
    contact->SetLeadLength(kPinLeadLength);
    contact->SetOrientation(side, 0.0);
    PositionContact(*contact);
}

void CAMg::PositionContacts() {
    for (const auto& contact : contactList)
        PositionContact(*contact);
}

void CAMg::PositionContact(Contact& contact) {
    const double zoom = ownerView ? ownerView->GetZoom() : 1.0;
    DPoint offset(contact.GetPinOffsetX(), contact.GetPinOffsetY());
    if (ownerView)
        offset = ownerView->DeviceToWorld(offset, false) -
                 ownerView->DeviceToWorld(DPoint(0, 0), false);
    // The symbol's sheet rectangle; before the symbol was laid out, its corner.
    DRect rect(GetPosition().x, GetPosition().y, GetPosition().x, GetPosition().y);
    if (!symbolRect.IsRectEmpty()) {
        DPoint a(symbolRect.left, symbolRect.top), b(symbolRect.right, symbolRect.bottom);
        if (ownerView) {
            a = ownerView->DeviceToWorld(a, true);
            b = ownerView->DeviceToWorld(b, true);
        }
        rect = DRect(a.x, a.y, b.x, b.y);
        rect.NormalizeRect();
    }
    double w = 0, h = 0;
    contact.GetExtent(w, h);
    DPoint p(rect.left + zoom * offset.x, rect.top + zoom * offset.y);
    const std::string& side = contact.GetOrientation();
    double edge = rect.left;
    if (side == "top") {
        p.y -= h / 2;
        edge = rect.top;
    } else if (side == "bottom") {
        p.y += h / 2;
        edge = rect.bottom;
    } else if (side == "right") {
        p.x += w / 2;
        edge = rect.right;
    } else {
        p.x -= w / 2;
    }
    contact.SetContactPosition(p);
    contact.SetOrientation(side, edge);
}

void CAMg::PruneUniqueIdVariables(const Netlist* net) {
    std::vector<std::string> pins;
    for (const auto& other : netlistList) {
        for (const Netlist::Input& input : other->inputs)
            pins.push_back(camParser->GetFirstToken(input.text));
        for (const Netlist::Output& output : other->outputs)
            pins.push_back(camParser->GetFirstToken(output.text));
    }
    for (const std::string& pin : pins)
        if (!net || !net->HasTerminal(pin))
            RemoveVariable(pin + ".unique_id");
}

bool CAMg::AreAllContactsReady() const {
    for (const auto& contact : contactList) {
        if (contact->IsOutputType())
            continue;
        if (contact->GetSourceProbe() || contact->GetLinkedObject() ||
            contact->HasDrivingContact())
            continue;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- symbol

const kvbitmap* CAMg::GetSymbolBitmap() {
    const std::vector<std::string> names = camParser->Tokenize(myCurrentSymbolNames);
    for (const auto& bitmap : *bitmapList)
        if (std::find(names.begin(), names.end(), bitmap->GetName()) != names.end())
            return bitmap.get();
    if (!defaultBitmap->IsLoaded())
        defaultBitmap->ReadTextFromLines(kvbitmap::DefaultBitmapText());
    return defaultBitmap.get();
}

void CAMg::SetUpSymbol(int force, double zoom) {
    if (zoom == -1.0)
        zoom = ownerView ? ownerView->GetZoom() : 1.0;
    if (symbolPrepared && symbolZoom == zoom && force == 0)
        return;
    symbolZoom = zoom;
    const kvbitmap* bitmap = GetSymbolBitmap();
    if (!bitmap || !bitmap->IsLoaded()) {
        ShowMessageBox(
            CFormat("Runtime error: The CAM %s did not specify a valid bitmap\n", m_name.c_str()),
            nullptr, kMbOk);
        return;
    }
    preparedWidth = static_cast<int>(RoundToLong(bitmap->GetWidth() * zoom * symbolScale));
    preparedHeight = static_cast<int>(RoundToLong(bitmap->GetHeight() * zoom * symbolScale));
    compositeDrawing.reset();
    GetLineDrawing();
    // Where the bitmap lands: its corner in device units; the right and bottom
    // edges are inside the picture (one unit in from its size).
    DPoint corner = ownerView ? ownerView->WorldToDevice(GetPosition(), true) : GetPosition();
    const long left = RoundToLong(corner.x), top = RoundToLong(corner.y);
    symbolRect = IRect{left, top, left + preparedWidth - 1, top + preparedHeight - 1};
    symbolPrepared = true;
}

void CAMg::RebuildSymbolAndContacts() {
    DeleteContacts();
    SetUpSymbol(1, -1.0);
    SetUpContacts();
}
