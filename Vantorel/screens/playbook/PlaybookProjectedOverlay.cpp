/*
 * Decides and draws what the audience sees for a playbook item. audienceContent picks the main
 * picture, the player or a still image, from a slide plan such as playbookSlidePlan makes. The
 * widget lies over that picture with drawings, clip fields, notes and a title bar. Which of these
 * appear is settled once, by layers in the constructor; child creation and paintEvent then follow
 * that result without deciding again.
 */
#include "screens/playbook/PlaybookProjectedOverlay.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "screens/presentation/AudiencePicture.h"
#include "ui/ScaledFont.h"
#include "ui/SlideTextImage.h"

namespace vantorel {

namespace {

bool isVideoItem(const PlaylistFileManifest::CustomItemInfo& item) { return item.itemType == "video"; }

QImage audienceText(const std::string& title, const std::string& notes) {
    // Text pictures are rendered at the fixed audience size, whatever the size of the window that
    // shows them.
    return renderSlideTextImage(QString::fromStdString(title), QString::fromStdString(notes),
                                QSizeF(PlaybookProjectedOverlay::kAudienceWidth, PlaybookProjectedOverlay::kAudienceHeight));
}

} // namespace

SlideRenderPlan playbookSlidePlan(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager) {
    SlideRenderPlan plan;
    // Every type other than "video" is planned as an image, a slide without media included.
    plan.kind = isVideoItem(item) ? SlideRenderPlan::Kind::video : SlideRenderPlan::Kind::image;
    plan.title = item.title;
    plan.notes = item.notes;
    // Naming no file is different from naming one that is gone: here the content stays as
    // constructed, while below it is marked as missing.
    if (!item.mediaFilename) return plan;
    const auto file = manager.mediaURL(item);
    std::error_code unreadable;
    // The overload with an error code returns false instead of throwing, so a path that cannot be
    // checked counts as missing as well.
    if (!file || !std::filesystem::exists(*file, unreadable)) {
        plan.content.kind = SlideRenderPlan::Content::Case::missingMedia;
        return plan;
    }
    plan.content = {plan.kind == SlideRenderPlan::Kind::video ? SlideRenderPlan::Content::Case::video
                                                              : SlideRenderPlan::Content::Case::image,
                    *file};
    return plan;
}

// Members are initialised in declaration order, so item_ and config_ have to be declared before
// layers_, which is computed from them after the arguments have been moved away.
PlaybookProjectedOverlay::PlaybookProjectedOverlay(std::optional<PlaybookItemKind> item, OverlayConfig config,
                                                   std::optional<Drawings> drawings, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), config_(std::move(config)),
      layers_(layers(item_, config_, drawings.has_value())) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // layers_.drawings is set only when drawings holds a value, so the optional can be
    // dereferenced without a check of its own.
    if (layers_.drawings && drawings->makeCanvas) canvas_ = drawings->makeCanvas(this);
    // layers chooses clipOverlay for clips only, so std::get finds its alternative here and item_
    // is not empty.
    if (layers_.info == Layers::Info::clipOverlay)
        info_ = new PlaybookClipOverlay(std::get<PlaybookItemKind::Clip>(item_->row).clip, config_, this);
    for (QWidget* child : {canvas_, info_})
        if (child) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window's own hold: the same frozen frame, the same count.
    if (layers_.drawings && drawings->hold) pill_ = new AnnotationHoldPill(*drawings->hold, nullptr, this);
}

PlaybookProjectedOverlay::Layers PlaybookProjectedOverlay::layers(const std::optional<PlaybookItemKind>& item,
                                                                  const OverlayConfig& config, bool hasDrawings) {
    Layers shown;
    if (!item) return shown;
    const auto* clip = std::get_if<PlaybookItemKind::Clip>(&item->row);
    const auto* custom = std::get_if<PlaybookItemKind::Custom>(&item->row);
    const bool video = custom && isVideoItem(custom->item);
    // Drawings go over clips and videos only; a still slide or image gets none even when the
    // caller passes them.
    shown.drawings = hasDrawings && (clip || video);
    // Records whether the lower edge is in use, so that the title bar does not run into other
    // text. A clip with its fields at the top can have the bar as well; with the fields at the
    // bottom it loses the bar.
    bool bottomTaken = false;
    if (clip && !config.fields.empty()) {
        shown.info = Layers::Info::clipOverlay;
        bottomTaken = config.position == OverlayConfig::OverlayPosition::bottom;
    }
    // A slide without media carries its notes in its text picture already.
    if (custom && (custom->item.itemType != "slide" || custom->item.mediaFilename) && custom->item.notes &&
        !custom->item.notes->empty() && config.fields.contains("notes")) {
        // paintEvent dereferences the notes unchecked and relies on this branch having seen them
        // present and not empty.
        shown.info = Layers::Info::notes;
        bottomTaken = true;
    }
    // The bar needs the same conditions as the drawings plus a free lower edge, so a clip shown
    // without drawings has no title bar.
    shown.titleBar = hasDrawings && (clip || video) && !bottomTaken;
    if (clip) {
        shown.title = clip->clip.title;
        shown.gameName = clip->clip.gameName;
    } else if (custom) {
        shown.title = custom->item.title;
    }
    return shown;
}

