/*
 * Paints the export sheet's cards, rows, chips and switches by hand on top of QAbstractButton,
 * which supplies the click handling. Cards, rows and chips keep a copy of the selection that
 * changes when the owner calls their setter, not when they are clicked. The switch relies on the
 * button's own checked state and adds an animation for its knob. Each size hint measures with the
 * same font and paddings as the matching paint code, so the two have to be changed together.
 */
#include "screens/export/ExportOptionControls.h"

#include <algorithm>

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// Rendered at the box's height and the device's pixel ratio, so it stays sharp on dense screens.
// The pixmap is stretched to fill the box; a null one leaves the box empty.
void drawSymbol(QPainter& painter, const QString& symbol, const QRect& box, const QColor& color) {
    const QPixmap pixmap = Symbols::tinted(symbol, box.height(), color, painter.device()->devicePixelRatioF());
    if (!pixmap.isNull()) painter.drawPixmap(box, pixmap);
}

} // namespace

// ---- FormatOptionCard ----

FormatOptionCard::FormatOptionCard(VideoExportFormat format, QWidget* parent) : QAbstractButton(parent), format_(format) {
    setCursor(Qt::PointingHandCursor);
    setText(cardText(format));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString FormatOptionCard::cardText(VideoExportFormat format) {
    // Keeps the part before the first space: "One Two" gives "One", and a name without a space
    // stays whole.
    const std::string word = QString::fromStdString(toString(format)).section(QLatin1Char(' '), 0, 0).toStdString();
    return QString::fromStdString(AppLanguage::lookup(word));
}

QString FormatOptionCard::symbol(VideoExportFormat format) {
    switch (format) {
    case VideoExportFormat::video: return QStringLiteral("film");
    case VideoExportFormat::playlistFile: return QStringLiteral("tray.and.arrow.up");
    case VideoExportFormat::xml: return QStringLiteral("doc.text");
    case VideoExportFormat::csv: return QStringLiteral("tablecells");
    case VideoExportFormat::json: return QStringLiteral("curlybraces");
    case VideoExportFormat::pdf: return QStringLiteral("doc.richtext");
    }
    // Reached only by a value not listed above. Without a default label, compilers can warn when a
    // new format has no symbol.
    return {};
}

void FormatOptionCard::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QSize FormatOptionCard::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(10, QFont::Medium));
    // The height adds up as padding, symbol, gap, text line and padding. A text 50 wide gives 66;
    // one 30 wide gives the minimum of 60, not 46.
    return {qMax(60, metrics.horizontalAdvance(text()) + 16), 10 + 16 + 6 + metrics.height() + 10};
}

void FormatOptionCard::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the width of the 1.5 pen: a stroke is centred on its path, so without this inset the
    // widget's edge would cut off its outer half.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    fillRounded(painter, frame, 6, selected_ ? withAlpha(theme.accent, 0.12) : theme.secondaryBackground);
    if (selected_) {
        painter.setPen(QPen(theme.accent, 1.5));
        painter.drawRoundedRect(frame, 6, 6);
    }
    const QFont font = scaledSystemFont(10, QFont::Medium);
    const QFontMetrics metrics(font);
    const int blockHeight = 16 + 6 + metrics.height();
    // Spare height is split above and below the block. At a height of 60 with a 12 high text line,
    // the block is 34, the symbol starts at 13 and the text at 13 + 22 = 35.
    const int top = (height() - blockHeight) / 2;
    drawSymbol(painter, symbol(format_), QRect(width() / 2 - 8, top, 16, 16),
               selected_ ? theme.accent : theme.secondaryText);
    painter.setFont(font);
    painter.setPen(selected_ ? theme.primaryText : theme.tertiaryText);
    painter.drawText(QRect(0, top + 22, width(), metrics.height()), Qt::AlignCenter, text());
}

// ---- ContentOptionRow ----

