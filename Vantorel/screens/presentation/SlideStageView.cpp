/*
 * Shows one custom item either as a picture painted directly, as a video widget made by the
 * caller, or as a placeholder card. The stage constructor makes that choice once, and a picture
 * that cannot be read or a video without a widget falls back to the card. A painted picture leaves
 * the content pointer null, and paintEvent then does the drawing; otherwise the child widget fills
 * the layout over the stage's background.
 */
#include "screens/presentation/SlideStageView.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr const char* kVideoHex = "ff5722";
constexpr const char* kImageHex = "9c27b0";
constexpr int kIconPoints = 48;

QColor hexColor(const char* hex) { return QColor(QStringLiteral("#") + QLatin1String(hex)); }

// Changes one role in a copy of the label's palette, so its other colours stay as they were.
void setColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

SlidePlaceholderView::SlidePlaceholderView(SlideRenderPlan plan, QWidget* parent)
    : QWidget(parent), plan_(std::move(plan)) {
    const ThemeColors& colors = ThemeManager::shared().colors();
    const bool video = plan_.kind == SlideRenderPlan::Kind::video;
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    // This stretch and the equal one at the end centre the icon and texts vertically.
    column->addStretch(1);
    auto* icon = new QLabel(this);
    QColor tint = hexColor(video ? kVideoHex : kImageHex);
    tint.setAlphaF(0.5f);
    // The icon takes its pixel size from the scaled font's point size, so it follows the same
    // scaling as the text.
    const int pixels = scaledSystemFont(kIconPoints).pointSize();
    icon->setPixmap(Symbols::tinted(QString::fromLatin1(video ? "video.fill" : "photo.fill"), pixels, tint,
                                    devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    title_ = new QLabel(QString::fromStdString(plan_.displayTitle()), this);
    title_->setTextFormat(Qt::PlainText); // typed, never markup
    title_->setFont(scaledSystemFont(18, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    setColor(title_, colors.primaryText);
    column->addWidget(title_);
    // Without a key no label is made, and warning_ stays null; notes_ does the same for absent or
    // empty notes.
    if (const char* key = warningKey(plan_)) {
        warning_ = new QLabel(AppLanguage::string(key), this);
        warning_->setFont(scaledSystemFont(11));
        warning_->setAlignment(Qt::AlignCenter);
        setColor(warning_, hexColor(kWarningHex));
        column->addWidget(warning_);
    }
    if (plan_.notes && !plan_.notes->empty()) {
        notes_ = new QLabel(QString::fromStdString(*plan_.notes), this);
        notes_->setTextFormat(Qt::PlainText);
        notes_->setFont(scaledSystemFont(13));
        // Aligning to the top makes the height limit cut the end of long notes rather than both
        // ends.
        notes_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        notes_->setWordWrap(true);
        // Three lines at most; the rest is cut.
        notes_->setMaximumHeight(QFontMetrics(notes_->font()).lineSpacing() * kNotesLines);
        setColor(notes_, colors.secondaryText);
        column->addWidget(notes_);
    }
    column->addStretch(1);
}

// The content decides whether there is a warning and the item's kind only its wording. A video
// that has its file but got no widget therefore shows the card without a warning.
const char* SlidePlaceholderView::warningKey(const SlideRenderPlan& plan) {
    if (plan.content.kind != SlideRenderPlan::Content::Case::missingMedia) return nullptr;
    return plan.kind == SlideRenderPlan::Kind::video ? "Unable to load video" : "Unable to load image";
}

void SlidePlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The background colour is read at each paint, while the label colours were set in the
    // constructor.
    painter.setBrush(ThemeManager::shared().colors().surfaceBackground);
    painter.drawRoundedRect(rect(), 6, 6);
}

SlideStageView::SlideStageView(SlideRenderPlan plan, double imagePadding, double cornerRadius, bool showsBackground,
                               VideoContent videoContent, QWidget* parent)
    : QWidget(parent), plan_(std::move(plan)), imagePadding_(imagePadding), cornerRadius_(cornerRadius),
      showsBackground_(showsBackground) {
    auto* layer = new QVBoxLayout(this);
    layer->setContentsMargins(0, 0, 0, 0);
    using Case = SlideRenderPlan::Content::Case;
    // Changes for the card go into this copy, so plan() keeps returning what the caller passed in.
    SlideRenderPlan shown = plan_;
    if (plan_.content.kind == Case::image) {
        // Read each time the stage is built: a picture replaced on disk shows at once.
        QImageReader reader(QString::fromStdString(plan_.content.url.string()));
        // Applies the orientation stored in the file, so the size used for fitting is that of the
        // upright picture.
        reader.setAutoTransform(true);
        image_ = reader.read();
        // Leaves the layout empty and content_ null, as paintEvent draws the picture itself.
        if (!image_.isNull()) return;
        // Marking an unreadable picture as missing media is what makes warningKey supply the
        // card's warning.
        shown.content = {Case::missingMedia, {}};
    } else if (plan_.content.kind == Case::video && videoContent) {
        content_ = videoContent(plan_.content.url, this);
        // A null widget falls through to the placeholder below.
        if (content_) {
            layer->addWidget(content_);
            return;
        }
    }
    content_ = new SlidePlaceholderView(shown, this);
    layer->addWidget(content_);
}

QRectF SlideStageView::imageFrame(QSizeF image, QSizeF size, double padding) {
    // Padding is taken from both sides: a 1600 x 900 picture in a 1000 x 1000 stage with padding
    // 50 has 900 x 900 of room, is fitted to 900 x 506.25 and lands at (50, 246.875). Small
    // pictures are enlarged the same way. Padding larger than the stage leaves no room and gives
    // an empty rectangle.
    const QSizeF room(std::max(0.0, size.width() - 2 * padding), std::max(0.0, size.height() - 2 * padding));
    if (image.isEmpty() || room.isEmpty()) return {};
    const QSizeF fitted = image.scaled(room, Qt::KeepAspectRatio);
    return {QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted};
}

void SlideStageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // Set before any drawing, so the black fill and the picture both get the rounded corners.
    painter.setClipPath(clip);
    if (showsBackground_) painter.fillRect(rect(), Qt::black);
    if (!image_.isNull()) painter.drawImage(imageFrame(QSizeF(image_.size()), QSizeF(size()), imagePadding_), image_);
}

} // namespace vantorel
