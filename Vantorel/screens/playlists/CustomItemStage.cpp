/*
 * Builds the view of one slide or video: a bar with badge, title and duration, the picture below
 * it, and a notes bubble when the overlay asks for one. The constructor makes these from the item,
 * and later calls change only the edit button, the bar's visibility and the laser's pause. The
 * laser layer lies outside the column, so resizeEvent has to stretch it over the stage. The pause
 * decides whether that layer or the widgets under it get the pointer. The badge, chip and header
 * builders are static and need no stage.
 */
#include "screens/playlists/CustomItemStage.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/TransportCard.h"

#include "engines/export/PlaylistSlideMovie.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/CustomItemMediaSection.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The symbol is as tall as a text line of the given font size. Its colour is baked into the
// pixmap, so another colour needs a new label.
QLabel* stageSymbolLabel(const char* symbol, double size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int side = QFontMetrics(scaledSystemFont(size)).height();
    label->setPixmap(Symbols::tintedIcon(QString::fromLatin1(symbol), colour).pixmap(side, side));
    return label;
}

// Channels run from 0 to 255 and opacity from 0 to 1: red 156, green 39, blue 176 at 0.15 gives
// "rgba(156,39,176,0.15)".
QString stageRgba(const QColor& colour, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(opacity);
}

} // namespace

