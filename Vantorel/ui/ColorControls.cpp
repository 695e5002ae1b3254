/*
 * Lets the user pick a colour from round swatches or from a small well that opens the colour
 * dialog, and offers star colours as menu items. The chosen value stays with the caller, behind a
 * Binding: a click on a swatch writes through it, then refresh() reads it back and sets the rings
 * and the well. Swatches are matched by their hex text rather than by QColor. Star icons are drawn
 * once and kept in a cache shared by the whole process, which drops the least recently used.
 */
#include "ui/ColorControls.h"

#include <list>
#include <unordered_map>

#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace vantorel {

namespace {

constexpr int kStarPoints = 13;
constexpr const char* kDefaultStarHex = "ffd700";

void ring(QPainter& p, const QRectF& circle, const QColor& color) {
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle.adjusted(-1, -1, 1, 1)); // a 2-point line centred on diameter + 2 fills out to + 4
}

// Recently used star images, the oldest dropped beyond the limit.
struct StarCache {
    std::list<QString> order; // most recent first
    // Each entry holds the iterator of its own key in `order`, so a hit can move the key without a
    // search. List iterators survive moves and the removal of other nodes; the two containers must
    // always hold the same keys.
    std::unordered_map<QString, std::pair<QIcon, std::list<QString>::iterator>> images;
};

StarCache& starCache() {
    static StarCache cache;
    return cache;
}

} // namespace

ColorSwatch::ColorSwatch(const QColor& color, int size, QWidget* parent)
    : QAbstractButton(parent), color_(color), size_(size) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ColorSwatch::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ColorSwatch::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// The 2 on each side of the circle are room for the ring: a circle of 20 sits in a 24 × 24 frame,
// which the ring fills to the edge.
QSize ColorSwatch::sizeHint() const { return {size_ + 4, size_ + 4}; }

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(circle);
    // The owner may set the ring's colour as a dynamic property. ColorSwatchPicker does;
    // ColorPickerControl does not, so its rings are white.
    if (selected_) ring(p, circle, property("ringColor").value<QColor>().isValid()
                                        ? property("ringColor").value<QColor>()
                                        : QColor(Qt::white));
}

CompactColorWell::CompactColorWell(Binding<QColor> color, int size, QWidget* parent)
    : QAbstractButton(parent), size_(size) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    update(std::move(color));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The dialog blocks until it is closed and gives an invalid colour on cancel, which leaves
        // the binding untouched.
        const QColor picked = QColorDialog::getColor(shown_, this);
        if (picked.isValid()) choose(picked);
    });
}

void CompactColorWell::update(Binding<QColor> color) {
    color_ = std::move(color);
    // Only reads the binding and never writes to it. Without a getter the colour is invalid, and
    // paintEvent shows that as black.
    const QColor bound = color_.get ? color_.get() : QColor();
    if (bound != shown_) {
        shown_ = bound;
        // Qualified because the update(Binding) overload hides the repainting one of QWidget.
        QWidget::update();
    }
}

void CompactColorWell::choose(const QColor& color) {
    // Drops any alpha, so the bound value is opaque after a pick.
    const QColor opaque = QColor(color.red(), color.green(), color.blue());
    if (opaque == shown_) return; // no echo of what is already bound
    shown_ = opaque;
    if (color_.set) color_.set(opaque);
    QWidget::update();
}

void CompactColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The conic ring marks it as a well rather than a swatch.
    QConicalGradient wheel(box.center(), 90);
    // Seven stops for six hues: i % 6 gives the last stop the hue of the first, so the ring closes
    // without a seam.
    for (int i = 0; i <= 6; ++i) wheel.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(i % 6) / 6.0f, 0.8f, 1.0f));
    p.setPen(Qt::NoPen);
    p.setBrush(wheel);
    p.drawEllipse(box);
    p.setBrush(shown_.isValid() ? shown_ : QColor(Qt::black));
    // The inset of 3 is the width of ring left showing: a well of 22 has a wheel 20 across and a
    // centre of 14.
    p.drawEllipse(box.adjusted(3, 3, -3, -3));
}

const std::vector<QString>& ColorSwatchPicker::swatchHexes() {
    static const std::vector<QString> hexes{"5adc8c", "ff5252", "ffd24c", "ff9800", "ff6f00",
                                            "2979ff", "03a9f4", "00bcd4", "9c27b0", "6b7b8d"};
    return hexes;
}

