/*
 * Shows two step buttons and a status note for a timeline session. The bar holds no position of
 * its own: clicks go to the session, and the session's changed signal brings refresh(), which
 * reads index and clip count anew. The session is kept by reference and must outlive the bar.
 */
#include "screens/timeline/TimelineClipBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/LayoutTools.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

TimelineClipBar::TimelineClipBar(TimelineSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    setProperty(kKeepsFloatingClear, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    previous_ = new QPushButton(Symbols::icon(QStringLiteral("chevron.left")), AppLanguage::string("Previous Clip"), this);
    next_ = new QPushButton(Symbols::icon(QStringLiteral("chevron.right")), AppLanguage::string("Next Clip"), this);
    // Mirrors the button so that its chevron stands to the right of the text, pointing onward.
    next_->setLayoutDirection(Qt::RightToLeft);
    for (QPushButton* button : {previous_, next_}) {
        button->setFlat(true);
        button->setFont(scaledSystemFont(12));
        // Clicking a button leaves the keyboard focus where it was, so keys keep going to the
        // widget that had them.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(previous_, &QPushButton::clicked, this, [this] { session_.step(true); });
    connect(next_, &QPushButton::clicked, this, [this] { session_.step(false); });
    status_ = new QLabel(this);
    status_->setFont(scaledSystemFont(11));
    row->addWidget(previous_);
    row->addWidget(next_);
    // The note takes the room the buttons leave and wraps where a language words it longer.
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignoring the label's preferred width lets it shrink and wrap; otherwise a long note would
    // widen the whole bar.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(status_, 1);
    connect(&session_, &TimelineSession::changed, this, &TimelineClipBar::refresh);
    // The signal reports later changes only, so the first state is filled in here, after the
    // buttons and the label exist.
    refresh();
}

bool TimelineClipBar::canGoBack() const { return session_.currentClipIndex() >= 1; }

bool TimelineClipBar::canGoForward() const {
    // The size is cast before subtracting, as an unsigned 0 - 1 would wrap to a huge number. With
    // 3 clips, index 1 can go forward and index 2 cannot.
    return session_.currentClipIndex() < static_cast<int>(session_.clips().size()) - 1;
}

QString TimelineClipBar::statusText() const {
    const auto count = static_cast<long long>(session_.clips().size());
    if (count == 0) return AppLanguage::string("Timeline is non-destructive · In/Out only affect exports");
    // The session's index counts from zero, so index 2 among 5 clips reads as clip 3 of 5.
    return AppLanguage::string("Clip %lld of %lld · Timeline is non-destructive", std::nullopt,
                               {FormatArgument(static_cast<long long>(session_.currentClipIndex() + 1)), FormatArgument(count)});
}

void TimelineClipBar::refresh() {
    const ThemeColors& theme = ThemeManager::shared().colors();
    // Enabled states are set first because the colours below are chosen from isEnabled().
    previous_->setEnabled(canGoBack());
    next_->setEnabled(canGoForward());
    for (QPushButton* button : {previous_, next_})
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                                  .arg((button->isEnabled() ? theme.secondaryText : theme.tertiaryText).name()));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    status_->setText(statusText());
}

} // namespace vantorel
