/*
 * Turns a proposed assistant action into either a preview line with a flag telling whether it can
 * run, or the action itself with a toast for success or failure. Both entry points visit the same
 * variant, so each kind of action has a branch in each. Playlists and playback pick their moments
 * through one shared filter pass, while jumps and notes resolve one game by its label. No result
 * is kept between calls: execution resolves games and moments again, so it works on the data as it
 * stands then, not on what the preview counted.
 */
#include "engines/assistant/AIActionExecutor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "assistant/QueryText.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintLayout.h"
#include "engines/assistant/AIPossessionLayers.h"
#include "engines/assistant/GameLabelIndex.h"
#include "engines/playlist/PlaylistManager.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Twelve minutes. quarter() compares start times with its multiples.
constexpr int64_t kQuarterMs = 720'000;
// Just under the largest int64_t, about 9.22e18, so a double clamped to it can be cast without
// overflow.
constexpr double kTimestampLimitMs = 9e18;

// A stored duration wins over the timestamps. Without one, the length is end minus start, and a
// moment that has no end either counts as 0 ms.
int64_t durationMs(const Moment& moment) {
    if (moment.durationMs) return *moment.durationMs;
    return moment.endTimestampMs.value_or(moment.startTimestampMs) - moment.startTimestampMs;
}

// Overtime counts as the fourth quarter.
int64_t quarter(const Moment& moment) {
    // Each boundary belongs to the later quarter: 719,999 ms is still 1, 720,000 ms is 2, and
    // everything from 2,160,000 ms on is 4.
    const int64_t start = moment.startTimestampMs;
    if (start < kQuarterMs) return 1;
    if (start < 2 * kQuarterMs) return 2;
    if (start < 3 * kQuarterMs) return 3;
    return 4;
}

// UUIDs are upper-cased so that the same id written in different case compares equal; an id that
// is no UUID is left as it is. Roster ids and the ids linked to moments must both go through here,
// or the player filter would miss matches.
std::string normalizedId(const std::string& id) {
    if (!isUuidString(id)) return id;
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A summary in the user's language: the chat around it is theirs, so the card speaks it too.
std::string said(const char* key, const std::vector<FormatArgument>& arguments = {}) {
    return AppLanguage::string(key, std::nullopt, arguments).toStdString();
}

// The counted texts use %lld placeholders, so sizes are handed over as signed long long.
long long counted(size_t count) { return static_cast<long long>(count); }

std::string joinedWithProblems(std::string summary, const std::vector<std::string>& problems) {
    for (const auto& problem : problems) summary += " \u00b7 " + problem;
    return summary;
}

// One wanted text is enough, and it may name a layer's type, its value, or both. A layer of type
// "Result" with value "Made" answers to "Result", "Made" and "Result = Made". The comparison is
// exact, case included, and a layer without a value can match by its type only.
bool hasLayerValue(const Moment& moment, const std::vector<std::string>& wanted) {
    for (const auto& layer : moment.layers) {
        for (const auto& text : wanted) {
            if (text == layer.layerType) return true;
            if (layer.value && (text == *layer.value || text == layer.layerType + " = " + *layer.value)) return true;
        }
    }
    return false;
}

// Moments that start at the same time keep their incoming order.
std::vector<Moment> byStartTime(std::vector<Moment> moments) {
    std::ranges::stable_sort(moments, {}, &Moment::startTimestampMs);
    return moments;
}

// The first `limit` characters (code points) of `text`.
std::string prefixOf(const std::string& text, size_t limit, bool& cut) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and belong to the character before them,
        // so only lead bytes are counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut is made at the lead byte of the first character too many, so no character is
        // split, and a text of exactly `limit` characters comes back whole with `cut` false. With
        // a limit of 2, "aéb" is cut at byte 3 and gives "aé".
        if (count == limit) {
            cut = true;
            return text.substr(0, i);
        }
        ++count;
    }
    cut = false;
    return text;
}

AIActionExecutor::ExecutionFailure failure(const char* key, std::vector<ToastText::Argument> arguments = {}) {
    return {ToastText::key(key, std::move(arguments))};
}

} // namespace

// The database, navigation and playlists are held by reference and must outlive this object. The
// opener is moved in and has to be callable, since playMoments() invokes it.
AIActionExecutor::AIActionExecutor(DatabaseManager& database, AssistantNavigation& navigation, PlaylistManager& playlists,
                                   ClipPlayerOpener openClipPlayer)
    : database_(database), navigation_(navigation), playlists_(playlists), openClipPlayer_(std::move(openClipPlayer)) {}