ColorSwatchPicker::ColorSwatchPicker(Binding<QString> selection, int diameter, int spacing, bool showsCustomPicker,
                                     ThemeManager* theme, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), theme_(theme ? *theme : ThemeManager::shared()) {
    // A narrow panel takes the swatches on to a second line rather than cutting them off.
    auto* row = new FlowLayout(this, spacing);
    // One swatch for each hex, in list order; refresh() relies on this when it pairs swatches_[i]
    // with swatchHexes()[i].
    for (const QString& hex : swatchHexes()) {
        auto* swatch = new ColorSwatch(HexColor::color(hex), diameter, this);
        setHoverTip(swatch, hex, /*isKey=*/false, &theme_);
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] {
            if (selection_.set) selection_.set(hex);
            refresh();
        });
        swatches_.push_back(swatch);
        row->addWidget(swatch);
    }
    if (showsCustomPicker) {
        // Centred on the swatches' line, a little apart from them.
        auto* holder = new QWidget(this);
        auto* centred = new QHBoxLayout(holder);
        centred->setContentsMargins(4, 0, 0, 0);
        custom_ = new CompactColorWell(customBinding(), diameter, holder);
        centred->addWidget(custom_, 0, Qt::AlignVCenter);
        // As high as a swatch's frame, so the well lines up with the circles. For a diameter of 20
        // the holder is 28 × 24: a left margin of 4, then 24 in which the well of 20 is placed.
        holder->setFixedSize(diameter + 4 + 4, diameter + 4);
        setHoverTip(custom_, localized("Custom colour"), true, &theme_);
        row->addWidget(holder);
    }
    followTheme(this, theme_, [this] { refresh(); });
}

// The well reads the selection as a colour and writes a pick as "#RRGGBB"; a colour without an
// sRGB form leaves the selection alone.
Binding<QColor> ColorSwatchPicker::customBinding() {
    // Both functions go through `this` and read selection_ when called, so they use whatever
    // binding update() stored last.
    return {[this] { return HexColor::color(selection_.get ? selection_.get() : QString()); },
            [this](QColor picked) {
                if (const auto hex = HexColor::hexString(picked); hex && selection_.set) {
                    selection_.set(*hex);
                    refresh();
                }
            }};
}

void ColorSwatchPicker::update(Binding<QString> selection) {
    selection_ = std::move(selection);
    refresh();
}

// Reads the state of the swatches, not the binding, so it is as fresh as the last refresh(). A
// colour that is not among the swatches gives nullopt.
std::optional<int> ColorSwatchPicker::ringedIndex() const {
    for (size_t i = 0; i < swatches_.size(); ++i)
        if (swatches_[i]->isSelected()) return static_cast<int>(i);
    return std::nullopt;
}

void ColorSwatchPicker::refresh() {
    const QString selected = HexColor::normalized(selection_.get ? selection_.get() : QString());
    for (size_t i = 0; i < swatches_.size(); ++i) {
        swatches_[i]->setProperty("ringColor", theme_.colors().primaryText);
        // Both sides are normalized so that they are compared in one form. An empty result, as
        // without a getter, must ring nothing, hence the separate test.
        swatches_[i]->setSelected(!selected.isEmpty() && selected == HexColor::normalized(swatchHexes()[i]));
    }
    if (custom_) custom_->update(customBinding());
}

