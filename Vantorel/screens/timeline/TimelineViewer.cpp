/*
 * Stacks a header, a track area and a clip bar over one shared timeline session, and stands
 * between that session and the rest of the window. Notifications, navigation, the player, filters
 * and key presses come in here and become session calls, some only after a check against the value
 * last seen. The session's signals go the other way, as repaints, scrolling, tips and confirmation
 * alerts. The signals are wired on construction, but project changes reach the session only once
 * the widget has first been shown, because showing it loads the data.
 */
#include "screens/timeline/TimelineViewer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "engines/tagging/MomentClipboard.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyHandlers.h"
#include "ui/Alerts.h"
#include "services/Tips.h"
#include "screens/timeline/TimelineClipBar.h"
#include "screens/timeline/TimelineHeader.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineTrackArea.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentFilterModel.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/ThemeManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {
constexpr double kCornerRadius = 12;
}

TimelineViewer::TimelineViewer(TimelineWindow window, std::optional<AppScreen> hostScreen, QWidget* parent)
    : QWidget(parent), session_(std::move(window), MomentClipboard::shared(), TimelineServices::shared(), this) {
    session_.hostScreen = hostScreen;
    // Qt gives milliseconds and the session takes seconds. Dividing by 1000.0 keeps the fraction:
    // 400 becomes 0.4, where integer division would give 0.
    session_.doubleClickInterval = QApplication::doubleClickInterval() / 1000.0;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new TimelineHeader(session_, this);
    trackArea_ = new TimelineTrackArea(session_, this);
    clipBar_ = new TimelineClipBar(session_, this);
    column->addWidget(header_);
    // The stretch of 1 gives the track area all spare height; the header and clip bar keep the
    // height they ask for.
    column->addWidget(trackArea_, 1);
    column->addWidget(clipBar_);
    setFocusPolicy(Qt::StrongFocus);

    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [this](const QString& name, const QVariantMap&) { notificationPosted(name); });
    NavigationState& navigation = session_.navigation();
    // The session hears of the new screen before it is asked whether it is active, so the focus
    // decision rests on the new screen.
    connect(&navigation, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
        session_.screenDidChange(screen);
        if (session_.isActive() && isVisible()) setFocus(Qt::OtherFocusReason);
    });
    // The filter watch moves to the new project at once, even before the first show. The session
    // is told only after that show, since showEvent loads anyway.
    connect(&navigation, &NavigationState::currentProjectChanged, this, [this] {
        watchFilterModel();
        if (appeared_) session_.projectChanged();
    });
    // Seeded with the current game, so that a first signal for that same game counts as no change.
    lastGameId_ = navigation.currentGame() ? std::optional(navigation.currentGame()->id) : std::nullopt;
    connect(&navigation, &NavigationState::currentGameChanged, this, [this] {
        const auto& game = session_.navigation().currentGame();
        auto id = game ? std::optional(game->id) : std::nullopt;
        if (id == lastGameId_) return;
        // exchange stores the new id and hands over the old one. Going from game A to game B calls
        // the session with (A, B) and leaves B stored before the session runs.
        session_.currentGameChanged(std::exchange(lastGameId_, id), id);
    });
    // The window may have no player; the timeline then gets no duration or time updates.
    if (SyncedVideoPlayerManager* player = session_.window().player) {
        connect(player, &SyncedVideoPlayerManager::durationChanged, this,
                [this](double seconds) { session_.durationChanged(seconds); });
        connect(player, &SyncedVideoPlayerManager::timeChanged, this, [this] {
            session_.publishOverlayMoment();
            trackArea_->viewport()->update();
        });
    }
    connect(&session_.state(), &SessionObject::changed, this, &TimelineViewer::stateChanged);
    watchFilterModel();
    connect(&session_, &TimelineSession::deleteConfirmationRequested, this, &TimelineViewer::confirmDelete);
    connect(&session_, &TimelineSession::clearLayersConfirmationRequested, this, &TimelineViewer::confirmClearLayers);
    connect(&session_, &TimelineSession::selectionChanged, trackArea_, &TimelineTrackArea::revealSelection);
    connect(&session_, &TimelineSession::changed, this, qOverload<>(&QWidget::update));
    connect(&session_, &TimelineSession::rowsChanged, this, [this] {
        // The hints sit by the rows: first how to work with rows, then how to play a moment.
        if (tipOffered_ || session_.filteredTracks().empty() || !isVisible()) return;
        // Set before a tip is tried and whether or not one shows, so a viewer tries once. Signals
        // that come while it is hidden or has no rows do not use up that try.
        tipOffered_ = true;
        if (!Tips::showIfEligible(Tip::timelineRows, trackArea_)) Tips::showIfEligible(Tip::timelineMoments, trackArea_);
    });
}

