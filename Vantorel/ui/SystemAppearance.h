#pragma once

#include <QDBusVariant>
#include <QObject>

namespace vantorel {

// Whether the desktop prefers a light appearance, and a signal when that may have changed.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isLight() const = 0;

signals:
    void changed();
};

// The desktop portal's "color-scheme" (org.freedesktop.appearance) over the session bus:
// 2 means prefer light; no preference, no portal or no bus counts as dark.
class PortalSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit PortalSystemAppearance(QObject* parent = nullptr);
    bool isLight() const override { return isLight_; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool isLight_ = false;
};

// A fixed answer that a test flips by hand.
class FixedSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit FixedSystemAppearance(bool light = false, QObject* parent = nullptr)
        : SystemAppearance(parent), light_(light) {}
    bool isLight() const override { return light_; }
    // Changes the answer and signals, also when it stays the same (desktops repeat themselves).
    void set(bool light) {
        light_ = light;
        emit changed();
    }

private:
    bool light_;
};

} // namespace vantorel