std::optional<ProjectedContent> PlaybookProjectedOverlay::audienceContent(const std::optional<PlaybookItemKind>& item,
                                                                          MediaPlayer* player, const PlanOf& plan) {
    if (!item) return std::nullopt;
    const auto* custom = std::get_if<PlaybookItemKind::Custom>(&item->row);
    // A clip is always shown by the player, and plan is called for custom items only.
    if (!custom) return ProjectedContent::player(player);
    const SlideRenderPlan shown = plan(custom->index, custom->item);
    const bool video = shown.kind == SlideRenderPlan::Kind::video;
    using Case = SlideRenderPlan::Content::Case;
    switch (shown.content.kind) {
    case Case::video:
        return ProjectedContent::player(player);
    case Case::image: {
        // Read on every call: the file may have gone since the plan was made.
        QImageReader reader(QString::fromStdString(shown.content.url.string()));
        // Applies the orientation stored in the file, so a photo taken with the camera turned
        // stands upright.
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (!picture.isNull()) return ProjectedContent::still(std::move(picture));
        // A file that is there but cannot be decoded ends as a text picture with the title and a
        // message, rather than as an empty still.
        return ProjectedContent::still(audienceText(shown.displayTitle(), kImageUnavailable));
    }
    case Case::noMedia:
        if (video) return ProjectedContent::still(audienceText(shown.displayTitle(), kVideoUnavailable));
        // An item without media that is not a video is itself the slide, so its own title and
        // notes become the picture. This is why layers leaves the notes out for such a slide.
        return ProjectedContent::still(audienceText(custom->item.title, custom->item.notes.value_or("")));
    case Case::missingMedia:
        return ProjectedContent::still(audienceText(shown.displayTitle(), video ? kVideoUnavailable : kImageUnavailable));
    }
    return std::nullopt;
}

void PlaybookProjectedOverlay::resizeEvent(QResizeEvent*) {
    for (QWidget* child : {canvas_, info_})
        if (child) child->setGeometry(rect());
    // Sits in the top right corner. In a window 100 wide, a pill of 160 is put at 0 rather than
    // -60, so its left end stays visible.
    if (pill_) pill_->move(std::max(0, width() - pill_->width()), 0);
}

void PlaybookProjectedOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (layers_.info == Layers::Info::notes) {
        const auto& notes = *std::get<PlaybookItemKind::Custom>(item_->row).item.notes;
        const QFont font = scaledSystemFont(15);
        const QRect area = rect().adjusted(40, 0, -40, -24);
        // Measured with the same font, area, flags and text as the drawing below; if one of them
        // changes alone, the dark box no longer fits the words. Bottom alignment makes longer
        // notes grow upwards.
        const QRect text = QFontMetrics(font).boundingRect(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                                                           QString::fromStdString(notes));
        painter.fillRect(text.adjusted(-16, -10, 16, 10), QColor(0, 0, 0, 180));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, QString::fromStdString(notes));
    }
    // Notes and the title bar are not painted together, since layers counts notes as taking the
    // lower edge.
    if (!layers_.titleBar) return;
    const QFont titleFont = scaledSystemFont(12, QFont::DemiBold);
    const QFont gameFont = scaledSystemFont(10);
    // The 16 is split into 8 above and 8 below the title line, which titleRect takes off again.
    const int barHeight = QFontMetrics(titleFont).height() + 16;
    const QRect bar(0, height() - barHeight, width(), barHeight);
    // Runs from the bottom edge upwards, so the black is strongest under the text and fades to
    // nothing at the top of the bar.
    QLinearGradient shade(bar.bottomLeft(), bar.topLeft());
    shade.setColorAt(0, QColor(0, 0, 0, static_cast<int>(0.7 * 255)));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(bar, shade);
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    const QString title = QString::fromStdString(layers_.title);
    const QRect titleRect = bar.adjusted(16, 8, -16, -8);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (layers_.gameName) {
        painter.setFont(gameFont);
        QColor dim(Qt::white);
        dim.setAlphaF(0.7f);
        painter.setPen(dim);
        // The game name follows the title on the same line: with a title 200 wide it starts at 16
        // + 200 + 12 = 228. The width has to be measured in the title's font, not in the smaller
        // one now set on the painter.
        painter.drawText(titleRect.adjusted(QFontMetrics(titleFont).horizontalAdvance(title) + 12, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(*layers_.gameName));
    }
}

std::function<void(QPainter&, const QRectF&)> PlaybookProjectedOverlay::audiencePainter(std::optional<PlaybookItemKind> item,
                                                                                      OverlayConfig config,
                                                                                      std::optional<Drawings> drawings) {
    // Without an item the result is an empty function, which a caller has to test for before
    // calling it.
    if (!item) return nullptr;
    return AudienceOverlayHost::painterOf(
        std::make_shared<PlaybookProjectedOverlay>(std::move(item), std::move(config), std::move(drawings)));
}

} // namespace vantorel