ContentOptionRow::ContentOptionRow(ExportContent content, QWidget* parent) : QAbstractButton(parent), content_(content) {
    setCursor(Qt::PointingHandCursor);
    setText(QString::fromStdString(AppLanguage::lookup(toString(content))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

// The circle starts at 10 and is 14 wide, then comes a gap of 10. shownNote() and paintEvent()
// share both constants, so the room measured for a note matches the room painted.
constexpr int kContentTextLeft = 34;
constexpr int kContentRowInset = 10;

QFont contentNameFont() { return scaledSystemFont(12, QFont::Medium); }
QFont contentNoteFont() { return scaledSystemFont(10); }

} // namespace

// Updates the row's data and doesn't make the widget visible; it hides QWidget::show() for calls
// on this type. When a note is given, the count is stored but not painted. An absent note also
// clears the old tip.
void ContentOptionRow::show(bool selected, int count, std::optional<QString> note) {
    selected_ = selected;
    count_ = count;
    note_ = std::move(note);
    setToolTip(note_.value_or(QString()));
    update();
}

QString ContentOptionRow::shownNote() const {
    if (!note_) return {};
    // The name gets its full width first and the note takes the rest. In a row 300 wide with a
    // name of 100, the name's side ends at 144 and 146 are left; a narrower row can't push the
    // room below 0.
    const int nameRight = kContentTextLeft + QFontMetrics(contentNameFont()).horizontalAdvance(text()) + kContentRowInset;
    const int room = std::max(0, width() - kContentRowInset - nameRight);
    return QFontMetrics(contentNoteFont()).elidedText(*note_, Qt::ElideRight, room);
}

QSize ContentOptionRow::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(12, QFont::Medium));
    return {240, qMax(metrics.height(), 16) + 16};
}

void ContentOptionRow::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) fillRounded(painter, rect(), 5, withAlpha(theme.accent, 0.08));
    const int middle = height() / 2;
    drawSymbol(painter, selected_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
               QRect(10, middle - 7, 14, 14), selected_ ? theme.accent : theme.tertiaryText);

    // The edge where the name has to stop. Each branch draws against it, then moves it left: in a
    // row 300 wide, a number 14 wide puts the badge at 262 and the edge at 252.
    int right = width() - kContentRowInset;
    if (note_) {
        const QFont noteFont = contentNoteFont();
        const QString shown = shownNote();
        painter.setFont(noteFont);
        painter.setPen(theme.tertiaryText);
        // Measured on the elided text, so the name gives up only what the note really takes.
        const int noteWidth = QFontMetrics(noteFont).horizontalAdvance(shown);
        painter.drawText(QRect(right - noteWidth, 0, noteWidth, height()), Qt::AlignVCenter | Qt::AlignRight, shown);
        right -= noteWidth + kContentRowInset;
    } else {
        const QFont badgeFont = scaledSystemFont(11, QFont::DemiBold);
        const QFontMetrics metrics(badgeFont);
        const QString number = QString::number(count_);
        const QRect badge(right - metrics.horizontalAdvance(number) - 14, middle - metrics.height() / 2 - 3,
                          metrics.horizontalAdvance(number) + 14, metrics.height() + 6);
        fillRounded(painter, badge, 4, theme.tertiaryBackground);
        painter.setFont(badgeFont);
        painter.setPen(theme.tertiaryText);
        painter.drawText(badge, Qt::AlignCenter, number);
        right = badge.left() - 10;
    }
    painter.setFont(contentNameFont());
    painter.setPen(theme.primaryText);
    painter.drawText(QRect(kContentTextLeft, 0, qMax(0, right - kContentTextLeft), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- QualityButton ----

QualityButton::QualityButton(VideoQuality quality, QWidget* parent) : QAbstractButton(parent), quality_(quality) {
    setCursor(Qt::PointingHandCursor);
    setText(chipLabel(quality));
}

// Fixed labels that skip the language lookup, unlike the cards and rows.
QString QualityButton::chipLabel(VideoQuality quality) {
    switch (quality) {
    case VideoQuality::high: return QStringLiteral("1080p");
    case VideoQuality::medium: return QStringLiteral("720p");
    case VideoQuality::low: return QStringLiteral("480p");
    case VideoQuality::original: return QStringLiteral("Original");
    }
    return {};
}

void QualityButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QSize QualityButton::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(11, QFont::Medium));
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 12};
}

