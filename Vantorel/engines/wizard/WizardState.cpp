/*
 * Holds the wizard's entries and changes them on behalf of its views, emitting changed after each
 * edit so they redraw. Videos are read on a pool thread and delivered back to the main thread,
 * where a generation number decides whether the result still belongs to the current list. Angles
 * and game assignments are lists parallel to importedVideos, so removing or reordering a video
 * must touch all three. videosByGame turns them into the grouping used by the footage check and
 * the save.
 */
#include "engines/wizard/WizardState.h"

#include <algorithm>
#include <atomic>

#include <QCoreApplication>

#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include "database/DatabaseManager.h"
#include "engines/playback/FootageChecks.h"
#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"
#include "project/ProjectManager.h"
#include "project/VideoStaging.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/Alerts.h"

namespace vantorel {

namespace {

WizardGame newGame(const std::string& name, bool sequential = false) {
    return {newUuidString(), name, Date::now(), {}, sequential};
}

// The default reader, run on a pool thread, so it must not touch the wizard. A file with sound but
// no picture is accepted; without a frame, the image stays null.
std::optional<std::pair<int64_t, QImage>> readVideoFile(const std::filesystem::path& url) {
    if (const auto info = probeMedia(url); !info || (!info->hasVideo && !info->hasAudio)) return std::nullopt;
    QImage image;
    // The QImage built over the frame's pixels does not own them, and the frame ends with this
    // statement. The copy gives the thumbnail its own memory. Each row is width * 4 bytes, one
    // byte for each RGBA channel.
    if (const auto frame = VideoThumbnail::grab(url))
        image = QImage(frame->pixels.data(), frame->width, frame->height, frame->width * 4,
                       QImage::Format_RGBA8888).copy();
    return std::pair{videoDurationMs(url), image};
}

// Removes the entry at `from` and puts it at the smaller of `to` and the list's new length.
template <typename T>
void moveEntry(std::vector<T>& list, int from, int to) {
    if (from < 0 || from >= int(list.size()) || to > int(list.size())) return;
    T entry = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    // The target counts positions after the removal: moving 0 to 2 in {a, b, c} first leaves {b,
    // c}, then inserts at 2 and gives {b, c, a}.
    list.insert(list.begin() + std::min(to, int(list.size())), std::move(entry));
}

} // namespace

// The base class is initialised first and takes a copy, so moving the string into text_ afterwards
// is harmless.
ProjectSaveError::ProjectSaveError(std::string message) : LocalizedFailure(message), text_(std::move(message)) {}

std::string ProjectSaveError::message(std::string_view) const { return text_; }

WizardState::WizardState(QObject* parent) : QObject(parent), readVideo(readVideoFile) {
    saveLocation = defaultSaveLocation();
    saveLocationName = saveLocation ? "Desktop" : "Default Location";
    // One game exists from the start, because a video without an assignment belongs to game 0.
    games.push_back(newGame(gameName(1)));
}

WizardState::~WizardState() = default;

std::string WizardState::gameName(int number) {
    return AppLanguage::string("Game %lld", std::nullopt, {static_cast<long long>(number)}).toStdString();
}

// The folder is tested once, on the first call, and the answer is kept for the life of the
// process.
const std::optional<std::filesystem::path>& WizardState::defaultSaveLocation() {
    // No Desktop, or one that cannot be written: the analyses' own default location.
    static const std::optional<std::filesystem::path> desktop = []() -> std::optional<std::filesystem::path> {
        const QString found = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!FilePanels::canSaveIn(found)) return std::nullopt;
        return std::filesystem::path(found.toStdString());
    }();
    return desktop;
}

std::optional<std::string> WizardState::chosenRosterTeamId() const {
    return attachRoster ? rosterTeamId : std::nullopt;
}

void WizardState::goToNextStep() {
    if (currentStep == WizardStep::analysisDetails) currentStep = WizardStep::importVideos;
    else if (currentStep == WizardStep::importVideos) currentStep = WizardStep::templateRoster;
    emit changed();
}

void WizardState::goToPreviousStep() {
    if (currentStep == WizardStep::templateRoster) currentStep = WizardStep::importVideos;
    else if (currentStep == WizardStep::importVideos) currentStep = WizardStep::analysisDetails;
    emit changed();
}

// Only the choice of an existing blueprint can be incomplete; the other templates need no id.
bool WizardState::canCreate() const { return !(selectedTemplate == 2 && !selectedBlueprintId); }

bool WizardState::canAdvance() const {
    switch (currentStep) {
    case WizardStep::analysisDetails: return !analysisName.empty() && !sport.empty();
    // Videos still being read are not in the list yet, so moving on would leave them out of what
    // the next step sees.
    case WizardStep::importVideos: return videosBeingRead == 0;
    case WizardStep::templateRoster: return false;
    }
    return false;
}

void WizardState::reset() {
    creationDB.reset();
    currentStep = WizardStep::analysisDetails;
    analysisName.clear();
    sport = "Basketball";
    competition.clear();
    saveLocation = defaultSaveLocation();
    saveLocationName = saveLocation ? "Desktop" : "Default Location";
    // Going through clearVideos also retires reads still running, so their results cannot land in
    // the fresh wizard.
    clearVideos();
    selectedTemplate = 0;
    selectedBlueprintId.reset();
    attachRoster = false;
    rosterTeamId.reset();
    creationProgress = 0;
    creationStatus.clear();
    emit changed();
}

