/*
 * Builds a fixed-width form over a private copy of an overlay configuration and reports edits to
 * its owner. A control's handler copies the stored configuration, changes its part and hands the
 * result to write, which stores it, brings the widgets into line and then calls onChange. The
 * handlers hang on activated and clicked, which Qt does not emit when code sets a value, so
 * updating the widgets never loops back into a write.
 */
#include "screens/video/VideoOverlayConfigPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

// The layer types are fixed here, because the switches are created once from them. The widgets
// start in their own default states, so the closing refresh is what makes them show the given
// configuration; onChange does not run during construction.
VideoOverlayConfigPanel::VideoOverlayConfigPanel(OverlayConfig config, std::vector<std::string> layerTypes,
                                                 QWidget* parent)
    : QWidget(parent), config_(std::move(config)), layerTypes_(std::move(layerTypes)) {
    const auto theme = ThemeColors::current();
    // A plain QWidget subclass paints a style sheet background only with this attribute set. The
    // object name below lets the background rule match the panel alone and not its children.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("overlayPanel"));
    setStyleSheet(QStringLiteral("#overlayPanel { background: %1; } QLabel, QCheckBox { color: %2; }")
                      .arg(theme.secondaryBackground.name(), theme.secondaryText.name()));
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(AppLanguage::string("Video Overlay"), this);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch();
    auto* close = new QPushButton(QStringLiteral("\u2715"), this);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto* positionRow = new QHBoxLayout();
    positionRow->addWidget(new QLabel(AppLanguage::string("Position"), this));
    positionRow->addStretch();
    position_ = new QComboBox(this);
    position_->addItem(AppLanguage::string("Top"));
    position_->addItem(AppLanguage::string("Bottom"));
    // Index 0 is Top because of the order of the addItem calls above, and refresh relies on the
    // same order. Choosing the entry already shown also emits activated, so onChange can run with
    // an unchanged value.
    connect(position_, &QComboBox::activated, this, [this](int index) {
        OverlayConfig next = config_;
        next.position = index == 0 ? OverlayConfig::OverlayPosition::top : OverlayConfig::OverlayPosition::bottom;
        write(next);
    });
    positionRow->addWidget(position_);
    column->addLayout(positionRow);
    labels_ = new QCheckBox(AppLanguage::string("Show Field Labels"), this);
    connect(labels_, &QCheckBox::clicked, this, [this](bool on) {
        OverlayConfig next = config_;
        next.showCategories = on;
        write(next);
    });
    column->addWidget(labels_);
    auto* fields = new QLabel(AppLanguage::string("FIELDS"), this);
    fields->setFont(scaledSystemFont(10, QFont::DemiBold));
    column->addWidget(fields);

    // The inner handler captures the key by value, as it outlives the string passed in. A layer
    // type "Press" is labelled "Press" but stored as "layer:Press", so a layer called "notes"
    // cannot collide with the built-in "notes" field.
    const auto addSwitch = [this, column](const std::string& key, const QString& label) {
        auto* box = new QCheckBox(label, this);
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) { setField(key, on); });
        column->addWidget(box);
        switches_.push_back({key, box});
    };
    addSwitch("moment", AppLanguage::string("Moment"));
    for (const auto& type : layerTypes_) addSwitch("layer:" + type, QString::fromStdString(type));
    addSwitch("notes", AppLanguage::string("Notes"));
    addSwitch("playerNotes", AppLanguage::string("Player Notes"));

    auto* bulk = new QHBoxLayout();
    auto* all = new QPushButton(AppLanguage::string("Show All"), this);
    auto* none = new QPushButton(AppLanguage::string("Hide All"), this);
    connect(all, &QPushButton::clicked, this, &VideoOverlayConfigPanel::showAll);
    connect(none, &QPushButton::clicked, this, &VideoOverlayConfigPanel::hideAll);
    bulk->addWidget(all);
    bulk->addStretch();
    bulk->addWidget(none);
    column->addLayout(bulk);
    refresh();
}

// The new value is stored before onChange runs, so a listener that reads config() already sees it.
// No comparison with the old value is made.
void VideoOverlayConfigPanel::write(OverlayConfig next) {
    config_ = std::move(next);
    refresh();
    if (onChange) onChange(config_);
}

void VideoOverlayConfigPanel::setField(const std::string& key, bool on) {
    OverlayConfig next = config_;
    if (on) next.fields.insert(key);
    else next.fields.erase(key);
    write(next);
}

// Collects the additions in one copy and writes once, so the listener gets a single change instead
// of one per field. The position is kept.
void VideoOverlayConfigPanel::showAll() {
    OverlayConfig next = config_;
    next.showCategories = true;
    next.fields.insert("moment");
    next.fields.insert("notes");
    for (const auto& type : layerTypes_) next.fields.insert("layer:" + type);
    write(next);
}

// Clears the whole set, including keys that have no switch here, and keeps the position. With no
// field left, VideoOverlayView paints nothing.
void VideoOverlayConfigPanel::hideAll() {
    OverlayConfig next = config_;
    next.showCategories = false;
    next.fields.clear();
    write(next);
}

void VideoOverlayConfigPanel::refresh() {
    // Any position other than top is shown as the second entry.
    position_->setCurrentIndex(config_.position == OverlayConfig::OverlayPosition::top ? 0 : 1);
    labels_->setChecked(config_.showCategories);
    for (const auto& [key, box] : switches_) box->setChecked(config_.fields.contains(key));
}

} // namespace vantorel
