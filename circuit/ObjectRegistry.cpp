/*
 * Hands out object ids, resolves them to live objects, and remaps stored ids while a file or the
 * clipboard is read. Each Drawable registers on construction and unregisters on destruction; the
 * registry holds plain pointers and deletes none of them. A read runs from BeginTranslation,
 * through claims and recorded translations, to EndTranslation, which lets the new objects fix
 * their references. The free functions at the end forward to the one shared instance.
 */
#include "circuit/ObjectRegistry.h"

#include <algorithm>

#include "circuit/Drawable.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

// Both tables are indexed directly by id, hence the extra element that makes kLastId a valid
// index.
ObjectRegistry::ObjectRegistry() : m_slots(kLastId + 1, nullptr), m_claimed(kLastId + 1, false) {}

// Returns the lowest free id, or 0 when none is left. No free id may lie below m_searchFrom, so
// code that frees a lower slot must pull it back: freeing 5 while it stands at 9 sets it to 5.
int ObjectRegistry::FindFreeId() const {
    for (int id = m_searchFrom; id <= kLastId; ++id) {
        if (m_slots[id] == nullptr && !m_claimed[id]) {
            m_searchFrom = id;
            return id;
        }
    }
    return 0;
}

int ObjectRegistry::Register(Drawable* object) {
    int id = FindFreeId();
    if (id == 0)
        throw KvError("Too many objects: every object id from 2 to 65000 is in use.");
    m_slots[id] = object;
    ++m_liveCount;
    return id;
}

void ObjectRegistry::Unregister(int id, const Drawable* object) {
    // The pointer must match as well, so an object that outlives a Reset cannot free a slot since
    // given to another object.
    if (id < kFirstId || id > kLastId || m_slots[id] != object)
        return;
    m_slots[id] = nullptr;
    --m_liveCount;
    if (id < m_searchFrom)
        m_searchFrom = id;
}

Drawable* ObjectRegistry::Get(int id) const {
    if (id < kFirstId || id > kLastId)
        return nullptr;
    return m_slots[id];
}

std::vector<Drawable*> ObjectRegistry::LiveObjects() const {
    std::vector<Drawable*> out;
    out.reserve(m_liveCount);
    for (int id = kFirstId; id <= kLastId; ++id)
        if (m_slots[id])
            out.push_back(m_slots[id]);
    return out;
}

// Reserves an id before its object exists. The slot stays null, so Get finds nothing there, but
// the claim keeps FindFreeId from giving it away until MoveOntoClaimedId fills it.
int ObjectRegistry::ClaimIdForOldId(int oldId) {
    int id = FindFreeId();
    if (id == 0)
        throw KvError("Too many objects: every object id from 2 to 65000 is in use.");
    m_claimed[id] = true;
    RecordTranslation(oldId, id);
    return id;
}

bool ObjectRegistry::IsClaimed(int id) const {
    return id >= kFirstId && id <= kLastId && m_claimed[id];
}

bool ObjectRegistry::MoveOntoClaimedId(Drawable* object, int claimedId) {
    if (!IsClaimed(claimedId) || m_slots[claimedId] != nullptr)
        return false;
    int old = object->m_objectId;
    // An object that is no longer registered under its own id, as after a Reset, is not moved.
    if (Get(old) != object)
        return false;
    m_slots[old] = nullptr;
    if (old < m_searchFrom)
        m_searchFrom = old;
    m_claimed[claimedId] = false;
    m_slots[claimedId] = object;
    object->m_objectId = claimedId;
    // Say the object registered as 15 and takes claim 12: the read list and each translation
    // ending in 15 must now say 12, or EndTranslation would look up an empty slot. The live count
    // stays the same.
    std::replace(m_readObjects.begin(), m_readObjects.end(), old, claimedId);
    for (auto& [stored, now] : m_xref) // records that named the old id follow the object
        if (now == old)
            now = claimedId;
    return true;
}

bool ObjectRegistry::MoveOntoFreeId(Drawable* object, int id) {
    // The object's own id also fails here because its slot is filled; Drawable::TakeOverFreeId
    // accepts that case beforehand.
    if (id < kFirstId || id > kLastId || m_slots[id] != nullptr || m_claimed[id])
        return false;
    int old = object->m_objectId;
    if (Get(old) != object)
        return false;
    m_slots[old] = nullptr;
    m_slots[id] = object;
    object->m_objectId = id;
    if (old < m_searchFrom)
        m_searchFrom = old;
    std::replace(m_readObjects.begin(), m_readObjects.end(), old, id);
    for (auto& [stored, now] : m_xref)
        if (now == old)
            now = id;
    return true;
}

