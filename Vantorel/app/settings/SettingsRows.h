#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QString>

#include "ui/ThemeColors.h"

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QCheckBox;

namespace vantorel {

QString l10n(const char* key);
QString l10nf(const char* key, const std::vector<QString>& arguments);
QString css(const QColor& color);

// Pieces every tab is made of: a scrolling column of titled sections of cards.
struct SettingsRows {
    // A scroll area whose column (returned) is padded 24 by 20 with 20 between sections.
    static QWidget* scrollingColumn(QVBoxLayout** column);
    // A section: the title in upper case, then its rows 12 apart.
    static QVBoxLayout* section(QVBoxLayout* column, const QString& title);
    // A card: padded 14 by 10 on the tertiary background, rounded 6.
    static QFrame* card(QWidget* content = nullptr);
    static QWidget* label(const QString& title, const QString& detail);
    static QLabel* text(const QString& text, int size, QFont::Weight weight, const QColor& color);
    // Title and detail, then a switch bound to `get`/`set`.
    static QFrame* toggleRow(const QString& title, const QString& detail, bool value, std::function<void(bool)> set);
    // Equal-width chips; the chip whose option equals `selected` is highlighted.
    static QWidget* chips(const std::vector<std::pair<QString, QString>>& optionsAndLabels, const QString& selected,
                          std::function<void(const QString&)> choose);
    static QFrame* chipRow(const QString& title, const QString& detail,
                           const std::vector<std::pair<QString, QString>>& optionsAndLabels, const QString& selected,
                           std::function<void(const QString&)> choose);
    // A value header and a slider over [minimum, maximum] in steps; reads clamp to the range.
    static QFrame* sliderRow(const QString& title, std::function<QString()> valueText, double value, double minimum,
                             double maximum, double step, std::function<void(double)> set);
    static QPushButton* plainButton(const QString& title, const QColor& background, const QColor& foreground);
    static QFrame* line(bool vertical = false);
};

} // namespace vantorel
