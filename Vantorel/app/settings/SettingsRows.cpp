/*
 * Builds the shared pieces of the settings tabs: text, cards, sections and rows with a switch,
 * chips or a slider. A tab starts with the scrolling column, adds sections to it and puts cards in
 * the sections. Rows keep no settings themselves: they take a starting value and pass each user
 * change to a callback. Widgets are created without a parent and get one when placed in a layout,
 * and colours are read from the theme at build time, so a later theme change needs a rebuild.
 */
#include "app/settings/SettingsRows.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "keys/KeyText.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

QString l10n(const char* key) { return QString::fromStdString(KeyText::string(key)); }

QString l10nf(const char* key, const std::vector<QString>& arguments) {
    std::vector<std::string> args;
    for (const auto& a : arguments) args.push_back(a.toStdString());
    return QString::fromStdString(KeyText::format(key, args));
}

// HexArgb keeps the alpha channel, which the plain form would drop: opaque (255, 82, 82) becomes
// "#ffff5252".
QString css(const QColor& color) { return color.name(QColor::HexArgb); }

QWidget* SettingsRows::scrollingColumn(QVBoxLayout** column) {
    auto* scroll = new QScrollArea;
    // Lets the content follow the viewport's width, so cards stretch and long text wraps instead
    // of keeping its initial size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the column's width the same whether or not a tab needs
    // scrolling.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setObjectName("settingsColumn");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    *column = layout;
    return scroll;
}

QLabel* SettingsRows::text(const QString& value, int size, QFont::Weight weight, const QColor& color) {
    auto* label = new QLabel(value);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(css(color)));
    // Wrapping is the default for titles and details; callers showing a short value turn it off
    // again.
    label->setWordWrap(true);
    return label;
}

// The returned layout already belongs to the column, so rows added to it later appear under this
// header.
QVBoxLayout* SettingsRows::section(QVBoxLayout* column, const QString& title) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    QLabel* header = text(title.toUpper(), 12, QFont::DemiBold, ThemeColors::current().tertiaryText);
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    header->setFont(font);
    layout->addWidget(header);
    column->addLayout(layout);
    return layout;
}

QFrame* SettingsRows::card(QWidget* content) {
    auto* frame = new QFrame;
    frame->setObjectName("settingsCard");
    // The object name in the selector limits the style to the card itself. QLabel derives from
    // QFrame, so a bare QFrame rule would also restyle the labels inside.
    frame->setStyleSheet(QString("QFrame#settingsCard { background: %1; border-radius: 6px; }")
                             .arg(css(ThemeColors::current().tertiaryBackground)));
    // Must stay a QVBoxLayout: callers cast the card's layout() to that type without a check when
    // they add a nested row.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    if (content) layout->addWidget(content);
    return frame;
}

QWidget* SettingsRows::label(const QString& title, const QString& detail) {
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    const ThemeColors p = ThemeColors::current();
    layout->addWidget(text(title, 13, QFont::Medium, p.primaryText));
    // An empty detail adds no label, so a row with only a title has no blank second line.
    if (!detail.isEmpty()) layout->addWidget(text(detail, 11, QFont::Normal, p.tertiaryText));
    return box;
}

QFrame* SettingsRows::toggleRow(const QString& title, const QString& detail, bool value, std::function<void(bool)> set) {
    QFrame* frame = card();
    auto* row = new QHBoxLayout;
    row->addWidget(label(title, detail), 1);
    auto* toggle = new QCheckBox;
    toggle->setAccessibleName(title);
    toggle->setChecked(value);
    toggle->setStyleSheet(QString("QCheckBox::indicator { width: 34px; height: 18px; border-radius: 9px; background: %1; }"
                                  "QCheckBox::indicator:checked { background: %2; }")
                              .arg(css(ThemeColors::current().surfaceBackground), css(ThemeColors::current().accent)));
    // Connected after setChecked above, so showing the stored value doesn't call set; only later
    // changes do.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [set = std::move(set)](bool on) { set(on); });
    row->addWidget(toggle);
    static_cast<QVBoxLayout*>(frame->layout())->addLayout(row);
    return frame;
}

