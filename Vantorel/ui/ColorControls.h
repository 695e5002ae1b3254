#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QIcon>
#include <QString>
#include <QWidget>

#include "ui/Binding.h"

class QMenu;

namespace vantorel {

class ThemeManager;

// One selectable colour circle; selected shows a white ring around it.
class ColorSwatch final : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const QColor& color, int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    int size_;
    bool selected_ = false;
};

// A fixed-size colour well bound to a colour: a click opens the colour chooser (no opacity),
// and a chosen colour that differs is written back.
class CompactColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    CompactColorWell(Binding<QColor> color, int size, QWidget* parent = nullptr);
    // Takes the caller's current binding and shows its colour.
    void update(Binding<QColor> color);
    // What the chooser reports: written through the binding only when it differs.
    void choose(const QColor& color);
    QColor shown() const { return shown_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Binding<QColor> color_;
    QColor shown_;
    int size_;
};

// A row of ten colour circles bound to a hex text, with an optional well for any other colour.
// The ring follows the digits, not the spelling: "#2979FF" rings "2979ff".
class ColorSwatchPicker final : public QWidget {
    Q_OBJECT
public:
    static const std::vector<QString>& swatchHexes();

    ColorSwatchPicker(Binding<QString> selection, int diameter = 24, int spacing = 8, bool showsCustomPicker = true,
                      ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    void update(Binding<QString> selection);
    // The index of the ringed circle, if any.
    std::optional<int> ringedIndex() const; // for tests
    ColorSwatch* swatch(int index) const { return swatches_.at(static_cast<size_t>(index)); }
    CompactColorWell* customWell() const { return custom_; } // for tests

private:
    void refresh();
    Binding<QColor> customBinding();

    Binding<QString> selection_;
    ThemeManager& theme_;
    std::vector<ColorSwatch*> swatches_;
    CompactColorWell* custom_ = nullptr;
};

// "Stroke Color" with eight preset circles (the theme's accent and tertiary text at the ends)
// and a colour well, bound to a colour.
class ColorPickerControl final : public QWidget {
    Q_OBJECT
public:
    ColorPickerControl(Binding<QColor> selected, const QString& labelKey, ThemeManager* theme = nullptr,
                       QWidget* parent = nullptr);
    void update(Binding<QColor> selected);
    std::vector<QColor> presetColors() const;
    ColorSwatch* preset(int index) const { return presets_.at(static_cast<size_t>(index)); }

private:
    void refresh();

    Binding<QColor> selected_;
    ThemeManager& theme_;
    std::vector<ColorSwatch*> presets_;
    CompactColorWell* well_;
};

struct StarColor {
    const char* name;
    const char* hex;
};

// The eight named star colours, in menu order.
const std::vector<StarColor>& starColors();
// A star tinted in the colour of `hex` (the label colour when it doesn't convert), made once
// per text and kept in a bounded cache of recent texts.
QIcon starImage(const QString& hex);
inline constexpr int kStarImageCacheLimit = 64;
int starImageCacheSize(); // for tests
// Adds the named stars, a separator and "Gold (Default)" (picked as none) to `menu`.
void addStarColorItems(QMenu* menu, std::function<void(std::optional<QString>)> onPick);

} // namespace vantorel
