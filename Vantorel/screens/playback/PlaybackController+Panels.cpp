/*
 * Keeps the filter chips, table rows, columns, notes and layer panels of the playback screen in
 * step with the session and the database. A refresh reads the moments into the session, loads the
 * notes, rebuilds the filter caches and then applies the filters, in that order, because the later
 * steps use what the earlier ones stored. Methods that edit the database write first and leave the
 * shown data alone if that fails. Callbacks that may run later hold guarded pointers, because the
 * controller or session can be gone by then.
 */
#include "screens/playback/PlaybackController.h"

#include <QSignalBlocker>

#include <numeric>

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include "log/DiagnosticLog.h"
#include "engines/tagging/MomentTableRead.h"
#include "engines/wizard/ProjectRosterChoices.h"
#include "platform/media/MediaPlayer.h"
#include "records/MomentPreview.h"
#include "records/PlaybackColumns.h"
#include "records/PlaybackRows.h"
#include "screens/playback/table/MomentTableHeader.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentsTableData.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

const QString kTagCreatedNotice = QStringLiteral("TagCreated");
const QString kEditMomentNote = QStringLiteral("EditMomentNote");

std::string trimmedBlanks(const std::string& text) {
    // Only spaces and tabs are cut; line breaks stay. Blank input gives an empty string, which the
    // callers take as nothing entered.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// ---- Rows, chips and columns ----

std::vector<LayerButton> PlaybackController::blueprintButtons() const {
    // The callback is optional; without it there are simply no buttons.
    return env_.blueprintLayerButtons ? env_.blueprintLayerButtons() : std::vector<LayerButton>{};
}

void PlaybackController::reloadRoster() {
    PlaybackRoster roster = env_.roster ? env_.roster() : PlaybackRoster{};
    tableData().allPlayers = std::move(roster.players);
    // The lookup by id is derived from allPlayers, so it has to be rebuilt after each replacement
    // of that list.
    tableData().rebuildPlayersById();
    tableData().allTeams = std::move(roster.teams);
}

void PlaybackController::refreshFilterCaches() {
    // The caches and the colour sources come from the same buttons and columns, so the recorded
    // sources always describe the caches kept beside them.
    adoptFilterCaches(PlaybackFilterCaches::build(session().allMoments, blueprintButtons(), session().customColumns),
                      filterColourSources());
}

void PlaybackController::adoptFilterCaches(PlaybackFilterCaches caches, std::vector<std::string> sources) {
    // Stored before publishing, because publishFilterChips reads filterCaches_ and not the
    // parameter.
    filterCaches_ = std::move(caches);
    filterCacheSources_ = std::move(sources);
    auto& data = tableData();
    {
        // Signals of the table data are held back while several fields change, so that no listener
        // sees new chips with old counts. The inner scope has to close before notifyChanged, or
        // that one signal would be held back as well.
        const QSignalBlocker quiet(&data);
        publishFilterChips();
        data.cachedCategoryCounts = filterCaches_.categoryCounts;
        data.cachedLayerValueCounts = filterCaches_.labelCounts;
        // Only a change of a category or a start renumbers, and that renumbers all: not kept twice.
        data.originalMomentNumbers = std::move(filterCaches_.originalNumbers);
        // A moved-from container is valid but its content is unspecified; clearing it makes it
        // surely empty.
        filterCaches_.originalNumbers.clear();
    }
    data.notifyChanged();
}

void PlaybackController::publishFilterChips() {
    auto& data = tableData();
    // Compares before assigning, so a list that stayed the same is not written again.
    const auto publish = [](auto& field, const auto& value) {
        if (field.get() != value) field = value;
    };
    publish(data.cachedAvailableCategories, filterCaches_.categories);
    publish(data.cachedAvailableLayerTypes, filterCaches_.layerGroups);
    publish(data.cachedAvailableLayerValues, filterCaches_.layerLabels);
    publish(data.cachedLayerValueColors, filterCaches_.labelColors);
    publish(data.cachedLayerTypeColors, filterCaches_.groupColors);
}

std::vector<std::string> PlaybackController::filterColourSources() const {
    return colourSources(blueprintButtons(), session().customColumns);
}

std::vector<std::string> PlaybackController::colourSources(const std::vector<LayerButton>& buttons,
                                                           const std::vector<CustomColumn>& customColumns) {
    std::vector<std::string> sources;
    // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise give
    // the same entry.
    for (const LayerButton& button : buttons)
        sources.push_back(button.category + '\n' + button.layerType + '\n' + button.color);
    // An empty entry marks where the buttons end and the columns begin. Neither loop can produce
    // one, since their entries contain at least one line break.
    sources.emplace_back();
    for (const CustomColumn& column : customColumns) sources.push_back(column.name + '\n' + column.colorHex);
    return sources;
}

void PlaybackController::sortTableRows() {
    auto& data = tableData();
    feed_.sort(session(), data);
    const int starred = starredMomentCount();
    // Written only on a difference, so a sort that leaves the count alone does not touch the
    // field.
    if (data.starredCount != starred) data.starredCount = starred;
    if (data.activeFilterCount != activeFilterCount()) data.activeFilterCount = activeFilterCount();
}

void PlaybackController::applyRowOrder() {
    auto& data = tableData();
    // An empty snapshot means there is no order to keep, so the rows are sorted afresh. Otherwise
    // the recorded order stands, which is what lets a manual arrangement survive a refresh.
    if (session().sortedOrderSnapshot->empty()) {
        sortTableRows();
        return;
    }
    feed_.keepRecordedOrder(session(), data);
    const int starred = starredMomentCount();
    if (data.starredCount != starred) data.starredCount = starred;
    if (data.activeFilterCount != activeFilterCount()) data.activeFilterCount = activeFilterCount();
}

void PlaybackController::moveMoment(const std::string& dragged, const std::string& target) {
    auto order = orderAfterMove(dragged, target, session().sortedOrderSnapshot, tableData().tableRows);
    // A drop that changes nothing ends here, without a new snapshot or another pass over the rows.
    if (order == session().sortedOrderSnapshot.get()) return;
    setManualOrder(std::move(order));
}

void PlaybackController::setManualOrder(std::vector<std::string> order) {
    // The snapshot has to be in place first, because applyRowOrder reads it to choose between
    // keeping and sorting. An empty order therefore leads to a normal sort.
    session().sortedOrderSnapshot = std::move(order);
    applyRowOrder();
}

void PlaybackController::handleFilterChipClick(const FilterKey& key, Qt::KeyboardModifiers modifiers) {
    auto& model = session().filterModel;
    // Read before any toggle. By the second click of a pair the first has already changed the
    // chip, so chipPairFromReference_ carries over what it was.
    const bool wasReference = model.mode(key) == FilterChipMode::reference;
    const auto click = session().filterClicks.registerClick(key, FilterClickWindow::Clock::now(), modifiers);
    if (click == FilterClickWindow::Click::double_) {
        // A reference chip's tooltip promises that a double click removes it: the pair's first
        // click made it a union chip, the second takes it out.
        if (chipPairFromReference_ == key) {
            // Checked again because the mode may have changed between the two clicks; a blind
            // toggle could then add the chip instead of removing it.
            if (model.mode(key) == FilterChipMode::union_) model.toggleUnion(key);
        } else {
            model.toggleReference(key);
        }
        // The pair is used up, so a later double click has to be judged by its own first click.
        chipPairFromReference_.reset();
    } else {
        chipPairFromReference_ = wasReference ? std::optional(key) : std::nullopt;
        model.toggleUnion(key);
    }
    applyFilters();
}

void PlaybackController::selectFilterPlayer(const PlayerInfo& player) {
    session().selectedFilterPlayer = player.name;
    session().selectedFilterPlayerId = player.id;
    // A player without moments leaves a set that exists but is empty. That differs from nullopt,
    // which clearPlayerFilter stores when no player is chosen.
    std::unordered_set<std::string> ids;
    if (hasDatabase())
        for (const std::string& id : momentStore().getMomentIdsForPlayer(player.id)) ids.insert(id);
    session().playerFilterMomentIds = std::move(ids);
    applyFilters();
}

void PlaybackController::clearPlayerFilter() {
    session().selectedFilterPlayer = PlaybackSession::kAnyPlayer;
    session().selectedFilterPlayerId = std::nullopt;
    session().playerFilterMomentIds = std::nullopt;
    applyFilters();
}

std::vector<PlayerInfo> PlaybackController::linkedPlayers(const std::string& momentId) const {
    // The stored link ids are matched as stored (any case, any form), not through the resolved
    // project players, whose ids are re-written.
    const auto& links = tableData().momentPlayerIds.get();
    const auto it = links.find(momentId);
    if (it == links.end()) return {};
    return linkedRosterPlayers(it->second, tableData().allPlayers);
}

void PlaybackController::syncColumns() {
    auto& data = tableData();
    // A copy of the old order, needed after the sync to tell which columns are new.
    const auto before = data.columnOrder.get();
    auto order = before.empty() ? PlaybackColumns::defaults(data.cachedAvailableLayerTypes, session().customColumns) : before;
    // An existing order is adjusted in place, and false means that it already matched, so nothing
    // is written. An empty order skips this step and takes the defaults.
    if (!before.empty() && !PlaybackColumns::syncLayerColumns(order, data.cachedAvailableLayerTypes, session().customColumns))
        return;
    MomentTableHeader::fitNewTitles(order, before); // new columns start wide enough for their titles
    data.columnOrder = std::move(order);
}

void PlaybackController::toggleColumnVisibility(const std::string& key) {
    // Works on copies because one toggle may change both the order and the hidden set. The order
    // is written back only if it really changed.
    auto order = tableData().columnOrder.get();
    auto hidden = tableData().hiddenColumnKeys.get();
    PlaybackColumns::toggleVisibility(order, hidden, key);
    tableData().hiddenColumnKeys = std::move(hidden);
    if (order != tableData().columnOrder.get()) tableData().columnOrder = std::move(order);
}

std::vector<std::string> PlaybackController::configurableLayerColumns() const {
    return PlaybackColumns::layerColumnNames(tableData().cachedAvailableLayerTypes, session().customColumns);
}

namespace {

// All shown: hide every one; otherwise show the hidden ones only.
void toggleGroup(PlaybackController& controller, const std::vector<std::string>& keys) {
    const auto& hidden = controller.tableData().hiddenColumnKeys.get();
    // With A shown and B hidden this is false, so only B is toggled and both are shown; the next
    // call finds both visible and hides both. An empty key list toggles nothing.
    const bool allVisible = std::ranges::none_of(keys, [&](const std::string& k) { return hidden.contains(k); });
    // Collected before the first toggle, because each toggle replaces the hidden set that this
    // choice is read from.
    std::vector<std::string> toggled;
    for (const std::string& key : keys)
        if (allVisible || hidden.contains(key)) toggled.push_back(key);
    for (const std::string& key : toggled) controller.toggleColumnVisibility(key);
}

} // namespace

void PlaybackController::toggleAllBaseColumns() { toggleGroup(*this, PlaybackColumns::baseKeys()); }

void PlaybackController::toggleAllLayerColumns() {
    std::vector<std::string> keys;
    // Hidden columns are recorded by key and not by name, so the names are converted first.
    for (const std::string& name : configurableLayerColumns()) keys.push_back(PlaybackColumns::layerKey(name));
    toggleGroup(*this, keys);
}

std::optional<CustomColumn> PlaybackController::createCustomColumn(const std::string& name) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return std::nullopt;
    // The final name is worked out from the wish and the names already in use, and it may differ
    // from the wish. Callers should go on with the name of the returned column.
    const std::string columnName =
        PlaybackColumns::newColumnName(name, session().customColumns, tableData().cachedAvailableLayerTypes);
    auto created = momentStore().createCustomColumn(*gameId, columnName, PlaybackColumns::kNewColumnColorHex);
    if (!created) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to create column: " + created.error().message());
        showFailure(ToastText::key("Couldn't add the column \u201c%@\u201d.", {columnName}));
        return std::nullopt;
    }
    // The column joins the list before it enters the order, so anything that reacts to the new
    // order can already look it up.
    session().customColumns.modify([&](std::vector<CustomColumn>& columns) { columns.push_back(*created); });
    auto order = tableData().columnOrder.get();
    PlaybackColumns::insertLayerColumn(order, created->name);
    tableData().columnOrder = std::move(order);
    return *created;
}

