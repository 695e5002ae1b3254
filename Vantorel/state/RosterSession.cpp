/*
 * Copies a player's record into the roster editor's text fields and turns the edited date back
 * into its stored form. Optional values become empty text, except the colour, which falls back to
 * the default, and the date, which stays unset.
 */
#include "state/RosterSession.h"

namespace vantorel {

namespace {
std::string numberText(const std::optional<int64_t>& number) { return number ? std::to_string(*number) : ""; }
} // namespace

QDate RosterSession::displayedDateOfBirth() const { return editedDateOfBirth->value_or(QDate::currentDate()); }

void RosterSession::editPlayer(const PlayerInfo& player) {
    editedName = player.name;
    editedJerseyNumber = numberText(player.jerseyNumber);
    editedPositionId = player.position ? player.position->id : "";
    editedHeightCm = numberText(player.heightCm);
    editedWeightKg = numberText(player.weightKg);
    std::optional<QDate> born;
    if (player.dateOfBirth) {
        // Text that is no real date in this format, such as "2001-02-30", parses as invalid and
        // leaves the date unset.
        const QDate parsed = QDate::fromString(QString::fromStdString(*player.dateOfBirth), kDateFormat);
        if (parsed.isValid()) born = parsed;
    }
    editedDateOfBirth = born;
    editedNationality = player.nationality.value_or("");
    editedColorIndicator = player.colorIndicator.value_or(kDefaultColor);
    editedNotes = player.notes.value_or("");
    // Set last, once the fields hold this player's values.
    selectedPlayer = player;
}

std::optional<std::string> RosterSession::editedDateOfBirthText() const {
    if (!editedDateOfBirth.get()) return std::nullopt;
    return editedDateOfBirth.get()->toString(kDateFormat).toStdString();
}

void RosterSession::closeLeftSidebarWindow() {
    if (leftSidebarWindow) leftSidebarWindow->close();
    leftSidebarWindow = nullptr;
    isLeftSidebarPoppedOut = false;
}

} // namespace vantorel
