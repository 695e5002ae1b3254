#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <set>
#include <vector>

namespace vantorel {

class AnglePlayer;
class SyncedVideoPlayerManager;

// Keeps a view on the same camera angle when the players of its game are rebuilt: the player now
// standing where the shown one stood is handed to the owner.
class RoomFollower : public QObject {
    Q_OBJECT
public:
    explicit RoomFollower(QObject* parent = nullptr) : QObject(parent) {}

    void follow(SyncedVideoPlayerManager& room, std::function<AnglePlayer*()> showing,
                std::function<void(AnglePlayer*)> onMove);
    // The player that takes the shown one's place, or none.
    static AnglePlayer* replacement(AnglePlayer* shown, const std::vector<AnglePlayer*>& previous,
                                    const std::vector<AnglePlayer*>& players, const std::set<int>& unplayable);

private:
    QMetaObject::Connection watch_;
    std::vector<AnglePlayer*> lastSeen_;
};

} // namespace vantorel