void QualityButton::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect(), 5, selected_ ? theme.accent : theme.secondaryBackground);
    painter.setFont(scaledSystemFont(11, QFont::Medium));
    painter.setPen(selected_ ? QColor(Qt::white) : theme.primaryText);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- CompactToggle ----

CompactToggle::CompactToggle(const char* labelKey, QString icon, QWidget* parent)
    : QAbstractButton(parent), label_(AppLanguage::string(labelKey)), icon_(std::move(icon)) {
    // Being checkable makes the base class flip the state on a click and emit `toggled`, which
    // starts the slide below.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setText(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A spring of 0.3 s that barely overshoots.
    knob_.setDuration(300);
    knob_.setEasingCurve(QEasingCurve::OutBack);
    knob_.setStartValue(0.0);
    knob_.setEndValue(0.0);
    connect(&knob_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        knob_.stop();
        // Starts from where the knob is now, so a second click in mid-slide turns it round without
        // a jump: switched off at 0.6, it runs from 0.6 to 0.
        knob_.setStartValue(knob_.currentValue().isValid() ? knob_.currentValue() : QVariant(on ? 0.0 : 1.0));
        knob_.setEndValue(on ? 1.0 : 0.0);
        knob_.start();
    });
}

void CompactToggle::setIcon(QString icon) {
    icon_ = std::move(icon);
    update();
}

void CompactToggle::setOn(bool on) {
    // setChecked() would emit `toggled`, which would start the slide and reach the owner as if the
    // user had flipped the switch.
    const QSignalBlocker block(this);
    setChecked(on);
    knob_.stop();
    // Both ends go to the resting place, so the next click slides from there.
    knob_.setStartValue(on ? 1.0 : 0.0);
    knob_.setEndValue(on ? 1.0 : 0.0);
    update();
}

QSize CompactToggle::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(12));
    return {240, qMax(metrics.height(), 20) + 14};
}

void CompactToggle::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int middle = height() / 2;
    drawSymbol(painter, icon_, QRect(10, middle - 7, 14, 14), theme.secondaryText);
    painter.setFont(scaledSystemFont(12));
    painter.setPen(theme.primaryText);
    // The 54 on the right is the track's 34 with a gap of 10 on either side.
    painter.drawText(QRect(34, 0, width() - 34 - 54, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);

    // The animation's value counts only while it runs; at rest the checked state decides.
    const double position = knob_.state() == QAbstractAnimation::Running ? knob_.currentValue().toDouble()
                                                                         : (isChecked() ? 1.0 : 0.0);
    const QRectF track(width() - 10 - 34, middle - 10, 34, 20);
    QColor fill = theme.tertiaryBackground;
    const QColor on = theme.accent;
    // The easing curve overshoots its ends, which would push the colour channels past the two
    // theme colours. The knob keeps the unclamped position so that the overshoot shows.
    const double mix = std::clamp(position, 0.0, 1.0);
    fill = QColor::fromRgbF(fill.redF() + (on.redF() - fill.redF()) * mix, fill.greenF() + (on.greenF() - fill.greenF()) * mix,
                            fill.blueF() + (on.blueF() - fill.blueF()) * mix);
    fillRounded(painter, track, 10, fill);
    // Within the track of 34, the centre goes from 10 to 24. With a radius of 8, that leaves 2
    // free at either end.
    const double centre = track.center().x() - 7 + 14 * position;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(centre, track.center().y()), 8, 8);
}

} // namespace vantorel
