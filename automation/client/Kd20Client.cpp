/*
 * Turns short interface and member names into blocking calls on the session bus, and the replies
 * into plain QVariants or new object handles. A connection holds just a bus name, and an object
 * that name plus a path, so a handle can outlive the remote object it names. Calls made through an
 * object pass through one helper that throws Kd20Error on an error reply. The search for a shown
 * KD20 calls the bus directly instead, so a KD20 that fails to answer is skipped.
 */
#include "automation/client/Kd20Client.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr const char* kPrefix = "com.korvane.KorvaneDesigner2.";
// The closing E belongs to the prefix because it is a hex digit itself: left in the number,
// E80020009 would overflow 32 bits and fail to parse.
constexpr const char* kErrorPrefix = "com.korvane.KorvaneDesigner2.Error.E";

// Blocks the calling thread for up to 120000 ms. QtDBus reports a timeout as an error reply as
// well, so it ends in the same throw; member serves only to name the call in the error.
QDBusMessage Send(const QDBusMessage& call, const QString& member) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 120000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw Kd20Error(reply.errorName(), reply.errorMessage(), member);
    return reply;
}

// Properties.Get answers with its value inside a variant, which QtDBus delivers as a QDBusVariant.
// One layer is taken off so that callers can use toInt() or toString() directly; other values pass
// unchanged.
QVariant Unwrap(const QVariant& v) {
    if (v.userType() == qMetaTypeId<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

// Get and Call have already removed one variant layer, so this Unwrap matters for a value that was
// itself a variant. An empty reply arrives as an invalid QVariant and becomes an empty path, which
// IsNull() reports as null.
QString PathOf(const QVariant& v) {
    const QVariant plain = Unwrap(v);
    if (plain.userType() == qMetaTypeId<QDBusObjectPath>())
        return qvariant_cast<QDBusObjectPath>(plain).path();
    return plain.toString();
}

} // namespace

Kd20Error::Kd20Error(const QString& errorName, const QString& text, const QString& member)
    : std::runtime_error((member + ": " + text).toStdString()), m_errorName(errorName),
      m_text(text), m_member(member) {
    if (errorName.startsWith(kErrorPrefix)) {
        bool ok = false;
        // Parsed as unsigned because codes such as 80020009 exceed the signed 32-bit range; the
        // cast then gives the negative HRESULT. Text that is not hex leaves m_result at 0, so the
        // error counts as a bus failure.
        const unsigned value = errorName.mid(int(std::strlen(kErrorPrefix))).toUInt(&ok, 16);
        if (ok)
            m_result = static_cast<std::int32_t>(value);
    }
}

Kd20Connection Kd20Connection::Attach(long long pid) {
    const QString name = QString(kPrefix) + "Pid" + QString::number(pid);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->isServiceRegistered(name).value())
        return {};
    return Kd20Connection(name);
}

Kd20Connection Kd20Connection::AttachShown() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return {};
    const QString pidPrefix = QString(kPrefix) + "Pid";
    // The unique names of the KD20s (":1.<n>", n growing as connections come), newest first.
    std::vector<std::pair<long long, QString>> kd20s;
    for (const QString& name : bus->registeredServiceNames().value()) {
        bool number = false;
        name.mid(pidPrefix.size()).toLongLong(&number);
        // Both checks are needed: the prefix alone would admit a name with no process number after
        // it, and the number alone says nothing about whose name it is.
        if (!name.startsWith(pidPrefix) || !number)
            continue;
        const QDBusReply<QString> owner = bus->serviceOwner(name);
        if (owner.isValid())
            kd20s.emplace_back(owner.value().section('.', 1).toLongLong(), name);
    }
    // Compares the connection numbers as integers, so :1.57 comes before :1.9, which a comparison
    // of strings would reverse.
    std::sort(kd20s.begin(), kd20s.end(), [](const auto& a, const auto& b) { return a > b; });
    for (const auto& [order, name] : kd20s) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, "/Application",
                                                           "org.freedesktop.DBus.Properties", "Get");
        call << QString(kPrefix) + "IApplication" << QString("Visible");
        // Bypasses Send for its shorter limit and because an error reply must not throw here: a
        // KD20 that hangs costs 5 seconds and the loop goes on to the next.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            Unwrap(reply.arguments().front()).toBool())
            return Kd20Connection(name);
    }
    return {};
}

