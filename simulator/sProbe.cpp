/*
 * Implements a signal generator probe that drives one contact, or in differential mode a pair
 * whose names end in pos and neg. The link is held on both sides, as object ids in the record and
 * as pointers from the contacts back to the probe, so connecting and disconnecting must change
 * both. Edits go to the generator first; ApplyGeneratorSettings then compares it with modeCopy and
 * typeCopy and reconnects, rebuilds the picture and renames as needed. During a drag the candidate
 * contact is kept by id in highlightedId, and the picture turns to suit it. Restoring a saved
 * block brings back ids only: UpdateReferenceIds translates them and Draw makes the links again.
 */
#include "simulator/sProbe.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/ContextMenu.h"
#include "foundation/GrafUtil.h"
#include "foundation/Singleton.h"
#include "platform/StoredPaths.h"
#include "simulator/SimulatorHooks.h"
#include "simulator/oScope.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

DPoint CentreOf(const Contact& c) {
    double w = 0, h = 0;
    c.GetExtent(w, h);
    const DPoint p = c.GetPosition();
    return DPoint(p.x + w / 2, p.y + h / 2);
}

// Clears a link only while it still points at this probe, so a contact that another probe has
// taken keeps its owner. Null is accepted because the callers pass on the result of a lookup that
// may fail.
void LetGo(Contact* c, const sProbe* probe) {
    if (!c)
        return;
    if (c->GetSourceProbe() == probe)
        c->SetSourceProbe(nullptr);
    if (c->GetLinkedObject() == probe)
        c->SetLinkedObject(nullptr);
}

// The waveform type of each type-changing command.
int TypeOfCommand(int id) {
    switch (id) {
    case sProbe::kToSine:
        return sigGen::kSine;
    case sProbe::kToDataFile:
        return sigGen::kDataFile;
    case sProbe::kToSawtooth:
        return sigGen::kSawtooth;
    case sProbe::kToTriangle:
        return sigGen::kTriangle;
    case sProbe::kToSquare:
        return sigGen::kSquare;
    case sProbe::kToPulse:
        return sigGen::kPulse;
    // OnContextCommand takes 0 as "not a type command", so a waveform type returned here has to be
    // non-zero.
    default:
        return 0;
    }
}

} // namespace

// The probe owns its record here. The record pointer is initialised from ownRecord, so ownRecord
// must stay declared before it in the class.
sProbe::sProbe(GrafUtil* layer, SchematicSheet* owner)
    : generator(std::make_unique<sigGen>()),
      ownRecord(std::make_unique<ProbeRecord>(ProbeRecord::Generator)), record(ownRecord.get()),
      drawingLayer(layer), sheet(owner) {
    Initialise();
}

// Works on the caller's record, which has to outlive the probe: the destructor disconnects and
// writes zero ids into it.
sProbe::sProbe(GrafUtil* layer, SchematicSheet* owner, ProbeRecord& r)
    : generator(std::make_unique<sigGen>()), record(&r), drawingLayer(layer), sheet(owner) {
    Initialise();
}

void sProbe::Initialise() {
    SetObjectType(kObjectGeneratorProbe);
    generator->owner = this;
    // modeCopy and typeCopy are the mode and type last put into effect. They may lag behind the
    // generator until ApplyGeneratorSettings brings them level.
    modeCopy = generator->differential;
    typeCopy = generator->waveformType;
    pictureId = generator->GetPictureId();
    bitmapZoom = drawingLayer ? drawingLayer->GetZoom() : 1.0;
    SetPosition(DPoint(-100, -100));
    UpdateName();
}

sProbe::~sProbe() {
    // No contact keeps pointing at a probe that is gone.
    Disconnect();
}

void sProbe::Invalidate() {
    if (sheet)
        sheet->InvalidateDeviceRect(deviceRect, true);
}

std::string sProbe::GetInfoText() {
    return m_name + generator->GetDescription();
}

double sProbe::GetValueAt(double t, const std::string& contactName) {
    // A single-ended generator gives every terminal the same value.
    return generator->GetValue(t, generator->differential && NameEndsWithPos(contactName));
}

