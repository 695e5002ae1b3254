#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

#include "ui/Binding.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace vantorel {

class ThemeManager;

// One option of a row of option buttons: white on `selectedFill` while the binding holds it.
class SettingsOptionButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor textColor, selectedFill, fill;
    };
    SettingsOptionButton(QString option, Binding<QString> selection, std::function<QString(const QString&)> label,
                         Look look, QWidget* parent = nullptr);
    bool isSelectedOption() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString option_;
    Binding<QString> selection_;
    std::function<QString(const QString&)> label_;
    Look look_;
};

// Reads the bound number clamped into [low, high] (not a finite number reads as `low`); writes
// the value unchanged.
Binding<double> clampedBinding(Binding<double> value, double low, double high);

// The settings window's texts: a key in the chosen language, and one filled with ready-made texts.
QString l10n(const char* key);
QString l10nf(const char* key, const std::vector<QString>& arguments);
QString css(const QColor& color);

// The pieces a settings tab is made of: a scrolling column of titled sections of rows. Texts
// handed in are already in the chosen language; colours are the theme's at the time of building.
struct SettingsRows {
    // A scroll area whose column (returned) is padded 24 by 20 with 20 between sections.
    static QWidget* scrollingColumn(QVBoxLayout** column);
    // A section: the title in upper case, then its rows 12 apart.
    static QVBoxLayout* section(QVBoxLayout* column, const QString& title);
    // A row's band (padded 14 by 10, rounded 6, the tertiary background) holding `content`.
    static QFrame* card(QWidget* content = nullptr);
    // Title over detail; no detail line when it is empty.
    static QWidget* label(const QString& title, const QString& detail);
    static QLabel* text(const QString& text, int size, QFont::Weight weight, const QColor& color);
    // A symbol drawn as an icon of the icon theme, `pixels` square: a glyph such as a lock or a
    // warning sign is missing from many installed fonts and would show as an empty box.
    static QLabel* symbol(const QString& symbol, int pixels, const QColor& color);
    // `text` after its symbol, on one line that keeps the symbol at the text's first line.
    static QHBoxLayout* symbolLine(const QString& symbol, const QColor& color, QLabel* text);
    // Title and detail, then the kit's switch.
    static QFrame* toggleRow(const QString& title, const QString& detail, bool value, std::function<void(bool)> set);
    // Equal-width option buttons named "chip:<option>"; a label left empty is the option looked up.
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