void PlaybackController::addColumnFromConfiguration() {
    // The column is created without a wished name, and the header is then asked to let the user
    // rename it. If creation fails, its message has already been shown and no rename is requested.
    if (const auto column = createCustomColumn(std::string()))
        emit headerRenameRequested(QString::fromStdString(column->name));
}

// ---- The selected moment ----

bool PlaybackController::refreshMoments() {
    if (!env_.currentProjectId() || !hasDatabase()) return false;
    const auto gameId = env_.currentGameId();
    if (!gameId) return false;
    auto moments = momentStore().fetchMoments(*gameId);
    if (!moments) {
        // A failed read must not look like an empty game.
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to refresh moments: " + moments.error().message());
        showFailure(ToastText::key("Couldn't read the moments again."));
        return false;
    }
    session().allMoments = std::move(*moments);
    // Notes and caches follow the new moments because the filters run on them next. Applying the
    // filters earlier would match new moments against old caches.
    loadNotes(*gameId);
    refreshFilterCaches();
    applyFilters();
    // The selection holds its own copy of the moment, so it has to be replaced when the stored one
    // changed. An equal copy is left alone, and so is a selected moment that is no longer in the
    // list.
    if (const auto& selected = selection().selectedMoment.get()) {
        const auto& all = session().allMoments.get();
        if (const auto it = std::ranges::find(all, selected->id, &Moment::id); it != all.end() && !(*it == *selected))
            selection().selectedMoment = *it;
    }
    return true;
}

