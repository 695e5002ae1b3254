#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vantorel {

// One running instance per user: a later launch hands the files it was given to the running one
// over a local socket that only this user can reach, and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxMessageBytes = 1024 * 1024;

    // The per-user socket name of the application.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);

    // True when a running instance took the files; this process should then end.
    bool forwardToRunningInstance(const QStringList& files, int timeoutMs = 2000) const;
    // Becomes the instance that receives files; false when the socket cannot be had.
    bool listen();

    // Only absolute local paths survive; anything else a peer sends is dropped.
    static QStringList acceptedPaths(const QByteArray& message);
    static QByteArray encode(const QStringList& files);

signals:
    void filesReceived(const QStringList& files);

private:
    void receive();

    QString serverName_;
    QLocalServer server_;
};

} // namespace vantorel
