// The global object-id registry of the sheet objects.
//
// Every Drawable holds one id from 2 to 65000 for its lifetime; objects refer to
// each other by these ids, never by pointer. The registry also keeps the
// cross-reference table used while a circuit file or the clipboard is read:
// stored ids (those written in the file) are mapped to the ids of the objects
// created from them.
//
// Translation modes:
//   load  (BeginIdTranslation)      a stored id without a record stays unchanged;
//   paste (BeginPasteIdTranslation) a stored id without a record translates to 0.
// Outside a translation TranslateObjectId gives every id >= 1 unchanged.
//
// Claimed ids (ClaimIdForOldId) are reserved without an object; the object that
// later calls MapOldIdToThis with a claimed id takes that id over, so that the
// wires and probes that refer to the claimed id find it (a CAM's pin contacts).
//
// The registry is Singleton<ObjectRegistry>; ResetObjectRegistry() frees every
// id before a circuit is built anew. It never owns the objects.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

class Drawable;

class ObjectRegistry {
public:
    static constexpr int kFirstId = 2;
    static constexpr int kLastId = 65000;

    ObjectRegistry();

    // Gives the object the lowest free id; throws KvError when all ids are taken.
    int Register(Drawable* object);
    // Frees the id when it still belongs to that object.
    void Unregister(int id, const Drawable* object);
    // The live object of that id; nullptr outside 2..65000 or for a free id.
    Drawable* Get(int id) const;
    int GetLiveCount() const { return m_liveCount; }
    // Every live object in ascending id order.
    std::vector<Drawable*> LiveObjects() const;

    // Reserves the lowest free id for a stored id and records the mapping.
    int ClaimIdForOldId(int oldId);
    bool IsClaimed(int id) const;
    // Moves a registered object onto a claimed id; false when the id is not claimed.
    bool MoveOntoClaimedId(Drawable* object, int claimedId);
    // Moves a registered object onto an id that no object holds and nobody has
    // claimed (an object made anew takes back the id of the one it replaces);
    // false, and nothing changes, otherwise.
    bool MoveOntoFreeId(Drawable* object, int id);

    // Cross-reference of the read in progress (ignored outside a translation).
    void RecordTranslation(int oldId, int newId);
    int TranslateObjectId(int id) const;

    void BeginTranslation(bool pasteMode);
    bool IsTranslating() const { return m_translating; }
    bool IsPasteMode() const { return m_pasteMode; }
    // Completes the read: TranslateUniqueIdVariables on every object created
    // during it, then UpdateReferenceIds on each, then the end hooks; clears
    // the marks and the table and leaves the translation.
    void EndTranslation();
    // Objects created while the translation was on (ids, creation order).
    void NoteCreatedDuringRead(int id) { m_readObjects.push_back(id); }

    // Called at the end of every translation, after the objects' updates (the
    // nets re-map their mesh ids, the design rules refresh their issues). Hooks
    // live until the registry is destroyed; Reset keeps them.
    void AddTranslationEndHook(std::function<void()> hook);
    void ClearTranslationEndHooks() { m_endHooks.clear(); }

    // Called by every Drawable's destructor before its id is freed (the selection
    // and the nets forget the object). The derived parts are already gone: a hook
    // may use the id and the address, nothing else.
    void AddObjectDestroyedHook(std::function<void(int id, Drawable* object)> hook);
    void ClearObjectDestroyedHooks() { m_destroyHooks.clear(); }
    void NotifyDestroyed(int id, Drawable* object);

    // Frees every id and claim, ends any translation.
    void Reset();
    // Clears the skip flag of every live object.
    void ClearSkipFlags();

private:
    int FindFreeId() const;

    std::vector<Drawable*> m_slots; // index = id; nullptr = free
    std::vector<bool> m_claimed;    // reserved by ClaimIdForOldId
    int m_liveCount = 0;
    mutable int m_searchFrom = kFirstId; // no free id below it
    bool m_translating = false;
    bool m_pasteMode = false;
    std::unordered_map<int, int> m_xref; // stored id -> id now
    std::vector<int> m_readObjects;
    std::vector<std::function<void()>> m_endHooks;
    std::vector<std::function<void(int, Drawable*)>> m_destroyHooks;
};

// The free functions of the registry (Singleton<ObjectRegistry>).
Drawable* GetObjectById(int id);
int ClaimIdForOldId(int oldId);
int TranslateObjectId(int id);
void ResetObjectRegistry();
void BeginIdTranslation();
void BeginPasteIdTranslation();
void EndIdTranslation();
void EndPasteIdTranslation();
