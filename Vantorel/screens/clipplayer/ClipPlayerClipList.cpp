/*
 * Shows the clips as rows painted on one plain widget, with clicks resolved by geometry instead of
 * a widget per clip. Painting, hit testing and scrolling all take their rectangles from rowRect,
 * so what is drawn and what is clickable stay together. Navigation signals refresh the header and
 * repaint the rows. A click on a row or star is passed to the owner and changes nothing here,
 * while a tick is applied first and then reported.
 */
#include "screens/clipplayer/ClipPlayerClipList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "records/ClipPlayerClips.h"
#include "records/ClipSelection.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
// These measures are shared by the painting and the hit test, so changing one moves the drawn part
// and its click zone together.
constexpr int kInset = 4;
constexpr int kPadding = 12;
constexpr int kTickWidth = 20;
constexpr int kStarWidth = 24;
const QColor kStarColour(QStringLiteral("#ffd700"));

// Keeps the alpha channel, as "#AARRGGBB", which Qt style sheets understand.
QString listColorCss(const QColor& c) { return c.name(QColor::HexArgb); }
} // namespace

ClipPlayerClipList::ClipPlayerClipList(std::vector<Clip> clips, ClipNavigationState& navigation, bool ticking,
                                       QWidget* parent)
    : QWidget(parent), clips_(std::move(clips)), navigation_(navigation), ticking_(ticking) {
    const auto& colors = ThemeManager::shared().colors();
    setFixedWidth(kWidth);
    // A plain QWidget fills itself with the palette's window colour only when this is set.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors.secondaryBackground);
    setPalette(p);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(AppLanguage::string("CLIPS"), this);
    QFont captionFont = scaledSystemFont(10, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption->setFont(captionFont);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(listColorCss(colors.tertiaryText)));
    badge_ = new QLabel(this);
    badge_->setFont(scaledSystemFont(10, QFont::Medium));
    badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                              .arg(listColorCss(colors.tertiaryText), listColorCss(colors.primaryBorder)));
    top->addWidget(caption);
    top->addStretch();
    top->addWidget(badge_);
    header->addLayout(top);
    title_ = new QLabel(this);
    title_->setFont(scaledSystemFont(13, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(listColorCss(colors.primaryText)));
    header->addWidget(title_);
    length_ = new QLabel(this);
    length_->setFont(scaledSystemFont(11, QFont::Normal, FontDesign::monospaced));
    length_->setStyleSheet(QStringLiteral("color: %1;").arg(listColorCss(colors.tertiaryText)));
    header->addWidget(length_);
    // Without ticking the two buttons are never made and their pointers stay null; refreshHeader
    // returns before it would use them.
    if (ticking_) {
        auto* controls = new QHBoxLayout;
        controls->setSpacing(6);
        controls->setContentsMargins(0, 6, 0, 0);
        selectAll_ = new QPushButton(this);
        starredOnly_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("star.fill"), ThemeColors::current().primaryText), AppLanguage::string("Starred"), this);
        starredOnly_->setToolTip(AppLanguage::string("Tick the starred clips"));
        for (QPushButton* b : {selectAll_, starredOnly_}) {
            b->setFlat(true);
            b->setFont(scaledSystemFont(10, QFont::Medium));
            b->setCursor(Qt::PointingHandCursor);
            controls->addWidget(b);
        }
        controls->addStretch();
        connect(selectAll_, &QPushButton::clicked, this, [this] { writeTicked(toggledSelectAll(ticked_, clips_)); });
        // The result is built from the starred ids and not from the present ticks, so Starred
        // replaces the selection instead of adding to it.
        connect(starredOnly_, &QPushButton::clicked, this, [this] { writeTicked(prunedSelection(starred_, clips_)); });
        header->addLayout(controls);
    }
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(listColorCss(colors.secondaryBorder)));
    column->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget;
    // The painted rows have no layout to give the widget a height, so it is set here for the
    // scroll area. Three clips need 3 * 54 + 8 = 170 pixels: the last row ends at 164, leaving 6
    // below it.
    rows_->setMinimumHeight(static_cast<int>(clips_.size()) * (kRowHeight + kRowSpacing) + 8);
    // Paint and mouse events of the rows widget arrive in eventFilter, which spares a subclass for
    // it.
    rows_->installEventFilter(this);
    rows_->setMouseTracking(false);
    scroll_->setWidget(rows_);
    column->addWidget(scroll_, 1);

    // Set before connecting, so that choosing the starting clip again does not count as a move.
    seenIndex_ = navigation_.currentIndex();
    connect(&navigation_, &ClipNavigationState::currentIndexChanged, this, [this](int index) {
        refreshHeader();
        rows_->update();
        // The index is published even when the same clip is chosen again. The texts and rows
        // refresh, but the list does not scroll away from where the user left it.
        if (index == seenIndex_) return;
        seenIndex_ = index;
        followCurrent();
    });
    // A trim of the current clip sends this signal without an index change, and the header must
    // then show the new length.
    connect(&navigation_, &ClipNavigationState::currentClipChanged, this, [this] {
        refreshHeader();
        rows_->update();
    });
    refreshHeader();
}

