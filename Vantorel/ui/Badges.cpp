/*
 * Turns short reports and labels into widgets, and a dragged row's label into a pixmap. A report
 * is cut into typed lines, the inline markdown of each becomes a small set of HTML tags, and the
 * results are stacked as wrapping labels in one column. The badges and the loading view paint
 * themselves and read the theme's colours at paint time. The size hints of the badges repeat the
 * offsets used in their paint code, so the two must change together.
 */
#include "ui/Badges.h"

#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

QString trimmedSpacesAndTabs(const QString& line) {
    // On a line of blanks alone `begin` runs up to `end`, the second loop does nothing and the
    // result is empty, which parse() then skips.
    qsizetype begin = 0, end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t')) ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t')) --end;
    return line.mid(begin, end - begin);
}

// Inline markdown as rich text; a text the parser can't take stays plain.
QString inlineHtml(const QString& text) {
    QTextDocument document;
    // MarkdownNoHTML keeps HTML tags in the report from being read as markup; they are escaped
    // below and show as typed.
    document.setMarkdown(text, QTextDocument::MarkdownNoHTML);
    if (document.isEmpty() && !text.isEmpty()) return text.toHtmlEscaped();
    QString html;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Escaped before any tag is put round it, or the tags themselves would be escaped. The
            // wrapping goes from the inside out: a bold link ends up as an anchor holding the bold
            // text.
            QString piece = fragment.text().toHtmlEscaped();
            const QTextCharFormat format = fragment.charFormat();
            if (format.fontWeight() >= QFont::Bold) piece = "<b>" + piece + "</b>";
            if (format.fontItalic()) piece = "<i>" + piece + "</i>";
            if (format.fontFixedPitch()) piece = "<code>" + piece + "</code>";
            if (format.isAnchor()) piece = "<a href=\"" + format.anchorHref().toHtmlEscaped() + "\">" + piece + "</a>";
            html += piece;
        }
        // A label shows one report line, so several blocks are joined by a space rather than
        // broken apart.
        if (block.next().isValid()) html += ' ';
    }
    return html;
}

QLabel* styledLine(const QString& text, double size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(inlineHtml(text), parent);
    // inlineHtml escapes even plain text, so the format is set outright; guessing from the content
    // could show an escaped "&" in its escaped form.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(scaledSystemFont(size, weight));
    label->setOpenExternalLinks(true);
    setTextColor(label, colour);
    return label;
}

} // namespace

std::vector<ReportLine> ReportLine::parse(const QString& markdown) {
    std::vector<ReportLine> lines;
    for (const QString& raw : markdown.split(u'\n')) { // "\r\n" stays inside the line, as one character
        const QString line = trimmedSpacesAndTabs(raw);
        if (line.isEmpty()) continue;
        // The space is part of the mark: "## Plan" becomes a heading2 "Plan", while "#tag", "-5"
        // and "### x" stay text lines with their marks. A bullet with nothing after it has already
        // been trimmed to "-" and is text too.
        if (line.startsWith(u"# ")) lines.push_back({Kind::heading1, line.mid(2)});
        else if (line.startsWith(u"## ")) lines.push_back({Kind::heading2, line.mid(3)});
        else if (line.startsWith(u"- ")) lines.push_back({Kind::bullet, line.mid(2)});
        else lines.push_back({Kind::text, line});
    }
    return lines;
}

MarkdownReportText::MarkdownReportText(const QString& markdown, double baseSize, const QColor& textColor,
                                       const QColor& mutedColor, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const ReportLine& line : ReportLine::parse(markdown)) {
        switch (line.kind) {
        case ReportLine::Kind::heading1:
            // Headings grow from the base size: with a base of 12 they are 17 and 14.
            column->addWidget(styledLine(line.text, baseSize + 5, QFont::Bold, textColor, this));
            break;
        case ReportLine::Kind::heading2:
            column->addWidget(styledLine(line.text, baseSize + 2, QFont::DemiBold, textColor, this));
            break;
        case ReportLine::Kind::bullet: {
            auto* row = new QHBoxLayout();
            row->setSpacing(6);
            auto* bullet = new QLabel(QStringLiteral("\u2022"), this);
            setTextColor(bullet, mutedColor);
            bullet->setFont(scaledSystemFont(baseSize));
            // Aligned to the top so that the bullet stays beside the first line when the text
            // wraps; the stretch of 1 gives the text the remaining width.
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(styledLine(line.text, baseSize, QFont::Normal, textColor, this), 1);
            column->addLayout(row);
            break;
        }
        case ReportLine::Kind::text:
            column->addWidget(styledLine(line.text, baseSize, QFont::Normal, textColor, this));
            break;
        }
    }
    // Takes up spare height at the bottom, so the lines keep their spacing and stay at the top.
    column->addStretch(1);
}

MomentBadge::MomentBadge(const QString& colorHex, const QString& text, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), colorHex_(colorHex), text_(text), theme_(theme ? *theme : ThemeManager::shared()) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The size hint is measured with a scaled font, so the layout has to ask for it again.
    followTheme(this, theme_, [this] { updateGeometry(); });
}