// Lists files as their reading finishes, in the order given within one call. Files that cannot be
// read are refused by signal and not listed.
void WizardState::addVideos(const std::vector<std::filesystem::path>& urls) {
    if (urls.empty()) return;
    videosBeingRead += int(urls.size());
    emit changed();
    const int batch = videoChoice;
    QPointer<WizardState> self(this);
    // The worker gets copies of the reader and the shared token, so it needs no member of the
    // wizard and may outlive it. The guarded pointer is only passed along here and is tested on
    // the main thread.
    QThreadPool::globalInstance()->start([self, urls, batch, read = readVideo, token = choiceToken_] {
        for (const auto& url : urls) {
            if (token->load() != batch) return; // cleared meanwhile: the rest is not read
            auto video = read(url);
            QMetaObject::invokeMethod(qApp, [self, batch, url, video = std::move(video)] {
                // The list may have been cleared between the read and this delivery. clearVideos
                // has then already set the counter to zero, and decrementing it would make it
                // negative.
                if (!self || self->videoChoice != batch) return;
                --self->videosBeingRead;
                if (!video) {
                    // Views show the reading as over before the refusal's message, which may wait for the user.
                    emit self->changed();
                    emit self->videoRefused(AppLanguage::string(VideoStaging::kNotAVideoText, std::nullopt, {url.filename().string()}));
                    return;
                }
                self->importedVideos.push_back({newUuidString(), url.filename().string(), video->first, url, video->second, 0});
                // Each new video gets an empty angle to keep that list in step. The game
                // assignments are not extended, since a missing entry already means game 0.
                self->angleAssignments.emplace_back();
                emit self->changed();
            }, Qt::QueuedConnection);
        }
    });
}

// Raising the generation and publishing it to the workers is what cancels reads in progress: they
// stop before the next file, and results already queued are dropped on arrival.
void WizardState::clearVideos() {
    ++videoChoice;
    choiceToken_->store(videoChoice);
    videosBeingRead = 0;
    importedVideos.clear();
    angleAssignments.clear();
    videoGameAssignments.clear();
    emit changed();
}

void WizardState::removeVideo(const std::string& id) {
    const auto it = std::ranges::find(importedVideos, id, &VideoFile::id);
    if (it == importedVideos.end()) return;
    const size_t at = size_t(it - importedVideos.begin());
    importedVideos.erase(it);
    // The parallel lists can be shorter than the video list, so each is checked before the same
    // position is erased from it.
    if (at < angleAssignments.size()) angleAssignments.erase(angleAssignments.begin() + long(at));
    if (at < videoGameAssignments.size()) videoGameAssignments.erase(videoGameAssignments.begin() + long(at));
    emit changed();
}

void WizardState::moveVideo(int from, int to) {
    const int count = int(importedVideos.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    // The same move is applied to all three lists so that an angle and a game follow their video.
    moveEntry(importedVideos, from, to);
    moveEntry(angleAssignments, from, to);
    moveEntry(videoGameAssignments, from, to);
    emit changed();
}

// With three videos and assignments {1}, multiple-games mode gives game 0 videos 1 and 2, and game
// 1 video 0. Single-game mode ignores the assignments. Games without videos have no entry.
std::map<int, std::vector<std::pair<int, VideoFile>>> WizardState::videosByGame() const {
    std::map<int, std::vector<std::pair<int, VideoFile>>> groups;
    for (size_t i = 0; i < importedVideos.size(); ++i) {
        int game = 0;
        if (gameMode == ProjectGameMode::multipleGames && i < videoGameAssignments.size())
            game = videoGameAssignments[i];
        groups[game].emplace_back(int(i), importedVideos[i]);
    }
    return groups;
}

std::optional<std::string> WizardState::footageWarning(const std::map<int, std::vector<int64_t>>& existingLengths,
                                                       const std::string& locale) const {
    for (const auto& [g, entries] : videosByGame()) {
        const WizardGame* game = g >= 0 && g < int(games.size()) ? &games[size_t(g)] : nullptr;
        // Consecutive parts may differ in length by nature; only angles of the same action are
        // expected to match.
        if (game && game->isSequential) continue;
        std::vector<int64_t> lengths;
        // Lengths the game already has are compared together with the new ones, so a single added
        // video can still mismatch.
        if (const auto it = existingLengths.find(g); it != existingLengths.end()) lengths = it->second;
        for (const auto& [index, video] : entries) lengths.push_back(video.durationMs);
        const auto mismatch = AngleLengths::mismatch(lengths);
        if (!mismatch) continue;
        std::string label = gameMode == ProjectGameMode::singleGame ? analysisName
                            : game                                   ? game->name
                                                                     : gameName(g + 1);
        return AppLanguage::string("%1$@: %2$@", locale, {label, mismatch->advice(locale)}).toStdString();
    }
    return std::nullopt;
}

void WizardState::addGame() {
    games.push_back(newGame(gameName(static_cast<int>(games.size()) + 1)));
    emit changed();
}

// The last remaining game cannot be removed, which keeps game 0 available for the videos that fall
// back to it.
void WizardState::removeGame(int index) {
    if (games.size() < 2 || index < 0 || index >= int(games.size())) return;
    games.erase(games.begin() + index);
    // Removing game 1 turns assignments {0, 1, 2} into {0, 0, 1}: its videos go to game 0, and
    // later games shift down with their new indices.
    for (int& entry : videoGameAssignments) {
        if (entry == index) entry = 0;
        else if (entry > index) --entry;
    }
    emit changed();
}

void WizardState::assignVideo(int videoIndex, int gameIndex) {
    if (videoIndex < 0) return;
    // The list grows only as far as needed: assigning video 3 in an empty list first makes four
    // zeros, leaving videos 0 to 2 in game 0.
    if (int(videoGameAssignments.size()) <= videoIndex) videoGameAssignments.resize(size_t(videoIndex) + 1, 0);
    videoGameAssignments[size_t(videoIndex)] = gameIndex;
    emit changed();
}

} // namespace vantorel
