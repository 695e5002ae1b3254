/*
 * Measures and paints the face of a tag button. idealSize and paint add up the same constants and
 * share a per-thread cache of fonts and shaped text, so a face framed at its ideal size has just
 * the room its name needs. Both reach the cache through faceCache, which rebuilds it once the
 * theme inputs have changed. measureLayoutWidths hands BlueprintLayout functions built on
 * idealSize, and setShowButtonIcons runs it again after storing the choice and before announcing
 * the change.
 */
#include "screens/blueprints/ButtonFaces.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSettings>
#include <QStaticText>

#include "engines/blueprints/BlueprintLayout.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeInputs.h"

namespace vantorel {

namespace {

// Both idealSize and paint build on these; another value in just one of them would make names
// elide too early or leave stray space.
constexpr double kPadX = 16;
constexpr double kPadY = 10;
constexpr double kGap = 8;
constexpr double kIconSize = 11;
constexpr double kBadgePadX = 4;
constexpr double kBadgePadY = 1;

// A pair of hex digits, also "+f" or "-3" (a sign and one digit), as the colour parser reads them.
std::optional<int> hexPair(std::string_view pair) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // "+f" gives 15 and "-3" gives -3, so a channel can be negative. The pair must hold two
    // characters, which buttonTextColor ensures by its length check.
    if (pair[0] == '+' || pair[0] == '-') {
        const int d = digit(pair[1]);
        if (d < 0) return std::nullopt;
        return pair[0] == '-' ? -d : d;
    }
    const int hi = digit(pair[0]), lo = digit(pair[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return hi * 16 + lo;
}

// A missing hotkey and an empty one both become an empty string, which idealSize and paint take to
// mean no badge.
QString hotkeyText(const std::optional<std::string>& hotkey) {
    return hotkey ? QString::fromStdString(*hotkey) : QString();
}

// A canvas paints a few hundred faces a frame, most of whose cost was finding the two fonts and
// shaping the same labels again: both are kept until the user's font size changes.
struct FaceFonts {
    QFont name = scaledSystemFont(13, QFont::Medium);
    QFont badge = scaledSystemFont(10, QFont::DemiBold);
    QFontMetricsF nameMetrics{name};
    QFontMetricsF badgeMetrics{badge};
};

struct ShapedText {
    QStaticText text;
    double advance = 0;
};

// The tables are keyed by text alone, without the font: `names` may hold only text shaped in the
// name font and `badges` only text in the badge font, and both must be emptied when the fonts are
// rebuilt.
struct FaceCache {
    std::optional<FaceFonts> fonts;
    QHash<QString, ShapedText> names, badges;
    QPointer<ThemeInputSource> source;
    QMetaObject::Connection resetOnChange;
    // True while the running application's `destroyed` signal is connected, so that repeated calls
    // do not connect it again.
    bool releasedWithApplication = false;

    void clear() {
        fonts.reset();
        names.clear();
        badges.clear();
    }
};

FaceCache& faceCache() {
    thread_local FaceCache cache;
    ThemeInputSource* source = &ThemeInputSource::shared();
    if (!cache.releasedWithApplication) {
        // Fonts and shaped text must not outlive the application that made them.
        cache.releasedWithApplication = true;
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [&cache] {
            cache.clear();
            cache.releasedWithApplication = false;
        });
    }
    // A change of inputs only empties `fonts`; the shaped text is dropped here, on the next call.
    // Disconnecting first leaves one live connection, and clear() must come before emplace()
    // because it resets the fonts too.
    if (!cache.fonts || cache.source != source) {
        QObject::disconnect(cache.resetOnChange);
        cache.source = source;
        cache.resetOnChange = QObject::connect(source, &ThemeInputSource::inputsChanged, [&cache] { cache.fonts.reset(); });
        cache.clear();
        cache.fonts.emplace();
    }
    return cache;
}

// The returned reference holds only until the next call on the same table, which may insert an
// entry or, at 4096 entries, empty the table first.
const ShapedText& shaped(QHash<QString, ShapedText>& table, const QString& text, const QFont& font) {
    constexpr qsizetype kMostKept = 4096;
    auto it = table.find(text);
    if (it == table.end()) {
        if (table.size() >= kMostKept) table.clear();
        ShapedText entry{QStaticText(text), QFontMetricsF(font).horizontalAdvance(text)};
        // Without this, a name that looks like HTML would be drawn as rich text instead of as
        // typed.
        entry.text.setTextFormat(Qt::PlainText);
        // Does the layout ahead for this font; drawing the entry in another font would force it to
        // be done again.
        entry.text.prepare(QTransform(), font);
        it = table.insert(text, std::move(entry));
    }
    return *it;
}

} // namespace

QColor ButtonFace::buttonTextColor(const std::string& hex) {
    std::string digits;
    for (char c : hex)
        if (c != '#') digits.push_back(c);
    if (digits.size() != 6) return Qt::white;
    const auto r = hexPair(std::string_view(digits).substr(0, 2));
    const auto g = hexPair(std::string_view(digits).substr(2, 2));
    const auto b = hexPair(std::string_view(digits).substr(4, 2));
    if (!r || !g || !b) return Qt::white;
    // "#FFCC00" gives (0.299 * 255 + 0.587 * 204 + 0.114 * 0) / 255, about 0.77, hence black text.
    // Exactly 0.5 still gives white.
    const double luminance = (0.299 * *r + 0.587 * *g + 0.114 * *b) / 255.0;
    return luminance > 0.5 ? Qt::black : Qt::white;
}

bool ButtonFace::showButtonIcons() { return QSettings().value(kShowIconsKey, true).toBool(); }

void ButtonFace::setShowButtonIcons(bool on) {
    // The first explicit choice is stored even when it equals the default; after that, setting the
    // same value again does nothing.
    if (on == showButtonIcons() && QSettings().contains(kShowIconsKey)) return;
    // Stored before measuring, since the width functions read the choice back from the settings.
    QSettings().setValue(kShowIconsKey, on);
    measureLayoutWidths(); // unsized buttons are as wide as their face, icon or not
    emit ButtonFaceSetting::shared().showIconsChanged();
}

ButtonFaceSetting& ButtonFaceSetting::shared() {
    static ButtonFaceSetting setting;
    return setting;
}

void ButtonFace::measureLayoutWidths() {
    // A built-in name shows translated, and a blueprint laid out in one language is shown in the
    // others after a change of language: room for the stored name and each language's.
    const auto widest = [](const std::string& name, const std::string& color, const std::optional<std::string>& hotkey,
                           bool isMoment) {
        const bool icons = showButtonIcons();
        double width = ButtonFace{localizedText(name), color, hotkey, isMoment}.idealSize(icons).width();
        for (const char* locale : {"en", "fr", "es"})
            width = std::max(width, ButtonFace{AppLanguage::lookup(name, std::string(locale)), color, hotkey, isMoment}
                                        .idealSize(icons)
                                        .width());
        return width;
    };
    // The functions outlive this call, so they hold `widest` by copy. It reads the icon choice
    // each time it runs.
    BlueprintLayout::setFaceWidths({[widest](const MomentButton& b) { return widest(b.name, b.color, b.hotkey, true); },
                                    [widest](const LayerButton& b) { return widest(b.layerType, b.color, b.hotkey, false); }});
}

// With icons on, a name 50 wide and a key 8 wide give 32 + 50 + 19 + 24 = 125: padding, name, icon
// with gap, badge with gap. The name counts as a single line, and `fillWidth` plays no part.
QSizeF ButtonFace::idealSize(bool showIcons) const {
    auto& cache = faceCache();
    const FaceFonts& fonts = *cache.fonts;
    double width = kPadX * 2 + shaped(cache.names, QString::fromStdString(name), fonts.name).advance;
    double height = fonts.nameMetrics.height();
    if (showIcons) width += kIconSize + kGap;
    if (const QString key = hotkeyText(hotkey); !key.isEmpty()) {
        width += kGap + shaped(cache.badges, key, fonts.badge).advance + kBadgePadX * 2;
        height = std::max(height, fonts.badgeMetrics.height() + kBadgePadY * 2);
    }
    return {width, height + kPadY * 2};
}

void ButtonFace::paint(QPainter& painter, const QRectF& frame, bool showIcons) const {
    // Pen, brush, font and antialiasing all change below; the host gets its painter back as it
    // was.
    painter.save();
    auto& cache = faceCache();
    const FaceFonts& fonts = *cache.fonts;
    const QColor text = buttonTextColor(colorHex);
    const QString key = hotkeyText(hotkey);
    const QFontMetricsF& badgeMetrics = fonts.badgeMetrics;
    const double badgeWidth = key.isEmpty() ? 0 : shaped(cache.badges, key, fonts.badge).advance + kBadgePadX * 2;

    const QSizeF ideal = idealSize(showIcons);
    // An ideal width of 125 in a frame 200 wide starting at 0 leaves 93 of content, from 53.5 to
    // 146.5. The icon moves the name to 72.5, and a badge 16 wide ends the name at 122.5, exactly
    // the 50 it needs. A narrower frame takes the loss out of the name.
    const double contentWidth = std::min(ideal.width(), frame.width()) - kPadX * 2;
    double x = frame.center().x() - contentWidth / 2;
    if (fillWidth) x = frame.left() + kPadX;
    const double right = fillWidth ? frame.right() - kPadX : x + contentWidth;
    const double midY = frame.center().y();

    if (showIcons) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        const QRectF icon(x, midY - kIconSize / 2, kIconSize, kIconSize);
        if (isMoment) {
            QPainterPath diamond;
            diamond.moveTo(icon.center().x(), icon.top());
            diamond.lineTo(icon.right(), icon.center().y());
            diamond.lineTo(icon.center().x(), icon.bottom());
            diamond.lineTo(icon.left(), icon.center().y());
            diamond.closeSubpath();
            painter.drawPath(diamond);
        } else {
            painter.drawEllipse(icon.adjusted(1, 1, -1, -1));
        }
        x += kIconSize + kGap;
    }
    const double nameRight = key.isEmpty() ? right : right - badgeWidth - kGap;
    // In a very narrow frame the icon and badge can use up all the room; the width then stops at
    // zero instead of turning negative.
    QRectF nameRect(x, frame.top(), std::max(0.0, nameRight - x), frame.height());
    painter.setFont(fonts.name);
    painter.setPen(text);
    const QString label = QString::fromStdString(name);
    if (isMoment) {
        const ShapedText* shown = &shaped(cache.names, label, fonts.name);
        // A moment's name stays on one line and is elided. The shortened label is cached under its
        // own text, so repainting at the same width shapes nothing anew.
        if (shown->advance > nameRect.width())
            shown = &shaped(cache.names, fonts.nameMetrics.elidedText(label, Qt::ElideRight, nameRect.width()), fonts.name);
        painter.drawStaticText(QPointF(nameRect.left(), midY - fonts.nameMetrics.height() / 2), shown->text);
    } else {
        // A layer's name wraps inside the rectangle instead of being elided, so it is drawn
        // directly and not from the cache.
        painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
    }
    if (!key.isEmpty()) {
        const QRectF badge(right - badgeWidth, midY - (badgeMetrics.height() + kBadgePadY * 2) / 2, badgeWidth,
                           badgeMetrics.height() + kBadgePadY * 2);
        QColor fill = text;
        fill.setAlphaF(0.15);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 3, 3);
        QColor keyColor = text;
        keyColor.setAlphaF(0.6);
        painter.setPen(keyColor);
        painter.setFont(fonts.badge);
        const ShapedText& shownKey = shaped(cache.badges, key, fonts.badge);
        // Static text is placed by its top-left corner, so half the advance and half the font
        // height are taken off the badge's centre.
        painter.drawStaticText(QPointF(badge.center().x() - shownKey.advance / 2, badge.center().y() - badgeMetrics.height() / 2),
                               shownKey.text);
    }
    painter.restore();
}

} // namespace vantorel
