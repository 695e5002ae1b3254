/*
 * Recolours live widgets by value: a colour found in a style sheet or in a widget's own palette is
 * looked up among the old theme's roles and swapped for the same role's new colour. The walk over
 * the widget tree chooses sheet or palette for each widget, and both ways end in the same lookup,
 * so a colour that matches no role stays as it is. Following a theme means remembering the colours
 * last carried, since those are what the next change has to find.
 */
#include "ui/ThemeCarry.h"

#include <memory>
#include <optional>

#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Order decides between roles that share a colour. In the dark palette secondaryBackground,
// tertiaryBackground and inputBackground are all 151619, so that colour is carried as
// secondaryBackground.
constexpr QColor ThemeColors::* kColourRoles[] = {
    &ThemeColors::primaryBackground, &ThemeColors::secondaryBackground, &ThemeColors::tertiaryBackground,
    &ThemeColors::surfaceBackground, &ThemeColors::cardBackground,      &ThemeColors::inputBackground,
    &ThemeColors::primaryText,       &ThemeColors::secondaryText,       &ThemeColors::tertiaryText,
    &ThemeColors::quaternaryText,    &ThemeColors::primaryBorder,       &ThemeColors::secondaryBorder,
    &ThemeColors::accent,            &ThemeColors::accentSecondary,     &ThemeColors::accentLight,
    &ThemeColors::hover,             &ThemeColors::selected,            &ThemeColors::disabled,
    &ThemeColors::overlayDark,       &ThemeColors::overlayLight,
};

// The new colour for an old one, matched on red, green and blue; the first role that had it wins.
std::optional<QColor> carriedColour(const QColor& old, const ThemeColors& from, const ThemeColors& to) {
    for (const auto role : kColourRoles) {
        const QColor& was = from.*role;
        if (was.rgb() != old.rgb()) continue;
        QColor now = to.*role;
        now.setAlpha(old.alpha());
        return now;
    }
    return std::nullopt;
}

// A colour a sheet names: "#rrggbb", "#aarrggbb", "rgb(r, g, b)" or "rgba(r, g, b, a)".
const QRegularExpression& sheetColour() {
    // Group 1 holds the hex digits, groups 2 to 4 the channels, group 5 the alpha with its leading
    // comma. The word boundary keeps a longer run of digits from matching by its first six.
    static const QRegularExpression colour(QStringLiteral(
        "#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b|rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(,[^)]*)?\\)"));
    return colour;
}

// Matches are sought in the original sheet and results go to a separate string, so a colour just
// written can't be matched again as another role.
QString carriedSheet(const QString& sheet, const ThemeColors& from, const ThemeColors& to) {
    QString out;
    qsizetype last = 0;
    for (auto it = sheetColour().globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        const QString token = match.captured(0);
        const bool isHex = token.startsWith(u'#');
        const QColor named = isHex ? QColor(token)
                                   : QColor(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
        const std::optional<QColor> now = carriedColour(named, from, to);
        // `last` stays put, so the unmatched token is copied with the text before the next
        // replacement or with the tail.
        if (!now) continue;
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        if (isHex) out += now->name(token.size() == 9 ? QColor::HexArgb : QColor::HexRgb);
        else
            out += QStringLiteral("rgba(%1, %2, %3%4)")
                       .arg(now->red())
                       .arg(now->green())
                       .arg(now->blue())
                       .arg(match.captured(5).isEmpty() ? QStringLiteral(", 1") : match.captured(5));
        last = match.capturedEnd();
    }
    if (last == 0) return sheet;
    out += QStringView(sheet).mid(last);
    return out;
}

// The palette's own colours (set on the widget, not inherited) carried over; none when it sets none.
std::optional<QPalette> carriedPalette(const QPalette& palette, const ThemeColors& from, const ThemeColors& to) {
    std::optional<QPalette> out;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            QPalette probe;
            // A fresh palette with one colour set has just that group and role in its resolve
            // mask, which shows whether `palette` sets the same one itself.
            probe.setColor(group, role, Qt::black);
            if (!(palette.resolveMask() & probe.resolveMask())) continue;
            const std::optional<QColor> now = carriedColour(palette.color(group, role), from, to);
            if (!now || *now == palette.color(group, role)) continue;
            if (!out) out = palette;
            out->setColor(group, role, *now);
        }
    return out;
}

} // namespace

void carryThemeColours(QWidget* root, const ThemeColors& from, const ThemeColors& to) {
    if (from == to) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // A part with a style sheet takes its palette from it: the sheet alone is carried.
        if (const QString sheet = widget->styleSheet(); !sheet.isEmpty()) {
            const QString carried = carriedSheet(sheet, from, to);
            if (carried != sheet) widget->setStyleSheet(carried);
        } else if (widget->testAttribute(Qt::WA_SetPalette)) {
            if (auto carried = carriedPalette(widget->palette(), from, to)) widget->setPalette(*carried);
        }
        widget->update();
    }
}

void followThemeInPlace(QWidget* window, ThemeManager& theme) {
    // Shared because the slot must overwrite it: a lambda's own copies are const, what the pointer
    // leads to is not. The slot carries first and stores after, or the old colours would be lost.
    auto shown = std::make_shared<ThemeColors>(theme.colors());
    QObject::connect(&theme, &ThemeManager::changed, window, [window, &theme, shown] {
        carryThemeColours(window, *shown, theme.colors());
        *shown = theme.colors();
    });
}

} // namespace vantorel
