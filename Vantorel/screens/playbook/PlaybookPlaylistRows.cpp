/*
 * Builds the widgets that show how far a playlist's clips have come: a badge with status,
 * percentage and thin bar, and the dimmed row of an incoming playlist, which wraps a compact badge
 * under the name. Both read the progress once, in their constructors, and have no setter for it.
 * Two free helpers choose which progress a playlist row shows and set the case of words.
 */
#include "screens/playbook/PlaybookPlaylistRows.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "ui/ElidedLabel.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr double kIncomingOpacity = 0.7;
constexpr int kBarHeight = 2;
// QProgressBar counts in integers, so the bar runs in thousandths to move more finely than whole
// percents: a fraction of 0.4567 becomes 456.
constexpr int kBarSteps = 1000;

QString colorStyle(const char* type, const QColor& color) {
    // QColor::name() yields #rrggbb, so an alpha value in the color is lost here.
    return QStringLiteral("%1 { color: %2; }").arg(QLatin1String(type), color.name());
}
} // namespace

PlaybookPlaylistProgressBadge::PlaybookPlaylistProgressBadge(ClipBatchProgress progress, bool compact, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* status = new QHBoxLayout;
    status->setSpacing(4);
    status_ = new ElidedLabel(QString::fromStdString(PlaybookRowMenus::progressStatus(progress, compact)), this);
    status_->setFont(scaledSystemFont(10));
    status_->setStyleSheet(colorStyle("QLabel", theme.secondaryText));
    // Ignored lets the status become narrower than its text, so a long one cannot widen the row;
    // the stretch of 1 below gives it all the width the percentage leaves.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(status_, 1);
    percent_ = new QLabel(QString::fromStdString(PlaybookRowMenus::progressPercent(progress)), this);
    percent_->setFont(scaledSystemFont(10));
    percent_->setStyleSheet(colorStyle("QLabel", theme.tertiaryText));
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as the widest figure, so the status line keeps still while the numbers change.
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    status->addWidget(percent_);
    column->addLayout(status);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kBarSteps);
    // Clamped because QProgressBar ignores a value outside its range, which would leave the bar
    // unset instead of full.
    bar_->setValue(static_cast<int>(std::clamp(progress.fraction(), 0.0, 1.0) * kBarSteps));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(kBarHeight);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 1px; }"
                                       "QProgressBar::chunk { background: %2; border-radius: 1px; }")
                            .arg(theme.secondaryBorder.name(), theme.accent.name()));
    column->addWidget(bar_);
}

PlaybookIncomingPlaylistRow::PlaybookIncomingPlaylistRow(const QString& name, std::optional<ClipBatchProgress> progress,
                                                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(new PlaylistRowTitle(name, this));
    // Without a known progress the badge is built from a default ClipBatchProgress, so badge() is
    // non-null from construction on.
    badge_ = new PlaybookPlaylistProgressBadge(progress.value_or(ClipBatchProgress{}), true, this);
    column->addWidget(badge_);
    // One effect on the row fades the name and the badge together. The row takes ownership of it.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(kIncomingOpacity);
    setGraphicsEffect(dim);
    // The attribute covers the child widgets too, so a click on the name or badge falls through to
    // whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The title is not kept as a member but found by type, which relies on the constructor adding
// exactly one PlaylistRowTitle.
ElidedLabel* PlaybookIncomingPlaylistRow::nameLabel() const { return findChild<PlaylistRowTitle*>()->label(); }

namespace PlaybookPlaylistRows {

std::optional<ClipBatchProgress> rowProgress(const std::string& playlistId,
                                             const std::map<std::string, ClipBatchProgress>& extraction,
                                             const std::map<std::string, ClipBatchProgress>& copies) {
    // Only the presence of an entry counts, so a playlist found here shows this progress even at
    // zero, and copies is not consulted.
    if (const auto found = extraction.find(playlistId); found != extraction.end()) return found->second;
    if (const auto found = copies.find(playlistId); found != copies.end()) return found->second;
    return std::nullopt;
}

std::string capitalisedWords(const std::string& text) {
    // Works on QString rather than on the UTF-8 bytes, so that letters such as é change case too.
    QString words = QString::fromStdString(text).toLower();
    bool start = true;
    for (QChar& c : words) {
        // Only white space starts a new word, and the first character uses up the start even if it
        // has no case: "2nd half-court" becomes "2nd Half-court".
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return words.toStdString();
}

} // namespace PlaybookPlaylistRows

} // namespace vantorel