std::string AIActionExecutor::timecode(double seconds) {
    double rounded = std::round(seconds);
    if (!(rounded > 0)) rounded = 0; // negative, and NaN
    // The bound keeps the cast defined for huge or infinite input. Rounding comes before the split
    // into fields, so 3599.6 becomes 3600 and reads "1:00:00", not "59:60".
    const auto total = static_cast<int64_t>(std::min(rounded, 9e15));
    if (total >= 3600) return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

MomentButton AIActionExecutor::momentButton(const ProposedAction::BlueprintMomentButton& proposed, size_t index) {
    MomentButton button;
    button.id = newUuidString();
    button.name = proposed.name;
    button.category = proposed.name;
    // Without a proposed colour the palette repeats by position: index 7 takes entry 1 of the six.
    button.color = proposed.color.value_or(kDraftPalette[index % std::size(kDraftPalette)]);
    button.hotkey = proposed.hotkey;
    button.isActive = false;
    // A finite duration makes a timed button, with fractions dropped (7.9 becomes 7) and the value
    // clamped before the cast. A missing, infinite or NaN duration makes an event-based one.
    if (proposed.autoDurationSeconds && std::isfinite(*proposed.autoDurationSeconds)) {
        button.durationType = MomentDurationType::autoDuration;
        button.autoDurationSeconds = static_cast<int64_t>(
            std::clamp(std::trunc(*proposed.autoDurationSeconds), -9e18, 9e18));
    } else {
        button.durationType = MomentDurationType::eventBased;
    }
    button.activationTrigger = MomentEventTrigger::manual();
    button.deactivationTrigger = MomentEventTrigger::manual();
    return button;
}

// Sorting comes before the limit, so "duration" with a limit of 5 keeps the five longest moments.
// With no sort key, or one other than "time" and "duration", the incoming order stands and the
// limit takes its first entries.
std::vector<Moment> AIActionExecutor::orderedAndLimited(std::vector<Moment> moments,
                                                        const ProposedActionFilters& filters) {
    if (filters.sortBy == "time" || filters.sortBy == "duration") {
        const bool byDuration = *filters.sortBy == "duration";
        // When no direction is given, durations run longest first and times earliest first.
        const bool descending = filters.descending.value_or(byDuration);
        const auto key = [byDuration](const Moment& m) { return byDuration ? durationMs(m) : m.startTimestampMs; };
        // Descending order swaps the comparison instead of reversing the result, so ties keep
        // their incoming order in both directions.
        std::ranges::stable_sort(moments, [&](const Moment& a, const Moment& b) {
            return descending ? key(a) > key(b) : key(a) < key(b);
        });
    }
    if (filters.limit) {
        // A negative limit counts as 0 and leaves nothing. Clamping first matters, because cast to
        // size_t it would become huge and limit nothing.
        const auto keep = static_cast<size_t>(std::max<int64_t>(*filters.limit, 0));
        if (keep < moments.size()) moments.resize(keep);
    }
    return moments;
}

// Different filters must all hold, while within one list a single hit is enough; a missing or
// empty list lets everything through. Names that resolve to nothing are collected as problems and
// do not stop the search. With no project open, the result is empty and carries no problems.
AIActionExecutor::Matches AIActionExecutor::matchingMoments(const ProposedActionFilters& filters) const {
    const auto project = navigation_.currentProjectId();
    if (!project) return {};
    const GameLabelIndex index(database_.getGames(*project).value_or(std::vector<Game>{}));

    std::vector<std::string> gameProblems;
    std::vector<std::string> gameIds;
    if (filters.games && !filters.games->empty()) {
        auto resolution = index.resolve(*filters.games);
        // Only the named games are searched. If none of the names resolves, this stays empty and
        // nothing matches, rather than falling back to all games.
        gameIds = std::move(resolution.gameIds);
        for (const auto& name : resolution.unmatched)
            gameProblems.push_back(said("no game called \"%@\" in this analysis", {name}));
    } else {
        gameIds = index.gameIds();
    }

    std::vector<Moment> collected;
    for (const auto& id : gameIds) std::ranges::move(database_.getMoments(id), std::back_inserter(collected));

    std::vector<std::string> playerProblems;
    const bool byPlayers = filters.playerNames && !filters.playerNames->empty();
    // This can stay empty although names were given. The player filter is still on then, so no
    // moment passes.
    std::set<std::string> wantedPlayers;
    std::map<std::string, std::set<std::string>> playersOfMoment;
    if (byPlayers) {
        // The roster comes from a hook that may be unset; every requested name is then reported as
        // unknown.
        const auto roster = DatabaseManager::teamPlayers ? DatabaseManager::teamPlayers() : std::vector<PlayerInfo>{};
        for (const auto& name : *filters.playerNames) {
            const std::string wanted = querytext::lowerCased(name);
            bool found = false;
            for (const auto& player : roster) {
                // A name matches any roster player whose name contains it, ignoring case, so one
                // request can select several players. Players without an id are skipped, as they
                // could not be linked to a moment.
                if (player.id.empty() || querytext::lowerCased(player.name).find(wanted) == std::string::npos) continue;
                wantedPlayers.insert(normalizedId(player.id));
                found = true;
            }
            if (!found) playerProblems.push_back(said("no roster player named \"%@\"", {name}));
        }
        for (const auto& id : gameIds) {
            for (const auto& [momentId, players] : database_.getMomentPlayers(id))
                for (const auto& player : players)
                    if (!player.empty()) playersOfMoment[momentId].insert(normalizedId(player));
        }
    }

    // A category listed here is compared by the name it maps to. Both the filter's categories and
    // the moment's own go through canonical(), so either form finds the other.
    const auto aiNames = AIPossessionLayers::layerNames();
    const auto canonical = [&](const std::string& category) {
        const auto it = aiNames.find(category);
        return it == aiNames.end() ? category : it->second;
    };

    std::vector<Moment> kept;
    for (auto& moment : collected) {
        if (filters.momentCategories && !filters.momentCategories->empty()) {
            const std::string own = canonical(moment.momentCategory);
            if (std::ranges::none_of(*filters.momentCategories, [&](const auto& c) { return canonical(c) == own; }))
                continue;
        }
        if (filters.layerValues && !filters.layerValues->empty() && !hasLayerValue(moment, *filters.layerValues))
            continue;
        if (filters.quarters && !filters.quarters->empty() && std::ranges::find(*filters.quarters, quarter(moment)) ==
                                                                 filters.quarters->end())
            continue;
        if (byPlayers) {
            const auto linked = playersOfMoment.find(moment.id);
            if (linked == playersOfMoment.end() ||
                std::ranges::none_of(linked->second, [&](const auto& p) { return wantedPlayers.contains(p); }))
                continue;
        }
        // Lengths are compared in fractional seconds and both bounds are inclusive: 7,500 ms is
        // 7.5 and passes a minimum or a maximum of 7.5.
        const double seconds = static_cast<double>(durationMs(moment)) / 1000.0;
        if (filters.minDurationSeconds && seconds < *filters.minDurationSeconds) continue;
        if (filters.maxDurationSeconds && seconds > *filters.maxDurationSeconds) continue;
        kept.push_back(std::move(moment));
    }

    // Order and limit apply to the moments that passed every filter, so rejected ones use up none
    // of the limit. Problems list games first, then players.
    Matches matches{orderedAndLimited(std::move(kept), filters), std::move(gameProblems)};
    std::ranges::move(playerProblems, std::back_inserter(matches.problems));
    return matches;
}

// With no project open this gives nothing, just as for an unknown label, so callers report both
// cases as a game that was not found.
std::optional<std::string> AIActionExecutor::gameId(const std::string& label) const {
    const auto project = navigation_.currentProjectId();
    if (!project) return std::nullopt;
    return GameLabelIndex(database_.getGames(*project).value_or(std::vector<Game>{})).gameId(label);
}

bool AIActionExecutor::isCurrentGame(const std::string& gameId) const {
    return navigation_.currentGameId() == gameId;
}

AIActionExecutor::Preview AIActionExecutor::preview(const ProposedAction& action) const {
    const auto noGame = [](const std::string& name) {
        return Preview{said("No game called \"%@\" in this analysis", {name}), false};
    };
    return std::visit(
        [&](const auto& a) -> Preview {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ProposedAction::CreatePlaylist>) {
                const auto matches = matchingMoments(a.filters);
                const auto count = matches.moments.size();
                // Only a count of exactly 1 takes the singular text; 0 uses the plural and also
                // marks the action as not executable.
                return {joinedWithProblems(said(count == 1 ? "Playlist \"%1$@\" \u2014 %2$lld matching moment"
                                                           : "Playlist \"%1$@\" \u2014 %2$lld matching moments",
                                                {a.name, counted(count)}),
                                           matches.problems),
                        count != 0};
            } else if constexpr (std::is_same_v<A, ProposedAction::PlayMoments>) {
                const auto matches = matchingMoments(a.filters);
                const auto count = matches.moments.size();
                return {joinedWithProblems(said(count == 1 ? "Play %lld matching moment in the clip player"
                                                           : "Play %lld matching moments in the clip player",
                                                {counted(count)}),
                                           matches.problems),
                        count != 0};
            } else if constexpr (std::is_same_v<A, ProposedAction::JumpToTime>) {
                const auto id = gameId(a.game);
                if (!id) return noGame(a.game);
                if (isCurrentGame(*id)) return {said("Jump to %@", {timecode(a.videoTimeSeconds)}), true};
                return {said("Open %1$@ and jump to %2$@", {a.game, timecode(a.videoTimeSeconds)}), true};
            } else if constexpr (std::is_same_v<A, ProposedAction::DraftBlueprint>) {
                const size_t moments = a.momentButtons.size(), labels = a.layerButtons.size();
                std::string summary = said(moments == 1 ? "Blueprint draft \"%1$@\" \u2014 %2$lld moment button"
                                                        : "Blueprint draft \"%1$@\" \u2014 %2$lld moment buttons",
                                           {a.name, counted(moments)});
                if (labels != 0) summary += said(labels == 1 ? ", %lld label" : ", %lld labels", {counted(labels)});
                // A draft needs at least one moment button to be offered as executable; labels
                // alone are not enough.
                return {summary + said(", opens unsaved for review"), moments != 0};
            } else if constexpr (std::is_same_v<A, ProposedAction::AddGameNote>) {
                if (!gameId(a.game)) return noGame(a.game);
                bool cut = false;
                const std::string shown = prefixOf(a.text, kNotePreviewLength, cut);
                return {said("Add note to %1$@: \u201c%2$@\u201d", {a.game, shown + (cut ? "\u2026" : "")}), true};
            } else {
                // Every alternative without a branch above lands here, so it must have a `type`
                // member or this will not compile. In execute() such an alternative compiles and
                // fails at run time as unsupported.
                return {said("This app version doesn't support \"%@\" yet", {a.type}), false};
            }
        },
        action.kind);
}

