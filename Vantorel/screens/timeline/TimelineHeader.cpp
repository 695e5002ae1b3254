/*
 * Lays out the top row of the timeline and keeps its texts and slider in step with the session.
 * Session, state and navigation signals all lead to refresh, which reads everything anew instead
 * of tracking what changed and ends in fit, which picks what the current width has room for. The
 * zoom travels both ways: the slider writes the state's zoomLevel, and refresh writes the slider.
 * The session is held by reference and must outlive the header.
 */
#include "screens/timeline/TimelineHeader.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "screens/timeline/TimelineGeometry.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kSliderSteps = 1000;
constexpr const char* kStartTime = "00:00:00:00";
constexpr int kSliderWidths[] = {180, 140, 90};
} // namespace

TimelineHeader::TimelineHeader(TimelineSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(AppLanguage::string("Timeline"), this);
    title_->setFont(scaledSystemFont(13, QFont::Medium));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    range_ = new QLabel(this);
    range_->setFont(scaledSystemFont(13));
    range_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    picker_ = new QToolButton(this);
    picker_->setAutoRaise(true);
    picker_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    picker_->setIcon(Symbols::icon(QStringLiteral("gamecontroller.fill")));
    picker_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                          " padding: 4px 10px; }")
                               .arg(theme.primaryBackground.name(), theme.primaryText.name(), theme.secondaryBorder.name()));
    connect(picker_, &QToolButton::clicked, this, &TimelineHeader::showGameMenu);
    zoomLabel_ = new QLabel(AppLanguage::string("Zoom"), this);
    zoomLabel_->setFont(scaledSystemFont(12));
    zoomLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, kSliderSteps);
    slider_->setFixedWidth(kSliderWidths[0]);
    // Position 250 of 1000 stores a zoom of 0.25. Neighbouring positions lie 0.001 apart, so the
    // 1e-9 tolerance lets a real step through and drops only writes that would repeat the stored
    // zoom.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        const double zoom = static_cast<double>(value) / kSliderSteps;
        if (std::fabs(zoom - session_.state().zoomLevel) > 1e-9) session_.state().zoomLevel = zoom;
    });
    row->addWidget(title_);
    row->addSpacing(16);
    row->addWidget(range_);
    row->addStretch(1);
    row->addWidget(picker_);
    row->addSpacing(16);
    row->addWidget(zoomLabel_);
    row->addSpacing(12);
    row->addWidget(slider_);
    connect(&session_, &TimelineSession::changed, this, &TimelineHeader::refresh);
    connect(&session_.state(), &SessionObject::changed, this, &TimelineHeader::refresh);
    connect(&session_.navigation(), &NavigationState::projectGamesChanged, this, &TimelineHeader::refresh);
    connect(&session_.navigation(), &NavigationState::currentGameChanged, this, &TimelineHeader::refresh);
    // Runs last because refresh and fit use the labels, the picker and the slider, which must
    // exist by then.
    refresh();
}

QString TimelineHeader::timeRangeText() const {
    return QString::fromLatin1(kStartTime) + QStringLiteral(" – ") +
           QString::fromStdString(TimelineGeometry::totalDurationText(session_.totalDuration()));
}

QString TimelineHeader::gamePickerTitle() const {
    const auto& game = session_.navigation().currentGame();
    return game ? QString::fromStdString(game->displayName()) : AppLanguage::string("Select Game");
}

bool TimelineHeader::showsGamePicker() const { return session_.navigation().projectGames().size() >= 2; }

void TimelineHeader::refresh() {
    range_->setText(timeRangeText());
    picker_->setText(gamePickerTitle() + QStringLiteral("  ▾"));
    picker_->setVisible(showsGamePicker());
    // Rounds to the nearest slider position: a zoom of 0.1237 gives 124.
    const int value = static_cast<int>(std::lround(session_.state().zoomLevel * kSliderSteps));
    if (slider_->value() != value) {
        // Without the blocker, setValue would run the valueChanged handler and overwrite the finer
        // stored zoom with the rounded one, 0.1237 with 0.124.
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
    // Comes after the texts are set, since the size hints that fit measures depend on them.
    fit();
}

// Tries the layouts from the widest down and takes the first that fits; the third is the fallback
// and is not measured. Hidden labels still give a size hint, so they can return once the header is
// wide enough again.
void TimelineHeader::fit() {
    auto natural = [&](bool withRange, bool withZoomLabel, int slider) {
        // The 32 is the row's two side margins of 16; the 16 and 12 added below are the spacings
        // set in the constructor.
        int width = 32 + title_->sizeHint().width() + slider + 40;
        if (withRange) width += 16 + range_->sizeHint().width();
        if (withZoomLabel) width += 12 + zoomLabel_->sizeHint().width();
        // Asks showsGamePicker and not the widget, whose isVisible is also false while a parent is
        // hidden.
        if (showsGamePicker()) width += 16 + picker_->sizeHint().width();
        return width;
    };
    candidate_ = natural(true, true, kSliderWidths[0]) <= width()   ? 1
                 : natural(false, true, kSliderWidths[1]) <= width() ? 2
                                                                     : 3;
    range_->setVisible(candidate_ == 1);
    zoomLabel_->setVisible(candidate_ != 3);
    slider_->setFixedWidth(kSliderWidths[candidate_ - 1]);
}

void TimelineHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void TimelineHeader::showGameMenu() {
    QMenu menu(this);
    NavigationState& navigation = session_.navigation();
    const auto& current = navigation.currentGame();
    for (const auto& game : navigation.projectGames()) {
        QAction* item = menu.addAction(QString::fromStdString(game.displayName()));
        if (current && current->id == game.id) item->setIcon(Symbols::icon(QStringLiteral("checkmark")));
        // The slot holds its own copy of the game, so it does not depend on the list element
        // staying in place while the menu is open.
        connect(item, &QAction::triggered, this, [&navigation, game] { navigation.selectGame(game); });
    }
    // exec blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(picker_->mapToGlobal(QPoint(0, picker_->height())));
}

} // namespace vantorel