void PlaybackController::loadNotes(const std::string& gameId) {
    if (!hasDatabase()) return;
    tableData().momentNotesCache = MomentTableRead::notesByMoment(noteStore().getAllNotes(gameId));
}

void PlaybackController::reloadMomentNotes(const std::string& momentId, const std::string& gameId) {
    refreshMoments();
    if (!hasDatabase()) return;
    auto notes = noteStore().getNotes(momentId, gameId);
    // The refresh above may have stopped at a failed read, so this moment's notes are read by
    // themselves and only its entry in the cache is replaced.
    tableData().momentNotesCache.modify([&](auto& cache) { cache[momentId] = std::move(notes); });
}

void PlaybackController::requestNoteEditor(const Moment& moment) {
    // The sidebar is opened and turned to the notes before the request is set, so the request
    // meets a visible panel.
    session().isRightSidebarCollapsed = false;
    session().selectedRightTab = RightPanelTab::notes;
    session().noteExpandRequest = NoteExpandRequest{moment.id, std::nullopt};
}

bool PlaybackController::editNoteOfSelection() {
    const auto& ids = selection().selectedMomentIds.get();
    // False tells the caller that there was no selection to act on. With several moments selected,
    // only the first in the set's own order is opened.
    if (ids.empty()) return false;
    openNoteEditor(*ids.begin());
    return true;
}

