/*
 * Puts the automation objects on the D-Bus session bus and lets a hidden program end once its
 * clients have gone. DbusService builds the AutomationServer in Start, then Publish registers one
 * BusObject for the whole object tree and claims the bus names; Stop undoes both. A call enters
 * BusObject::handleMessage, is reported to DbusService, has its arguments turned into Values by
 * FromDbus, runs in the AutomationServer and goes back through ToDbus or as an error reply. An
 * accepted simulation Start is the exception: its reply is held back for BeginSimulationFor. The
 * set of client names, filled by calls and emptied by the service watcher, drives the idle timer.
 */
#include "automation/dbus/DbusAutomation.h"

#include "automation/AutomationServer.h"
#include "automation/Objects.h"
#include "foundation/KvError.h"
#include "foundation/ui/Unattended.h"
#include "platform/AtomicFile.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

namespace automation {

namespace {

// Serves as the bus name claimed in Publish, the stem of the service file's name and the Name=
// entry inside that file. All three must agree for the bus to start the program on request, so
// they are built from this one constant.
constexpr const char* kProgIdName = "com.korvane.KorvaneDesigner2.Application";

// Process 4711 gets the prefix followed by ".Pid4711". The name differs for each running process,
// so several instances can share one session bus.
std::string PidBusName() {
    return std::string(kBusPrefix) + ".Pid" + std::to_string(static_cast<long>(getpid()));
}

// --- values across the bus -------------------------------------------------------------------

Value FromDbus(const QVariant& v);

// A container arrives here still marshalled. Its elements are not read: arrays and maps become a
// bare ArrayValue marker, and other marshalled types, such as structures, become an empty Value.
Value FromArgument(const QDBusArgument& arg) {
    if (arg.currentType() == QDBusArgument::ArrayType || arg.currentType() == QDBusArgument::MapType)
        return Value(ArrayValue{1});
    return Value();
}

// Turns a bus value into the Value alternative of the same width and signedness, so that a 16-bit
// argument stays 16 bits wide. Variants are unwrapped recursively, so a variant holding a variant
// holding an int ends as a plain std::int32_t.
Value FromDbus(const QVariant& v) {
    // The QtDBus types get their ids at run time, so they are compared here instead of being case
    // labels in the switch below.
    if (v.userType() == qMetaTypeId<QDBusVariant>())
        return FromDbus(qvariant_cast<QDBusVariant>(v).variant());
    if (v.userType() == qMetaTypeId<QDBusObjectPath>())
        return Value(ObjectPath{qvariant_cast<QDBusObjectPath>(v).path().toStdString()});
    if (v.userType() == qMetaTypeId<QDBusArgument>())
        return FromArgument(qvariant_cast<QDBusArgument>(v));
    switch (v.userType()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
        return Value(static_cast<std::int32_t>(v.toInt()));
    case QMetaType::UInt:
        return Value(static_cast<std::uint32_t>(v.toUInt()));
    // QVariant has no conversion to short or uchar of its own. Reading the wider type and
    // narrowing loses nothing, because the stored value already came from the narrow type.
    case QMetaType::Short:
        return Value(static_cast<std::int16_t>(v.toInt()));
    case QMetaType::UShort:
        return Value(static_cast<std::uint16_t>(v.toUInt()));
    case QMetaType::UChar:
        return Value(static_cast<std::uint8_t>(v.toUInt()));
    case QMetaType::LongLong:
        return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::ULongLong:
        return Value(static_cast<std::uint64_t>(v.toULongLong()));
    case QMetaType::Double:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString().toStdString());
    // String lists and byte arrays reach this point already demarshalled by QtDBus, yet get the
    // same marker as the arrays in FromArgument, without their contents.
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
        return Value(ArrayValue{1});
    // An invalid QVariant ends here too and gives an empty Value.
    default:
        return Value();
    }
}

// Converts by the type the Value holds, whatever the member declares; ToDbus uses it for variants
// and for signatures it does not coerce. The casts choose the exact C++ types that QtDBus can
// marshal. The final branch takes what is left as an unsigned 64-bit number, so a new Value
// alternative needs a branch of its own before it.
QVariant ToPlainDbus(const Value& v) {
    return std::visit(
        [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            // D-Bus has no null, and an invalid QVariant cannot be marshalled, so an empty Value
            // travels as an empty string. An ArrayValue does the same further down.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QVariant(QString());
            else if constexpr (std::is_same_v<T, std::string>)
                return QVariant(QString::fromStdString(x));
            else if constexpr (std::is_same_v<T, ObjectPath>)
                return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(x.path)));
            else if constexpr (std::is_same_v<T, std::vector<ObjectPath>>) {
                // The list is built as a QList of QDBusObjectPath because QtDBus knows that type
                // and sends it as an array of object paths; a std::vector would be unknown to it.
                QList<QDBusObjectPath> paths;
                for (const ObjectPath& p : x)
                    paths.push_back(QDBusObjectPath(QString::fromStdString(p.path)));
                return QVariant::fromValue(paths);
            } else if constexpr (std::is_same_v<T, ArrayValue>)
                return QVariant(QString());
            else if constexpr (std::is_same_v<T, bool>)
                return QVariant(x);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return QVariant(static_cast<int>(x));
            else if constexpr (std::is_same_v<T, double>)
                return QVariant(x);
            else if constexpr (std::is_same_v<T, std::uint8_t>)
                return QVariant::fromValue(static_cast<uchar>(x));
            else if constexpr (std::is_same_v<T, std::int16_t>)
                return QVariant::fromValue(static_cast<short>(x));
            else if constexpr (std::is_same_v<T, std::uint16_t>)
                return QVariant::fromValue(static_cast<ushort>(x));
            else if constexpr (std::is_same_v<T, std::uint32_t>)
                return QVariant::fromValue(static_cast<uint>(x));
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant::fromValue(static_cast<qlonglong>(x));
            else
                return QVariant::fromValue(static_cast<qulonglong>(x));
        },
        v);
}