Kd20Connection Kd20Connection::Start() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        throw Kd20Error("org.freedesktop.DBus.Error.NoServer", "No session bus.", "Start");
    const QDBusReply<void> started = bus->startService(kProgId);
    if (!started.isValid())
        throw Kd20Error(started.error().name(), started.error().message(), "Start");
    // The class name serves one client: the calls go to the unique name of
    // the KD20 that answered.
    const QDBusReply<QString> owner = bus->serviceOwner(kProgId);
    if (!owner.isValid())
        throw Kd20Error(owner.error().name(), owner.error().message(), "Start");
    return Kd20Connection(owner.value());
}

Kd20Object Kd20Connection::Root() const {
    return Object("/Application");
}

Kd20Object Kd20Connection::Object(const QString& path) const {
    return Kd20Object(m_service, path);
}

bool Kd20Connection::IsAlive() const {
    if (!IsConnected())
        return false;
    // Any Kd20Error counts as not alive, a refusal or a timeout included. The call goes through
    // Send, so a KD20 that hangs can hold the caller for its full time limit.
    try {
        Root().Get("IApplication", "Parent");
        return true;
    } catch (const Kd20Error&) {
        return false;
    }
}

QVariant Kd20Object::Get(const QString& interfaceName, const QString& property) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path,
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QString(kPrefix + interfaceName) << property;
    const QDBusMessage reply = Send(call, interfaceName + "." + property);
    return reply.arguments().isEmpty() ? QVariant() : Unwrap(reply.arguments().front());
}

void Kd20Object::Set(const QString& interfaceName, const QString& property,
                     const QVariant& value) const {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path,
                                                       "org.freedesktop.DBus.Properties", "Set");
    // Properties.Set takes its value as a variant; without the QDBusVariant wrapper the value
    // would travel as its bare type and the signature would not match.
    call << QString(kPrefix + interfaceName) << property << QVariant::fromValue(QDBusVariant(value));
    Send(call, interfaceName + "." + property);
}

QVariant Kd20Object::Call(const QString& interfaceName, const QString& member,
                          const QVariantList& args, const QVariantMap& options,
                          bool withOptions) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, m_path, kPrefix + interfaceName, member);
    QVariantList all = args;
    // Options that are present are sent even when withOptions is false; the flag matters when they
    // are empty, since the member then still expects an empty map as its last argument.
    if (withOptions || !options.isEmpty()) {
        QVariantMap wrapped;
        for (auto it = options.begin(); it != options.end(); ++it)
            wrapped[it.key()] = it.value();
        all.push_back(wrapped);
    }
    call.setArguments(all);
    const QDBusMessage reply = Send(call, interfaceName + "." + member);
    return reply.arguments().isEmpty() ? QVariant() : Unwrap(reply.arguments().front());
}

Kd20Object Kd20Object::Ref(const QString& interfaceName, const QString& property) const {
    return Kd20Object(m_service, PathOf(Get(interfaceName, property)));
}

Kd20Object Kd20Object::CallRef(const QString& interfaceName, const QString& member,
                               const QVariantList& args, const QVariantMap& options,
                               bool withOptions) const {
    return Kd20Object(m_service, PathOf(Call(interfaceName, member, args, options, withOptions)));
}

QList<Kd20Object> Kd20Object::Items(const QString& interfaceName) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, m_path, kPrefix + interfaceName, "Items");
    const QDBusMessage reply = Send(call, interfaceName + ".Items");
    QList<Kd20Object> items;
    if (reply.arguments().isEmpty())
        return items;
    // QtDBus leaves an array of object paths undecoded as a QDBusArgument, so it has to be
    // streamed into a typed list.
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(reply.arguments().front());
    QList<QDBusObjectPath> paths;
    arg >> paths;
    for (const QDBusObjectPath& p : paths)
        items.push_back(Kd20Object(m_service, p.path()));
    return items;
}
