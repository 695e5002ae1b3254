/*
 * Builds the widgets that make up settings pages: scrolling columns, sections, cards and rows with
 * a switch, chips or a slider. The row builders take a starting value and a callback; toggles and
 * chips keep the current value in a shared pointer held by their binding, while a slider keeps it
 * as its position, and a change is passed on to the callback. Widgets are mostly returned without
 * a parent, so the caller has to put them into a layout, which then gives them an owner. Some
 * texts are restyled through followTheme, while others keep the colours they were built with.
 */
#include "ui/SettingsRows.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/CustomCheckbox.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

QLabel* text(const QString& shown, double size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(shown, parent);
    // Markup in a title or detail is shown as typed, where QLabel's automatic detection could read
    // it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaledSystemFont(size, weight));
    return label;
}

// The rounded band every settings row sits on.
class SettingsRowBand final : public QFrame {
public:
    explicit SettingsRowBand(ThemeManager& theme) : theme_(theme) { setObjectName(QStringLiteral("settingsCard")); }

protected:
    // Replaces QFrame's own painting, so no frame is drawn, and the colour is looked up at each
    // paint. The theme is held by reference and must outlive the band.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme_.colors().tertiaryBackground);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    ThemeManager& theme_;
};

QHBoxLayout* bandRow(QWidget* band) {
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(14, 10, 14, 10);
    return row;
}

// Title over detail, both shown as given; no detail line when `withDetail` is false.
QWidget* shownTitleDetail(const QString& title, const QString& detail, bool withDetail, ThemeManager& t) {
    auto* box = new QWidget();
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* head = text(title, 13, QFont::Medium, box);
    head->setWordWrap(true);
    column->addWidget(head);
    QLabel* sub = nullptr;
    if (withDetail) {
        sub = text(detail, 11, QFont::Normal, box);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    followTheme(box, t, [&t, head, sub] {
        // Fonts are set again along with the colours, because scaledSystemFont takes in the user's
        // size adjustment only at the moment of the call.
        head->setFont(scaledSystemFont(13, QFont::Medium));
        setTextColor(head, t.colors().primaryText);
        if (!sub) return;
        sub->setFont(scaledSystemFont(11));
        setTextColor(sub, t.colors().tertiaryText);
    });
    return box;
}

// A band holding a title and detail on the left and the kit's switch on the right.
QFrame* toggleBand(QWidget* titleDetail, Binding<bool> isOn, ThemeManager& t) {
    auto* band = new SettingsRowBand(t);
    auto* row = bandRow(band);
    // The text takes all the spare width and wraps within it, while the switch keeps its own size.
    row->addWidget(titleDetail, 1);
    row->addWidget(new CustomToggle(std::move(isOn), &t, band), 0, Qt::AlignVCenter);
    followTheme(band, t, [] {});
    return band;
}

} // namespace

SettingsOptionButton::SettingsOptionButton(QString option, Binding<QString> selection,
                                           std::function<QString(const QString&)> label, Look look, QWidget* parent)
    : QAbstractButton(parent), option_(std::move(option)), selection_(std::move(selection)), label_(std::move(label)),
      look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The button holds no checked state: a click writes its option to the binding, and painting
    // compares the two again. This update() repaints just this button, so the binding's setter has
    // to see to the others, as the one in chips() does.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (selection_.set) selection_.set(option_);
        update();
    });
}

// Without a getter the option never counts as selected.
bool SettingsOptionButton::isSelectedOption() const { return selection_.get && selection_.get() == option_; }

QSize SettingsOptionButton::sizeHint() const {
    const QFontMetrics m(look_.font);
    return {m.horizontalAdvance(label_(option_)) + 16, m.height() + 16};
}

void SettingsOptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelectedOption();
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? look_.selectedFill : look_.fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(selected ? QColor(Qt::white) : look_.textColor);
    p.setFont(look_.font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_(option_));
}

// Only reading is clamped; writes go straight to the original setter. With limits 0 and 10, a
// stored 12 reads as 10. The getter is called unchecked, and low must not exceed high, as
// std::clamp requires.
Binding<double> clampedBinding(Binding<double> value, double low, double high) {
    return Binding<double>{[value, low, high] {
                               const double v = value.get();
                               // std::clamp would hand NaN back unchanged, since comparisons with
                               // it are false. Infinities of either sign also read as the low end.
                               if (!std::isfinite(v)) return low;
                               return std::clamp(v, low, high);
                           },
                           value.set};
}

// ---- The settings window's tabs ----

