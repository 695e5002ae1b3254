/*
 * Lays out one slide or video row and fills it from a stored model. The constructor makes the
 * lasting parts once, and refresh then writes the model into them, again on a theme change and
 * when update brings a model that differs. Labels are changed in place, while badges are dropped
 * and built anew. The metadata line is made twice, with texts and with icons only, and the
 * available width picks the one that shows. Display parts let the mouse through, so that the row
 * itself gets the click that selects it.
 */
#include "screens/playlists/CustomItemRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/ElidedLabel.h"
#include "ui/HexColor.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kCustomIndexSide = 28;

// label and untitled are keys for the language lookup, not finished texts; colorHex also tints the
// index and frame of a selected row.
struct KindLook {
    const char* colorHex;
    const char* symbol;
    const char* label;
    const char* untitled;
};

// What the kind badge and the metadata line are built from.
bool sameCustomBadges(const CustomItemRowModel& a, const CustomItemRowModel& b) {
    // Title, index, selection and notes are left out because refresh sets them in place. A field
    // that a badge starts to draw must be added here, or a change in it leaves the old badge
    // standing.
    return a.kind == b.kind && a.durationText == b.durationText && a.mediaStatus == b.mediaStatus;
}

KindLook kindLook(CustomItemRowModel::Kind kind) {
    if (kind == CustomItemRowModel::Kind::video) return {"ff5722", "video.fill", "VIDEO", "Untitled Video"};
    return {"9c27b0", "photo.fill", "SLIDE", "Untitled Slide"};
}

// The metadata line's badges, with or without their texts.
QWidget* metadataLine(const CustomItemRowModel& model, bool showText, MetadataBadge** media, QWidget* parent) {
    // media is written only when a media badge is made, so the caller must clear its pointer
    // first; it may be null when the badge is not wanted.
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new MetadataBadge(QStringLiteral("timer"), QString::fromStdString(model.durationText), {}, {},
                                        showText, nullptr, line));
    using Status = CustomItemRowModel::MediaStatus;
    // With notApplicable the line holds the timer badge alone.
    if (model.mediaStatus != Status::notApplicable) {
        const bool present = model.mediaStatus == Status::present;
        const QColor color = HexColor::color(present ? "4caf50" : "ff9800");
        auto* badge = new MetadataBadge(present ? QStringLiteral("checkmark.circle.fill")
                                                : QStringLiteral("exclamationmark.circle.fill"),
                                        localized(present ? "Media" : "No Media"), color,
                                        ItemRowFrame::withOpacity(color, 0.15), showText, nullptr, line);
        layout->addWidget(badge);
        if (media) *media = badge;
    }
    layout->addStretch(1);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored lets the line become narrower than its badges, so they never force the row wider.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return line;
}
} // namespace

CustomItemRow::CustomItemRow(CustomItemRowModel model, CustomItemRowActions actions, QWidget* thumbnail,
                             QWidget* parent)
    : ItemRowFrame(parent), model_(std::move(model)), actions_(std::move(actions)) {
    // build comes first because refresh writes to the parts it makes. Both read model_, since the
    // parameter has already been moved from.
    build(thumbnail);
    refresh();
    followTheme(this, ThemeManager::shared(), [this] { refresh(); });
}

QString CustomItemRow::shownTitle(const CustomItemRowModel& model) {
    // Only an empty title falls back: an empty one on a video gives "Untitled Video", while a
    // single space is shown as typed.
    if (!model.title.empty()) return QString::fromStdString(model.title);
    return AppLanguage::string(kindLook(model.kind).untitled);
}

void CustomItemRow::build(QWidget* thumbnail) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(8);
    line->addWidget(buildHandle());
    line->addWidget(buildIndex(kCustomIndexSide, 6, 11));
    if (thumbnail) {
        // Parenting hands the thumbnail to the row, which then deletes it along with its other
        // children.
        thumbnail->setParent(this);
        thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(thumbnail);
    }

    auto* details = new QVBoxLayout;
    details->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    kindBadge_ = new QWidget(this);
    kindBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QHBoxLayout(kindBadge_))->setContentsMargins(0, 0, 0, 0);
    titleLine->addWidget(kindBadge_);
    title_ = new ElidedLabel(QString(), this);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setFont(scaledSystemFont(12, QFont::DemiBold));
    // With Ignored and stretch 1 the title takes what the badge and controls leave over, and a
    // long one does not widen the row.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(title_, 1);
    titleLine->addWidget(buildControls(model_.hasNotes));
    details->addLayout(titleLine);

    auto* metadata = new QWidget(this);
    // rebuildBadges finds this container by its name, so the two strings must stay the same.
    metadata->setObjectName(QStringLiteral("metadata"));
    metadata->setAttribute(Qt::WA_TransparentForMouseEvents);
    metadata->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The container's width changes with the layout, so its resize events are watched to choose
    // between texts and icons again.
    metadata->installEventFilter(this);
    auto* metadataLayout = new QHBoxLayout(metadata);
    metadataLayout->setContentsMargins(0, 0, 0, 0);
    details->addWidget(metadata);

    notesLine_ = new QLabel(this);
    notesLine_->setTextFormat(Qt::PlainText); // notes as typed, never read as markup
    notesLine_->setWordWrap(true);
    notesLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notesLine_->setFont(scaledSystemFont(10));
    details->addWidget(notesLine_);
    line->addLayout(details, 1);
}

