/*
 * Paints the camera area of the live capture screen. A timer asks the recorder for its newest
 * picture number and requests a repaint when that differs from the one last painted; recorder
 * signals request repaints too. Painting pulls the picture and state afresh from the recorder,
 * then draws either the picture, a preparing spinner or a notice, with the take's badges on top.
 * The Retry button is a real child widget, so it is placed separately on resizes and state
 * changes.
 */
#include "screens/livecapture/LivePreviewArea.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "engines/live/LiveRecordingManager.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// About 30 checks a second; this also sets the spinner's speed, since each check advances it one
// step.
constexpr int kPreviewPollMs = 33;

// `y` is the top of the text, not its baseline. Long text wraps inside a 20 pixel margin on each
// side.
void drawCentredText(QPainter& p, const QRect& area, int y, const QString& text, const QFont& font, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(area.left() + 20, y, area.width() - 40, 200), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

void drawBadge(QPainter& p, const QRect& box, const QColor& fill, const QString& text, const QFont& font) {
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    p.fillPath(path, fill);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

LivePreviewArea::LivePreviewArea(LiveRecordingManager& recorder, QWidget* parent) : QWidget(parent), recorder_(recorder) {
    setMinimumSize(320, 200);
    retry_ = new QPushButton(localized("Retry"), this);
    retry_->setFocusPolicy(Qt::NoFocus);
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise")));
    const auto theme = ThemeColors::current();
    retry_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 8px 16px; }")
                              .arg(theme.primaryBorder.name(), theme.primaryText.name()));
    retry_->setFont(scaledSystemFont(13, QFont::Medium));
    // Stays hidden until placeRetry() finds an error that a new attempt could clear.
    retry_->hide();
    connect(retry_, &QPushButton::clicked, this, [this] { recorder_.setupCaptureSession(); });
    poll_ = new QTimer(this);
    poll_->setInterval(kPreviewPollMs);
    connect(poll_, &QTimer::timeout, this, &LivePreviewArea::poll);
    poll_->start();
    connect(&recorder_, &LiveRecordingManager::stateChanged, this, [this] {
        placeRetry();
        update();
    });
    // update() is overloaded, so qOverload<> picks the version without arguments.
    connect(&recorder_, &LiveRecordingManager::changed, this, qOverload<>(&QWidget::update));
}

// Compares against the number paintEvent() stored, so an unpainted picture keeps asking for a
// repaint. While preparing or during a take it repaints even without a new picture, because the
// spinner and the elapsed time must keep moving.
void LivePreviewArea::poll() {
    uint64_t serial = 0;
    recorder_.latestPicture(&serial);
    ++spinnerStep_;
    if (serial != shownSerial_ || recorder_.state().is(RecordingState::Kind::preparing) || recorder_.state().takeOpen())
        update();
}

void LivePreviewArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRetry();
}

// Needs a selected device as well as the error, since Retry sets up the capture session again.
void LivePreviewArea::placeRetry() {
    const bool show = !recorder_.hasPreview() && recorder_.state().is(RecordingState::Kind::error) &&
                      recorder_.selectedDevice().has_value();
    retry_->setVisible(show);
    retry_->adjustSize();
    // Sized first, because centring uses the button's width. The error message starts at height /
    // 2 + 22 (-60 + 82), which leaves it 48 pixels above the button.
    retry_->move((width() - retry_->width()) / 2, height() / 2 + 70);
}

void LivePreviewArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ThemeColors::current();
    QPainterPath clip;
    clip.addRoundedRect(rect(), 10, 10);
    p.fillPath(clip, theme.surfaceBackground);
    // Keeps the black bars and the picture inside the rounded corners.
    p.setClipPath(clip);
    const auto& state = recorder_.state();
    uint64_t serial = 0;
    const QImage picture = recorder_.latestPicture(&serial);
    // Taken from the same call as the picture, so poll() compares with what is really on screen.
    shownSerial_ = serial;
    if (recorder_.hasPreview() && !picture.isNull()) {
        // Fits the whole picture and centres it: 1920x1080 in an 800x600 area becomes 800x450,
        // with 75 pixel black bars above and below.
        const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.fillRect(rect(), Qt::black);
        // Mirroring flips left and right for this drawing only; the recorder's picture is not
        // altered here.
        p.drawImage(target, recorder_.isMirrored() ? picture.mirrored(true, false) : picture);
    } else if (state.is(RecordingState::Kind::preparing)) {
        const QPoint centre(width() / 2, height() / 2 - 50);
        p.setPen(QPen(theme.secondaryText, 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree. Each step turns 30 degrees, so step 5
        // starts at 150 and step 12 is back at 0, a full turn in roughly 0.4 seconds.
        p.drawArc(QRect(centre - QPoint(18, 18), QSize(36, 36)), (spinnerStep_ * 30 % 360) * 16, 270 * 16);
        drawCentredText(p, rect(), centre.y() + 34, localized("Preparing Camera..."), scaledSystemFont(18, QFont::DemiBold),
                        theme.secondaryText);
        const QString camera = recorder_.selectedDevice() ? QString::fromStdString(recorder_.selectedDevice()->name)
                                                          : localized("camera");
        drawCentredText(p, rect(), centre.y() + 64, localized("Setting up %@", {camera.toStdString()}),
                        scaledSystemFont(13), theme.tertiaryText);
    } else {
        const bool failed = state.is(RecordingState::Kind::error);
        const QPoint centre(width() / 2, height() / 2 - 60);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.secondaryBackground);
        p.drawEllipse(centre, 40, 40);
        const QString symbol = failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("video.slash.fill");
        const QColor tint = failed ? QColor(QStringLiteral("#ff9800")) : theme.tertiaryText;
        p.drawPixmap(centre - QPoint(16, 16), Symbols::tinted(symbol, 32, tint, devicePixelRatioF()));
        drawCentredText(p, rect(), centre.y() + 52, failed ? localized("Camera Error") : localized("No Camera Selected"),
                        scaledSystemFont(18, QFont::DemiBold), theme.secondaryText);
        drawCentredText(p, rect(), centre.y() + 82,
                        failed ? QString::fromStdString(state.message)
                               : localized("Select a camera from the settings panel to begin"),
                        scaledSystemFont(13), theme.tertiaryText);
    }
    // Drawn last, so the badges lie over the picture or whichever notice replaced it.
    if (state.takeOpen()) {
        const bool paused = state.is(RecordingState::Kind::paused);
        const QFont bold = scaledSystemFont(11, QFont::Bold);
        const QString word = paused ? QStringLiteral("❚❚ ") + localized("PAUSED") : QStringLiteral("● ") + localized("REC");
        // As wide as its word in the chosen language ("EN PAUSE"), padded 12 on each side.
        const QRect badge(12, 12, QFontMetrics(bold).horizontalAdvance(word) + 24, 26);
        drawBadge(p, badge, paused ? QColor(255, 149, 0, 230) : QColor(255, 59, 48, 230), word, bold);
        const QString elapsed = QString::fromStdString(formatElapsed(recorder_.recordedSeconds()));
        QFont mono = scaledSystemFont(12, QFont::DemiBold);
        mono.setFamily(QStringLiteral("monospace"));
        // Fixed width, 12 pixels from the right edge: in an 800 pixel area it spans 704 to 788.
        const QRect pill(width() - 12 - 84, 12, 84, 26);
        drawBadge(p, pill, QColor(0, 0, 0, 178), elapsed, mono);
    }
}

} // namespace vantorel