// The value as the member's declared type.
QVariant ToDbus(const Value& v, const std::string& type) {
    // The signature in the introspection data is a promise to the client, so the basic types are
    // coerced to it: a Value holding a 16-bit 7 for a member declared "i" leaves as a 32-bit 7.
    // Any other signature, such as an object path, relies on the Value already holding the
    // matching type.
    if (type == "v")
        return QVariant::fromValue(QDBusVariant(ToPlainDbus(v)));
    if (type == "i")
        return QVariant(static_cast<int>(ToInt32(v)));
    if (type == "d")
        return QVariant(ToDouble(v));
    if (type == "b")
        return QVariant(ToBool(v));
    if (type == "s")
        return QVariant(QString::fromStdString(ToText(v)));
    return ToPlainDbus(v);
}

// --- the object tree on the bus ----------------------------------------------------------------

class BusObject : public QDBusVirtualObject {
public:
    // onCall hears of every call before it is answered; answerLater may take the reply of
    // a call over (true: it sends it later).
    using AnswerLater =
        std::function<bool(const QDBusMessage&, const QDBusConnection&, const QDBusMessage&)>;
    // Keeps only a reference to the server, so the server must outlive this object;
    // DbusService::Stop destroys the two in that order.
    BusObject(AutomationServer& server, std::function<void(const QString&)> onCall,
              AnswerLater answerLater)
        : m_server(server), m_onCall(std::move(onCall)), m_answerLater(std::move(answerLater)) {}

    // Returns only the fragment, without the node frame. The complete document that a client's
    // Introspect call receives is built by Document.
    QString introspect(const QString& path) const override {
        return QString::fromStdString(Inner(path.toStdString()));
    }

    // Runs one call from arrival to reply. Returning false leaves anything but a method call to
    // QtDBus; true means the call is dealt with, even if its reply is sent later.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // For a received message, service() is the unique bus name of the sender, which is what
        // DbusService watches to learn that a client has left.
        m_onCall(message.service());
        // Nobody clicks a box while a call is answered: a failure's box is the call's error
        // (unless the member failed with its own text), a notice goes to the log.
        UnattendedCall call;
        // Answer works with raw pointers to objects and their members, so garbage is collected
        // only after it has returned and the reply holds its own copy of the result.
        QDBusMessage reply = Answer(message);
        m_server.CollectGarbage();
        call.End();
        if (reply.type() != QDBusMessage::ErrorMessage && !call.Failures().empty())
            reply = message.createErrorReply(QString::fromStdString(ErrorName(DISP_E_EXCEPTION)),
                                             QString::fromStdString(call.FailureText()));
        // The callback sees the final reply, after a recorded failure has replaced a success, so
        // it can tell a failed call from one whose answer may wait. Without a callback the reply
        // goes out at once.
        if (!m_answerLater || !m_answerLater(message, connection, reply))
            connection.send(reply);
        return true;
    }

