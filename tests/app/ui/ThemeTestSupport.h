/*
 * Helpers for tests that switch the theme while widgets exist. One stores a new mode and makes the
 * shared theme source read it; the other then walks a widget tree and reports colours left from
 * the previous palette. A caller needs the palettes from before and after the switch, and an empty
 * list means that no leftover was found.
 */
#pragma once

#include <set>

#include <QPalette>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include "services/SettingsManager.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeInputs.h"

namespace vantorel::test {

// As the application's start-up connects them: the kit reads the theme keys again.
inline void setTheme(const QString& mode) {
    SettingsManager::shared().setThemeMode(mode);
    // The stored mode must be written before the reload, which reads it. If a test has installed
    // another kind of source, the cast gives null and only the setting changes.
    if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
}

// The parts under `root` (itself included) whose style sheet or own palette still names a colour
// that only the old palette has: what a theme change left in the old theme.
inline QStringList oldThemeParts(QWidget* root, const ThemeColors& old, const ThemeColors& now) {
    // Compares fifteen neutral roles by RGB with alpha dropped. The accent is not among them, so a
    // stale accent goes unreported.
    const auto roles = [](const ThemeColors& c) {
        return std::set<QRgb>{c.primaryBackground.rgb(), c.secondaryBackground.rgb(), c.tertiaryBackground.rgb(),
                              c.surfaceBackground.rgb(), c.cardBackground.rgb(),      c.inputBackground.rgb(),
                              c.primaryText.rgb(),       c.secondaryText.rgb(),       c.tertiaryText.rgb(),
                              c.quaternaryText.rgb(),    c.primaryBorder.rgb(),       c.secondaryBorder.rgb(),
                              c.hover.rgb(),             c.selected.rgb(),            c.disabled.rgb()};
    };
    std::set<QRgb> left = roles(old);
    // A colour found in both palettes cannot be told apart, so it is not counted as old. With two
    // equal palettes the set is empty and nothing is ever reported.
    for (const QRgb kept : roles(now)) left.erase(kept);
    // A fully transparent colour paints nothing, so its RGB does not matter.
    const auto isOld = [&](const QColor& c) { return c.alpha() > 0 && left.contains(c.rgb()); };
    // Matches hex colours of six or eight digits and the first three numbers of rgb() or rgba().
    // Named colours and three-digit hex are passed over.
    static const QRegularExpression colour(QStringLiteral(
        "#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b|rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    QStringList parts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren returns descendants only, so the root is added by hand.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + "#" + widget->objectName();
        for (auto it = colour.globalMatch(widget->styleSheet()); it.hasNext();) {
            const auto match = it.next();
            // Qt reads eight hex digits as #AARRGGBB, so "#00ffffff" has alpha 0 and is skipped.
            // The rgb branch leaves out the alpha, so its colours count as opaque.
            const QColor named = match.captured(0).startsWith(u'#')
                                     ? QColor(match.captured(0))
                                     : QColor(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
            if (isOld(named)) parts << name + " sheet: " + widget->styleSheet().left(120);
        }
        // A style sheet sets its part's palette: its colours are checked above.
        if (!widget->styleSheet().isEmpty() || !widget->testAttribute(Qt::WA_SetPalette)) continue;
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                                QPalette::ButtonText}) {
            // Setting one role on an empty palette yields that role's bit in the resolve mask. A
            // widget whose mask lacks the bit has no colour set for the role, and is not blamed
            // for a default.
            QPalette probe;
            probe.setColor(QPalette::Active, role, Qt::black);
            if ((widget->palette().resolveMask() & probe.resolveMask()) && isOld(widget->palette().color(QPalette::Active, role)))
                parts << name + " palette " + widget->palette().color(QPalette::Active, role).name(QColor::HexArgb) + " role " + QString::number(role);
        }
    }
    return parts;
}

} // namespace vantorel::test
