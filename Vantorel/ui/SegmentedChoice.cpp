/*
 * Offers two controls for picking one value out of several, both leaving the selection with their
 * owner. SegmentedChoice builds a checkable button for each segment; a click puts the old
 * selection back on show and calls the callback, and the new choice appears once the owner passes
 * it to update(). PillTabs has no child widgets: it paints its tabs, finds the one under the
 * pointer with the same tabRect, writes the pick to its binding and reads the binding again at the
 * next paint. In both, positions in the value list tie what is shown to its value.
 */
#include "ui/SegmentedChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr qreal kPillGap = 3;
constexpr qreal kPillInset = 3;
constexpr double kPillFontSize = 11;
constexpr double kMinimumScale = 0.6;
} // namespace

SegmentedChoice::SegmentedChoice(std::optional<QString> title, QVariant selection, std::vector<ChoiceSegment> segments,
                                 std::function<void(const QVariant&)> choose, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), selection_(std::move(selection)), segments_(std::move(segments)),
      choose_(std::move(choose)), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The chosen segment stands out as the platform's does: the style's own checked look does not
    // show on the dark theme, where both segments of a choice looked alike.
    const ThemeColors colors = ThemeColors::current();
    // The colours are written into the style sheet once; update() and rebuild() don't renew them,
    // so a new theme takes a new control.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
                                 " padding: 3px 10px; }"
                                 " QToolButton:checked { background: %4; color: white; border-color: %4; }")
                      .arg(colors.secondaryBackground.name(), colors.primaryText.name(), colors.secondaryBorder.name(),
                           ThemeColors::legibleOn(colors.accent, Qt::white).name()));
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        // Copied first, because the callback may call update(), which replaces segments_. The old
        // selection is restored before the callback runs for the same reason: an update() made
        // inside it then has the last word.
        const QVariant picked = segments_.at(static_cast<size_t>(index)).value;
        showSelection(); // the control keeps no selection of its own
        if (choose_) choose_(picked);
    });
    rebuild();
}

void SegmentedChoice::update(std::optional<QString> title, QVariant selection, std::vector<ChoiceSegment> segments,
                             std::function<void(const QVariant&)> choose) {
    choose_ = std::move(choose); // a new callback takes effect without a rebuild
    if (title == title_ && selection == selection_ && segments == segments_) return;
    title_ = std::move(title);
    selection_ = std::move(selection);
    // Compared before the move below, which overwrites the old segments.
    const bool sameSegments = segments == segments_;
    segments_ = std::move(segments);
    if (sameSegments) {
        // Counted as a rebuild too, although the buttons stay and only their checked states
        // change.
        ++rebuilds_;
        showSelection();
    } else {
        rebuild();
    }
}

void SegmentedChoice::rebuild() {
    ++rebuilds_;
    // buttons() returns a list of its own, so taking buttons out of the group doesn't disturb the
    // loop.
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        // Deletion waits for the event loop, as this can run inside the click of one of these very
        // buttons, when the callback leads to update().
        button->deleteLater();
    }
    setAccessibleName(title_ ? AppLanguage::string(title_->toUtf8().constData()) : QString());
    for (size_t i = 0; i < segments_.size(); ++i) {
        const ChoiceSegment& segment = segments_[i];
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        switch (segment.face) {
        case ChoiceSegment::Face::word: button->setText(AppLanguage::string(segment.payload.toUtf8().constData())); break;
        case ChoiceSegment::Face::verbatim: button->setText(segment.payload); break;
        case ChoiceSegment::Face::symbol:
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // In the text colour: the theme's own line icons are dark and vanish on the dark theme.
            button->setIcon(Symbols::tintedIcon(segment.payload, ThemeColors::current().primaryText));
            button->setAccessibleName(segment.payload);
            break;
        }
        // The id is the segment's index; the click handler and showSelection find the segment or
        // the button by it.
        group_->addButton(button, static_cast<int>(i));
        layout()->addWidget(button);
    }
    showSelection();
}

