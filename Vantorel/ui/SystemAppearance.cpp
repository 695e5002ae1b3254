/*
 * Reads the desktop's colour preference once while the object is built, then follows later changes
 * over the same session bus. Both paths unwrap the value through schemeOf and keep the comparison
 * with kPreferLight in isLight_. The first read sends no signal, so owners ask isLight after
 * construction and again on each changed.
 */
#include "ui/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include "log/DiagnosticLog.h"

namespace vantorel {

namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceGroup = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
constexpr uint kPreferLight = 2;
constexpr int kReadTimeoutMs = 500;

// The portal wraps the value in one or two variants depending on its version.
uint schemeOf(QVariant value) {
    // Peels off wrappers until a plain value is left; one that is not a number becomes 0, which
    // counts as dark.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(QObject* parent) : SystemAppearance(parent) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                           "no session bus: the system appearance counts as dark");
        return;
    }
    auto call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, "Read");
    call << QString(kAppearanceGroup) << QString(kColorScheme);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMs);
    // An error or a timeout is no ReplyMessage, so isLight_ keeps its dark default and the
    // subscription below is still made.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        isLight_ = schemeOf(reply.arguments().first()) == kPreferLight;
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, "SettingChanged", this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalSystemAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // The portal sends this signal for its other settings too.
    if (group != QLatin1String(kAppearanceGroup) || key != QLatin1String(kColorScheme)) return;
    isLight_ = schemeOf(value.variant()) == kPreferLight;
    emit changed();
}

} // namespace vantorel
