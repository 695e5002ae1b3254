/*
 * Shows the media of a custom item as one of three boxes: a busy box, the present media or a drop
 * zone. All three are built once in the constructor, and refresh shows the one that fits the
 * pipeline's state and the current path. Browsing, pasting and dropping go to the pipeline
 * together with the owner's callback; nothing here stores a result, so the shown media changes
 * only through setMediaPath. That call loads the preview first and then refreshes. Errors are read
 * from the pipeline as well and appear below whichever box is visible.
 */
#include "screens/playlists/CustomItemMediaSection.h"

#include <algorithm>
#include <filesystem>

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "container/BundleVideoPath.h"
#include "screens/playlists/MediaImportPipeline.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/EventCatchers.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kBoxRadius = 12;
constexpr int kImportingHeight = 180;
constexpr int kDropZoneHeight = 185;
constexpr int kPreviewMaxHeight = 220;
constexpr int kPreviewRadius = 8;
constexpr int kIconFrameHeight = 80;
// Pictures are kept no wider than twice the sheet, so a huge photo costs little to repaint.
constexpr int kPreviewStoredWidth = 1120;
const char* const kWarningHex = "f5c14e";
const char* const kRemoveHex = "ff5252";
const char* const kCheckHex = "4caf50";

// QColor::name() gives "#rrggbb", so any transparency of the colour is dropped here.
QString colorStyle(const QColor& color) { return QStringLiteral("color: %1;").arg(color.name()); }

QLabel* textLabel(const QString& text, double points, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(points, weight));
    label->setStyleSheet(colorStyle(color));
    return label;
}

QLabel* symbolLabel(const char* symbol, int points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is drawn for the parent's pixel ratio to stay sharp on dense screens. The parent
    // is used without a check, so it must not be null.
    label->setPixmap(Symbols::tinted(QString::fromLatin1(symbol), points, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A rounded box filled and outlined by painting, as a style sheet cannot dash its border.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;
    // These are plain fields: changing one after the box is on screen needs an update() call, as
    // refresh does for the drop zone.
    QColor fill;
    QColor border;
    double borderWidth = 1;
    bool dashed = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Without antialiasing the rounded corners would look stepped.
        painter.setRenderHint(QPainter::Antialiasing);
        // The border lies inside the edge.
        const double inset = borderWidth / 2;
        // A pen is centred on its path, so half its width would fall outside the widget and be cut
        // off. With a width of 2 the path moves in by 1 and the stroke covers pixels 0 to 2.
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPen pen(border, borderWidth);
        // Dividing keeps the dashes 6 pixels long at any width: a width of 2 gives a pattern of 3,
        // and 3 * 2 = 6. A dashed box therefore needs a width above zero.
        if (dashed) pen.setDashPattern({6 / borderWidth, 6 / borderWidth}); // dash lengths are in pen widths
        // Qt draws a pen of width 0 as a one-pixel line, so having no border takes an explicit
        // NoPen.
        painter.setPen(borderWidth > 0 ? pen : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
    }
};

// The slide's picture scaled to fit the width, at most 220 high, its corners rounded. Its height
// follows its width and the picture: layouts keep an old height-for-width answer, a fixed one not.
class PreviewPicture final : public QWidget {
public:
    explicit PreviewPicture(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        // The vertical policy is fixed because refit sets the height itself; only the width is
        // left to the layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A 1120 by 280 picture in a width of 560 gives 560 * 280 / 1120 = 140. One of 1120 by 840
    // would give 420 and is held at 220. Without a picture the height is 0.
    int fittedHeight(int width) const {
        if (picture_.isNull() || picture_.width() == 0) return 0;
        return std::min(kPreviewMaxHeight, width * picture_.height() / picture_.width());
    }
    void refit() {
        const int h = fittedHeight(width());
        // Setting the height causes another resize, which leads back here through resizeEvent. The
        // comparison ends that round trip once both limits already equal the wanted height.
        if (h != minimumHeight() || h != maximumHeight()) setFixedHeight(h);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        refit();
    }
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull()) return;
        // When the height was capped the picture is narrower than the widget: 1120 by 840 in 560
        // by 220 becomes 293 by 220, and the target starts 133.5 pixels from the left.
        const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, kPreviewRadius, kPreviewRadius);
        // The clip follows the fitted picture and not the widget, so the corners are rounded even
        // when there is empty space beside it.
        painter.setClipPath(clip);
        painter.drawImage(target, picture_);
    }

private:
    // A reference to the section's own picture: loadPreview replaces the image there and this
    // widget paints the new one without being handed it. The section must therefore outlive any
    // painting or resizing here.
    const QImage& picture_;
};