// The application's catalogues first (they fall back to the core's), so that a settings text
// kept beside its screen's other texts is found too.
QString l10n(const char* key) { return AppLanguage::string(key); }

QString l10nf(const char* key, const std::vector<QString>& arguments) {
    std::vector<FormatArgument> args;
    for (const auto& a : arguments) args.emplace_back(a.toStdString());
    return AppLanguage::string(key, std::nullopt, args);
}

// The form #AARRGGBB keeps the alpha that the default name() drops: black with alpha 128 becomes
// #80000000.
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// Returns the scroll area and hands the layout for the rows back through `column`, which must not
// be null.
QWidget* SettingsRows::scrollingColumn(QVBoxLayout** column) {
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so word-wrapped labels reflow instead of running
    // off sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went with the content's height would change the width left for the texts
    // and wrap them anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setObjectName("settingsColumn");
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 20, 24, 20);
    // The rows keep to the top through a stretch below them, not an alignment: an aligned layout
    // is never given more height than its one-line hint, so wrapped texts (French, Spanish, a
    // larger font) would spill under the next card.
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    outer->addLayout(layout);
    outer->addStretch(1);
    scroll->setWidget(content);
    *column = layout;
    return scroll;
}

// The colour is fixed in the style sheet here, unlike in the titles made by label(), so a theme
// change takes a new label.
QLabel* SettingsRows::text(const QString& value, int size, QFont::Weight weight, const QColor& color) {
    auto* label = new QLabel(value);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(css(color)));
    label->setWordWrap(true);
    return label;
}

QLabel* SettingsRows::symbol(const QString& name, int pixels, const QColor& color) {
    auto* label = new QLabel;
    // The label has no window yet to ask for its pixel ratio, so the application's is used.
    label->setPixmap(Symbols::tinted(name, pixels, color, qApp ? qApp->devicePixelRatio() : 1.0));
    label->setFixedSize(pixels, pixels);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QHBoxLayout* SettingsRows::symbolLine(const QString& name, const QColor& color, QLabel* text) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->setContentsMargins(0, 0, 0, 0);
    // Sizes the symbol by the text's font: a line height of 18 gives 16 pixels, and one of 11
    // gives 10, the lower limit.
    const int pixels = std::max(10, text->fontMetrics().height() - 2);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    line->addWidget(symbol(name, pixels, color), 0, Qt::AlignTop);
    line->addWidget(text, 1);
    return line;
}

// Returns the inner layout for the section's rows, which lie 12 apart there; the distance between
// sections is the outer column's spacing.
QVBoxLayout* SettingsRows::section(QVBoxLayout* column, const QString& title) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    QLabel* header = text(title.toUpper(), 12, QFont::DemiBold, ThemeManager::shared().colors().tertiaryText);
    // Letter spacing can't be set through the label, so its font is copied, changed and put back.
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    header->setFont(font);
    layout->addWidget(header);
    column->addLayout(layout);
    return layout;
}

// The layout must stay a QVBoxLayout: chipRow and sliderRow append to it, and sliderRow casts to
// that type. Without content the card starts out empty.
QFrame* SettingsRows::card(QWidget* content) {
    auto* band = new SettingsRowBand(ThemeManager::shared());
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    if (content) layout->addWidget(content);
    return band;
}

QWidget* SettingsRows::label(const QString& title, const QString& detail) {
    return shownTitleDetail(title, detail, !detail.isEmpty(), ThemeManager::shared());
}

QFrame* SettingsRows::toggleRow(const QString& title, const QString& detail, bool value, std::function<void(bool)> set) {
    // Getter and setter are separate closures that live on after this call, so they share the
    // value through a pointer. The caller's own value is not read again, and a later change to it
    // doesn't show in the switch.
    auto isOn = std::make_shared<bool>(value);
    Binding<bool> binding{[isOn] { return *isOn; }, [isOn, set = std::move(set)](bool on) {
                              *isOn = on;
                              // The shared value is already new at this point, so a read through
                              // the binding during the callback agrees with it.
                              if (set) set(on);
                          }};
    QFrame* band = toggleBand(label(title, detail), std::move(binding), ThemeManager::shared());
    // toggleBand returns only the frame, so the switch is looked up inside it to be given the
    // row's title for assistive tools.
    if (auto* toggle = band->findChild<CustomToggle*>()) toggle->setAccessibleName(title);
    return band;
}