AIActionExecutor::Result AIActionExecutor::execute(const ProposedAction& action) const {
    return std::visit(
        [&](const auto& a) -> Result {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ProposedAction::CreatePlaylist>) return createPlaylist(a);
            else if constexpr (std::is_same_v<A, ProposedAction::PlayMoments>) return playMoments(a);
            else if constexpr (std::is_same_v<A, ProposedAction::JumpToTime>) return jumpToTime(a);
            else if constexpr (std::is_same_v<A, ProposedAction::DraftBlueprint>) return draftBlueprint(a);
            else if constexpr (std::is_same_v<A, ProposedAction::AddGameNote>) return addGameNote(a);
            else return std::unexpected(failure(kUnsupportedAction));
        },
        action.kind);
}

AIActionExecutor::Result AIActionExecutor::createPlaylist(const ProposedAction::CreatePlaylist& action) const {
    const auto project = navigation_.currentProjectId();
    if (!project) return std::unexpected(failure(kNoProjectOpen));
    auto matches = matchingMoments(action.filters);
    // Checked before the playlist is created, so filters that match nothing leave no empty
    // playlist behind.
    if (matches.moments.empty()) return std::unexpected(failure(kNoMomentsMatch));
    const auto playlist = playlists_.createPlaylist(*project, action.name, PlaylistPurpose::teaching,
                                                    PlaylistType::reference, std::nullopt, std::nullopt);
    if (!playlist) return std::unexpected(failure(kPlaylistNotCreated));

    // The playlist follows the video clock.
    long long added = 0;
    // The filters' own sort has by now only decided which moments survive the limit; start time
    // sets the order they are added in. Entries without counts are skipped, so the toast reports
    // the clips actually added, which can be fewer than the matches.
    for (const auto& [_, counts] :
         playlists_.addMoment(byStartTime(std::move(matches.moments)), playlist->id, *project, false, true))
        if (counts) added += counts->added;
    return Executed{ToastText::key(kPlaylistCreated, {action.name, added})};
}

