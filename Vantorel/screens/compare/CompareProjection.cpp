/*
 * Presents a comparison: a view with both pictures on black, each with a caption, and a bar that
 * controls the session. Both listen to the session's changed signal and pull its state in refresh;
 * the bar's controls only call the session and leave their own look to that refresh. The view
 * places its children itself, without a layout, so both a refresh and a resize lead to arrange.
 * Once the session is torn down, refresh returns before it reads the sides.
 */
#include "screens/compare/CompareProjection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "records/CompareLayout.h"
#include "screens/compare/CompareControls.h"
#include "screens/compare/CompareSession.h"
#include "screens/compare/CompareSideView.h"
#include "services/AppLanguage.h"
#include "ui/SegmentedChoice.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Serves both as the margin round the pair and as the gap between the sides.
constexpr int kProjectionInset = 6;
constexpr double kStep = 0.025;

// The caption: the source's title, else its badge's text, else nothing.
QString captionOf(const CompareSource& source) {
    if (!source.title.empty()) return QString::fromStdString(source.title);
    if (source.badge) return QString::fromStdString(source.badge->text);
    return {};
}

} // namespace

CompareProjectionView::CompareProjectionView(CompareSession& session, QWidget* parent)
    : QWidget(parent), session_(&session) {
    for (int i = 0; i < 2; ++i) {
        sides_[i] = new QWidget(this);
        pictures_[i] = new ComparePicture(sides_[i]);
        // The side's letter in its colour's circle, then the title, on a dark capsule.
        auto* caption = new QWidget(sides_[i]);
        caption->setObjectName(QStringLiteral("caption"));
        // Lets clicks and moves pass through to what lies under the caption.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption->setAttribute(Qt::WA_StyledBackground);
        // The 22-pixel letter and margins of 6 above and below make the caption 34 high, so a
        // radius of 17 rounds its ends fully. The #caption selector keeps this background off the
        // labels inside.
        caption->setStyleSheet(QStringLiteral("#caption { background: rgba(0,0,0,140); border-radius: 17px; }"));
        auto* row = new QHBoxLayout(caption);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        auto* letter = new QLabel(i == 0 ? QStringLiteral("A") : QStringLiteral("B"), caption);
        letter->setObjectName(QStringLiteral("letter"));
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(22, 22);
        QFont letterFont = letter->font();
        letterFont.setPixelSize(13);
        letterFont.setBold(true);
        letter->setFont(letterFont);
        letter->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 11px; }")
                                  .arg(compareSideColours()[i].name()));
        auto* title = new QLabel(caption);
        title->setObjectName(QStringLiteral("title"));
        QFont titleFont = title->font();
        titleFont.setPixelSize(15);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        title->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
        row->addWidget(letter);
        row->addWidget(title);
        caption->move(12, 12);
    }
    connect(&session, &CompareSession::changed, this, &CompareProjectionView::refresh);
    refresh();
}

// Looks the caption up by the object name given in the constructor, so the two names must match
// and stay unique within the side.
QWidget* CompareProjectionView::caption(int side) const { return sides_[side]->findChild<QWidget*>(QStringLiteral("caption")); }

void CompareProjectionView::refresh() {
    if (!session_ || session_->isTornDown()) return;
    for (int i = 0; i < 2; ++i) {
        const auto& side = session_->sides()[i];
        pictures_[i]->show(side.player, side.picture, side.laser);
        QWidget* shown = caption(i);
        auto* title = shown->findChild<QLabel*>(QStringLiteral("title"));
        title->setText(captionOf(side.source));
        // An empty title is hidden before adjustSize, so the row leaves it out, spacing included,
        // and the capsule shrinks to the letter.
        title->setVisible(!title->text().isEmpty());
        shown->adjustSize();
        // Keeps the caption above the picture, its sibling.
        shown->raise();
    }
    arrange();
}

