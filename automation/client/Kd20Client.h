// The companion tools' side of KD20's automation service (QtDBus): finding a
// running KD20 or starting one, and calling the members of its objects.
//
//   Kd20Connection link = Kd20Connection::Attach(pid);   // KD20 of /processid:<pid>
//   if (!link.IsConnected()) link = Kd20Connection::AttachShown(); // a KD20 its user sees
//   if (!link.IsConnected()) link = Kd20Connection::Start(); // a new, hidden KD20
//   Kd20Object chips = link.Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
//   Kd20Object chip = chips.CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}});
//   chip.Get("IChip", "Name").toString();
//
// Interface names are given short ("IChip"); a property with arguments or a
// method is called with its required arguments and its optional ones by name
// (an a{sv} on the bus, sent only when the member has optional arguments: pass
// withOptions). A VARIANT argument is passed as QDBusVariant (Variant()).
//
// Every failure throws Kd20Error: KD20's own refusals carry the HRESULT and
// the system's text (IsAutomationError), the bus's failures (a KD20 that has
// gone, a disconnected object) their D-Bus error name and message.
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <stdexcept>
#include <string>

class Kd20Error : public std::runtime_error {
public:
    Kd20Error(const QString& errorName, const QString& text, const QString& member);
    // The D-Bus error name ("com.korvane.KorvaneDesigner2.Error.E80020009").
    const QString& ErrorName() const { return m_errorName; }
    // The system's text (the error's message).
    const QString& Text() const { return m_text; }
    // The interface and member that failed ("IChips.Add").
    const QString& Member() const { return m_member; }
    // The HRESULT of a refusal of KD20 (0 for a failure of the bus).
    std::int32_t Result() const { return m_result; }
    bool IsAutomationError() const { return m_result != 0; }

private:
    QString m_errorName;
    QString m_text;
    QString m_member;
    std::int32_t m_result = 0;
};

class Kd20Object;

class Kd20Connection {
public:
    static constexpr const char* kProgId = "com.korvane.KorvaneDesigner2.Application";

    Kd20Connection() = default;
    // The KD20 of that process on the session bus; not connected when none.
    static Kd20Connection Attach(long long pid);
    // A KD20 that its user works with: of the KD20s on the session bus, one whose main
    // window is shown (the last to come onto the bus when several are); not connected when
    // none is. A KD20 that does not answer within a few seconds is passed over.
    static Kd20Connection AttachShown();
    // Starts a KD20 through its service file (hidden until Visible is set)
    // and connects to it; Kd20Error when the bus cannot start one.
    static Kd20Connection Start();

    bool IsConnected() const { return !m_service.isEmpty(); }
    // The bus name the calls go to.
    const QString& Service() const { return m_service; }
    // /Application (IApplication).
    Kd20Object Root() const;
    // An object of this KD20 by its path ("/" is the null object).
    Kd20Object Object(const QString& path) const;
    // True while the KD20 is on the bus (IApplication.Parent answers).
    bool IsAlive() const;

private:
    explicit Kd20Connection(QString service) : m_service(std::move(service)) {}
    QString m_service;
};

class Kd20Object {
public:
    Kd20Object() = default;
    Kd20Object(QString service, QString path) : m_service(std::move(service)), m_path(std::move(path)) {}

    const QString& Path() const { return m_path; }
    bool IsNull() const { return m_path.isEmpty() || m_path == "/"; }

    QVariant Get(const QString& interfaceName, const QString& property) const;
    void Set(const QString& interfaceName, const QString& property, const QVariant& value) const;
    QVariant Call(const QString& interfaceName, const QString& member, const QVariantList& args = {},
                  const QVariantMap& options = {}, bool withOptions = false) const;
    // A property or result that is an object.
    Kd20Object Ref(const QString& interfaceName, const QString& property) const;
    Kd20Object CallRef(const QString& interfaceName, const QString& member,
                       const QVariantList& args = {}, const QVariantMap& options = {},
                       bool withOptions = false) const;
    // The items of a collection (Items()).
    QList<Kd20Object> Items(const QString& interfaceName) const;

private:
    QString m_service;
    QString m_path;
};

// A VARIANT argument.
inline QVariant Variant(const QVariant& value) {
    return QVariant::fromValue(QDBusVariant(value));
}
