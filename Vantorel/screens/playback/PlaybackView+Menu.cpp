/*
 * Supplies the window with this screen's moment menu, trim target and change notices. publishTo
 * registers callbacks instead of finished values, so the window gets the state at the time it
 * asks. The menu's actions go through guarded pointers to the controller or the view and do
 * nothing once that object is gone.
 */
#include "screens/playback/PlaybackView.h"

#include "log/DiagnosticLog.h"
#include "screens/compare/CompareView.h"
#include "services/AppLanguage.h"
#include "state/ScreenCompanions.h"
#include "state/WindowState.h"
#include "ui/ToastManager.h"

namespace vantorel {

// False while a compare is open or when the screen has no way to tell that it is shown. The trim
// target uses it as its active test.
bool PlaybackView::offersMomentMenu() const {
    const auto& env = controller_->environment();
    const bool shown = env.isShown && env.isShown();
    return shown && !controller_->session().compare->hasSession();
}

std::optional<MomentMenuContext> PlaybackView::momentMenuContext() const {
    auto& c = *controller_;
    const auto& env = c.environment();
    const bool shown = env.isShown && env.isShown();
    // The closures below outlive this call, so each one checks that its object still exists. They
    // read the selection when chosen, not when the menu is built.
    QPointer<PlaybackController> guard(&c);
    MomentMenuActions actions;
    actions.editNote = [guard] {
        if (guard) guard->editNoteOfSelection();
    };
    // The menu's closures act on the screen itself, which the const read only hands out.
    QPointer<PlaybackView> view(const_cast<PlaybackView*>(this));
    actions.addToPlaylist = [view] {
        if (view) view->offerPlaylistSelector(view->controller_->selectedMoments());
    };
    actions.duplicate = [guard] {
        if (guard) guard->duplicateMoments(guard->selectedMoments());
    };
    actions.clearLayers = [guard] {
        if (guard) guard->requestClearLayers();
    };
    actions.remove = [guard] {
        if (guard) guard->requestDeleteSelection();
    };
    // Stays empty without a current game, so playbackMomentMenu receives no align action at all
    // rather than one that does nothing.
    std::optional<std::function<void(MomentAlignment::Mode)>> align;
    if (env.currentGameId && env.currentGameId()) {
        align = [guard](MomentAlignment::Mode mode) {
            if (guard) guard->alignToPlayhead(mode, guard->selection().selectedMomentIds.get());
        };
    }
    QPointer<const PlaybackView> self(this);
    auto canCompare = [self](const std::set<std::string>& ids) { return self && self->canCompare(ids); };
    auto onCompare = [self] {
        if (self) const_cast<PlaybackView*>(self.data())->openCompare(self->controller_->selectedMoments());
    };
    // A screen that is not shown still gets a context, but with home as its screen.
    return playbackMomentMenu(menuPublisher_, shown ? AppScreen::playback : AppScreen::home, *c.session().compare,
                              c.selection().selectedMomentIds.get(), actions, canCompare, onCompare, std::move(align));
}

// Each answer is worked out when asked. After the view is destroyed, active gives false, subject
// gives no value and announce does nothing.
TrimTarget PlaybackView::trimTarget() {
    QPointer<PlaybackView> self(this);
    TrimTarget target;
    target.owner = "playback";
    target.active = [self] { return self && self->offersMomentMenu(); };
    target.subject = [self]() -> std::optional<TrimSubject> {
        return self ? self->controller_->trimSubject() : std::nullopt;
    };
    target.announce = [self](const TrimMessage& message) {
        if (self) self->announceTrim(message);
    };
    return target;
}

// The log and the toast share one severity but use separate texts of the message.
void PlaybackView::announceTrim(const TrimMessage& message) {
    DiagnosticLog::log(message.severity(), DiagnosticSubsystem::app, message.logText());
    toasts_->show(message.displayText(), message.severity());
}

void PlaybackView::publishTo(WindowState& window) {
    compareCover_->attach(&window.covers(), &window.keyRouter());
    QPointer<PlaybackView> self(this);
    // The view is passed as the publisher, and the context is built anew on each request; a
    // destroyed view gives none.
    window.publishMomentMenu(this, [self]() -> std::optional<MomentMenuContext> {
        return self ? self->momentMenuContext() : std::nullopt;
    });
    window.publishTrimTarget(this, trimTarget());
    // The moment commands follow the table's selection and give way to a compare; the menu bar's
    // keys and counted titles follow both. The selection outlives the screen, the wiring does not.
    QPointer<MenuNotice> notice(&window.menuNotice());
    // The notice belongs to the window, which may go before this view, hence the guarded pointer
    // shared by both connections.
    const auto raise = [notice] {
        if (notice) notice->raise();
    };
    connect(&controller_->selection(), &SessionObject::changed, this, raise);
    connect(controller_->session().compare.get(), &CompareHost::sessionChanged, this, raise);
}

} // namespace vantorel