void ObjectRegistry::RecordTranslation(int oldId, int newId) {
    if (m_translating && oldId >= 1)
        m_xref[oldId] = newId;
}

int ObjectRegistry::TranslateObjectId(int id) const {
    if (id < 1)
        return 0;
    if (!m_translating)
        return id;
    auto it = m_xref.find(id);
    if (it != m_xref.end())
        return it->second;
    // An unrecorded id is kept in a file read but becomes 0 in a paste, so a pasted object does
    // not link to whatever holds that id on the sheet.
    return m_pasteMode ? 0 : id;
}

void ObjectRegistry::BeginTranslation(bool pasteMode) {
    m_translating = true;
    m_pasteMode = pasteMode;
    m_xref.clear();
    m_readObjects.clear();
}

void ObjectRegistry::EndTranslation() {
    if (!m_translating)
        return;
    // Two passes: every object re-issues the ids of its parts before any object
    // resolves its references, so a reference to a part finds the new id.
    // Objects may delete others during the passes: look each id up again. They
    // may also make new ones, which join the list: walk it by index.
    for (std::size_t i = 0; i < m_readObjects.size(); ++i) {
        Drawable* d = Get(m_readObjects[i]);
        if (d && d->m_createdDuringRead)
            d->TranslateUniqueIdVariables();
    }
    for (std::size_t i = 0; i < m_readObjects.size(); ++i) {
        Drawable* d = Get(m_readObjects[i]);
        if (d && d->m_createdDuringRead)
            d->UpdateReferenceIds();
    }
    // Hooks run before the map is cleared and while m_translating is still set, so they can still
    // translate stored ids.
    for (std::size_t i = 0; i < m_endHooks.size(); ++i)
        m_endHooks[i]();
    for (int id : m_readObjects)
        if (Drawable* d = Get(id))
            d->m_createdDuringRead = false;
    m_readObjects.clear();
    m_xref.clear();
    m_translating = false;
    m_pasteMode = false;
}

void ObjectRegistry::AddTranslationEndHook(std::function<void()> hook) {
    m_endHooks.push_back(std::move(hook));
}

void ObjectRegistry::AddObjectDestroyedHook(std::function<void(int, Drawable*)> hook) {
    m_destroyHooks.push_back(std::move(hook));
}

// Called from the Drawable destructor before Unregister, so the id still resolves. The derived
// parts are already destroyed, and hooks may use only the Drawable part.
void ObjectRegistry::NotifyDestroyed(int id, Drawable* object) {
    for (std::size_t i = 0; i < m_destroyHooks.size(); ++i) // a hook may add hooks
        m_destroyHooks[i](id, object);
}

// Forgets the objects without deleting them and restarts numbering at kFirstId. The installed
// hooks stay.
void ObjectRegistry::Reset() {
    std::fill(m_slots.begin(), m_slots.end(), nullptr);
    std::fill(m_claimed.begin(), m_claimed.end(), false);
    m_liveCount = 0;
    m_searchFrom = kFirstId;
    m_translating = false;
    m_pasteMode = false;
    m_xref.clear();
    m_readObjects.clear();
}

void ObjectRegistry::ClearSkipFlags() {
    for (Drawable* d : LiveObjects())
        d->SetSkip(false);
}

// ---- free functions ----

static ObjectRegistry& Registry() {
    return Singleton<ObjectRegistry>::Instance();
}

Drawable* GetObjectById(int id) {
    return Registry().Get(id);
}
int ClaimIdForOldId(int oldId) {
    return Registry().ClaimIdForOldId(oldId);
}
int TranslateObjectId(int id) {
    return Registry().TranslateObjectId(id);
}
void ResetObjectRegistry() {
    Registry().Reset();
}
void BeginIdTranslation() {
    Registry().BeginTranslation(false);
}
void BeginPasteIdTranslation() {
    Registry().BeginTranslation(true);
}
void EndIdTranslation() {
    Registry().EndTranslation();
}
// Ends like a file read, since the registry itself remembers the paste mode.
void EndPasteIdTranslation() {
    Registry().EndTranslation();
}
