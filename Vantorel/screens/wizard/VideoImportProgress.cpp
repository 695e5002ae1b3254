/*
 * Shows a banner with a spinner and a running count over a host widget, outside the host's layout.
 * A signal from the project manager leads to refresh(), which sums the imports into a tally and
 * either hides the banner or sets its text, places it and brings it to the front. An event filter
 * on the host keeps it centred at the bottom after a resize and above children added later. The
 * spinner turns on its own timer and says nothing about progress.
 */
#include "screens/wizard/VideoImportProgress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "engines/videoimport/VideoImportTally.h"
#include "project/ProjectManager.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kBottomInset = 16;
constexpr int kSpinnerSize = 16;

// A small indeterminate spinner: twelve spokes, the brightest one going round.
class Spinner final : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(kSpinnerSize, kSpinnerSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(this);
        // Twelve steps of 80 ms make one turn in just under a second.
        timer->setInterval(80);
        connect(timer, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const QColor base = palette().color(QPalette::WindowText);
        for (int i = 0; i < 12; ++i) {
            QColor c = base;
            // Adding 12 keeps the remainder from going negative. With step_ = 2, spoke 11 has age
            // (2 - 11 + 12) % 12 = 3 and opacity 1 - 3/13, about 0.77. The oldest spoke, age 11,
            // still keeps about 0.15.
            const int age = (step_ - i + 12) % 12; // 0 for the leading spoke
            c.setAlphaF(1.0 - age / 13.0);
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -3.5), QPointF(0, -7));
            p.rotate(30);
        }
    }

private:
    int step_ = 0;
};

} // namespace

VideoImportProgress::VideoImportProgress(ProjectManager& projects, std::function<std::optional<std::string>()> projectId,
                                         QWidget* host)
    : QWidget(host), projects_(projects), projectId_(std::move(projectId)), host_(host) {
    setObjectName(QStringLiteral("videoImportProgress"));
    // A passive view: clicks reach the window's content, also where the banner is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const ThemeColors& c = ThemeManager::shared().colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    spinner_ = new Spinner(this);
    QPalette palette = spinner_->palette();
    palette.setColor(QPalette::WindowText, c.primaryText);
    spinner_->setPalette(palette);
    row->addWidget(spinner_);
    text_ = new QLabel(this);
    text_->setFont(scaledSystemFont(12, QFont::Normal));
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.primaryText.name()));
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text_);
    // The banner is not in a layout, so it learns of the host's size changes through this filter.
    host->installEventFilter(this);
    connect(&projects_, &ProjectManager::videoImportsChanged, this, &VideoImportProgress::refresh);
    // Imports may already be running when the window opens, and no signal would announce those.
    refresh();
}

// isHidden() looks at the banner's own state, so the text can be read even while the window around
// it is not on screen yet.
QString VideoImportProgress::text() const { return isHidden() ? QString() : text_->text(); }

void VideoImportProgress::refresh() {
    const auto tally = VideoImportTally::of(projects_.videoImports, projectId_ ? projectId_() : std::nullopt);
    if (!tally) return hide();
    text_->setText(AppLanguage::string(
        "Adding videos \u2014 %lld of %lld in. From a camera card or USB drive this can take a few minutes.",
        std::nullopt, {static_cast<long long>(tally->done), static_cast<long long>(tally->total)}));
    // Placing comes after the text is set because the banner's size follows from the text.
    place();
    show();
    raise();
}

void VideoImportProgress::place() {
    if (!host_) return;
    adjustSize();
    // The size is capped at the host's, so a long text cannot make the banner larger than the
    // window. In an 800x600 host, a 500x32 banner lands at x = 150 and y = 600 - 32 - 16 = 552.
    const QSize size = sizeHint().boundedTo(host_->size());
    setGeometry((host_->width() - size.width()) / 2, host_->height() - size.height() - kBottomInset, size.width(),
                size.height());
}

bool VideoImportProgress::eventFilter(QObject* watched, QEvent* event) {
    // A hidden banner is skipped, since refresh() places and raises it before it is seen again. A
    // newly added child widget is stacked on top, hence the raise below.
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) && isVisible()) {
        place();
        if (event->type() == QEvent::ChildAdded) raise();
    }
    // The event is passed on, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void VideoImportProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor material = ThemeManager::shared().colors().surfaceBackground;
    material.setAlphaF(0.92);
    QPainterPath capsule;
    // The half-pixel inset keeps the one-pixel outline inside the widget, where its outer half
    // would otherwise be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, material);
    p.setPen(QPen(ThemeManager::shared().colors().primaryBorder, 1));
    p.drawPath(capsule);
}

} // namespace vantorel
