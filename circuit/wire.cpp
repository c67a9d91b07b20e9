#include "circuit/wire.h"

#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"

wire::wire(GrafUtil* layer, const std::string& name) {
    m_grafUtil = layer;
    m_name = name;
    m_objectType = kObjectWire;
}

void wire::SetEndId(int end, int id) {
    if (end == 0)
        m_side1 = id;
    else if (end == 1)
        m_side2 = id;
}

Drawable* wire::GetEndObject(int end) const {
    return GetObjectById(GetEndId(end));
}

Contact* wire::GetEndContact(int end) const {
    Drawable* d = GetEndObject(end);
    if (!d)
        return nullptr;
    int type = d->GetObjectType();
    if (type != kObjectContact && type != kObjectWireNode)
        return nullptr;
    return dynamic_cast<Contact*>(d); // a type code alone does not make a contact
}

Drawable* wire::GetEndOwner(int end) const {
    Contact* c = GetEndContact(end);
    return c ? c->GetOwner() : nullptr;
}

void wire::ConnectEnd(Drawable* object, int end) {
    if (!object || (end != 0 && end != 1))
        return;
    SetEndId(end, object->GetObjectId());
    ++m_connectionCount;
}

int wire::CheckEnds() const {
    return GetEndObject(0) && GetEndObject(1) ? 1 : 0;
}

void wire::UpdateReferenceIds() {
    if (m_pasted && m_idsTranslated)
        return;
    m_side1 = TranslateObjectId(m_side1);
    m_side2 = TranslateObjectId(m_side2);
    m_idsTranslated = true;
}

void wire::AttachToEndContacts() {
    for (int end = 0; end < 2; ++end)
        if (Contact* c = GetEndContact(end))
            c->AttachWire(this, -1);
}

void wire::DetachFromEndContacts() {
    for (int end = 0; end < 2; ++end)
        if (Contact* c = GetEndContact(end))
            c->DetachWire(this);
}