private:
    // The object's interfaces and child nodes (without the <node> frame).
    std::string Inner(const std::string& path) const {
        // Works for a path that has no object of its own too: the interface part is then left out
        // and the child nodes are still listed, so a client can walk down the tree.
        std::string xml;
        if (const AutoObject* object = m_server.Find(path))
            xml += object->Spec().IntrospectionXml();
        // The closing slash keeps siblings apart: without it "/Application/Chip" would also match
        // "/Application/Chips". The root already ends in a slash and must not get a second one.
        const std::string prefix = path == "/" ? "/" : path + "/";
        std::set<std::string> children;
        for (const AutoObject* o : m_server.Objects()) {
            // Takes the first path segment below the prefix. For "/Application/" (13 characters)
            // and "/Application/Workspace/Chips" the next slash is at 22, so 9 characters,
            // "Workspace", are kept. A direct child has no further slash; the count is then huge
            // and substr stops at the end of the string. The set merges the many objects below one
            // child into a single node.
            const std::string& p = o->Path();
            if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0)
                children.insert(p.substr(prefix.size(), p.find('/', prefix.size()) - prefix.size()));
        }
        for (const std::string& child : children)
            xml += "  <node name=\"" + child + "\"/>\n";
        return xml;
    }

    // The two standard interfaces are declared for each path asked about, because Answer handles
    // them before it looks at the object's own interface.
    std::string Document(const std::string& path) const {
        return "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
               "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
               "<node>\n"
               "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
               "    <method name=\"Introspect\">\n"
               "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
               "    </method>\n"
               "  </interface>\n"
               "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
               "    <method name=\"Get\">\n"
               "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
               "    </method>\n"
               "    <method name=\"Set\">\n"
               "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"GetAll\">\n"
               "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"values\" type=\"a{sv}\" direction=\"out\"/>\n"
               "    </method>\n"
               "  </interface>\n" +
               Inner(path) + "</node>\n";
    }

    // The short interface name ("IChip") of a bus interface name, or "".
    static std::string ShortName(const QString& busName) {
        const std::string name = busName.toStdString();
        // The dot belongs to the prefix, so a name that merely begins with the same letters is not
        // taken for one of the program's interfaces.
        const std::string prefix = std::string(kBusPrefix) + ".";
        return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size())
                                                           : std::string();
    }

    // The interface of the object at the path (for calls that name none).
    std::string InterfaceAt(const std::string& path) const {
        // D-Bus lets a caller leave out the interface; the object's own is then meant. A path
        // without an object gives an empty name.
        const AutoObject* object = m_server.Find(path);
        return object ? object->Spec().name : std::string();
    }

    // Chooses by interface: introspection, Peer, Properties, and then the methods of the object
    // itself. The server reports refusals by throwing, and the handlers at the end turn them into
    // error replies, so that they do not pass into QtDBus and the client gets an answer.
    QDBusMessage Answer(const QDBusMessage& message) {
        const std::string path = message.path().toStdString();
        const QString iface = message.interface();
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        try {
            if (iface == "org.freedesktop.DBus.Introspectable" ||
                (iface.isEmpty() && member == "Introspect"))
                return message.createReply(QString::fromStdString(Document(path)));
            if (iface == "org.freedesktop.DBus.Peer") {
                if (member == "Ping")
                    return message.createReply();
                return message.createErrorReply(QDBusError::UnknownMethod, "Unknown method");
            }
            if (iface == "org.freedesktop.DBus.Properties") {
                // Get, Set and GetAll each name the interface first, so an empty list is refused
                // before args[0] is read.
                if (args.isEmpty())
                    return message.createErrorReply(QDBusError::InvalidArgs, "Missing arguments");
                const std::string target = ShortName(args[0].toString());
                if (member == "Get" && args.size() == 2) {
                    const std::string name = args[1].toString().toStdString();
                    // The lookup after the read serves only to find the declared type; if no
                    // member is found, the value goes out as "v". Get itself returns a variant,
                    // hence the outer QDBusVariant: a property declared "i" arrives as a variant
                    // holding an int, one declared "v" as a variant inside a variant.
                    const Value v = m_server.GetProperty(path, target, name);
                    const AutoObject* o = m_server.Find(path);
                    const Member* m = o ? o->Spec().Find(Member::Property, name) : nullptr;
                    return message.createReply(QVariant::fromValue(
                        QDBusVariant(ToDbus(v, m ? m->type : std::string("v")))));
                }
                if (member == "Set" && args.size() == 3) {
                    // FromDbus strips the variant that Set's value is wrapped in, so the server
                    // receives the bare value. A refusal comes as an exception, so reaching the
                    // reply means the property was set.
                    m_server.SetProperty(path, target, args[1].toString().toStdString(),
                                         FromDbus(args[2]));
                    return message.createReply();
                }
                if (member == "GetAll") {
                    // An unknown path or an interface that is not the object's gives an empty map,
                    // not an error. Within the loop only an AutomationError skips a property;
                    // another exception ends the whole call as an error.
                    QVariantMap all;
                    if (const AutoObject* o = m_server.Find(path); o && o->Spec().name == target)
                        for (const Member& m : o->Spec().members)
                            if (m.kind == Member::Property) {
                                try {
                                    all[QString::fromStdString(m.name)] =
                                        ToDbus(m_server.GetProperty(path, target, m.name), m.type);
                                } catch (const AutomationError&) {
                                    // A property that refuses now is left out.
                                }
                            }
                    return message.createReply(QVariant::fromValue(all));
                }
                return message.createErrorReply(QDBusError::UnknownMethod, "Unknown method");
            }
            const std::string target = iface.isEmpty() ? InterfaceAt(path) : ShortName(iface);
            const AutoObject* object = m_server.Find(path);
            // Stays null if the path, the interface or the method is unknown. The checks on the
            // arguments are then skipped and m_server.Call decides the outcome.
            const Member* m = object && object->Spec().name == target
                                  ? object->Spec().Find(Member::Method, member.toStdString())
                                  : nullptr;
            CallArgs call;
            // Optional arguments travel together in one trailing map. A method with two inputs
            // accepts exactly two arguments, or two or three if it has optional ones.
            const std::size_t required = m ? m->in.size() : 0;
            if (m && (static_cast<std::size_t>(args.size()) < required ||
                      static_cast<std::size_t>(args.size()) > required + (m->optional.empty() ? 0 : 1)))
                return message.createErrorReply(QDBusError::InvalidArgs,
                                                "Wrong number of arguments for " + member);
            for (int i = 0; i < args.size(); ++i) {
                // The count check above lets an argument at this index through only if the method
                // has optional arguments, so it must be their map. It arrives marshalled, and
                // qdbus_cast unpacks it, which FromDbus would not do.
                if (m && static_cast<std::size_t>(i) == required) {
                    const QVariantMap options = qdbus_cast<QVariantMap>(args[i]);
                    for (auto it = options.begin(); it != options.end(); ++it) {
                        // A misspelt key is refused by name; ignoring it would run the method with
                        // its default and leave the client unaware.
                        const std::string key = it.key().toStdString();
                        if (std::find(m->optional.begin(), m->optional.end(), key) ==
                            m->optional.end())
                            return message.createErrorReply(
                                QDBusError::InvalidArgs,
                                "Unknown optional argument " + it.key() + " of " + member);
                        call.options[key] = FromDbus(it.value());
                    }
                } else {
                    call.args.push_back(FromDbus(args[i]));
                }
            }
            const Value result =
                m_server.Call(path, target, member.toStdString(), call);
            // An empty type marks a method without a result, which is confirmed by a reply without
            // arguments.
            if (m && !m->type.empty())
                return message.createReply(ToDbus(result, m->type));
            return message.createReply();
        } catch (const AutomationError& e) {
            // The result code becomes part of the error's name: DISP_E_EXCEPTION gives a name
            // ending in "Error.E80020009", which clients can compare.
            return message.createErrorReply(QString::fromStdString(ErrorName(e.Result())),
                                            QString::fromStdString(e.Text()));
        } catch (const UnknownTarget& e) {
            // UnknownTarget brings its own D-Bus error name, so it is passed on without ErrorName.
            return message.createErrorReply(QString::fromStdString(e.error),
                                            QString::fromStdString(e.what()));
        } catch (const std::exception& e) {
            return message.createErrorReply(QString::fromStdString(ErrorName(E_FAIL)),
                                            QString::fromStdString(e.what()));
        }
    }

    AutomationServer& m_server;
    std::function<void(const QString&)> m_onCall;
    AnswerLater m_answerLater;
};

