/*
 * Turns the player ids tagged on moments into one filter choice per roster player, and turns
 * selected choices back into stored ids. merged groups differing spellings of an id under its
 * canonical form and keeps each spelling, which lets choices return the exact texts that were
 * stored.
 */
#include "playlist/PlaylistFilterPlayer.h"

#include <algorithm>
#include <map>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

namespace {

// Names as a file browser sorts them: case ignored, digits compared by value.
std::unique_ptr<icu::Collator> filterNameCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    // Null makes the caller fall back to comparing the names byte by byte.
    if (U_FAILURE(status) || !collator) return nullptr;
    // Secondary strength ignores case but still tells accents apart; numeric collation puts
    // "Player 9" before "Player 10".
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

} // namespace

std::vector<PlaylistFilterPlayer> PlaylistFilterPlayer::merged(const std::vector<std::vector<std::string>>& tagged,
                                                               const std::vector<RosterName>& roster) {
    // When rosters repeat a canonical id, the first one's name and number are used.
    std::map<std::string, const RosterName*> byCanonical;
    for (const RosterName& player : roster)
        if (!player.id.empty()) byCanonical.emplace(canonicalPlayerId(player.id), &player);

    std::vector<PlaylistFilterPlayer> out;
    std::map<std::string, size_t> indexOf;
    for (const auto& list : tagged)
        for (const auto& stored : list) {
            if (stored.empty()) continue;
            const std::string canonical = canonicalPlayerId(stored);
            const auto rosterPlayer = byCanonical.find(canonical);
            if (rosterPlayer == byCanonical.end()) continue;
            // A new id gets the position that push_back is about to fill. Positions stay good when
            // the vector reallocates, but the sort below makes them stale.
            auto [it, fresh] = indexOf.emplace(canonical, out.size());
            if (fresh) out.push_back({canonical, {}, rosterPlayer->second->name, rosterPlayer->second->number});
            auto& ids = out[it->second].storedIds;
            if (std::ranges::find(ids, stored) == ids.end()) ids.push_back(stored);
        }

    const auto collator = filterNameCollator();
    const auto nameOrder = [&](const std::string& a, const std::string& b) {
        if (!collator) return a.compare(b);
        UErrorCode status = U_ZERO_ERROR;
        const auto r = collator->compare(icu::UnicodeString::fromUTF8(a), icu::UnicodeString::fromUTF8(b), status);
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    };
    std::ranges::stable_sort(out, [&](const PlaylistFilterPlayer& a, const PlaylistFilterPlayer& b) {
        // Past this line both have a number or neither has, so testing a alone is enough.
        if (a.number.has_value() != b.number.has_value()) return a.number.has_value();
        if (a.number && *a.number != *b.number) return *a.number < *b.number;
        if (const int byName = nameOrder(a.name, b.name); byName != 0) return byName < 0;
        return a.id < b.id;
    });
    return out;
}

std::vector<std::string> PlaylistFilterPlayer::choices(const std::set<std::string>& selected,
                                                       const std::vector<PlaylistFilterPlayer>& players) {
    std::vector<std::string> out;
    // Walking the players keeps list order, and a selected id without a choice adds nothing.
    for (const auto& player : players)
        if (selected.contains(player.id)) out.insert(out.end(), player.storedIds.begin(), player.storedIds.end());
    return out;
}

} // namespace vantorel
