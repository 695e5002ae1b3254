#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace vantorel {

QString SingleInstance::defaultServerName() {
    // One instance per user and data folder: a run against another data folder is independent.
    const QByteArray data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QByteArray tag = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("vantorel-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(tag));
}

namespace {

bool isAppLink(const QString& item) { return item.startsWith(QStringLiteral("vantorel:"), Qt::CaseInsensitive); }

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::receive);
}

QByteArray SingleInstance::encode(const QStringList& files) {
    QJsonArray array;
    for (const QString& item : files) array.append(isAppLink(item) ? item : QFileInfo(item).absoluteFilePath());
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

QStringList SingleInstance::acceptedPaths(const QByteArray& message) {
    QStringList paths;
    const QJsonDocument document = QJsonDocument::fromJson(message.trimmed());
    if (!document.isArray()) return paths;
    for (const auto& value : document.array()) {
        const QString path = value.toString();
        if (path.isEmpty() || path.contains(QChar(u'\0'))) continue;
        // The application's own links (a sign-in coming back) travel as they are.
        if (isAppLink(path))
            paths.append(path);
        else if (QDir::isAbsolutePath(path))
            paths.append(QDir::cleanPath(path));
    }
    return paths;
}

bool SingleInstance::forwardToRunningInstance(const QStringList& files, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running instance answers once it has the files.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readAll().startsWith("ok");
}

SingleInstance::Role SingleInstance::claim(const QStringList& files, int patienceMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (forwardToRunningInstance(files, kForwardAnswerMs)) return Role::forwarded;
        if (listen()) return Role::primary;
        // Another launch holds the socket but has not answered yet (it may still be starting).
        QThread::msleep(kRetryPauseMs);
    } while (clock.elapsed() < patienceMs);
    return Role::failed;
}

QString SingleInstance::lockFilePath() const {
    return QDir(QDir::tempPath()).filePath(serverName_ + QStringLiteral(".lock"));
}

bool SingleInstance::listen() {
    // Launches listen, and clear a dead socket, one at a time: otherwise one could remove the
    // socket another has only just made, and both would run.
    QLockFile lock(lockFilePath());
    if (!lock.tryLock(kLockWaitMs)) return false;
    return listenWhileLocked();
}

bool SingleInstance::listenWhileLocked() {
    if (server_.isListening()) return true;
    // Asked first: listening with access options replaces a socket of the same name, even a live one.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    if (probe.waitForConnected(500)) return false;
    // Nobody answers: any socket there was left behind by an instance that crashed, so it can go.
    QLocalServer::removeServer(serverName_);
    return server_.listen(serverName_);
}

void SingleInstance::receive() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (connections_ >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded] {
            if (!guarded) return;
            const QByteArray pending = guarded->property("pending").toByteArray() + guarded->readAll();
            if (pending.size() > kMaxMessageBytes) {
                guarded->abort();
                return;
            }
            if (!pending.contains('\n')) {
                guarded->setProperty("pending", pending);
                return;
            }
            guarded->write("ok\n");
            guarded->flush();
            guarded->disconnectFromServer();
            const QStringList files = acceptedPaths(pending.left(pending.indexOf('\n')));
            emit filesReceived(files); // none: another launch only asks to be brought forward
        });
    }
}

} // namespace vantorel