QPushButton* accentButton(const QString& text, const char* symbol, const QColor& accent, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(scaledSystemFont(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // A null symbol gives a button with text only, as for browsing.
    if (symbol) button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), accent));
    QColor wash = accent;
    wash.setAlphaF(0.15);
    // The background needs the form with alpha, "#aarrggbb", which Qt style sheets understand; the
    // plain name would lose the 15 percent wash and paint the button solid. For the accent ff5722
    // it becomes "#26ff5722".
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 7px 14px; }")
                              .arg(wash.name(QColor::HexArgb), accent.name()));
    return button;
}

} // namespace

CustomItemMediaSection::CustomItemMediaSection(PlaylistItemType itemType, MediaImportPipeline& pipeline,
                                               OnResolved onMediaResolved, std::function<void()> onRemove,
                                               QWidget* parent)
    : QWidget(parent), itemType_(itemType), pipeline_(pipeline), onMediaResolved_(std::move(onMediaResolved)),
      onRemove_(std::move(onRemove)) {
    // The pipeline is held by reference and used by the button and drop handlers, so it must
    // outlive this section.
    setObjectName(QStringLiteral("customItemMediaSection"));
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(localized("MEDIA"), 11, QFont::DemiBold, theme.tertiaryText, this));
    // Each builder also fills in member pointers that loadPreview and refresh use without checks,
    // so all three must have run before either is called.
    column->addWidget(importing_ = buildImportingBox());
    column->addWidget(mediaBox_ = buildMediaBox());
    column->addWidget(dropZone_ = buildDropZone());
    error_ = textLabel({}, 11, QFont::Normal, HexColor::color(kWarningHex), this);
    error_->setObjectName(QStringLiteral("mediaErrorLabel"));
    error_->setWordWrap(true);
    column->addWidget(error_);
    column->addStretch(1);
    // With this section as the receiver, Qt drops the connection when the section is destroyed.
    connect(&pipeline_, &MediaImportPipeline::changed, this, &CustomItemMediaSection::refresh);
    // The boxes and the error label start without their proper visibility, and the drop zone
    // without symbol or colours; this first call sets them.
    refresh();
}

// An import in progress wins over a path already set, so replacing existing media shows the busy
// box until the pipeline has finished. After that an empty path means the drop zone.
CustomItemMediaSection::Body CustomItemMediaSection::bodyFor(bool isResolving, const std::string& mediaPath) {
    if (isResolving) return Body::importing;
    return mediaPath.empty() ? Body::dropZone : Body::media;
}

QColor CustomItemMediaSection::accentColor(PlaylistItemType itemType) {
    // Anything that is not a video gets the second colour.
    return HexColor::color(itemType == PlaylistItemType::video ? "ff5722" : "9c27b0");
}