QWidget* SettingsRows::chips(const std::vector<std::pair<QString, QString>>& optionsAndLabels, const QString& selected,
                             std::function<void(const QString&)> choose) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const ThemeColors p = ThemeManager::shared().colors();
    const SettingsOptionButton::Look look{scaledSystemFont(11, QFont::DemiBold), p.tertiaryText, p.accent,
                                          p.surfaceBackground};
    // Each chip gets a copy of the binding below, but the copies share this one string, so picking
    // one option deselects the others.
    auto chosen = std::make_shared<QString>(selected);
    QPointer<QWidget> weakBox(box);
    Binding<QString> selection{[chosen] { return *chosen; }, [chosen, choose = std::move(choose), weakBox](QString option) {
                                   *chosen = option;
                                   if (weakBox) weakBox->update(); // every chip shows the new choice
                                   if (choose) choose(option);
                               }};
    // An empty label means that the option itself is the key to translate; a filled one is shown
    // as given, and an option not in the list is shown as it stands. The list is copied, since the
    // chips outlive the caller's argument.
    const auto labelOf = [optionsAndLabels](const QString& option) {
        for (const auto& [key, shown] : optionsAndLabels)
            if (key == option) return shown.isEmpty() ? l10n(option.toUtf8().constData()) : shown;
        return option;
    };
    for (const auto& [option, shown] : optionsAndLabels) {
        auto* chip = new SettingsOptionButton(option, selection, labelOf, look, box);
        chip->setObjectName("chip:" + option);
        chip->setAccessibleName(labelOf(option));
        // Equal stretch factors let the chips share the spare width evenly.
        row->addWidget(chip, 1);
    }
    return box;
}

QFrame* SettingsRows::chipRow(const QString& title, const QString& detail,
                              const std::vector<std::pair<QString, QString>>& optionsAndLabels, const QString& selected,
                              std::function<void(const QString&)> choose) {
    QFrame* frame = card(label(title, detail));
    frame->layout()->addWidget(chips(optionsAndLabels, selected, std::move(choose)));
    return frame;
}

QFrame* SettingsRows::sliderRow(const QString& title, std::function<QString()> valueText, double value, double minimum,
                                double maximum, double step, std::function<void(double)> set) {
    QFrame* frame = card();
    const ThemeColors p = ThemeManager::shared().colors();
    auto* header = new QHBoxLayout;
    header->addWidget(text(title, 13, QFont::Medium, p.primaryText), 1);
    QLabel* valueLabel = text(valueText(), 11, QFont::DemiBold, p.accent);
    valueLabel->setObjectName("sliderValue");
    valueLabel->setWordWrap(false);
    header->addWidget(valueLabel);
    static_cast<QVBoxLayout*>(frame->layout())->addLayout(header);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(title);
    // QSlider counts in integers, so a position is a number of steps from the minimum: 0.5 to 2 by
    // 0.25 gives positions 0 to 6. Rounding matters, as 0.3 / 0.1 comes out just below 3 and a
    // plain cast would lose a step. `step` must not be 0.
    const int steps = static_cast<int>(std::lround((maximum - minimum) / step));
    slider->setRange(0, steps);
    const double shown = clampedBinding({[value] { return value; }, {}}, minimum, maximum).get();
    // A start value between two steps goes to the nearest: 1.1 in that range is 2.4 steps, so the
    // slider stands at 2, which means 1.0.
    slider->setValue(static_cast<int>(std::lround((shown - minimum) / step)));
    // Connected after the start value is set, so building the row doesn't call `set`.
    QObject::connect(slider, &QSlider::valueChanged, slider, [=](int position) {
        set(minimum + position * step);
        // Asked for after `set` has run, so valueText can read the value just stored.
        valueLabel->setText(valueText());
    });
    frame->layout()->addWidget(slider);
    return frame;
}

QPushButton* SettingsRows::plainButton(const QString& title, const QColor& background, const QColor& foreground) {
    auto* button = new QPushButton(title);
    button->setFont(scaledSystemFont(11, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 7px 14px; }"
                                  "QPushButton:disabled { color: %3; }")
                              .arg(css(background), css(foreground), css(ThemeManager::shared().colors().quaternaryText)));
    return button;
}

QFrame* SettingsRows::line(bool vertical) {
    auto* l = new QFrame;
    l->setFrameShape(QFrame::NoFrame);
    // The line is the widget's own background: without this flag, the palette colour set below
    // would not be filled in.
    l->setAutoFillBackground(true);
    QPalette palette = l->palette();
    palette.setColor(QPalette::Window, ThemeManager::shared().colors().primaryBorder);
    l->setPalette(palette);
    // Only the thickness is fixed; the length is left to the layout.
    if (vertical) l->setFixedWidth(1);
    else l->setFixedHeight(1);
    return l;
}

} // namespace vantorel
