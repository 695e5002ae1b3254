/*
 * Gathers what the playlist screen of one window keeps between visits: filters, selection, notes
 * being edited, sidebar layout and the objects used for presenting. Most values are Published
 * members tied to the session, while the companions are plain members created with it.
 */
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "engines/voicenotes/VoiceNoteTake.h"
#include "records/OverlayConfig.h"
#include "records/PlaylistFilters.h"
#include "state/LaserPointerState.h"
#include "services/Published.h"
#include "state/ScreenCompanions.h"
#include "state/SlidePresentationTimer.h"

namespace vantorel {

// The per-window state of the playlist screen with the companions it shares with the audience
// display: projector, slide timer, laser pointer, imported-video stage, compare host and an open
// voice-note take.
class PlaylistSession : public VoiceNoteTakeHolding {
    Q_OBJECT
public:
    explicit PlaylistSession(QObject* parent = nullptr) : VoiceNoteTakeHolding(parent) {}

    std::shared_ptr<AudienceProjector> projector = std::make_shared<AudienceProjector>();
    // Fixed for the session's life; ScreenStates::tearDown compares it with the audience display's
    // presenter, so that it stops only a presentation belonging to this session.
    const QUuid owner = QUuid::createUuid();
    SlidePresentationTimer slideTimer;
    LaserPointerState laserState;
    bool isScreenShowing = false;
    Published<std::optional<std::string>> lastLoadedClipId{this};
    Published<std::string> editingPlaylistNotes{this};
    Published<bool> isEditingPlaylistNotes{this, false};
    Published<PlaylistFilters> activeFilters{this};
    Published<std::set<std::string>> multiSelectedItemIds{this};
    Published<std::optional<int>> multiSelectAnchorIndex{this};
    Published<OverlayConfig> overlayConfig{this};
    Published<double> leftSidebarWidth{this, 280};
    Published<double> rightSidebarWidth{this, 340};
    Published<bool> isLeftSidebarCollapsed{this, false};
    Published<bool> isRightSidebarCollapsed{this, false};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    Published<bool> isRightSidebarPoppedOut{this, false};
    // These pointers turn null by themselves when the widget is destroyed, which is why
    // closePoppedOutWindows tests them before closing.
    QPointer<QWidget> leftSidebarWindow;
    QPointer<QWidget> rightSidebarWindow;
    // Held by shared pointer, so another holder can keep the compare slot alive after the session
    // is gone.
    std::shared_ptr<CompareHost> compare = std::make_shared<CompareHost>();

    void closePoppedOutWindows();
};

} // namespace vantorel
