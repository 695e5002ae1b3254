/*
 * Feeds the overlay with the shown clip's moment and notes, keeps its settings per project in
 * QSettings, and opens the settings popover and the playlist step. loadOverlayData() fills the
 * members that the overlay's paint reads and then asks for a repaint. Config changes go through
 * setOverlayConfig(), which stores, saves and redraws, whether they come from the popover or from
 * disk.
 */
#include "screens/clipplayer/ClipPlayerPopup.h"

#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "records/ClipPlayerClips.h"
#include "records/ClipSelection.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "ui/ThemeManager.h"

namespace vantorel {

void ClipPlayerPopup::loadOverlayData() {
    const Clip clip = shownClip();
    const auto& shown = footage_.shown();
    // Records which clip the data belongs to; the shownChanged handler compares it to avoid
    // loading the same clip twice.
    overlayIndex_ = shown ? std::optional(shown->index) : std::nullopt;
    if (clip.id.empty() || clip.gameId.empty()) {
        clipMoment_.reset();
        clipNotes_.clear();
        return refreshOverlay();
    }
    std::optional<Moment> moment = moments_.getMoment(clip.id);
    // Layers are read in a separate call; a clip with no stored moment falls back on
    // syntheticMoment().
    if (moment) moment->layers = moments_.getLayers(moment->id);
    else moment = clip.syntheticMoment();
    if (moment && isPlayerMode()) moment->notes.reset();
    clipMoment_ = std::move(moment);

    const auto notes = notes_.getNotes(clip.id, clip.gameId);
    std::vector<std::string> playerIds;
    const auto players = moments_.getMomentPlayers(clip.gameId);
    if (const auto found = players.find(clip.id); found != players.end()) playerIds = found->second;
    clipNotes_ = playerNoteRows(notes, playerIds);
    // A second pass over the rows just built narrows them to the filter player.
    if (filterPlayerId_) clipNotes_ = playerNoteRows(clipNotes_, {*filterPlayerId_});
    refreshOverlay();
}

void ClipPlayerPopup::loadOverlayConfig() {
    const auto projectId = currentProjectId();
    if (!projectId) return;
    const QByteArray stored = QSettings().value(QString::fromStdString(clipPlayerOverlayKey(*projectId))).toByteArray();
    if (stored.isEmpty()) return;
    try {
        setOverlayConfig(nlohmann::json::parse(stored.toStdString()).get<OverlayConfig>());
    } catch (const std::exception&) {
        // Unreadable settings leave the defaults; the next change overwrites them.
    }
}

void ClipPlayerPopup::setOverlayConfig(const OverlayConfig& config) {
    // Equal settings cause no write and no repaint. Loaded settings that differ from the defaults
    // pass through here too and are written back once.
    if (config == clipOverlayConfigStore_) return;
    clipOverlayConfigStore_ = config;
    saveOverlayConfig(config);
    refreshBottomBar();
    refreshOverlay();
}

void ClipPlayerPopup::saveOverlayConfig(const OverlayConfig& config) {
    const auto projectId = currentProjectId();
    if (!projectId) return;
    QSettings().setValue(QString::fromStdString(clipPlayerOverlayKey(*projectId)),
                         QByteArray::fromStdString(nlohmann::json(config).dump()));
}

std::vector<std::string> ClipPlayerPopup::overlayLayerTypes() const { return vantorel::overlayLayerTypes(clipMoment_); }

void ClipPlayerPopup::toggleOverlayConfig() {
    if (overlayPopover_) {
        overlayPopover_->close();
        return;
    }
    showOverlayConfig_ = true;
    auto* popover = new QWidget(this, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(12, 12, 12, 12);
    auto* panel = new VideoOverlayConfigPanel(clipOverlayConfigStore_, overlayLayerTypes(), popover);
    panel->setFixedWidth(300);
    panel->onChange = [this](const OverlayConfig& config) { setOverlayConfig(config); };
    // The popover deletes itself on close, so the panel's close callback must not hold a bare
    // pointer to it.
    QPointer<QWidget> guard(popover);
    panel->onClose = [guard] {
        if (guard) guard->close();
    };
    column->addWidget(panel);
    connect(popover, &QObject::destroyed, this, [this] { showOverlayConfig_ = false; });
    overlayPopover_ = popover;
    popover->adjustSize();
    // Opens upwards: with the button's top at y 700 and a popover 200 high, it is placed at 496,
    // leaving a 4-pixel gap. adjustSize() has to come first for the height to be right.
    const QPoint below = overlayButton_->mapToGlobal(QPoint(0, 0));
    popover->move(below.x(), below.y() - popover->height() - 4);
    popover->show();
}

void ClipPlayerPopup::openAddToPlaylist() {
    if (showAddToPlaylistModal_) return;
    showAddToPlaylistModal_ = true;
    const auto chosen = selectedClips(tickedIds_, clipNav_.clips(), clipNav_.currentClip());
    // The playlist step may outlast the popup, so both callbacks check that it still exists.
    QPointer<ClipPlayerPopup> self(this);
    addToPlaylist(
        this, chosen, currentProjectId().value_or(""), filterPlayerId_,
        [self](const ToastText& toast, DiagnosticSeverity severity, const std::string& log) {
            if (self) self->handlePlaylistAdd(toast, severity, log);
        },
        [self] {
            if (self) self->showAddToPlaylistModal_ = false;
        });
}

void ClipPlayerPopup::closeAddToPlaylist() { showAddToPlaylistModal_ = false; }

void ClipPlayerPopup::handlePlaylistAdd(const ToastText& toast, DiagnosticSeverity severity, const std::string& log) {
    // clipToast() gets an empty log line because the result is reported here, under the playlist
    // subsystem; a debug result is shown but not reported.
    if (severity != DiagnosticSeverity::debug) CoreDiagnostics::report(severity, DiagnosticSubsystem::playlist, log);
    clipToast(toast, severity, std::string());
    setTickedIds({});
}

} // namespace vantorel