ColorPickerControl::ColorPickerControl(Binding<QColor> selected, const QString& labelKey, ThemeManager* theme,
                                       QWidget* parent)
    : QWidget(parent), selected_(std::move(selected)), theme_(theme ? *theme : ThemeManager::shared()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    auto* title = new QLabel(AppLanguage::string("Stroke Color"), this);
    auto* label = new QLabel(labelKey.isEmpty() ? QString() : AppLanguage::string(labelKey.toUtf8().constData()), this);
    label->setObjectName(QStringLiteral("colorPickerNote"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setVisible(!labelKey.isEmpty());
    // Both share the row and wrap between words in a narrow panel rather than widen it.
    titleRow->addWidget(title, 1);
    titleRow->addWidget(label, 1);
    column->addLayout(titleRow);
    // A narrow panel takes the circles on to a second line rather than cutting them off. Each
    // swatch's frame holds 2 beside its circle for the ring, so 2 between frames leaves the
    // circles 6 apart, and the line fits the toolbar's 280-wide popover.
    auto* colours = new FlowLayout(nullptr, 2);
    // The count must match the length of presetColors(), which refresh() and the click handler
    // index with the same i. Black only fills in until refresh() sets the real colour.
    for (int i = 0; i < 8; ++i) {
        auto* swatch = new ColorSwatch(Qt::black, 20, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] {
            // Asked for at the click, so the theme's current accent is what gets written.
            if (selected_.set) selected_.set(presetColors()[static_cast<size_t>(i)]);
            refresh();
        });
        presets_.push_back(swatch);
        colours->addWidget(swatch);
    }
    // The well sits 18 past the last circle, centred on the swatches' line.
    auto* wellHolder = new QWidget(this);
    // 12 of space and a well of 22; placed at y = 1, the well is centred in a height of 24.
    wellHolder->setFixedSize(12 + 22, 24);
    well_ = new CompactColorWell(selected_, 22, wellHolder);
    well_->move(12, 1);
    // On one line the whole takes 8 × 24 for the frames, 8 × 2 for the gaps and 34 for the holder:
    // 242.
    colours->addWidget(wellHolder);
    column->addLayout(colours);
    followTheme(this, theme_, [this, title, label] {
        title->setFont(scaledSystemFont(11, QFont::DemiBold));
        label->setFont(scaledSystemFont(11, QFont::Medium));
        setTextColor(title, theme_.colors().tertiaryText);
        setTextColor(label, theme_.colors().quaternaryText);
        wrapByWords(title);
        wrapByWords(label);
        refresh();
    });
}

std::vector<QColor> ColorPickerControl::presetColors() const {
    const auto& c = theme_.colors();
    // The first and last presets change with the theme. A colour picked from them is stored as a
    // plain value, so after a theme change it may match no preset and nothing is ringed.
    return {c.accent,
            HexColor::color("ff5252"),
            HexColor::color("ff9800"),
            HexColor::color("f5c14e"),
            HexColor::color("5adc8c"),
            HexColor::color("00bcd4"),
            HexColor::color("9c27b0"),
            c.tertiaryText};
}

void ColorPickerControl::update(Binding<QColor> selected) {
    selected_ = std::move(selected);
    refresh();
}

void ColorPickerControl::refresh() {
    const auto colours = presetColors();
    const auto chosen = HexColor::hexString(selected_.get ? selected_.get() : QColor());
    for (size_t i = 0; i < presets_.size(); ++i) {
        presets_[i]->setColor(colours[i]);
        const auto hex = HexColor::hexString(colours[i]);
        // Both must have a hex form: two empty optionals would compare equal and ring a preset
        // that was not chosen.
        presets_[i]->setSelected(hex && chosen && *hex == *chosen);
    }
    well_->update(selected_);
}

const std::vector<StarColor>& starColors() {
    static const std::vector<StarColor> colours{{"Red", "ff5252"},   {"Orange", "ff9800"}, {"Yellow", "ffd700"},
                                                {"Green", "4caf50"}, {"Blue", "2979ff"},   {"Purple", "9c27b0"},
                                                {"White", "ffffff"}, {"Black", "000000"}};
    return colours;
}

QIcon starImage(const QString& hex) {
    auto& cache = starCache();
    if (auto it = cache.images.find(hex); it != cache.images.end()) {
        // splice moves the node itself, so the iterator stored in the map stays valid and needs no
        // update.
        cache.order.splice(cache.order.begin(), cache.order, it->second.second);
        return it->second.first;
    }
    const auto tint = HexColor::parse(hex);
    // A text that does not parse as a colour gives a star in the palette's text colour instead of
    // none.
    const QColor colour = tint ? *tint : QApplication::palette().color(QPalette::WindowText);
    const QPixmap star = Symbols::tinted(QStringLiteral("star.fill"), kStarPoints, colour, qApp->devicePixelRatio());
    if (star.isNull()) return {}; // no symbol: nothing to keep
    const QIcon icon(star);
    // Pushed first, because the map entry stores the iterator of this new front node.
    cache.order.push_front(hex);
    cache.images.emplace(hex, std::make_pair(icon, cache.order.begin()));
    while (cache.order.size() > static_cast<size_t>(kStarImageCacheLimit)) {
        // The map entry goes before the list node, since the key is read from that node.
        cache.images.erase(cache.order.back());
        cache.order.pop_back();
    }
    return icon;
}

int starImageCacheSize() { return static_cast<int>(starCache().images.size()); }

void addStarColorItems(QMenu* menu, std::function<void(std::optional<QString>)> onPick) {
    for (const auto& star : starColors()) {
        const QString hex = QString::fromLatin1(star.hex);
        // The callback is copied into each action, so it stays usable after this function returns.
        menu->addAction(starImage(hex), QString::fromLatin1(star.name), [onPick, hex] { onPick(hex); });
    }
    menu->addSeparator();
    // Looks the same as the "Yellow" star, which has the same hex, but reports nullopt, so the
    // caller can tell the default from a chosen yellow.
    menu->addAction(starImage(QString::fromLatin1(kDefaultStarHex)), AppLanguage::string("Gold (Default)"),
                    [onPick] { onPick(std::nullopt); });
}

} // namespace vantorel
