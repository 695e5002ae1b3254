#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QUuid>

#include "engines/tagging/MomentAlignment.h"
#include "state/AppScreen.h"

namespace vantorel {

class CompareHost;

// What the menu bar's moment commands act on: the selection of the screen that has focus, with
// one action per command. Equal when publisher, selection and align choice are; actions are not
// compared, so republishing the same selection is no change.
struct MomentMenuContext {
    using Action = std::function<void()>;

    QUuid publisher;
    std::set<std::string> selection;
    Action editNote;
    Action addToPlaylist;
    Action duplicate;
    Action clearLayers;
    Action remove;
    std::optional<Action> compare;
    std::optional<std::function<void(MomentAlignment::Mode)>> align;
    std::optional<std::set<std::string>> alignChoice;

    bool operator==(const MomentMenuContext& other) const {
        return publisher == other.publisher && selection == other.selection && alignChoice == other.alignChoice;
    }
};

// The five plain commands a screen offers.
struct MomentMenuActions {
    MomentMenuContext::Action editNote, addToPlaylist, duplicate, clearLayers, remove;
};

// The playback screen's context: only while it is the window's screen and no compare covers it.
std::optional<MomentMenuContext> playbackMomentMenu(const QUuid& publisher, AppScreen currentScreen,
                                                    const CompareHost& compare,
                                                    const std::set<std::string>& selectedMomentIds,
                                                    const MomentMenuActions& actions,
                                                    const std::function<bool(const std::set<std::string>&)>& canCompare,
                                                    MomentMenuContext::Action onCompare,
                                                    std::optional<std::function<void(MomentAlignment::Mode)>> onAlign);

// Makes the menu commands read the focused context again after every new moment.
class MomentMenuRefresh : public QObject {
    Q_OBJECT
public:
    explicit MomentMenuRefresh(QObject* parent = nullptr);
    int tick() const { return tick_; }

signals:
    void tickChanged(int tick);

private:
    int tick_ = 0;
};

} // namespace vantorel