void ClipPlayerClipList::setStarredIds(std::set<std::string> ids) {
    starred_ = std::move(ids);
    refreshHeader();
    rows_->update();
}

// Does not call onTickedChanged, so the owner can push its own set without hearing it back.
void ClipPlayerClipList::setTicked(std::set<std::string> ids) {
    ticked_ = std::move(ids);
    refreshHeader();
    rows_->update();
}

// The route for changes made by the user: the set is stored and shown first, then reported from
// the stored member.
void ClipPlayerClipList::writeTicked(std::set<std::string> ticked) {
    setTicked(std::move(ticked));
    if (onTickedChanged) onTickedChanged(ticked_);
}

QString ClipPlayerClipList::badgeText() const {
    return QStringLiteral("%1/%2").arg(navigation_.currentIndex() + 1).arg(clips_.size());
}

QString ClipPlayerClipList::lengthText() const {
    const Clip& c = navigation_.currentClip();
    return QString::fromStdString(clipClockText(c.endTimeMs - c.startTimeMs));
}

// The index is not checked and must lie inside the list; paintRows passes its loop index.
QString ClipPlayerClipList::spanText(int index) const {
    const Clip& c = clips_[static_cast<size_t>(index)];
    return QString::fromStdString(clipClockText(c.startTimeMs) + " - " + clipClockText(c.endTimeMs));
}

void ClipPlayerClipList::refreshHeader() {
    const auto& colors = ThemeManager::shared().colors();
    badge_->setText(badgeText());
    title_->setText(QString::fromStdString(navigation_.currentClip().title));
    length_->setText(lengthText());
    if (!ticking_) return;
    // Without the empty check an empty list would compare 0 with 0 and offer "Deselect All".
    const bool all = !clips_.empty() && selectedClipCount(ticked_, clips_) == static_cast<int>(clips_.size());
    selectAll_->setText(AppLanguage::string(all ? "Deselect All" : "Select All"));
    selectAll_->setIcon(Symbols::tintedIcon(all ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), ThemeColors::current().primaryText));
    selectAll_->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(listColorCss(all ? colors.accent : colors.secondaryText)));
    // Starred is enabled only if pressing it would tick something, using the same call as the
    // button's own action.
    const bool anyStarred = !prunedSelection(starred_, clips_).empty();
    starredOnly_->setEnabled(anyStarred);
    starredOnly_->setStyleSheet(
        QStringLiteral("color: %1; border: none;").arg(listColorCss(anyStarred ? colors.secondaryText : colors.tertiaryText)));
}

// Row tops are 54 pixels apart: rows 0, 1 and 2 start at 4, 58 and 112, each 52 high. The
// coordinates belong to the rows widget, and its present width is read on each call, so a resize
// needs no update.
QRect ClipPlayerClipList::rowRect(int index) const {
    return {kInset, 4 + index * (kRowHeight + kRowSpacing), rows_->width() - 2 * kInset, kRowHeight};
}

ClipPlayerClipList::Hit ClipPlayerClipList::hitTest(QPoint at) const {
    for (int i = 0; i < static_cast<int>(clips_.size()); ++i) {
        const QRect r = rowRect(i);
        if (!r.contains(at)) continue;
        // In a rows widget 200 wide, a row spans x 4 to 195. From 159 on a click is the star; with
        // ticking, below 36 it is the tick box; the rest selects the row.
        if (at.x() >= r.right() - kPadding - kStarWidth) return {i, Part::star};
        if (ticking_ && at.x() < r.left() + kPadding + kTickWidth) return {i, Part::tick};
        return {i, Part::row};
    }
    // Reached in the gaps between rows, such as y 56 and 57, and below the last row; the default
    // Hit has index -1.
    return {};
}

