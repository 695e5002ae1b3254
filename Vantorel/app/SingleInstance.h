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
    static constexpr int kLockWaitMs = 5000;
    static constexpr int kRetryPauseMs = 100;
    // A running instance answers from its event loop, which a slow start-up may not have reached.
    static constexpr int kForwardAnswerMs = 10000;
    // A launch sends its one line straight away: a peer that keeps a connection open without
    // sending it is dropped after this long, and no more than this many are held at once.
    static constexpr int kIdleConnectionMs = 3000;
    static constexpr int kMaxConnections = 16;

    // The per-user socket name of the application.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);

    enum class Role {
        primary,   // this process is the running instance and receives later launches' files
        forwarded, // a running instance took the files: this process ends
        failed,    // neither worked within the patience: this process ends too
    };

    // What a launch calls: hands `files` to the running instance, or else becomes it, and tries
    // both again until one works, since a launch racing this one may be between the two. A
    // process that is not `primary` never carries on.
    Role claim(const QStringList& files, int patienceMs = 60000);

    // True when a running instance took the files; this process should then end.
    bool forwardToRunningInstance(const QStringList& files, int timeoutMs = 2000) const;
    // Becomes the instance that receives files; false when the socket cannot be had or another
    // instance answers on it.
    bool listen();

    // Only absolute local paths survive; anything else a peer sends is dropped.
    static QStringList acceptedPaths(const QByteArray& message);
    static QByteArray encode(const QStringList& files);

signals:
    void filesReceived(const QStringList& files);

private:
    void receive();
    bool listenWhileLocked();
    QString lockFilePath() const;

    QString serverName_;
    int connections_ = 0; // before the server, whose connections count down as it ends
    QLocalServer server_;
};

} // namespace vantorel
