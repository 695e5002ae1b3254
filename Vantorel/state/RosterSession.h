#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QPointer>
#include <QWidget>

#include "records/PlayerInfo.h"
#include "records/Roster.h"
#include "services/Published.h"

namespace vantorel {

// The per-window state of the roster screen: teams and players, positions, counts, selections,
// search, sidebar layout and the player editor's text fields.
class RosterSession : public SessionObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultColor = "3b82f6";
    static constexpr const char* kDateFormat = "yyyy-MM-dd";

    explicit RosterSession(QObject* parent = nullptr) : SessionObject(parent) {}

    Published<std::string> editedName{this};
    Published<std::string> editedJerseyNumber{this};
    Published<std::string> editedPositionId{this};
    Published<std::string> editedHeightCm{this};
    Published<std::string> editedWeightKg{this};
    // None while the player has no date of birth, so saving another field never invents one.
    Published<std::optional<QDate>> editedDateOfBirth{this};
    Published<std::string> editedNationality{this};
    Published<std::string> editedColorIndicator{this, kDefaultColor};
    Published<std::string> editedNotes{this};
    Published<std::vector<Team>> teams{this};
    Published<std::vector<PlayerInfo>> players{this};
    Published<std::optional<SportType>> sportType{this};
    Published<std::vector<PositionGroup>> positionGroups{this};
    Published<std::vector<Position>> allPositions{this};
    Published<std::map<std::string, int>> teamPlayerCounts{this};
    Published<std::map<std::string, int>> playerClipCounts{this};
    Published<std::optional<Team>> selectedTeam{this};
    Published<std::optional<PlayerInfo>> selectedPlayer{this};
    Published<std::optional<PositionGroup>> selectedPositionGroup{this};
    Published<std::string> searchText{this};
    Published<bool> isLeftSidebarCollapsed{this, false};
    Published<double> leftSidebarWidth{this, 280};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    QPointer<QWidget> leftSidebarWindow;

    // What the date picker shows: the edited date, else today.
    QDate displayedDateOfBirth() const;
    // Fills the editor from a player; a player without a date of birth keeps none.
    void editPlayer(const PlayerInfo& player);
    // The date to store: "yyyy-MM-dd", or none when the player has none and the user set none.
    std::optional<std::string> editedDateOfBirthText() const;
    void closeLeftSidebarWindow();
};

} // namespace vantorel