CustomItemNotesOverlay::CustomItemNotesOverlay(const QString& notes, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customItemNotesOverlay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    // The stretch above takes the spare height and pushes the bubble to the bottom.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    bubble_ = new QLabel(notes, this);
    bubble_->setObjectName(QStringLiteral("customItemNotesBubble"));
    bubble_->setFont(scaledSystemFont(13));
    bubble_->setWordWrap(true);
    bubble_->setTextFormat(Qt::PlainText);
    bubble_->setStyleSheet(
        QStringLiteral("color: white; background: rgba(0,0,0,0.6); border-radius: 8px; padding: 8px 12px;"));
    // As wide as its longest line where there is room, wrapping only where there is not.
    bubble_->ensurePolished(); // the style sheet's padding and font count
    // Lines are measured one by one, since the notes may hold line breaks and only the longest
    // sets the width.
    int widest = 0;
    for (const QString& line : notes.split(u'\n'))
        widest = std::max(widest, bubble_->fontMetrics().horizontalAdvance(line));
    const QMargins frame = bubble_->contentsMargins();
    // 2 * 12 matches the style sheet's horizontal padding and must change with it; 4 is slack. A
    // widest line of 200 pixels with no contents margins gives 228.
    bubble_->setMaximumWidth(widest + frame.left() + frame.right() + 2 * 12 + 4);
    bubble_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stretch 100 against 1 lets the bubble grow up to its maximum width before the empty space on
    // its right takes the rest.
    row->addWidget(bubble_, 100, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
}

// A true result also means notes holds a value, which the stage's constructor relies on when it
// dereferences them.
bool CustomItemNotesOverlay::shows(const std::optional<std::string>& notes, const OverlayConfig& config) {
    return notes && !notes->empty() && config.fields.contains("notes");
}

QWidget* CustomItemStage::badge(PlaylistItemType kind, QWidget* parent) {
    const bool video = kind == PlaylistItemType::video;
    const QColor colour = CustomItemMediaSection::accentColor(kind);
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("customItemBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the tint and the rounded corners off the symbol and word inside.
    badge->setStyleSheet(QStringLiteral("#customItemBadge { background: %1; border-radius: 4px; }").arg(stageRgba(colour, 0.15)));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(3);
    row->addWidget(stageSymbolLabel(video ? "video.fill" : "photo.fill", 9, colour, badge));
    auto* word = new QLabel(localized(video ? "VIDEO" : "SLIDE"), badge);
    word->setObjectName(QStringLiteral("customItemBadgeText"));
    word->setFont(scaledSystemFont(9, QFont::Bold));
    word->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(word);
    return badge;
}

QWidget* CustomItemStage::durationChip(const PlaylistCustomItem& item, QWidget* parent) {
    // Colours are read once, while the chip is built; it does not follow a later theme change.
    const ThemeColors theme = ThemeColors::current();
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("customItemDurationChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the colour's alpha, which a plain name() would drop.
    chip->setStyleSheet(QStringLiteral("#customItemDurationChip { background: %1; border-radius: 4px; }")
                            .arg(theme.secondaryBorder.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    row->addWidget(stageSymbolLabel("timer", 8, theme.secondaryText, chip));
    auto* text = new QLabel(QString::fromStdString(item.formattedDuration()), chip);
    text->setObjectName(QStringLiteral("customItemDurationText"));
    text->setFont(scaledSystemFont(9, QFont::Medium));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    row->addWidget(text);
    return chip;
}

QWidget* CustomItemStage::header(const PlaylistCustomItem& item, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(badge(item.itemType, header), 0, Qt::AlignVCenter);
    // The plan's title falls back to "Untitled Slide" / "Untitled Video" in the chosen language.
    auto* title = new QLabel(QString::fromStdString(SlideRenderPlan::of(item).displayTitle()), header);
    title->setObjectName(QStringLiteral("customItemTitle"));
    title->setFont(scaledSystemFont(13, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().primaryText.name()));
    title->setTextFormat(Qt::PlainText);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut rather than widened
    // Stretch 1 gives the title the width left between badge and chip, which keep their own sizes.
    row->addWidget(title, 1, Qt::AlignVCenter);
    row->addWidget(durationChip(item, header), 0, Qt::AlignVCenter);
    return header;
}

CustomItemStage::CustomItemStage(const PlaylistCustomItem& item, const OverlayConfig& overlay,
                                 SlideStageView::VideoContent video, LaserPointerState* laser, LaserLayer layer,
                                 QWidget* parent)
    : QWidget(parent), kind_(item.itemType) {
    setObjectName(QStringLiteral("customItemStage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The item bar names the item above its picture.
    itemBarWidget_ = header(item, this);
    itemBarWidget_->setObjectName(QStringLiteral("customItemBar"));
    // The cast holds because header puts a QHBoxLayout on its widget; another layout type there
    // would break it. setOnEdit appends its button to this row.
    itemBar_ = static_cast<QHBoxLayout*>(itemBarWidget_->layout());
    column->addWidget(itemBarWidget_);
    picture_ = new SlideStageView(SlideRenderPlan::of(item), 0, 6, false, std::move(video), this);
    picture_->setObjectName(QStringLiteral("customItemPicture"));
    // The picture alone has a stretch, so it takes the height that the bar and the bubble leave.
    column->addWidget(picture_, 1);
    if (CustomItemNotesOverlay::shows(item.notes, overlay)) {
        notes_ = new CustomItemNotesOverlay(QString::fromStdString(*item.notes), this);
        column->addWidget(notes_);
    }

    // Not added to the column, so that it lies over the other parts instead of taking a place
    // among them.
    laser_ = new LaserPointerOverlayView(this);
    laser_->setObjectName(QStringLiteral("customItemLaser"));
    laser_->setSharedState(laser);
    laser_->setPlayer(nullptr);
    laser_->setOnTap({});
    laser_->setYieldsToTheScreen(false);
    // Strokes land on the picture as it is fitted, as they do on the audience's copy of it.
    laser_->videoSize = [this] { return picture_->image().isNull() ? QSize() : picture_->image().size(); };
    // Runs before laserLayer_ is set, so it reaches only the laser. Both kinds start paused, which
    // agrees with a new layer widget taking the mouse by default.
    setVideoPlaying(false);
    // A given layer function must return a widget, because resizeEvent uses the pointer unchecked.
    // Without one, the laser is its own layer.
    laserLayer_ = layer ? layer(laser_, this) : laser_;
}

void CustomItemStage::setOnEdit(std::function<void()> onEdit) {
    // The button is made on the first call only; later calls just swap what it does.
    if (!edit_) {
        const bool video = kind_ == PlaylistItemType::video;
        edit_ = new CardOutlineButton(QStringLiteral("pencil"), localized(video ? "Edit Video" : "Edit Slide"), {}, this);
        edit_->setObjectName(QStringLiteral("customItemEdit"));
        itemBar_->addWidget(edit_, 0, Qt::AlignVCenter);
    }
    // Drops the earlier clicked connections, or one click would run every callback set so far.
    QObject::disconnect(edit_, &QAbstractButton::clicked, nullptr, nullptr);
    connect(edit_, &QAbstractButton::clicked, this, [onEdit = std::move(onEdit)] {
        // An empty callback leaves the button in place, and a click on it does nothing.
        if (onEdit) onEdit();
    });
}

void CustomItemStage::setItemBarShown(bool shown) { itemBarWidget_->setVisible(shown); }

// For a slide playing is ignored: setVideoPlaying(true) still leaves its laser paused.
void CustomItemStage::setVideoPlaying(bool playing) { setLaserPaused(kind_ == PlaylistItemType::slide || !playing); }

void CustomItemStage::setLaserPaused(bool paused) {
    laser_->setVideoPaused(paused);
    // A separate layer needs its own mouse flag, or it would catch clicks while the laser is not
    // paused. When the laser is the layer, only setVideoPaused is called.
    if (laserLayer_ && laserLayer_ != laser_) laserLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, !paused);
}

void CustomItemStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the layer, so it is sized here by hand, then raised to stay above the bar,
    // picture and bubble.
    laserLayer_->setGeometry(rect());
    laserLayer_->raise();
}

} // namespace vantorel