AIActionExecutor::Result AIActionExecutor::playMoments(const ProposedAction::PlayMoments& action) const {
    const auto moments = byStartTime(matchingMoments(action.filters).moments);
    // This must come before the player is opened, as ids.front() needs at least one id.
    if (moments.empty()) return std::unexpected(failure(kNoMomentsMatch));
    std::vector<std::string> ids;
    for (const auto& moment : moments) ids.push_back(moment.id);
    openClipPlayer_(ids, ids.front());
    return Executed{ToastText::key(countedKey(static_cast<long long>(ids.size()), kPlayingOne, kPlaying), {static_cast<long long>(ids.size())})};
}

AIActionExecutor::Result AIActionExecutor::jumpToTime(const ProposedAction::JumpToTime& action) const {
    const auto id = gameId(action.game);
    if (!id) return std::unexpected(failure(kNoGameCalled, {action.game}));
    // Read before selectGame(), which would change the answer; the toast later depends on whether
    // the game had to be opened.
    const bool wasCurrent = isCurrentGame(*id);
    if (!wasCurrent) navigation_.selectGame(*id);

    // The jump keeps milliseconds while the toast shows rounded seconds: 83.7 jumps to 83,700 and
    // reads "1:24". NaN becomes 0, and other values are clamped so that the cast is defined.
    const double ms = std::trunc(action.videoTimeSeconds * 1000.0);
    const auto timestampMs = static_cast<qlonglong>(std::isnan(ms) ? 0 : std::clamp(ms, -kTimestampLimitMs, kTimestampLimitMs));
    // Posted after the game is selected, so that the jump applies to the requested game and not to
    // the one open before.
    NotificationCenter::shared().post(QStringLiteral("JumpToTag"),
                                      {{QStringLiteral("timestampMs"), QVariant::fromValue<qlonglong>(timestampMs)},
                                       {QStringLiteral("object"), QVariant::fromValue<QObject*>(navigation_.notificationObject())}});
    const std::string clock = timecode(action.videoTimeSeconds);
    if (wasCurrent) return Executed{ToastText::key(kJumped, {clock})};
    return Executed{ToastText::key(kOpenedAt, {action.game, clock})};
}