// Resolves the contact's value source once, so that later readings need neither the cast nor the
// name test. The generator pointer belongs to the probe and is valid only as long as the probe
// lives. positiveName reflects the name alone; the mode is not considered here, unlike in
// GetValueAt.
sProbe::RunReading sProbe::RunReadingOf(const Contact& contact) {
    RunReading reading;
    if (auto* probe = dynamic_cast<sProbe*>(contact.RunValueSource())) {
        reading.generator = probe->generator.get();
        reading.positiveName = NameEndsWithPos(contact.GetName());
    }
    return reading;
}

// ---- terminals and connection -------------------------------------------------

namespace {

// Whether the name ends in the lower-case suffix, in any case (asked at every sample: no copy).
bool EndsInAnyCase(const std::string& name, const char (&suffix)[4]) {
    // Keeps size() - 3 below from wrapping around for names of one or two characters.
    if (name.size() < 3)
        return false;
    // The cast to unsigned char is required: std::tolower is undefined for negative char values,
    // which letters outside ASCII can have.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - 3 + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

bool sProbe::NameEndsWithPos(const std::string& name) {
    return EndsInAnyCase(name, "pos");
}

bool sProbe::NameEndsWithNeg(const std::string& name) {
    return EndsInAnyCase(name, "neg");
}

bool sProbe::IsPositiveTerminal(const Drawable* object) {
    return object && NameEndsWithPos(object->GetName());
}

bool sProbe::CanConnectTo(Drawable* object) const {
    if (!object || object->GetObjectType() != kObjectContact)
        return false;
    auto* c = dynamic_cast<Contact*>(object);
    if (!c || !c->IsType20Or21())
        return false;
    // A contact this probe already holds stays acceptable, so it can be dropped back where it was.
    // Any other contact must have neither a probe nor a driving contact.
    if (c->GetSourceProbe() == this)
        return true;
    return !c->GetSourceProbe() && !c->HasDrivingContact();
}

// Accepts either terminal of a pair and returns the one asked for, or null when the name has
// neither suffix or the partner is not found.
Contact* sProbe::GetTerminal(Contact* contact, bool positive) {
    if (!contact)
        return nullptr;
    const std::string& name = contact->GetName();
    const bool pos = NameEndsWithPos(name);
    if (!pos && !NameEndsWithNeg(name))
        return nullptr;
    if (pos == positive)
        return contact;
    // Asked for the positive partner of "in_neg", this looks up "in_pos" in the same CAM. The
    // replacement is case-sensitive although the suffix test is not, so "IN_NEG" stays as it is.
    const std::string partner =
        positive ? ReplaceAll(name, "neg", "pos") : ReplaceAll(name, "pos", "neg");
    auto* cam = dynamic_cast<CAMg*>(contact->GetOwner());
    if (!cam)
        return nullptr;
    Contact* found = cam->FindContactByName(partner);
    // An unchanged name can lead back to the contact itself, which must not count as its own
    // partner.
    return found == contact ? nullptr : found;
}

bool sProbe::IsPairedInput(Contact* contact) {
    return GetTerminal(contact, true) && GetTerminal(contact, false);
}

// The id is taken by reference for a reason: UpdateReferenceIds rewrites the fields of the record,
// and the second lookup sees the translated value only when id is one of those fields. With a copy
// it would repeat the failed lookup.
Contact* sProbe::FindById(int& id) {
    if (id <= 0)
        return nullptr;
    if (auto* c = dynamic_cast<Contact*>(GetObjectById(id)))
        return c;
    UpdateReferenceIds();
    return dynamic_cast<Contact*>(GetObjectById(id));
}

// In differential mode the negative terminal follows the given contact. This goes by modeCopy, so
// a highlight must be cleared before the mode changes, or one terminal stays lit.
void sProbe::SetHighlightOf(Contact* contact, bool on) {
    if (!contact)
        return;
    contact->SetHighlight(on);
    if (modeCopy)
        if (Contact* negative = GetTerminal(contact, false))
            negative->SetHighlight(on);
}

bool sProbe::ConnectDifferential(Contact* contact) {
    Contact* positive = GetTerminal(contact, true);
    Contact* negative = GetTerminal(contact, false);
    // Both terminals or none: a pair without its negative terminal is not taken.
    if (!positive || !negative)
        return false;
    positive->SetSourceProbe(this);
    positive->SetLinkedObject(this);
    // contactId and positiveId are the same in differential mode, whichever terminal was passed
    // in. UpdateReferenceIds relies on that.
    record->positiveId = record->contactId = positive->GetObjectId();
    negative->SetSourceProbe(this);
    negative->SetLinkedObject(this);
    record->negativeId = negative->GetObjectId();
    return true;
}

// Neither checks CanConnectTo nor releases an earlier contact; the ids are simply overwritten. A
// move to a different contact therefore needs Disconnect first. Connecting again to the same
// contact changes nothing in the links, which Draw makes use of.
bool sProbe::ConnectTo(Contact* contact, bool withoutRedraw) {
    if (!contact)
        return false;
    contact->SetHighlight(false);
    bool connected = false;
    if (modeCopy) {
        if (Contact* negative = GetTerminal(contact, false))
            negative->SetHighlight(false);
        connected = ConnectDifferential(contact);
    } else {
        contact->SetSourceProbe(this);
        contact->SetLinkedObject(this);
        record->contactId = contact->GetObjectId();
        record->positiveId = record->negativeId = 0;
        connected = true;
    }
    // Cleared even when the connection fails, so a caller in the middle of a drag has to save and
    // restore it.
    highlightedId = 0;
    if (!connected)
        return false;
    if (!withoutRedraw) {
        UpdatePosition();
        Invalidate();
    }
    if (chip* c = contact->GetOwnerChip())
        generator->chipType = c->GetChipType();
    // Chip defaults are applied on the first successful connection only; later moves keep the
    // user's settings. The chip type is stored before this step so that the generator already has
    // it.
    if (firstConnection) {
        generator->ApplyChipDefaults();
        firstConnection = false;
    }
    return true;
}

bool sProbe::DisconnectDifferential() {
    bool any = false;
    record->contactId = 0;
    // Each terminal by its own id, so that neither keeps pointing at the probe.
    if (Contact* positive = FindById(record->positiveId)) {
        LetGo(positive, this);
        any = true;
    }
    record->positiveId = 0;
    if (Contact* negative = FindById(record->negativeId)) {
        LetGo(negative, this);
        any = true;
    }
    record->negativeId = 0;
    return any;
}

// Returns whether the contact still existed. The id is cleared in either case.
bool sProbe::DisconnectSingleEnded() {
    Contact* c = FindById(record->contactId);
    LetGo(c, this);
    record->contactId = 0;
    return c != nullptr;
}

bool sProbe::Disconnect() {
    // Chosen by modeCopy, not by the generator's flag: it tells how the present connection was
    // made, even when the user has just changed the flag.
    const bool any = modeCopy ? DisconnectDifferential() : DisconnectSingleEnded();
    if (any)
        Invalidate();
    return any;
}

// Not a pure read: when the stored id finds no contact, the ids in the record may be translated on
// the way.
Contact* sProbe::GetConnectedDrawable() {
    return FindById(record->contactId);
}

chip* sProbe::GetConnectedChip() {
    Contact* c = GetConnectedDrawable();
    return c ? c->GetOwnerChip() : nullptr;
}

Contact* sProbe::GetHighlighted() const {
    return highlightedId ? dynamic_cast<Contact*>(GetObjectById(highlightedId)) : nullptr;
}

// ---- settings ---------------------------------------------------------------------

void sProbe::UpdateName() {
    // Reads typeCopy, so that must be updated before the call. An unknown type leaves the name as
    // it was.
    switch (typeCopy) {
    case sigGen::kDataFile:
        SetName("Data File Generator");
        break;
    case sigGen::kPulse:
        SetName("Pulse Generator");
        break;
    case sigGen::kSawtooth:
        SetName("Sawtooth Generator");
        break;
    case sigGen::kSine:
        SetName("Sine Generator");
        break;
    case sigGen::kSquare:
        SetName("Square Generator");
        break;
    case sigGen::kTriangle:
        SetName("Triangle Generator");
        break;
    default:
        break;
    }
}

void sProbe::MarkModified() {
    if (sheet)
        sheet->SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
}

void sProbe::ApplyGeneratorSettings() {
    const bool typeChanged = generator->waveformType != typeCopy;
    if (generator->differential != modeCopy) {
        // The order matters. The contact is fetched before disconnecting, which zeroes contactId;
        // the disconnect still runs under the old modeCopy; and modeCopy changes before ConnectTo,
        // which branches on it. Going from single-ended to differential on "in_neg" thus frees
        // that contact, then takes "in_pos" and "in_neg" together. If the partner is missing,
        // ConnectTo fails and the probe stays unconnected.
        Contact* remembered = GetConnectedDrawable();
        const bool any = modeCopy ? DisconnectDifferential() : DisconnectSingleEnded();
        if (any)
            Invalidate();
        modeCopy = generator->differential;
        if (remembered)
            ConnectTo(remembered, false);
        RebuildPicture(true);
    }
    if (typeChanged) {
        typeCopy = generator->waveformType;
        RebuildPicture(true);
        UpdateName();
        Invalidate();
    }
    // Done even when mode and type are unchanged, because other settings, such as the amplitude,
    // are not compared here.
    MarkModified();
}

ProbeMenu sProbe::GetContextMenu() {
    ProbeMenu menu;
    menu.title = "Signal Generator Context Menu";
    auto add = [&](int id, const char* text, int depth) {
        ProbeMenuItem item;
        item.id = id;
        item.text = text;
        item.depth = depth;
        menu.items.push_back(item);
    };
    auto separator = [&](int depth) {
        ProbeMenuItem item;
        item.separator = true;
        item.depth = depth;
        menu.items.push_back(item);
    };
    add(kSettings, "Signal Generator &Settings", 0);
    ProbeMenuItem change;
    change.text = "&Change to ...";
    change.submenu = true;
    menu.items.push_back(change);
    // The text names the mode the command leads to, not the present one.
    add(kToggleMode, modeCopy ? "Single-ended" : "Differential", 1);
    separator(1);
    const int types[6][2] = {{kToSine, sigGen::kSine},         {kToSquare, sigGen::kSquare},
                             {kToTriangle, sigGen::kTriangle}, {kToSawtooth, sigGen::kSawtooth},
                             {kToPulse, sigGen::kPulse},       {kToDataFile, sigGen::kDataFile}};
    const char* texts[6] = {"Sine", "Square", "Triangle", "Sawtooth", "Pulse", "Data File"};
    // The current type is left out, so a probe of one of these types gets the other five.
    for (int i = 0; i < 6; ++i)
        if (types[i][1] != typeCopy)
            add(types[i][0], texts[i], 1);
    separator(0);
    add(kDelete, "&Delete Signal Generator", 0);
    // The state of the items.
    for (ProbeMenuItem& item : menu.items) {
        if (item.id == kToDataFile && generator->GetDataFilePath().empty())
            item.enabled = false;
        // Only the step to differential needs checking: the contact must have a partner that is
        // free or already held by this probe.
        if (item.id == kToggleMode && !modeCopy) {
            Contact* c = GetConnectedDrawable();
            Contact* partner = c ? GetTerminal(c, !IsPositiveTerminal(c)) : nullptr;
            item.enabled = partner && CanConnectTo(partner);
        }
    }
    return menu;
}

int sProbe::BuildContextMenu(ContextMenu* menu) {
    if (!menu)
        return 4;
    const ProbeMenu probeMenu = GetContextMenu();
    menu->title = probeMenu.title;
    for (const ProbeMenuItem& item : probeMenu.items) {
        // The menu is built flat: the submenu's heading becomes a separator, its text is dropped,
        // and the entries of depth 1 follow as ordinary items.
        if (item.submenu) {
            menu->AddSeparator();
            continue;
        }
        if (item.separator) {
            menu->AddSeparator();
            continue;
        }
        menu->AddItem(item.id, item.text);
        menu->Grey(item.id, !item.enabled);
    }
    return 4;
}

bool sProbe::OnContextCommand(int id) {
    if (id == kDelete) {
        // Remove destroys this object, so nothing after it may touch a member.
        if (sheet && sheet->GetLiveProbes())
            sheet->GetLiveProbes()->Remove(this); // this probe is gone now
        return true;
    }
    if (id == kSettings) {
        // Tells the dialog whether differential mode can be offered. A probe already in that mode
        // leaves the flag as it is.
        if (!modeCopy) {
            Contact* c = GetConnectedDrawable();
            Contact* partner = c ? GetTerminal(c, !IsPositiveTerminal(c)) : nullptr;
            generator->differentialAllowed = partner && CanConnectTo(partner);
        }
        auto& hooks = Singleton<SimulatorHooks>::Instance();
        if (hooks.runGeneratorDialog)
            hooks.runGeneratorDialog(*this);
        // The dialog edits the generator directly; this call is what carries the changes over to
        // the connection, picture and name.
        ApplyGeneratorSettings();
        return true;
    }
    if (id == kToggleMode) {
        // Only the generator is switched here. modeCopy must keep the old mode until
        // ApplyGeneratorSettings has released the old connection.
        generator->SetDifferential(!modeCopy);
        ApplyGeneratorSettings();
        return true;
    }
    if (const int type = TypeOfCommand(id)) {
        generator->waveformType = type;
        ApplyGeneratorSettings();
        return true;
    }
    return false;
}

// ---- the saved block ---------------------------------------------------------------------

void sProbe::saveCircuitVariables(LineArray& lines) {
    lines.push_back("\n");
    GenericVariableList v;
    const sigGen& g = *generator;
    // These key strings are the file format and must match the ones RestoreFromSaved looks up.
    v.SetInt("SG_ConnectionObject", record->contactId);
    v.SetInt("SG_PosDrawableID", record->positiveId);
    v.SetInt("SG_NegDrawableID", record->negativeId);
    v.SetText("SG_name", m_name);
    v.SetInt("SG_signalType", g.waveformType);
    v.SetInt("SG_differentialSignal", g.differential ? 1 : 0);
    v.SetDouble("SG_commonModeOffset", g.commonModeOffset);
    v.SetDouble("SG_amplitude", g.amplitude);
    v.SetDouble("SG_dutyCycle", g.dutyCycle);
    v.SetDouble("SG_phase", g.phase);
    v.SetDouble("SG_frequency", g.frequency);
    v.SetDouble("SG_DCOffset", g.dcOffset);
    v.SetDouble("SG_pulseDelay", g.pulseDelay);
    v.SetDouble("SG_pulseWidth", g.pulseWidth);
    v.SetDouble("SG_pulsePeriod", g.pulsePeriod);
    // The path is converted for storage here and converted back with StoredPaths::FromFile on
    // reading; the two calls belong together.
    v.SetText("SG_signalFileName", StoredPaths::ForFile(g.dataFilePath));
    v.Write(lines, kBlockName);
    lines.push_back("\n");
}

void sProbe::RestoreFromSaved(const GenericVariableList& v, int fallbackType) {
    sigGen& g = *generator;
    record->contactId = 0;
    // Falls back to the key without the SG_ prefix. A block that has only that key describes a
    // single contact, so the mode is forced to single-ended.
    if (!v.GetInt("SG_ConnectionObject", record->contactId)) {
        record->contactId = 0;
        if (v.GetInt("ConnectionObject", record->contactId)) {
            modeCopy = false;
            g.SetDifferential(false);
        } else {
            record->contactId = 0;
        }
    }
    record->positiveId = record->negativeId = 0;
    v.GetInt("SG_PosDrawableID", record->positiveId);
    v.GetInt("SG_NegDrawableID", record->negativeId);
    // Without a connection the rest of the block is not read: name and settings stay as
    // constructed, and firstConnection is left untouched.
    if (record->contactId == 0)
        return;
    std::string name;
    if (v.GetText("SG_name", name))
        SetName(name);
    v.GetInt("SG_signalType", g.waveformType);
    int differentialSignal = 0;
    if (v.GetInt("SG_differentialSignal", differentialSignal))
        g.SetDifferential(differentialSignal == 1);
    // The copies are set directly, so the next ApplyGeneratorSettings does not mistake the
    // restored values for a user's change and reconnect.
    modeCopy = g.differential;
    typeCopy = g.waveformType;
    v.GetDouble("SG_commonModeOffset", g.commonModeOffset);
    v.GetDouble("SG_amplitude", g.amplitude);
    v.GetDouble("SG_dutyCycle", g.dutyCycle);
    v.GetDouble("SG_phase", g.phase);
    v.GetDouble("SG_frequency", g.frequency);
    v.GetDouble("SG_DCOffset", g.dcOffset);
    v.GetDouble("SG_pulseDelay", g.pulseDelay);
    v.GetDouble("SG_pulseWidth", g.pulseWidth);
    v.GetDouble("SG_pulsePeriod", g.pulsePeriod);
    std::string file;
    if (v.GetText("SG_signalFileName", file))
        g.SetDataFilePath(StoredPaths::FromFile(file)); // read when a run starts
    (void)fallbackType;
    pictureId = g.GetPictureId();
    // Otherwise the first ConnectTo, made from Draw, would replace the restored settings with the
    // chip's defaults.
    firstConnection = false;
}

void sProbe::UpdateReferenceIds() {
    if (record->contactId == 0)
        return;
    // A probe made during a read holds the ids of the file. They are translated exactly once, and
    // idsTranslated records that.
    if (WasCreatedDuringRead() && !idsTranslated) {
        record->contactId = TranslateObjectId(record->contactId);
        if (modeCopy) {
            record->positiveId = record->contactId;
            record->negativeId = TranslateObjectId(record->negativeId);
        }
        idsTranslated = true;
        return;
    }
    // Translated once already: the id names the contact the read will make (a
    // second translation would take it for another stored id).
    if (idsTranslated)
        return;
    // Reached only by probes not created during a read. The id is followed from translation to
    // translation until it names an object, maps to itself or ten steps are done, so a circular
    // mapping cannot hang. With 5 mapped to 17 and 17 to itself, contactId ends at 17 whether or
    // not an object has that id.
    for (int i = 0; i < 10 && !GetObjectById(record->contactId); ++i) {
        const int translated = TranslateObjectId(record->contactId);
        if (translated == record->contactId)
            break;
        record->contactId = translated;
        if (modeCopy) {
            record->positiveId = record->contactId;
            record->negativeId = TranslateObjectId(record->negativeId);
        }
    }
}

// ---- position and picture -----------------------------------------------------------------

void sProbe::UpdatePosition() {
    if (record->contactId == 0)
        return;
    if (Contact* c = GetConnectedDrawable())
        SetPosition(CentreOf(*c));
    if (!drawingLayer)
        return;
    const double zoom = drawingLayer->GetZoom();
    // The distance from the contact's centre to the picture's origin, counted in pixels at zoom 1
    // and multiplied by the zoom below because the picture's side grows the same way. Unmirrored,
    // the origin lies 32 to the side; mirrored, it shares the contact's x. The differential
    // picture is shifted vertically by 11 instead of 31.
    const DPoint step = drawingLayer->DeviceToWorld(generator->mirroredPicture ? 0 : -32,
                                                    modeCopy ? -11 : -31, false);
    SetOffset(DPoint(GetPosition().x + zoom * step.x, GetPosition().y + zoom * step.y));
    MoveTo(GetOffset());
}

void sProbe::UpdateOrientation() {
    // The contact under a drag takes precedence over the connected one, so the picture turns
    // before the probe is dropped.
    Contact* c = GetHighlighted();
    if (!c)
        c = GetConnectedDrawable();
    if (!c)
        return;
    chip* owner = c->GetOwnerChip();
    if (!owner)
        return;
    // A contact at x = 120 on a chip centred at x = 100 gives the mirrored picture; one at exactly
    // 100 does not.
    const bool mirrored = CentreOf(*c).x > owner->GetCenter().x;
    if (mirrored != generator->mirroredPicture) {
        generator->mirroredPicture = mirrored;
        RebuildPicture(true);
    }
}

void sProbe::RebuildPicture(bool force) {
    const double zoom = drawingLayer ? drawingLayer->GetZoom() : 1.0;
    // Nothing to do at an unchanged zoom, unless the caller forces it because mode, type or
    // orientation has changed the picture.
    if (scaledPicture && zoom == bitmapZoom && !force)
        return;
    bitmapZoom = zoom;
    pictureId = generator->GetPictureId();
    pictureWidth = static_cast<int>(kPictureSize * zoom);
    pictureHeight = static_cast<int>(kPictureSize * zoom);
    scaledPicture = true;
    UpdatePosition();
}

void sProbe::Draw() {
    if (!drawingLayer)
        return;
    UpdateOrientation();
    if (!scaledPicture || drawingLayer->GetZoom() != bitmapZoom) {
        RebuildPicture(false);
        UpdatePosition();
    }
    const IRect drawn = drawingLayer->DrawBitmapResource(pictureId, GetOffset(), DPoint(1, 1),
                                                         drawingLayer->GetDrawMode() != 5, 4);
    // An empty result keeps the previous rectangle, which hit testing and Invalidate still use.
    if (drawn.Width() > 0)
        deviceRect = drawn;
    // Makes the links again at each draw. A restored probe knows only ids, so this is where its
    // contact learns of it. Passing true matters: an Invalidate from within drawing would request
    // the next repaint each time.
    if (record->contactId != 0)
        if (Contact* c = GetConnectedDrawable()) {
            // A drag in progress keeps the contact it would take.
            const int target = highlightedId;
            ConnectTo(c, true);
            if (dragging)
                highlightedId = target;
        }
}

DPoint sProbe::MoveTo(const DPoint& origin) {
    const DPoint old = GetOffset();
    if (!drawingLayer) {
        SetOffset(origin);
        return old;
    }
    // Snapped first, so that the device rectangle is computed from the position the picture really
    // has. Without a layer the rectangle is not updated at all.
    SetOffset(drawingLayer->SnapToPixel(origin));
    const IPoint topLeft = drawingLayer->WorldToDevice(GetOffset(), true);
    const long size = std::lround(kPictureSize * drawingLayer->GetZoom());
    deviceRect = IRect{topLeft.x, topLeft.y, topLeft.x + size, topLeft.y + size};
    return old;
}

DPoint sProbe::MoveByDeviceOffset(long dx, long dy) {
    const DPoint d = drawingLayer ? drawingLayer->DeviceToWorld(dx, dy, false) : DPoint(dx, dy);
    return MoveTo(DPoint(GetOffset().x + d.x, GetOffset().y + d.y));
}

// The right and bottom edges are outside: a rectangle from 10 to 42 contains 10 to 41.
bool sProbe::ContainsDevicePoint(long x, long y) const {
    return x >= deviceRect.left && x < deviceRect.right && y >= deviceRect.top &&
           y < deviceRect.bottom;
}

// ---- dragging ----------------------------------------------------------------------------------

void sProbe::BeginDragImage(long x, long y) {
    highlightedId = 0;
    // A connected probe is held at the point where it was grabbed: with its left edge at 100 and
    // the mouse at 110, hotSpotX is 10. A new probe is held at its middle.
    if (record->contactId != 0) {
        hotSpotX = static_cast<int>(x - deviceRect.left);
        hotSpotY = static_cast<int>(y - deviceRect.top);
    } else {
        hotSpotX = pictureWidth / 2;
        hotSpotY = pictureHeight / 2;
    }
    RestartDragImage(x, y);
}

// Uses the stored hot spot and asks for the picture id afresh, so a drag can resume with a changed
// picture without jumping under the mouse.
bool sProbe::RestartDragImage(long x, long y) {
    dragging = true;
    if (drag)
        drag->BeginDrag(generator->GetPictureId(), pictureWidth, pictureHeight, hotSpotX, hotSpotY,
                        static_cast<int>(x), static_cast<int>(y));
    return true;
}

void sProbe::MoveDragImage(long x, long y) {
    if (dragging && drag)
        drag->MoveDrag(static_cast<int>(x), static_cast<int>(y));
}

void sProbe::EndDragImage() {
    if (dragging && drag)
        drag->EndDrag();
    dragging = false;
}

// Gives the point the arrow aims at, 2 pixels in from the right edge and 3 up from the bottom.
// With a 32 by 32 picture held at (16, 16) and the mouse at (200, 100) that is (214, 113). In
// differential mode it is half a picture higher, (214, 97), at the upper arrow.
IPoint sProbe::GetDragTipPoint(long x, long y) const {
    long tipY = y - hotSpotY - 3 + pictureHeight;
    if (modeCopy)
        tipY -= pictureHeight / 2;
    return IPoint{x + pictureWidth - hotSpotX - 2, tipY};
}

Contact* sProbe::FindContactNear(IPoint tip, double tolerance) {
    const DPoint world = drawingLayer
                             ? drawingLayer->DeviceToWorld(tip.x, tip.y, true)
                             : DPoint(static_cast<double>(tip.x), static_cast<double>(tip.y));
    // An upper limit besides the tolerance: a contact 100 or more away is not taken, however large
    // the tolerance.
    double best = 100.0;
    Contact* remembered = nullptr;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        Drawable* hit = cam->ObjectAtPoint(static_cast<int>(tip.x), static_cast<int>(tip.y));
        if (hit && CanConnectTo(hit)) {
            // The static cast is valid because CanConnectTo has already checked the type.
            auto* c = static_cast<Contact*>(hit);
            if (!modeCopy)
                return c;
            Contact* partner = GetTerminal(c, !IsPositiveTerminal(c));
            if (partner && CanConnectTo(partner))
                return GetTerminal(c, true);
            continue; // this CAM is passed over
        }
        for (const auto& contact : cam->GetContacts()) {
            Contact* measured = contact.get();
            if (!CanConnectTo(measured))
                continue;
            if (modeCopy) {
                Contact* partner = GetTerminal(measured, !IsPositiveTerminal(measured));
                if (!partner || !CanConnectTo(partner))
                    break;
                // Distance is measured to the positive terminal whichever one the loop is at, and
                // that terminal is the one returned, so a pair counts as one target.
                measured = GetTerminal(measured, true);
            }
            const double d = measured->DistanceTo(world);
            // Strictly smaller, so among equally near contacts the first one found wins.
            if (d < best && d < tolerance) {
                best = d;
                remembered = measured;
            }
        }
    }
    return remembered;
}

Contact* sProbe::TrackDrag(long x, long y) {
    const IPoint tip = GetDragTipPoint(x, y);
    Contact* c = FindContactNear(tip, kTolerance);
    Contact* highlighted = GetHighlighted();
    bool changed = false;
    // Moving straight from one contact to another runs both blocks in one call: the old highlight
    // goes out and highlighted becomes null, which lets the next block take the new contact.
    if (highlighted && highlighted != c) {
        SetHighlightOf(highlighted, false);
        highlightedId = 0;
        highlighted = nullptr;
        changed = true;
    }
    if (!highlighted && c) {
        highlightedId = c->GetObjectId();
        highlighted = c;
        SetHighlightOf(c, true);
        UpdateOrientation();
        changed = true;
    }
    if (!changed)
        return highlighted;
    // The drag image is taken down while the window repaints the highlight, then started again
    // below; the restart also picks up a picture that has just been mirrored.
    if (drag && dragging) {
        drag->EndDrag();
        drag->UpdateWindow();
    }
    if (dragging)
        RestartDragImage(x, y);
    return highlighted;
}

void sProbe::ToggleModeWhileDragging(long x, long y) {
    EndDragImage();
    // Tracking a far-off point drops the current highlight while modeCopy still holds the old
    // mode, so both terminals of a pair go dark. As the drag has just ended, TrackDrag does not
    // restart the image itself. The next mouse move searches under the new mode.
    TrackDrag(-100, -100);
    OnContextCommand(kToggleMode);
    RestartDragImage(x, y);
}

bool sProbe::FallBackToSingleInput(long x, long y) {
    if (!modeCopy || GetHighlighted())
        return false;
    // The new probe is differential, and the hit test of a differential probe passes over an
    // input of one pin: dropped onto one, where its upper arrow points, it takes it
    // single-ended instead of vanishing.
    const IPoint aimed = GetDragTipPoint(x, y);
    // The aimed point has to be taken before this switch, since in single-ended mode the tip lies
    // half a picture lower. The search then runs single-ended and can find inputs without a
    // partner.
    OnContextCommand(kToggleMode);
    Contact* c = FindContactNear(aimed, kTolerance);
    // An input that has both terminals is refused here, and the mode is switched back below. On
    // success the probe stays single-ended, with its target left in highlightedId.
    if (c && !IsPairedInput(c)) {
        highlightedId = c->GetObjectId();
        SetHighlightOf(c, true);
        UpdateOrientation();
        return true;
    }
    OnContextCommand(kToggleMode);
    return false;
}