void ClipPlayerClipList::click(QPoint at) {
    const Hit hit = hitTest(at);
    if (hit.index < 0) return;
    const Clip& clip = clips_[static_cast<size_t>(hit.index)];
    switch (hit.part) {
    case Part::star:
        // The starred set is not changed here; the star looks different once the owner calls
        // setStarredIds.
        if (onToggleStar) onToggleStar(clip);
        break;
    case Part::tick: {
        auto next = ticked_;
        // erase answers how many ids it removed. Zero means the clip was not ticked, so it is
        // added.
        if (!next.erase(clip.id)) next.insert(clip.id);
        writeTicked(std::move(next));
        break;
    }
    case Part::row:
        if (onSelect) onSelect(hit.index);
        break;
    case Part::none: break;
    }
}

void ClipPlayerClipList::followCurrent() {
    const int index = navigation_.currentIndex();
    if (index < 0 || index >= static_cast<int>(clips_.size())) return;
    const QRect r = rowRect(index);
    // A vertical margin of half the viewport brings the row to the middle, as far as the scroll
    // range allows. A smaller margin would leave it at an edge.
    scroll_->ensureVisible(r.center().x(), r.center().y(), 0, scroll_->viewport()->height() / 2);
}

bool ClipPlayerClipList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != rows_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(rows_);
        paintRows(painter);
        // Reporting the event as handled keeps the widget's own paint handler from running.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) click(mouse->position().toPoint());
        // Releases of other buttons are swallowed too, without any action.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClipPlayerClipList::paintRows(QPainter& painter) {
    const auto& colors = ThemeManager::shared().colors();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(clips_.size()); ++i) {
        const Clip& clip = clips_[static_cast<size_t>(i)];
        const QRect r = rowRect(i);
        const bool current = i == navigation_.currentIndex();
        if (current) {
            QColor fill = colors.accent;
            fill.setAlphaF(0.15);
            QPainterPath path;
            path.addRoundedRect(r, 6, 6);
            painter.fillPath(path, fill);
        }
        // From here x is the left edge of the next item. The number starts at 16 and the text at
        // 44; with tick boxes both move right by 20, to 36 and 64.
        int x = r.left() + kPadding;
        if (ticking_) {
            const bool ticked = ticked_.contains(clip.id);
            const QPixmap box = Symbols::tinted(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 12,
                                                ticked ? colors.accent : colors.tertiaryText);
            // The box is 12 pixels high, so half of that is taken off to centre it on the row.
            painter.drawPixmap(x, r.center().y() - 6, box);
            x += kTickWidth;
        }
        painter.setFont(scaledSystemFont(10, QFont::Medium));
        painter.setPen(current ? colors.accent : colors.tertiaryText);
        painter.drawText(QRect(x, r.top(), 20, r.height()), Qt::AlignCenter, QString::number(i + 1));
        x += 28;
        // The right edge falls where hitTest's star zone begins, so the title does not run under
        // the star. The title is drawn at the top of this rectangle and the time span at its
        // bottom.
        const QRect text(x, r.top() + 7, r.right() - kPadding - kStarWidth - x, r.height() - 14);
        painter.setFont(scaledSystemFont(12, current ? QFont::DemiBold : QFont::Normal));
        painter.setPen(current ? colors.primaryText : colors.secondaryText);
        // Must follow setFont, because the metrics come from the painter's present font and the
        // current clip's bolder title is wider.
        const QString title = painter.fontMetrics().elidedText(QString::fromStdString(clip.title), Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
        painter.setFont(scaledSystemFont(10, QFont::Normal, FontDesign::monospaced));
        painter.setPen(colors.tertiaryText);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, spanText(i));
        const bool starred = starred_.contains(clip.id);
        const QPixmap star = Symbols::tinted(starred ? QStringLiteral("star.fill") : QStringLiteral("star"), 11,
                                             starred ? kStarColour : colors.tertiaryText);
        // Ends at the right padding: in a 200 wide widget the star starts at x 172, well inside
        // the click zone that starts at 159.
        painter.drawPixmap(r.right() - kPadding - 11, r.center().y() - 5, star);
    }
}

} // namespace vantorel