AIActionExecutor::Result AIActionExecutor::draftBlueprint(const ProposedAction::DraftBlueprint& action) const {
    Blueprint draft;
    draft.id = newUuidString();
    draft.name = action.name;
    for (size_t i = 0; i < action.momentButtons.size(); ++i) draft.moments.push_back(momentButton(action.momentButtons[i], i));
    for (size_t j = 0; j < action.layerButtons.size(); ++j) {
        LayerButton layer;
        layer.id = newUuidString();
        layer.layerType = action.layerButtons[j].layerType;
        layer.category = action.layerButtons[j].forMoment;
        // Labels carry on through the palette where the moment buttons stopped: with four moment
        // buttons, the first label takes entry 4 and the third wraps round to entry 0.
        layer.color = kDraftPalette[(action.momentButtons.size() + j) % std::size(kDraftPalette)];
        draft.layers.push_back(std::move(layer));
    }
    draft.createdAt = Date::now();
    if (BlueprintLayout::needsInitialLayout(draft)) draft = BlueprintLayout::arrangedInGrid(draft, false);

    // The draft is saved before the change is announced and the blueprints are shown, so whatever
    // reads the database in response can find it.
    database_.saveDraftBlueprint(draft);
    NotificationCenter::shared().post(QStringLiteral("BlueprintChanged"));
    navigation_.showBlueprints();
    return Executed{ToastText::key(kDraftOpen, {draft.name})};
}

AIActionExecutor::Result AIActionExecutor::addGameNote(const ProposedAction::AddGameNote& action) const {
    const auto id = gameId(action.game);
    if (!id) return std::unexpected(failure(kNoGameCalled, {action.game}));
    // The note stores the full text, although the preview shortens it. The resolved id serves both
    // as the note's game and as its general attachment.
    const auto stored = database_.createNote(std::nullopt, *id, action.text, {{NoteAttachmentType::general, *id}},
                                             std::nullopt);
    if (!stored) return std::unexpected(failure(kNoteNotSaved));
    return Executed{ToastText::key(kNoteAdded, {action.game})};
}

} // namespace vantorel