bool CustomItemRow::update(CustomItemRowModel model, CustomItemRowActions actions) {
    // Actions take no part in the comparison, so they are stored first and apply even when the
    // models are equal and false is returned.
    actions_ = std::move(actions);
    return takeModel(model_, std::move(model), sameCustomBadges, [this](bool badges) { refresh(badges); });
}

void CustomItemRow::refresh(bool badges) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    const KindLook look = kindLook(model_.kind);
    const QColor kindColor = HexColor::color(look.colorHex);
    handle_->setMoves(model_.canMoveUp, model_.canMoveDown);
    // Only isSelected colours the index; a row that is merely multi-selected keeps the plain one.
    index_->setLook(QString::number(model_.index), model_.isSelected ? Qt::white : theme.tertiaryText,
                    model_.isSelected ? kindColor : theme.secondaryBorder);
    if (badges) {
        // The old badge has to go first, or each refresh would add another beside it.
        emptyForRefill(kindBadge_->layout());
        kindBadge_->layout()->addWidget(new MetadataBadge(QString::fromLatin1(look.symbol), localized(look.label),
                                                          kindColor, withOpacity(kindColor, 0.15), true, nullptr,
                                                          kindBadge_));
    }
    title_->setText(shownTitle(model_));
    setPartStyleSheet(title_, QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    notes_->setHasNotes(model_.hasNotes);
    refreshOverflow();
    // An unset preview and an empty one both hide the line.
    const bool hasPreview = model_.notesPreview && !model_.notesPreview->empty();
    notesLine_->setVisible(hasPreview);
    if (hasPreview) {
        notesLine_->setText(QString::fromStdString(*model_.notesPreview));
        // Caps the preview at two lines: a line spacing of 13 pixels gives a maximum height of 26.
        notesLine_->setMaximumHeight(QFontMetrics(notesLine_->font()).lineSpacing() * 2);
        setPartStyleSheet(notesLine_, QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    }
    if (badges) rebuildBadges();
    syncControls();
    // Qualified because the row's own update hides the one of QWidget; the repaint is needed since
    // paintEvent reads the selection from the model.
    QWidget::update();
}

void CustomItemRow::rebuildBadges() {
    auto* metadata = findChild<QWidget*>(QStringLiteral("metadata"));
    emptyForRefill(metadata->layout());
    // Cleared because metadataLine leaves it alone when it makes no media badge; otherwise it
    // would still point at the one just dropped.
    mediaBadge_ = nullptr;
    metadataText_ = metadataLine(model_, true, &mediaBadge_, metadata);
    metadataIcons_ = metadataLine(model_, false, nullptr, metadata);
    metadata->layout()->addWidget(metadataText_);
    metadata->layout()->addWidget(metadataIcons_);
    fitMetadata();
}

// Measures the line with texts even while it is hidden, so the texts come back once the row
// widens. If it needs 140 pixels, a width of 140 shows texts and 139 shows icons; a width of 0
// counts as fitting.
void CustomItemRow::fitMetadata() {
    if (!metadataText_) return;
    auto* metadata = metadataText_->parentWidget();
    const int needed = metadataText_->layout()->minimumSize().width();
    const bool fits = metadata->width() <= 0 || needed <= metadata->width();
    metadataText_->setVisible(fits);
    metadataIcons_->setVisible(!fits);
}

// isHidden reads the line's own flag, so the answer holds even while the row is not on screen.
bool CustomItemRow::metadataShowsText() const { return metadataText_ && !metadataText_->isHidden(); }

void CustomItemRow::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    const QColor kind = HexColor::color(kindLook(model_.kind).colorHex);
    RowLook look{theme.primaryBackground, QColor(), 1};
    // Being selected wins over being multi-selected: a row that is both gets opacities 0.08 and
    // 0.4, not 0.1 and 0.5.
    if (model_.isSelected)
        look = {withOpacity(kind, 0.08), withOpacity(kind, 0.4), 1};
    else if (model_.isMultiSelected)
        look = {withOpacity(kind, 0.1), withOpacity(kind, 0.5), 1.5};
    paintRowFrame(*this, look);
}

void CustomItemRow::mouseReleaseEvent(QMouseEvent* event) {
    // Selection happens on release and only inside the row, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.onSelect)
        actions_.onSelect();
}

bool CustomItemRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && metadataText_ && watched == metadataText_->parentWidget()) fitMetadata();
    // The event is passed on, not consumed, so the container still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