// Publishing and the Tab key need the window's state; without one the viewer is still returned,
// just without them. With a null parent, the caller owns it.
TimelineViewer* TimelineViewer::forContext(ProjectContext& context, std::optional<AppScreen> hostScreen, QWidget* parent) {
    auto* viewer = new TimelineViewer(TimelineWindow::of(context), hostScreen, parent);
    if (WindowState* state = WindowState::of(context.services())) {
        viewer->session_.publishTo(*state);
        viewer->takeTabKey(state->keyRouter());
    }
    return viewer;
}

void TimelineViewer::takeTabKey(WindowKeyRouter& router) {
    // Without a host screen there is nothing to register the key for, and a second call must not
    // register a second handler.
    if (!session_.hostScreen || tabKey_) return;
    // The window's router holds every unclaimed Tab, so the timeline asks it for its own.
    QPointer<TimelineViewer> self(this);
    // The handler holds a QPointer, which turns null when the viewer is destroyed, so a late Tab
    // does nothing.
    tabKey_ = new HandlesKeys(this, &router, *session_.hostScreen, timelineTabKey([self](bool backwards) {
        if (self) self->session_.step(backwards);
    }));
}

TimelineViewer::~TimelineViewer() = default;

void TimelineViewer::notificationPosted(const QString& name) {
    if (name == QLatin1String("TagCreated")) session_.onTagCreated();
    else if (name == QLatin1String("BlueprintChanged")) session_.onBlueprintChanged();
    else if (name == QLatin1String("ClipCreated")) session_.onClipCreated();
    else if (name == QLatin1String("ClipUpdated")) session_.onClipUpdated();
    else if (name == QLatin1String("GamesChanged")) session_.onGamesChanged();
}

// One signal covers every change of state, so the remembered values tell which part moved.
// Reference filters count only as present or absent: going from none to one refreshes the tracks,
// going from one to two does not by itself.
void TimelineViewer::stateChanged() {
    const TimelineStateManager& state = session_.state();
    const bool reference = !state.referenceMomentFilters->empty() || !state.referenceLayerFilters->empty();
    if (state.activeMomentFilters.get() != lastMomentFilters_ || state.activeLayerFilters.get() != lastLayerFilters_ ||
        reference != lastReferenceFilters_) {
        // Stored before the refresh, so a change signal raised during it finds equal values and
        // does not start another.
        lastMomentFilters_ = state.activeMomentFilters;
        lastLayerFilters_ = state.activeLayerFilters;
        lastReferenceFilters_ = reference;
        session_.refreshFilteredTracks();
    }
    if (state.zoomLevel.get() != lastZoom_) {
        lastZoom_ = state.zoomLevel;
        trackArea_->zoomChanged();
    }
}

// Drops the old model's connection first, or both models would trigger refreshes. The remembered
// set goes too, as it belongs to the old model. Nothing is refreshed here; only later changes of
// the working set do that.
void TimelineViewer::watchFilterModel() {
    disconnect(filterConnection_);
    lastWorkingSet_.reset();
    if (MomentFilterModel* model = session_.window().filterModel())
        filterConnection_ = connect(model, &SessionObject::changed, this, [this, model] {
            if (lastWorkingSet_ == model->workingSetIds.get()) return;
            lastWorkingSet_ = model->workingSetIds.get();
            session_.refreshFilteredTracks();
        });
}

