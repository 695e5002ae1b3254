#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vantorel {

// The application-wide named notifications; observers connect to `posted`.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared(); // lives on the main thread

    // Delivers at once when called on the main thread, otherwise queued to it.
    void post(const QString& name, const QVariantMap& userInfo = {});

signals:
    void posted(const QString& name, const QVariantMap& userInfo);
};

} // namespace vantorel