// --- the service ------------------------------------------------------------------------------

class DbusService : public QObject, public AutomationService {
public:
    explicit DbusService(std::unique_ptr<AutomationHost> host) : m_host(std::move(host)) {}

    // Needs neither Start nor the bus. If both flags are set, regserver wins. The error code keeps
    // the filesystem calls from throwing: removing a file that is not there passes silently, and a
    // folder that could not be created shows up as the failed write.
    void UpdateRegistration(bool regserver, bool unregserver) override {
        const std::string path = UserServiceFolder() + ServiceFileName();
        std::error_code ec;
        if (regserver) {
            std::filesystem::create_directories(UserServiceFolder(), ec);
            if (!WriteFileAtomically(path, ServiceFileText(m_host->ProgramFile())))
                std::fprintf(stderr, "KorvaneDesigner2: could not write %s\n", path.c_str());
        } else if (unregserver) {
            std::filesystem::remove(path, ec);
        }
    }

    // Builds the object table's server without touching the bus. Publish returns at once if this
    // has not been called.
    void Start() override { m_server = std::make_unique<AutomationServer>(*m_host); }

    // Goes on the bus: first the object tree, then the process's own name and, for an automated
    // start, the shared name. The first step that fails skips the others and leaves its reason in
    // problem.
    void Publish(bool runAutomated) override {
        if (!m_server)
            return;
        m_runAutomated = runAutomated;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A name that another connection owns is no error of the bus: say which name it is.
        auto nameProblem = [&bus](const std::string& name) {
            const QString error = bus.lastError().message();
            return error.isEmpty() ? "the name " + name + " is taken" : error.toStdString();
        };
        std::string problem;
        if (!bus.isConnected()) {
            problem = bus.lastError().message().toStdString();
            if (problem.empty())
                problem = "no session bus";
        } else {
            m_object = std::make_unique<BusObject>(
                *m_server, [this](const QString& sender) { OnCall(sender); },
                [this](const QDBusMessage& call, const QDBusConnection& connection,
                       const QDBusMessage& reply) { return AnswerLater(call, connection, reply); });
            // SubPath makes the one object answer for the root and each path below it. It is
            // registered before the names, so that a client that finds a name also finds the
            // objects behind it.
            if (!bus.registerVirtualObject(kRootPath, m_object.get(),
                                           QDBusConnection::SubPath))
                problem = "the object path " + std::string(kRootPath) + " is taken";
            else if (!bus.registerService(QString::fromStdString(PidBusName())))
                problem = nameProblem(PidBusName());
            else if (runAutomated && !bus.registerService(kProgIdName))
                problem = nameProblem(kProgIdName);
            else
                m_progIdOwned = runAutomated;
        }
        if (!problem.empty())
            ReportRegistrationFailure(problem);
        // The watcher and the timers are created even after a failed registration. OnCall uses the
        // watcher and the idle timer without a null check, so both must exist before the event
        // loop delivers the first call.
        m_watcher = new QDBusServiceWatcher(this);
        m_watcher->setConnection(bus);
        m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& name) { OnClientGone(name); });
        // Not started here: the second begins when the last client leaves, and a call that comes
        // in meanwhile stops it.
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        m_idle->setInterval(1000);
        connect(m_idle, &QTimer::timeout, this, [this] { OnIdle(); });
        // A session bus that has gone (its daemon ended) leaves a hidden KD20 that nobody can
        // reach any more: it ends as it would after its last client.
        m_busCheck = new QTimer(this);
        m_busCheck->setInterval(2000);
        connect(m_busCheck, &QTimer::timeout, this, [this] {
            if (!QDBusConnection::sessionBus().isConnected() && !m_host->IsVisible())
                m_host->PostQuit(0);
        });
        m_busCheck->start();
    }

    // The BusObject goes before the server it refers to, and only after it has been taken off the
    // bus. A second call, or one without Publish, finds null pointers and does no harm.
    void Stop() override {
        if (m_idle)
            m_idle->stop();
        if (m_busCheck)
            m_busCheck->stop();
        if (m_object) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            bus.unregisterObject(kRootPath, QDBusConnection::UnregisterTree);
            bus.unregisterService(QString::fromStdString(PidBusName()));
            if (m_progIdOwned)
                bus.unregisterService(kProgIdName);
            m_object.reset();
        }
        m_server.reset();
    }