void PlaybackController::openNoteEditor(const std::string& momentId, const std::optional<std::string>& expandPlayerId) {
    const auto gameId = env_.currentGameId ? env_.currentGameId() : std::nullopt;
    if (!gameId) return;
    QVariantMap info{{QStringLiteral("momentId"), QString::fromStdString(momentId)},
                     {QStringLiteral("gameId"), QString::fromStdString(*gameId)},
                     {QStringLiteral("object"), QVariant::fromValue<QObject*>(env_.navigation.data())}};
    // The key is present only when a player was given, so a receiver has to treat it as optional.
    if (expandPlayerId) info.insert(QStringLiteral("expandPlayerId"), QString::fromStdString(*expandPlayerId));
    NotificationCenter::shared().post(kEditMomentNote, info);
}

void PlaybackController::syncChangesToSource() {
    // A failed read is told as such: no "TagCreated" and no green confirmation.
    if (!refreshMoments()) return;
    NotificationCenter::shared().post(kTagCreatedNotice);
    session().showSyncConfirmation = true;
    QPointer<PlaybackSession> owner(&session());
    // The session is the timer's context, so the call is dropped if the session is destroyed
    // before the time is up.
    QTimer::singleShot(kSyncConfirmationMs, &session(), [owner] {
        if (owner) owner->showSyncConfirmation = false;
    });
}

