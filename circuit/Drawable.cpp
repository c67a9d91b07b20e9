#include "circuit/Drawable.h"

#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"

Drawable::Drawable() {
    ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    m_objectId = registry.Register(this);
    if (registry.IsTranslating()) {
        m_createdDuringRead = true;
        registry.NoteCreatedDuringRead(m_objectId);
    }
}

Drawable::~Drawable() {
    // The registry may already be gone at program exit or after a test reset.
    if (Singleton<ObjectRegistry>::Exists()) {
        ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
        registry.NotifyDestroyed(m_objectId, this);
        registry.Unregister(m_objectId, this);
    }
}

void Drawable::SetOwner(Drawable* owner) {
    m_ownerId = owner ? owner->GetObjectId() : 0;
}

Drawable* Drawable::GetOwner() const {
    return GetObjectById(m_ownerId);
}

bool Drawable::SetOwnerById(int id) {
    Drawable* owner = GetObjectById(id);
    if (!owner)
        return false;
    SetOwner(owner);
    return true;
}

int Drawable::MapOldIdToThis(int oldId) {
    ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    // Taking a claim over makes the claimed id this object's id; the stored id
    // is then recorded like any other, so that a stored id that happens to equal
    // an open claim still finds this object when it is translated.
    if (oldId != m_objectId)
        registry.MoveOntoClaimedId(this, oldId);
    registry.RecordTranslation(oldId, m_objectId);
    return m_objectId;
}

bool Drawable::TakeOverFreeId(int id) {
    return id == m_objectId || Singleton<ObjectRegistry>::Instance().MoveOntoFreeId(this, id);
}

void Drawable::TellObjectsToUpdateReferenceIds(int objectType) {
    ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    std::vector<int> ids;
    for (Drawable* d : registry.LiveObjects())
        if (d->GetObjectType() == objectType)
            ids.push_back(d->GetObjectId());
    for (int id : ids)
        if (Drawable* d = registry.Get(id))
            d->UpdateReferenceIds();
}