QWidget* CustomItemMediaSection::buildImportingBox() {
    const ThemeColors theme = ThemeColors::current();
    auto* box = new RoundedBox(this);
    box->setObjectName(QStringLiteral("mediaImportingBox"));
    box->fill = theme.primaryBackground;
    // Zero width makes the box paint without an outline, so its border colour can stay unset.
    box->borderWidth = 0;
    box->setFixedHeight(kImportingHeight);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(10);
    // Equal stretches above and below keep the spinner and its text in the middle of the fixed
    // height.
    column->addStretch(1);
    auto* spinner = new QProgressBar(box);
    spinner->setRange(0, 0); // busy, no amount known
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(localized("Importing…"), 12, QFont::Normal, theme.secondaryText, box), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* CustomItemMediaSection::buildMediaBox() {
    const ThemeColors theme = ThemeColors::current();
    auto* box = new RoundedBox(this);
    box->setObjectName(QStringLiteral("mediaPresentBox"));
    box->fill = theme.primaryBackground;
    box->border = theme.secondaryBorder;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Passes the member itself, not a snapshot, so the widget follows later changes to picture_.
    preview_ = new PreviewPicture(picture_, box);
    preview_->setObjectName(QStringLiteral("mediaPreviewPicture"));
    column->addWidget(preview_);
    // Takes the preview's place when there is no picture: for videos, and for slides whose file is
    // missing or cannot be decoded. loadPreview switches between the two.
    auto* iconFrame = iconFrame_ = new QWidget(box);
    iconFrame->setFixedHeight(kIconFrameHeight);
    auto* iconColumn = new QVBoxLayout(iconFrame);
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->setSpacing(4);
    // The icon is picked once, since the item type is set at construction and not changed here.
    iconColumn->addStretch(1);
    icon_ = symbolLabel(itemType_ == PlaylistItemType::video ? "video.fill" : "photo.fill", 36, accentColor(itemType_),
                        iconFrame);
    icon_->setObjectName(QStringLiteral("mediaTypeIcon"));
    iconColumn->addWidget(icon_);
    notAccessible_ = textLabel(localized("File not accessible"), 10, QFont::Normal, HexColor::color(kWarningHex), iconFrame);
    notAccessible_->setObjectName(QStringLiteral("mediaNotAccessibleLabel"));
    notAccessible_->setAlignment(Qt::AlignCenter);
    iconColumn->addWidget(notAccessible_);
    iconColumn->addStretch(1);
    column->addWidget(iconFrame);

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(8);
    fileRow->addWidget(symbolLabel("checkmark.circle.fill", 14, HexColor::color(kCheckHex), box));
    fileName_ = new ElidedLabel({}, box);
    fileName_->setObjectName(QStringLiteral("mediaFileName"));
    // Cutting in the middle keeps the start of a long name and its extension readable.
    fileName_->setElideMode(Qt::ElideMiddle);
    fileName_->setFont(scaledSystemFont(12));
    fileName_->setStyleSheet(colorStyle(theme.primaryText));
    fileRow->addWidget(fileName_, 1);
    const QColor red = HexColor::color(kRemoveHex);
    auto* remove = new QPushButton(localized("Remove"), box);
    remove->setObjectName(QStringLiteral("removeMediaButton"));
    remove->setFont(scaledSystemFont(11));
    remove->setIcon(Symbols::tintedIcon(QStringLiteral("xmark"), red));
    remove->setIconSize(QSize(9, 9));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 0; }")
                              .arg(red.name()));
    // Only tells the owner. The path and preview stay as they are until the owner calls
    // setMediaPath with an empty path.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (onRemove_) onRemove_();
    });
    fileRow->addWidget(remove);
    column->addLayout(fileRow);
    return box;
}