void PlaybackController::addPlayerToMomentUI(const std::string& momentId, const PlayerInfo& player) {
    if (!hasDatabase()) return;
    if (!momentStore().addPlayerToMoment(momentId, player.id)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to add player");
        emit session().toastRequested(ToastText::key("Failed to add player"),
                                      QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("ff5252"));
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to add player to moment");
        return;
    }
    // The link is updated in the table data directly, which saves reading all the moments again
    // for one player.
    tableData().linkPlayer(player.id, momentId);
    // A counter and not a flag: each increase is a new value, so repeated additions are each seen
    // as a change.
    session().notesEditorRefreshTrigger = session().notesEditorRefreshTrigger + 1;
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::roster, "player added to moment");
    emit session().toastRequested(ToastText::key("Added %@", {player.name}), QStringLiteral("person.fill.checkmark"),
                                  QStringLiteral("2979ff"));
    // Opens the note editor with the new player expanded, so that a note can be written straight
    // away.
    openNoteEditor(momentId, player.id);
}

void PlaybackController::removePlayerFromMoment(const std::string& momentId, const std::string& playerId) {
    if (!hasDatabase()) return;
    if (!momentStore().removePlayerFromMoment(momentId, playerId)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to remove player from moment");
        return;
    }
    tableData().unlinkPlayer(playerId, momentId);
    session().notesEditorRefreshTrigger = session().notesEditorRefreshTrigger + 1;
    toast(ToastText::key("Player removed"), QStringLiteral("checkmark.circle.fill"), DiagnosticSeverity::success);
}

void PlaybackController::selectTeamForNote(const Team& team) {
    session().selectedTeamForNote = team.id;
    // The chosen player may belong to the previous team, so the choice does not carry over.
    session().selectedPlayerForNote = std::nullopt;
}

// The team chosen in this session wins; else the one the analysis was made with.
std::optional<std::string> PlaybackController::resolvedTeamId() const {
    if (const auto& chosen = session().selectedTeamForNote.get()) return chosen;
    return savedProjectTeamId();
}

std::optional<std::string> PlaybackController::savedProjectTeamId() const {
    const auto projectId = env_.currentProjectId ? env_.currentProjectId() : std::nullopt;
    if (!projectId) return std::nullopt;
    const auto saved = ProjectRosterChoices().teamId(*projectId);
    if (!saved) return std::nullopt;
    const auto& teams = tableData().allTeams.get();
    // The saved team may no longer be in the roster, so an id that is not found counts as no team.
    // The check uses the loaded teams, so reloadRoster has to run before the saved choice can be
    // found.
    if (std::ranges::find(teams, *saved, &Team::id) == teams.end()) return std::nullopt;
    return saved;
}