void SegmentedChoice::showSelection() {
    for (size_t i = 0; i < segments_.size(); ++i)
        if (auto* button = group_->button(static_cast<int>(i))) button->setChecked(segments_[i].value == selection_);
    // An exclusive group refuses to uncheck its checked button. When the selection matches no
    // segment, exclusivity is therefore lifted while the buttons are cleared, or the old choice
    // would stay lit.
    if (std::none_of(segments_.begin(), segments_.end(), [this](const ChoiceSegment& s) { return s.value == selection_; })) {
        group_->setExclusive(false);
        for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
        group_->setExclusive(true);
    }
}

PillTabs::PillTabs(std::vector<QVariant> tabs, Binding<QVariant> selection,
                   std::function<QString(const QVariant&)> title, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), selection_(std::move(selection)), title_(std::move(title)),
      theme_(theme ? *theme : ThemeManager::shared()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The size hint depends on the scaled font, so the parent layout is told to ask for it again.
    followTheme(this, theme_, [this] { updateGeometry(); });
}

void PillTabs::update(Binding<QVariant> selection) {
    selection_ = std::move(selection);
    QWidget::update();
}

// Sums the text widths plus 16 for each tab. title_ is called unchecked here and in paintEvent, so
// it must hold a function.
QSize PillTabs::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(kPillFontSize));
    int width = 0;
    for (const QVariant& tab : tabs_) width += metrics.horizontalAdvance(title_(tab)) + 16;
    return {width, metrics.height() + 10 + 2 * static_cast<int>(kPillInset)};
}

// Shares the inner width equally after taking off the gaps. At a width of 306 with three tabs, the
// inner width is 300, each tab gets (300 - 6) / 3 = 98, and tab 1 starts at 3 + 101 = 104. It
// divides by the number of tabs, so there must be at least one.
QRectF PillTabs::tabRect(int index) const {
    const qreal n = static_cast<qreal>(tabs_.size());
    const QRectF inner = QRectF(rect()).adjusted(kPillInset, kPillInset, -kPillInset, -kPillInset);
    const qreal w = (inner.width() - kPillGap * (n - 1)) / n;
    return {inner.left() + index * (w + kPillGap), inner.top(), w, inner.height()};
}

// A point in the gap between two tabs or in the outer inset belongs to none.
std::optional<int> PillTabs::tabAt(const QPoint& point) const {
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i)
        if (tabRect(i).contains(point)) return i;
    return std::nullopt;
}

void PillTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = theme_.colors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceBackground);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // Without a getter this is an invalid QVariant, so no tab holding a valid value is drawn as
    // selected.
    const QVariant selected = selection_.get ? selection_.get() : QVariant();
    for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
        const QRectF box = tabRect(i);
        const bool isSelected = tabs_[static_cast<size_t>(i)] == selected;
        if (isSelected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        const QString text = title_(tabs_[static_cast<size_t>(i)]);
        QFont font = scaledSystemFont(kPillFontSize);
        const qreal room = box.width() - 4;
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        // With room for 60, a text 80 wide is scaled by 0.75, so 11 points become 8.25. At 150
        // wide the factor would be 0.4; it is held at 0.6 and elidedText cuts the rest, measured
        // in the reduced font.
        if (natural > room && natural > 0)  // shrink first, down to 0.6, then cut off
            font.setPointSizeF(font.pointSizeF() * std::max(kMinimumScale, room / natural));
        p.setFont(font);
        p.setPen(isSelected ? QColor(Qt::white) : c.secondaryText);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(room)));
    }
}

// The tab under the pointer at the release counts, wherever the press was. The repaint reads the
// selection back, so a setter that keeps the old value leaves the old pill lit.
void PillTabs::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto index = tabAt(event->position().toPoint()); index && selection_.set) {
        selection_.set(tabs_[static_cast<size_t>(*index)]);
        QWidget::update();
    }
}

} // namespace vantorel
