// Reading back what KorvanePID built in KD20, for the bus tests: the
// selected choice of an option, a parameter's value or limit, a contact and
// its wire mesh, whether two contacts are wired, a custom property. The
// objects are CAMs or IO cells (which answer IIOCell).
#pragma once

#include "automation/client/Kd20Client.h"

#include <QDBusObjectPath>

inline QString Iface(const Kd20Object& o) {
    return o.Path().contains("IOCell") ? "IIOCell" : "ICam";
}

inline QString Choice(const Kd20Object& cam, const QString& option) {
    return cam.Ref(Iface(cam), "Options")
        .CallRef("ICamOptions", "Item", {Variant(option)})
        .Get("ICamOption", "SelectedChoice")
        .toString();
}

inline double Value(const Kd20Object& cam, const QString& parameter,
                    const char* property = "Value") {
    return cam.Ref(Iface(cam), "Parameters")
        .CallRef("ICamParameters", "Item", {Variant(parameter)})
        .Get("ICamParameter", property)
        .toDouble();
}

inline Kd20Object ContactOf(const Kd20Object& cam, const QString& name) {
    return cam.Ref(Iface(cam), "Contacts").CallRef("IContacts", "Item", {Variant(name)});
}

// The name of the contact's wire mesh; empty when it is not wired.
inline QString MeshName(const Kd20Object& contact) {
    const Kd20Object mesh = contact.Ref("IContact", "WireMesh");
    return mesh.IsNull() ? QString() : mesh.Get("IWireMesh", "Name").toString();
}

inline bool Connected(const Kd20Object& a, const Kd20Object& b) {
    return a
        .Call("IContact", "IsConnected", {Variant(QVariant::fromValue(QDBusObjectPath(b.Path())))})
        .toBool();
}

// Wires two contacts directly (as a user would).
inline void Wire(const Kd20Object& a, const Kd20Object& b) {
    a.Call("IContact", "ConnectWire", {Variant(QVariant::fromValue(QDBusObjectPath(b.Path())))});
}

inline QString PropertyOf(const Kd20Object& cam, const char* name) {
    const Kd20Object props = cam.Ref(Iface(cam), "CustomProperties");
    if (!props.Call("ICustomProperties", "Contains", {QString(name)}).toBool())
        return {};
    return props.Call("ICustomProperties", "Item", {QString(name)}).toString();
}