private:
    void ReportRegistrationFailure(const std::string& problem) {
        const std::string text = "KorvaneDesigner2 could not register its automation service on "
                                 "the session bus (" +
                                 problem + "); other programs cannot reach it.";
        std::fprintf(stderr, "%s\n", text.c_str());
        // Only an automated start ends here. A program started by its user goes on working without
        // automation and says so in the status bar.
        if (m_runAutomated) {
            // Nobody can reach a KD20 started only for its clients.
            m_host->PostQuit(0);
            return;
        }
        try {
            m_host->SetStatusBar(text);
        } catch (const KvError&) {
            // No window yet: the text on stderr is all there is.
        }
    }

    void OnCall(const QString& sender) {
        // The name of the class object serves one creation: the next client
        // that asks for it starts a KD20 of its own.
        if (m_progIdOwned) {
            QDBusConnection::sessionBus().unregisterService(kProgIdName);
            // Cleared so that later calls skip this step and Stop does not release the name again.
            m_progIdOwned = false;
        }
        // insert reports whether the name is new, so each client is watched once however many
        // calls it makes. Without a sender name there is nothing to watch.
        if (!sender.isEmpty() && m_clients.insert(sender).second)
            m_watcher->addWatchedService(sender);
        m_idle->stop();
        // A call may select objects, add chips...: the commands' states follow
        // once it is answered.
        m_host->CallAnswered();
    }

    // A Start that the simulator accepted is answered by its run.
    bool AnswerLater(const QDBusMessage& call, const QDBusConnection& connection,
                     const QDBusMessage& reply) {
        // TakeStartRequest stands first so that it is asked for error replies too; the other way
        // round, a failed call would skip it.
        if (!m_host->TakeStartRequest() || reply.type() == QDBusMessage::ErrorMessage)
            return false;
        // The message and connection are copied because the references end with handleMessage,
        // while the queued call runs later from the event loop. Queuing also lets the present call
        // finish first: RunSimulation returns only when the run is over, and would otherwise hold
        // up handleMessage for that long. The delayed-reply mark tells QtDBus that the answer will
        // be sent by hand.
        QDBusMessage start = call;
        start.setDelayedReply(true);
        QMetaObject::invokeMethod(
            this, [this, start, connection] { BeginSimulationFor(start, connection); },
            Qt::QueuedConnection);
        return true;
    }

    void OnClientGone(const QString& name) {
        m_watcher->removeWatchedService(name);
        m_clients.erase(name);
        // Any KD20 whose window is hidden (started for automation, or hidden by a client)
        // ends a second after its last client left: nobody could reach it any more.
        if (m_clients.empty())
            m_idle->start();
    }

    void OnIdle() {
        // A KD20 whose window the user sees stays.
        if (m_clients.empty() && !m_host->IsVisible())
            m_host->PostQuit(0);
    }

    // Begin Simulation for a client's Start, whose reply waits for the run: the client
    // hears of it once the run has begun (its first pause for messages between steps) or
    // has ended. So a run that its checks refuse is the call's error, not a box, and a
    // running simulation is what IsRunning then reads.
    void BeginSimulationFor(const QDBusMessage& start, QDBusConnection connection) {
        UnattendedCall call; // the boxes before the run has begun are the call's
        // Both the timer and the code after the run may try to reply; this flag lets only the
        // first attempt through, since a call may have just one reply.
        bool answered = false;
        auto answer = [&](const QDBusMessage& reply) {
            if (answered)
                return;
            answered = true;
            // Ends the unattended state together with the reply, so that boxes which come up later
            // in the run are no longer collected for a call already answered.
            call.End();
            connection.send(reply);
        };
        // An interval of 0 fires as soon as the event loop gets a turn, which during RunSimulation
        // is its first pause for messages. If the run is under way by then, the client gets its
        // success reply while the simulation continues. The lambda captures locals by reference,
        // which holds because the timer is itself a local and dies with them.
        QTimer begun;
        begun.setInterval(0);
        QObject::connect(&begun, &QTimer::timeout, [&] {
            if (m_host->IsSimulationRunning())
                answer(start.createReply());
        });
        // Another client's Start may have begun a run meanwhile.
        if (m_host->IsSimulationRunning()) {
            answer(start.createErrorReply(QString::fromStdString(ErrorName(DISP_E_EXCEPTION)),
                                          "The simulator is already running."));
            return;
        }
        begun.start();
        const std::string runFailure = m_host->RunSimulation();
        begun.stop();
        // Once the start has been confirmed, a later failure of the run no longer belongs to this
        // call.
        if (answered)
            return;
        // Reached when the run ended before the timer could confirm it. The text of a suppressed
        // box comes before the one RunSimulation returned; if both are empty, the run was short
        // but successful and the reply is a plain success.
        std::string failure = call.FailureText();
        if (failure.empty())
            failure = runFailure;
        answer(failure.empty() ? start.createReply()
                               : start.createErrorReply(
                                     QString::fromStdString(ErrorName(DISP_E_EXCEPTION)),
                                     QString::fromStdString(failure)));
    }

    // Members are destroyed in reverse order: the bus object, then the server it refers to, then
    // the host the server was built on. Keep this order when adding members.
    std::unique_ptr<AutomationHost> m_host;
    std::unique_ptr<AutomationServer> m_server;
    std::unique_ptr<BusObject> m_object;
    // These three are owned by this QObject as their parent. They stay null until Publish, which
    // is why Stop tests the timers.
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_idle = nullptr;
    QTimer* m_busCheck = nullptr;
    // Unique bus names of the clients that have made a call and not yet left the bus.
    std::set<QString> m_clients;
    bool m_runAutomated = false;
    // True only from a successful automated Publish until the first client call.
    bool m_progIdOwned = false;
};

} // namespace