std::vector<PlayerInfo> PlaybackController::teamPlayers() const {
    std::vector<PlayerInfo> players;
    const auto team = resolvedTeamId();
    // Without a team the list stays empty; it does not fall back to all players.
    if (!team) return players;
    for (const PlayerInfo& player : tableData().allPlayers.get())
        if (player.teamId == *team) players.push_back(player);
    return players;
}

std::vector<std::string> PlaybackController::layerCategoryOptions() const {
    // The set drops names that occur in several sources and returns them in sorted order. The
    // ungrouped name is added last, so the list has at least that one entry.
    std::set<std::string> names;
    for (const LayerButton& button : blueprintButtons())
        if (!button.category.empty()) names.insert(button.category);
    for (const Moment& moment : session().allMoments.get())
        for (const Layer& layer : moment.layers) names.insert(layer.layerType);
    for (const CustomColumn& column : session().customColumns.get()) names.insert(column.name);
    names.insert(std::string(kLayerUngroupedName));
    return {names.begin(), names.end()};
}

void PlaybackController::toggleCategoryDropdown() { session().showCategoryDropdown = !session().showCategoryDropdown; }

void PlaybackController::selectNewLayerCategory(const std::string& category) {
    session().selectedNewLayerCategory = category;
    session().showCategoryDropdown = false;
}

void PlaybackController::createNewLayerCategory() {
    const std::string name = trimmedBlanks(session().newCategoryName);
    if (name.empty()) return;
    const auto column = createCustomColumn(name);
    if (!column) return; // the field keeps its text and the list stays open
    // Takes the name of the created column, which may differ from the typed one; the typed name
    // might match no column.
    session().selectedNewLayerCategory = column->name;
    session().newCategoryName = std::string();
    session().showCategoryDropdown = false;
}

void PlaybackController::addLayerToMoment(const Moment& moment) {
    const std::string value = trimmedBlanks(session().newLayerValue);
    const std::string category = session().selectedNewLayerCategory;
    if (value.empty() || category.empty() || !hasDatabase()) return;
    // The playhead is relative to the moment and the stored time is relative to the footage. At
    // 2.5 s into a moment that starts at 60000 ms, the layer gets 2500 + 60000 = 62500. Without a
    // usable playhead it is placed at the start of the moment.
    const int64_t at = playheadMilliseconds(session().timeState.currentTime).value_or(0) + moment.startTimestampMs;
    const bool ungrouped = category == kLayerUngroupedName;
    // An ungrouped layer has its text in the type field and no value. "Left" under "Shot" is
    // stored as type "Shot" with value "Left"; ungrouped, it is type "Left" alone.
    const auto added = momentStore().addLayer(moment.id, ungrouped ? value : category,
                                      ungrouped ? std::nullopt : std::optional<std::string>(value), at);
    if (!added) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to add layer: " + added.error().message());
        showFailure(ToastText::key("Failed to add layer"));
        return;
    }
    toast(ToastText::key("Layer added"), QStringLiteral("checkmark.circle.fill"), DiagnosticSeverity::success);
    refreshMoments();
    // Cleared only after a successful write, so the typed text is still there for another try
    // after a failure.
    session().newLayerValue = std::string();
}

void PlaybackController::deleteLayer(const Layer& layer) {
    if (!hasDatabase()) return;
    if (const auto deleted = momentStore().deleteLayer(layer.id); !deleted) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to delete layer: " + deleted.error().message());
        showFailure(ToastText::key("Failed to delete layer"));
        return;
    }
    toast(ToastText::key("Layer deleted"), QStringLiteral("checkmark.circle.fill"), DiagnosticSeverity::success);
    refreshMoments();
    if (!env_.undoStack) return;
    // One click no longer loses a layer for good: the step puts it back with its id and time.
    QPointer<PlaybackController> self(this);
    // Both actions tell the stack whether the store accepted the change. They refresh even after a
    // failure, so the table shows what is really stored.
    env_.undoStack->registerStep(
        AppLanguage::string("Delete Layer"),
        [self, layer] {
            if (!self || !self->hasDatabase()) return false;
            const bool ok = static_cast<bool>(self->momentStore().restoreLayers({layer}));
            if (!ok) self->showFailure(ToastText::key("Couldn't restore the layer."));
            self->refreshMoments();
            return ok;
        },
        [self, layer] {
            if (!self || !self->hasDatabase()) return false;
            const bool ok = static_cast<bool>(self->momentStore().deleteLayer(layer.id));
            if (!ok) self->showFailure(ToastText::key("Failed to delete layer"));
            self->refreshMoments();
            return ok;
        });
}