QWidget* CustomItemMediaSection::buildDropZone() {
    const ThemeColors theme = ThemeColors::current();
    const bool slide = itemType_ == PlaylistItemType::slide;
    const QColor accent = accentColor(itemType_);
    auto* zone = new RoundedBox(this);
    zone->setObjectName(QStringLiteral("mediaDropZone"));
    // Fill, border and line width are left out here because they depend on hovering; refresh sets
    // them.
    zone->dashed = true;
    zone->setFixedHeight(kDropZoneHeight);
    auto* column = new QVBoxLayout(zone);
    column->setSpacing(10);
    column->addStretch(1);
    // Left empty, as refresh gives it a pixmap whose colour follows the hover state.
    dropSymbol_ = new QLabel(zone);
    dropSymbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(dropSymbol_);
    // The kind is translated on its own and then put into the prompt, so the slide version reads
    // "Drop image, PDF, or presentation here".
    const QString kind = slide ? localized("image, PDF, or presentation") : localized("video");
    auto* prompt = textLabel(localized("Drop %@ here", {kind.toStdString()}), 13, QFont::Medium, theme.secondaryText, zone);
    prompt->setObjectName(QStringLiteral("mediaDropPrompt"));
    column->addWidget(prompt, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(localized("or"), 11, QFont::Normal, theme.tertiaryText, zone), 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* browse = accentButton(localized("Browse Files"), nullptr, accent, zone);
    browse->setObjectName(QStringLiteral("chooseMediaButton"));
    auto* paste = accentButton(localized("Paste"), "doc.on.clipboard", accent, zone);
    paste->setObjectName(QStringLiteral("pasteMediaButton"));
    buttons->addWidget(browse);
    buttons->addWidget(paste);
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (slide) {
        auto* tip = textLabel(localized("Tip: copy a slide in PowerPoint/Keynote (Ctrl+C), then Paste"), 10, QFont::Normal,
                              theme.tertiaryText, zone);
        tip->setObjectName(QStringLiteral("mediaPasteTip"));
        column->addWidget(tip, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    // The item type goes along so that the pipeline knows which kind of media is being browsed
    // for; this section is passed as the widget that asks.
    connect(browse, &QPushButton::clicked, this, [this] { pipeline_.browse(itemType_, this, onMediaResolved_); });
    connect(paste, &QPushButton::clicked, this, [this] { pipeline_.pasteFromClipboard(onMediaResolved_); });
    DropCatcher::Callbacks drops;
    drops.onHoverChange = [this](bool hovering) { setDropTargetActive(hovering); };
    drops.onDropURL = [this](const QUrl& url) {
        // Only local files can be handed on as a path. A web address, such as a picture dragged
        // from a browser, becomes an error text on the pipeline, which refresh reads.
        if (url.isLocalFile()) pipeline_.pick(url.toLocalFile().toStdString(), onMediaResolved_);
        else pipeline_.setErrorText(localized("Couldn't read that dropped image."));
    };
    drops.onDropImage = [this](const QImage& image) { pipeline_.importDroppedImage(image, onMediaResolved_); };
    new DropCatcher(zone, std::move(drops));
    return zone;
}

void CustomItemMediaSection::setMediaPath(const std::string& path) {
    // Setting the same path again costs no second decode. It also means that the first call with
    // an empty path leaves the constructor's state alone.
    if (path == mediaPath_) return;
    mediaPath_ = path;
    // The preview is loaded before refresh shows the media box, so the box does not appear with
    // the previous file's picture or name.
    loadPreview();
    refresh();
}

void CustomItemMediaSection::loadPreview() {
    // Cleared first, so a video, a missing file or a failed read ends with a null picture and
    // falls back to the icon.
    picture_ = QImage();
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing.
    const bool exists = !mediaPath_.empty() && std::filesystem::exists(mediaPath_, error);
    if (itemType_ == PlaylistItemType::slide && exists) {
        QImageReader reader(QString::fromStdString(mediaPath_));
        // Applies the orientation stored in the photo. The size read below is the one before
        // turning, and scaling also happens before it: a sideways 4480 by 3360 photo is read at
        // 1120 by 840 and then turned to 840 by 1120.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // The full height is given as the bound, so only the width limits the result: 4480 by 3360
        // becomes 1120 by 840. Smaller pictures are not enlarged, and a format that reports no
        // size has width -1 and is read unscaled.
        if (size.width() > kPreviewStoredWidth)
            reader.setScaledSize(size.scaled(kPreviewStoredWidth, size.height(), Qt::KeepAspectRatio));
        picture_ = reader.read();
    }
    const bool picture = !picture_.isNull();
    preview_->setVisible(picture);
    // A new picture does not change the widget's width, so no resize event need come to correct
    // the height. The cast holds because buildMediaBox creates preview_ as a PreviewPicture.
    static_cast<PreviewPicture*>(preview_)->refit();
    // If the new picture needs the same height, nothing else would ask for a repaint and the old
    // one would stay on screen.
    preview_->update();
    iconFrame_->setVisible(!picture);
    // Stands for a file that is gone, not one that fails to decode: a slide that exists but cannot
    // be read shows the icon alone.
    notAccessible_->setVisible(!mediaPath_.empty() && !exists);
    fileName_->setText(QString::fromStdString(BundleVideoPath::displayName(mediaPath_)));
}

// Called as a drag enters and leaves; refresh then recolours the zone from the flag.
void CustomItemMediaSection::setDropTargetActive(bool active) {
    dropTargetActive_ = active;
    refresh();
}

// Derives everything visible from the pipeline, the path and the hover flag, so it can be called
// at any time after construction and repeated calls give the same result. It does not reload the
// picture.
void CustomItemMediaSection::refresh() {
    const ThemeColors theme = ThemeColors::current();
    body_ = bodyFor(pipeline_.isResolving(), mediaPath_);
    importing_->setVisible(body_ == Body::importing);
    mediaBox_->setVisible(body_ == Body::media);
    dropZone_->setVisible(body_ == Body::dropZone);

    const QColor accent = accentColor(itemType_);
    // Valid because buildDropZone creates this widget as a RoundedBox.
    auto* zone = static_cast<RoundedBox*>(dropZone_);
    QColor wash = accent;
    wash.setAlphaF(0.10);
    zone->fill = dropTargetActive_ ? wash : theme.primaryBackground;
    zone->border = dropTargetActive_ ? accent : theme.secondaryBorder;
    // The thicker line while hovering does not change the dash length, since paintEvent divides by
    // the width.
    zone->borderWidth = dropTargetActive_ ? 2 : 1;
    zone->update();
    // Drawn again on each call, which also picks up the pixel ratio of the screen the window is on
    // at that moment.
    dropSymbol_->setPixmap(Symbols::tinted(QStringLiteral("arrow.down.doc.fill"), 26,
                                           dropTargetActive_ ? accent : theme.tertiaryText, devicePixelRatioF()));

    error_->setText(pipeline_.errorText().value_or(QString()));
    // Hidden when there is no error, so the layout keeps no empty row for it.
    error_->setVisible(pipeline_.errorText().has_value());
}

} // namespace vantorel