QWidget* SettingsRows::chips(const std::vector<std::pair<QString, QString>>& optionsAndLabels, const QString& selected,
                             std::function<void(const QString&)> choose) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const ThemeColors p = ThemeColors::current();
    const QString on = QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 8px 4px; }")
                           .arg(css(p.accent));
    const QString off = QString("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 8px 4px; }")
                            .arg(css(p.surfaceBackground), css(p.tertiaryText));
    std::vector<QPushButton*> buttons;
    // Each pair is the stored option and its label. An empty label falls back to the option
    // itself, used as the translation key.
    for (const auto& [option, text] : optionsAndLabels) {
        auto* chip = new QPushButton(text.isEmpty() ? l10n(option.toUtf8().constData()) : text);
        chip->setObjectName("chip:" + option);
        chip->setFont(scaledSystemFont(11, QFont::DemiBold));
        chip->setCheckable(true);
        chip->setChecked(option == selected);
        chip->setStyleSheet(option == selected ? on : off);
        chip->setCursor(Qt::PointingHandCursor);
        row->addWidget(chip, 1);
        buttons.push_back(chip);
    }
    // A second loop, because each handler copies the button list and needs it complete; connecting
    // while the chips are being made would leave the later ones out.
    for (size_t i = 0; i < buttons.size(); ++i) {
        QObject::connect(buttons[i], &QPushButton::clicked, box, [buttons, i, optionsAndLabels, choose, on, off] {
            for (size_t j = 0; j < buttons.size(); ++j) {
                // A checkable button flips itself when clicked, so clicking the selected chip
                // would switch it off; this puts it back on. setChecked doesn't emit clicked, so
                // the handler doesn't run again.
                buttons[j]->setChecked(j == i);
                buttons[j]->setStyleSheet(j == i ? on : off);
            }
            // Called on every click, including one on the chip already selected.
            choose(optionsAndLabels[i].first);
        });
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

// The slider moves in whole positions that are mapped to values, so step must not be zero and
// maximum must not be below minimum. With 512 to 8192 in steps of 512 there are 15 steps, and a
// value of 2048 sits at position 3.
QFrame* SettingsRows::sliderRow(const QString& title, std::function<QString()> valueText, double value, double minimum,
                                double maximum, double step, std::function<void(double)> set) {
    QFrame* frame = card();
    const ThemeColors p = ThemeColors::current();
    auto* header = new QHBoxLayout;
    header->addWidget(text(title, 13, QFont::Medium, p.primaryText), 1);
    QLabel* valueLabel = text(valueText(), 11, QFont::DemiBold, p.accent);
    valueLabel->setObjectName("sliderValue");
    valueLabel->setWordWrap(false);
    header->addWidget(valueLabel);
    static_cast<QVBoxLayout*>(frame->layout())->addLayout(header);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(title);
    const int steps = static_cast<int>(std::lround((maximum - minimum) / step));
    slider->setRange(0, steps);
    // Reads clamp to the range; a value that is not finite reads as the lower end.
    const double shown = std::isfinite(value) ? std::clamp(value, minimum, maximum) : minimum;
    // A value between two steps shows at the nearest one: 3000 gives 4.86, so position 5, which
    // stands for 3072. The stored value stays 3000 until the slider moves, because the handler is
    // connected afterwards.
    slider->setValue(static_cast<int>(std::lround((shown - minimum) / step)));
    // Copies its captures because it outlives this call. The new value is set before valueText()
    // is asked, since that callback may read the setting back.
    QObject::connect(slider, &QSlider::valueChanged, slider, [=](int position) {
        set(minimum + position * step);
        valueLabel->setText(valueText());
    });
    frame->layout()->addWidget(slider);
    return frame;
}

QPushButton* SettingsRows::plainButton(const QString& title, const QColor& background, const QColor& foreground) {
    auto* button = new QPushButton(title);
    button->setFont(scaledSystemFont(11, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    // The disabled rule changes only the text colour; the background stays as given.
    button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 7px 14px; }"
                                  "QPushButton:disabled { color: %3; }")
                              .arg(css(background), css(foreground), css(ThemeColors::current().quaternaryText)));
    return button;
}

QFrame* SettingsRows::line(bool vertical) {
    auto* l = new QFrame;
    l->setFrameShape(QFrame::NoFrame);
    // With no frame shape, the line is just the widget's palette background, held to a thickness
    // of 1 below.
    l->setAutoFillBackground(true);
    QPalette palette = l->palette();
    palette.setColor(QPalette::Window, ThemeColors::current().primaryBorder);
    l->setPalette(palette);
    if (vertical) l->setFixedWidth(1);
    else l->setFixedHeight(1);
    return l;
}

} // namespace vantorel