std::string ServiceFileName() {
    return std::string(kProgIdName) + ".service";
}

std::string ServiceFileText(const std::string& programFile) {
    // The bus reads the file as a key file, which knows no escaped blank ("\ " makes the bus
    // drop the whole file), then splits Exec at blanks like a shell. A path with a blank or a
    // quote is written in double quotes; a '"', '$', '`' or '\' in it is escaped for the shell
    // with a backslash, which the key file writes as "\\".
    if (programFile.find_first_of(" \t\"'\\$`") == std::string::npos)
        return "[D-BUS Service]\nName=" + std::string(kProgIdName) + "\nExec=" + programFile +
               " -Automation\n";
    std::string exec = "\"";
    // Each special character passes through two readers. A path with "$" gets two backslashes
    // before it: the key file reads them as one, and the shell rule then yields a plain "$". A
    // backslash is written as four, read as two, and ends as one. A blank or a single quote needs
    // only the surrounding double quotes and is copied as it is.
    for (char c : programFile) {
        if (c == '"' || c == '$' || c == '`')
            exec += "\\\\";
        exec += c == '\\' ? std::string("\\\\\\\\") : std::string(1, c);
    }
    return "[D-BUS Service]\nName=" + std::string(kProgIdName) + "\nExec=" + exec +
           "\" -Automation\n";
}

std::string UserServiceFolder() {
    // An empty variable counts as unset, and the default below the home folder is used. The result
    // ends in a slash because UpdateRegistration appends the file name directly: "/data" gives
    // "/data/dbus-1/services/".
    const char* home = std::getenv("XDG_DATA_HOME");
    std::string folder = home && *home ? home : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share";
    return folder + "/dbus-1/services/";
}

std::unique_ptr<AutomationService> MakeDbusAutomationService(std::unique_ptr<AutomationHost> host) {
    // The service takes over the host. Nothing is registered yet; that waits for Start and
    // Publish.
    return std::make_unique<DbusService>(std::move(host));
}

} // namespace automation