// Centres the pair inside the margins. Suppose the view is 1932 by 1092, leaving 1920 by 1080, and
// the arrangement gives sides of 957 by 538 next to each other. Then totalW is 2 * 957 + 6 = 1920,
// left is 6 and the second side starts at 6 + 957 + 6 = 969; top is 6 + (1080 - 538) / 2 = 277.
// Stacked, the gap and the second side go downwards instead.
void CompareProjectionView::arrange() {
    if (!session_) return;
    const double width = this->width() - 2 * kProjectionInset;
    const double height = this->height() - 2 * kProjectionInset;
    // A view of 12 pixels or less in either direction has no room inside its margins; the old
    // geometry stays.
    if (width <= 0 || height <= 0) return;
    const auto arrangement = compareProjectionArrangement(width, height, session_->layout());
    stacked_ = arrangement.stacked;
    // Cutting the fraction gives whole pixels without outgrowing the arranged size; what is left
    // over goes into the centring.
    const int w = static_cast<int>(arrangement.sideWidth);
    const int h = static_cast<int>(arrangement.sideHeight);
    const int totalW = stacked_ ? w : 2 * w + kProjectionInset;
    const int totalH = stacked_ ? 2 * h + kProjectionInset : h;
    const int left = kProjectionInset + static_cast<int>((width - totalW) / 2);
    const int top = kProjectionInset + static_cast<int>((height - totalH) / 2);
    for (int i = 0; i < 2; ++i) {
        const QPoint at = stacked_ ? QPoint(left, top + i * (h + kProjectionInset)) : QPoint(left + i * (w + kProjectionInset), top);
        sides_[i]->setGeometry(QRect(at, QSize(w, h)));
        pictures_[i]->setGeometry(0, 0, w, h);
    }
}

void CompareProjectionView::resizeEvent(QResizeEvent*) { arrange(); }

void CompareProjectionView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the margins, the gap and the space the sides leave free.
    p.fillRect(rect(), Qt::black);
}

CompareProjectorBar::CompareProjectorBar(CompareSession& session, QWidget* parent) : QWidget(parent), session_(&session) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(14);
    // The callbacks hold this guard and not the session itself, so a click after the session is
    // gone does nothing.
    QPointer<CompareSession> guard(&session);
    end_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("xmark"), ThemeColors::current().primaryText), AppLanguage::string("End"), this);
    end_->setFlat(true);
    end_->setToolTip(AppLanguage::string("End presenting (Esc)"));
    connect(end_, &QPushButton::clicked, this, [guard] {
        if (guard) guard->endProjection();
    });
    side_ = new SegmentedChoice(QStringLiteral("Side"), QVariant(session.activeSide()),
                                {{QVariant(0), ChoiceSegment::Face::verbatim, QStringLiteral("A")},
                                 {QVariant(1), ChoiceSegment::Face::verbatim, QStringLiteral("B")}},
                                [guard](const QVariant& value) {
                                    if (guard) guard->setActiveSide(value.toInt());
                                },
                                this);
    side_->setFixedWidth(70);
    side_->setToolTip(AppLanguage::string("The side the controls move"));
    transport_ = new CompareTransportButtons(
        [guard] {
            if (guard) guard->nudge(-kStep);
        },
        [guard] {
            if (guard) guard->togglePlayPause();
        },
        [guard] {
            if (guard) guard->nudge(kStep);
        },
        this);
    link_ = new QPushButton(this);
    link_->setFlat(true);
    connect(link_, &QPushButton::clicked, this, [guard] {
        if (guard) guard->toggleLink();
    });
    speed_ = makeCompareSpeedChoice(session, this);
    speed_->setFixedWidth(120);
    for (QWidget* w : std::initializer_list<QWidget*>{end_, side_, transport_, link_, speed_}) row->addWidget(w);
    setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: 600; }"));
    connect(&session, &CompareSession::changed, this, &CompareProjectorBar::refresh);
    refresh();
}

void CompareProjectorBar::refresh() {
    if (!session_ || session_->isTornDown()) return;
    const bool linked = session_->isLinked();
    QPointer<CompareSession> guard(session_);
    // The whole choice is passed again, callback included, though only the selected value can
    // differ.
    side_->update(QStringLiteral("Side"), QVariant(session_->activeSide()),
                  {{QVariant(0), ChoiceSegment::Face::verbatim, QStringLiteral("A")},
                   {QVariant(1), ChoiceSegment::Face::verbatim, QStringLiteral("B")}},
                  [guard](const QVariant& value) {
                      if (guard) guard->setActiveSide(value.toInt());
                  });
    // Linked sides move together, so there is no single side to choose.
    side_->setVisible(!linked);
    transport_->setPlaying(session_->isPlaying());
    link_->setText(AppLanguage::string(linked ? "Linked" : "Link"));
    link_->setIcon(Symbols::tintedIcon(linked ? QStringLiteral("link") : QStringLiteral("link.badge.plus"), ThemeColors::current().primaryText));
    // Linking and unlinking both wait until the session reports all ready.
    link_->setEnabled(session_->allReady());
    refreshCompareSpeedChoice(speed_, *session_);
}

void CompareProjectorBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 199));
    // Half the height as radius gives fully round ends at whatever height the row takes.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}

} // namespace vantorel