QSize MomentBadge::sizeHint() const {
    const QFontMetrics m(scaledSystemFont(8, QFont::Medium));
    // Margin 5, dot 6, gap 3, the text, margin 5. A text 40 wide and 10 high gives 59 × 14.
    // paintEvent starts the text at 14 (5 + 6 + 3) and takes 19 off the width, the same sum with
    // the right margin.
    return {5 + 6 + 3 + m.horizontalAdvance(text_) + 5, std::max(6, m.height()) + 4};
}

void MomentBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme_.colors().primaryBorder);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    p.setBrush(HexColor::color(colorHex_));
    p.drawEllipse(QRectF(5, height() / 2.0 - 3, 6, 6));
    p.setPen(theme_.colors().secondaryText);
    p.setFont(scaledSystemFont(8, QFont::Medium));
    p.drawText(QRectF(14, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_);
}

MetadataBadge::MetadataBadge(const QString& icon, const QString& text, QColor foreground, QColor background,
                             bool showText, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), icon_(icon), text_(text), foreground_(foreground), background_(background), showText_(showText),
      theme_(theme ? *theme : ThemeManager::shared()) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    followTheme(this, theme_, [this] { updateGeometry(); });
}

QSize MetadataBadge::sizeHint() const {
    const QFontMetrics text(scaledSystemFont(8, QFont::Medium));
    // The symbol is as many pixels high as a size 7 font, so it scales with the text; paintEvent
    // must work out the same size.
    const int icon = QFontInfo(scaledSystemFont(7)).pixelSize();
    // The gap of 2 counts only with a text. For a symbol of 9 and a text 30 wide the badge is 51
    // wide, and 19 without the text.
    const int width = 5 + icon + (showText_ ? 2 + text.horizontalAdvance(text_) : 0) + 5;
    return {width, std::max(icon, showText_ ? text.height() : 0) + 4};
}

void MetadataBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid colour, the default argument, means the theme's own; choosing it here rather than
    // in the constructor lets it follow a theme change.
    const QColor fore = foreground_.isValid() ? foreground_ : theme_.colors().secondaryText;
    p.setPen(Qt::NoPen);
    p.setBrush(background_.isValid() ? background_ : theme_.colors().primaryBorder);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    const int iconSize = QFontInfo(scaledSystemFont(7)).pixelSize();
    const QPixmap icon = Symbols::tinted(icon_, iconSize, fore, devicePixelRatioF());
    if (!icon.isNull()) p.drawPixmap(QPointF(5, (height() - iconSize) / 2.0), icon);
    if (showText_) {
        p.setPen(fore);
        p.setFont(scaledSystemFont(8, QFont::Medium));
        p.drawText(QRectF(5 + iconSize + 2, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   text_);
    }
}

LoadingStateView::LoadingStateView(const QString& message, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), message_(message), theme_(theme ? *theme : ThemeManager::shared()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    startTimer(50);
    followTheme(this, theme_, [] {});
}

void LoadingStateView::timerEvent(QTimerEvent*) {
    // Twelve steps of 30 make a turn, at 50 ms each about 0.6 seconds. The remainder keeps the
    // angle between 0 and 330.
    angle_ = (angle_ + 30) % 360;
    update();
}

void LoadingStateView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = scaledSystemFont(12);
    const QFontMetrics metrics(font);
    const qreal spinner = 32 * 0.8; // drawn at 0.8 of the indicator's size
    const qreal total = spinner + 8 + metrics.height();
    // Centres spinner, gap and message as one block. With a text height of 15 the block is 48.6
    // high; in a height of 100 it starts at 25.7 and the spinner's centre is at 38.5.
    const QPointF centre(width() / 2.0, (height() - total) / 2.0 + spinner / 2);
    for (int i = 0; i < 12; ++i) {
        QColor tick = theme_.colors().accent;
        // At angle 0 tick 0 has alpha 0.15 and tick 11 about 0.93. Each step of 30 hands a tick's
        // alpha to the tick before it, which makes the ring seem to turn.
        tick.setAlphaF(static_cast<float>(0.15 + 0.85 * ((i * 30 + angle_) % 360) / 360.0));
        p.save();
        p.translate(centre);
        p.rotate(i * 30);
        p.setPen(QPen(tick, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -spinner / 2), QPointF(0, -spinner / 4));
        p.restore();
    }
    p.setPen(theme_.colors().tertiaryText);
    p.setFont(font);
    p.drawText(QRectF(0, centre.y() + spinner / 2 + 8, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               message_);
}

QPixmap reorderDragPreview(const QString& label, const QColor& accent, qreal devicePixelRatio) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(label) + 20, metrics.height() + 10);
    // Allocated in device pixels but drawn in logical ones once the ratio is set: a size of 100 ×
    // 25 at ratio 2 takes 200 × 50 pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the capsule are not painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    fill.setAlphaF(0.95f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), size.height() / 2.0, size.height() / 2.0);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter | Qt::TextSingleLine, label);
    return pixmap;
}

void showReorderDragPreview(QDrag& drag, const QString& label, const QWidget* source) {
    const QPixmap preview =
        reorderDragPreview(label, ThemeColors::current().accent, source ? source->devicePixelRatioF() : 1.0);
    drag.setPixmap(preview);
    // Measured in logical size; half the raw pixel width would put the pointer off centre at a
    // ratio above 1.
    drag.setHotSpot(QPoint(qRound(preview.deviceIndependentSize().width() / 2),
                           qRound(preview.deviceIndependentSize().height() / 2)));
}

} // namespace vantorel
