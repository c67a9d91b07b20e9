// Drawable: the base of every sheet object (chips, contacts, wires, CAMs, IO
// cells, probes, text objects, resource meters).
//
// A Drawable registers in the object-id registry (circuit/ObjectRegistry.h) when
// it is made and frees its id when it is destroyed. Its owner is kept as an id and
// resolved through the registry on every GetOwner, so a deleted owner reads as
// none. Positions are sheet units.
//
// Drawing, menus and the view are UI matters: the virtual operations that take a
// drawing layer or a menu only name those types here (GrafUtil, ContextMenu);
// the program's UI code defines them.
#pragma once

#include <string>

#include "foundation/Geometry.h"
#include "foundation/cStdioFileArray.h"

class GrafUtil;
class ContextMenu;

// Object type codes (Drawable::GetObjectType).
enum ObjectTypeCode : int {
    kObjectNone = 0,
    kObjectChip = 1,
    kObjectContact = 2,
    kObjectWireNode = 3,
    kObjectWire = 4,
    kObjectCompoundWire = 5,
    kObjectCam = 6,
    kObjectGeneratorProbe = 7,
    kObjectScopeProbe = 8,
    kObjectVoltageSource = 9,
    kObjectText = 10,
    kObjectIOCell = 11,
    kObjectResourceMeter = 12,
};

class Drawable {
public:
    // Registers the object (throws KvError when the registry is full). While the
    // registry translates ids, the object is marked as created during a read.
    Drawable();
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    // Virtual operations, in the order of the system's table.
    virtual const char* GetRuntimeClass() const { return "Drawable"; }
    virtual ~Drawable();
    virtual void Serialize() {}
    virtual void Invalidate() {}
    // Fills the object's context menu; the index of the popup to show, -1 for none.
    virtual int BuildContextMenu(ContextMenu* menu) { return -1; }
    virtual bool OnContextCommand(int commandId) { return false; }
    virtual void SetOwner(Drawable* owner);
    virtual DPoint GetCenter() const { return m_position; }
    virtual std::string GetName() const { return m_name; }
    virtual void SetName(const std::string& name) { m_name = name; }
    virtual Drawable* ObjectAtPoint(int x, int y) { return ContainsPoint(x, y) ? this : nullptr; }
    virtual int ContainsPoint(int x, int y) { return 0; }
    virtual int GetObjectType() const { return m_objectType; }
    virtual void SetObjectType(int type) { m_objectType = type; }
    virtual void SetGrafUtil(GrafUtil* layer) { m_grafUtil = layer; }
    // Appends the object's saved block to the circuit file's lines.
    virtual void saveCircuitVariables(LineArray& lines) {}
    // After a read: re-issue the ids the object keeps for its parts (first
    // pass), then map its stored references through TranslateObjectId.
    virtual void TranslateUniqueIdVariables() {}
    virtual void UpdateReferenceIds() {}
    virtual std::string GetInfoText() { return m_name; }
    virtual std::string GetInfoTextCRLF() { return GetInfoText(); }
    virtual std::string GetCaption() { return m_name; }

    int GetObjectId() const { return m_objectId; }

    // Owner by id: GetOwner resolves it through the registry (nullptr when none or
    // when the id is no longer registered).
    Drawable* GetOwner() const;
    int GetOwnerId() const { return m_ownerId; }
    // Stores the id and the object when an object of that id exists; otherwise the
    // owner stays as it was. Returns whether it changed.
    bool SetOwnerById(int id);
    // The stored owner id as read from a file (not resolved until translated).
    void SetStoredOwnerId(int id) { m_ownerId = id; }

    // While a circuit file or the clipboard is read: records that the stored id
    // now means this object's id and returns the id. A claimed id
    // (ClaimIdForOldId) is taken over by this object instead.
    int MapOldIdToThis(int oldId);
    // Takes over an id that no object holds or claims (ObjectRegistry::
    // MoveOntoFreeId); false when it is taken.
    bool TakeOverFreeId(int id);

    // Calls UpdateReferenceIds on every live object of that type (id order).
    static void TellObjectsToUpdateReferenceIds(int objectType);

    DPoint GetPosition() const { return m_position; }
    void SetPosition(const DPoint& p) { m_position = p; }
    DPoint GetOffset() const { return m_offset; }
    void SetOffset(const DPoint& p) { m_offset = p; }
    int GetMeshIndex() const { return m_meshId; }
    void SetMeshIndex(int id) { m_meshId = id; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsSkipped() const { return m_skip; }
    void SetSkip(bool skip) { m_skip = skip; }
    bool WasCreatedDuringRead() const { return m_createdDuringRead; }
    void ClearReadMark() { m_createdDuringRead = false; }
    GrafUtil* GetGrafUtil() const { return m_grafUtil; }

private:
    friend class ObjectRegistry;
    int m_objectId = 0;

protected:
    std::string m_name;
    int m_objectType = kObjectNone;
    int m_ownerId = 0;
    DPoint m_position{};
    DPoint m_offset{};
    int m_meshId = -1;
    bool m_hidden = false;
    bool m_skip = false;
    bool m_createdDuringRead = false;
    GrafUtil* m_grafUtil = nullptr;
};