std::string PlaybackController::layerColorHex(const Layer& layer) const {
    const auto buttons = blueprintButtons();
    // A match on the category wins over a match on the layer type, even if the button with the
    // matching type comes earlier in the list. This is why there are two passes and not one
    // combined test.
    for (const LayerButton& button : buttons)
        if (button.category == layer.layerType) return button.color;
    // Ungrouped layers carry their own text as the type, so this pass can find them by the
    // button's label.
    for (const LayerButton& button : buttons)
        if (button.layerType == layer.layerType) return button.color;
    return std::string(kDefaultLayerColorHex);
}

std::vector<Note> PlaybackController::playerNotesOfSelectedMoment() const {
    const auto& selected = selection().selectedMoment.get();
    if (!selected) return {};
    return tableData().playerNotes(selected->id);
}

// ---- Transport ----

void PlaybackController::seekFromProgressBar(double footageSeconds) {
    // The players take the position in the footage, while the session keeps it relative to the
    // clip, hence the conversion below. Without a selected clip, currentTime is not set here.
    seekAllAngles(footageSeconds);
    if (const auto clip = selection().selectedClip.get())
        session().timeState.currentTime = clipPositionAfterSeek(footageSeconds, clip->startTimeMs, clip->endTimeMs);
}

void PlaybackController::setClipPlaybackMode(ClipPlaybackMode mode) { session().clipPlaybackMode = mode; }

void PlaybackController::applySoundForRate(bool audible) {
    MediaPlayer* main = session().player;
    if (main) main->setSoundSilenced(!audible);
    // The main player may also be listed among the angles; it has been set already and is skipped.
    for (auto& [angle, player] : session().anglePlayers)
        if (player && player != main) player->setSoundSilenced(!audible);
}

// ---- Moment menu and trim ----

std::optional<TrimSubject> PlaybackController::trimSubject() const {
    const auto& ids = selection().selectedMomentIds.get();
    // Trimming works on one moment, so an empty or multiple selection gives no subject.
    if (ids.size() != 1) return std::nullopt;
    const std::string id = *ids.begin();
    const auto& all = session().allMoments.get();
    const auto it = std::ranges::find(all, id, &Moment::id);
    if (it == all.end()) return std::nullopt;
    // This getter is const, but the subject it returns can change the moment later through apply,
    // which needs a non-const controller.
    auto* self = const_cast<PlaybackController*>(this);
    QPointer<PlaybackController> guard(self);
    TrimSubject subject;
    subject.startMs = it->startTimestampMs;
    // A moment without an end is given its start as the end: a start of 12000 gives the range
    // 12000 to 12000.
    subject.endMs = it->endTimestampMs.value_or(it->startTimestampMs);
    // Asked anew on each call, so the trim follows the playhead as it moves and gets nullopt once
    // the controller is gone.
    subject.playheadMs = [guard]() -> std::optional<int64_t> { return guard ? guard->currentPlayheadMs() : std::nullopt; };
    // Holds the id and not the iterator, because a refresh replaces the list that the iterator
    // points into.
    subject.apply = [guard, id](int64_t startMs, int64_t endMs) {
        if (guard) guard->applyTrim(id, startMs, endMs);
    };
    subject.noun = TrimNoun::moment;
    subject.undoStack = env_.undoStack;
    return subject;
}

} // namespace vantorel