// Only a count of exactly 1 takes the singular; 0 and 3 both take the plural. The cast matches the
// %lld in the text.
QString TimelineViewer::deleteTitle(size_t count) {
    const FormatArgument n(static_cast<long long>(count));
    return AppLanguage::string(count == 1 ? "Delete %lld Moment?" : "Delete %lld Moments?", std::nullopt, {n});
}

QString TimelineViewer::deleteMessage(size_t count) {
    return AppLanguage::string(count == 1 ? "This deletes the moment with its layers and notes. Ctrl+Z brings them back."
                                          : "This deletes the moments with their layers and notes. Ctrl+Z brings them back.");
}

QString TimelineViewer::clearLayersTitle(size_t count) {
    const FormatArgument n(static_cast<long long>(count));
    return AppLanguage::string(count == 1 ? "Clear layers on %lld moment?" : "Clear layers on %lld moments?", std::nullopt, {n});
}

QString TimelineViewer::clearLayersMessage(size_t count) {
    return AppLanguage::string(count == 1
                                   ? "This removes every layer on the selected moment. The moment stays. You can undo it with Ctrl+Z."
                                   : "This removes every layer on the selected moments. The moments stay. You can undo it with Ctrl+Z.");
}

void TimelineViewer::confirmDelete() {
    const size_t n = session_.pendingDeleteMoments().size();
    Alert alert{deleteTitle(n), deleteMessage(n), Alert::Style::warning,
                {AppLanguage::string("Cancel"), AppLanguage::string("Delete")}, 0, window()};
    // The result is the button's position in the list above: Cancel is 0, Delete is 1. Anything
    // but 1 cancels, so each request ends in one confirm or one cancel. Reordering the buttons
    // means changing this number.
    if (Alerts::present(alert) == 1) session_.confirmDelete();
    else session_.cancelDelete();
}

void TimelineViewer::confirmClearLayers() {
    const size_t n = session_.pendingClearLayersMoments().size();
    Alert alert{clearLayersTitle(n), clearLayersMessage(n), Alert::Style::warning,
                {AppLanguage::string("Cancel"), AppLanguage::string("Clear")}, 0, window()};
    // Clear is at position 1 here, as Delete is above; any other answer cancels.
    if (Alerts::present(alert) == 1) session_.confirmClearLayers();
    else session_.cancelClearLayers();
}

void TimelineViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Only the rounded shape is filled, so the corners outside it keep what lies behind the
    // widget.
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, ThemeManager::shared().colors().surfaceBackground);
}

void TimelineViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    session_.appeared(); // appearing always reloads
    // From here on project changes go to the session. The flag is not cleared on hiding, so a
    // viewer hidden later still follows them.
    appeared_ = true;
    if (session_.isActive()) setFocus(Qt::OtherFocusReason);
}

void TimelineViewer::keyPressEvent(QKeyEvent* event) {
    if (session_.handleKey(event->key(), event->text(), event->modifiers())) {
        event->accept();
        return;
    }
    // Keys the session does not take go to the base class, which passes them on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

// QWidget::event uses Tab to move focus before keyPressEvent sees it, so an active timeline has to
// take it here. Shift+Tab can arrive as Backtab or as Tab with Shift held; both step backwards.
bool TimelineViewer::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && session_.isActive()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            session_.step(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(event);
}

bool TimelineViewer::focusNextPrevChild(bool next) {
    // A child widget's Tab asks its parents to move the focus, so this refusal also holds while
    // the focus is inside the track area or header.
    if (session_.isActive()) return false; // Tab steps through moments instead
    return QWidget::focusNextPrevChild(next);
}

} // namespace vantorel
