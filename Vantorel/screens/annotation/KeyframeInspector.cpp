/*
 * Builds a card that edits one keyframe held by the AnnotationManager and stores none of its
 * values itself. The sliders, the reset button and the close button only call the manager. The
 * manager's change signals lead to refresh, which reads the values back into the sliders and the
 * time caption, so what is shown comes from the manager and not from the last drag. The same
 * refresh hides the card when no keyframe is chosen.
 */
#include "screens/annotation/KeyframeInspector.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "screens/annotation/toolbars/CurrentToolPanel.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// A labelled slider with the caption under it.
SliderControl* propertyRow(QVBoxLayout* column, const char* label, double min, double max, const char* caption,
                           QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* row = new QWidget(parent);
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* control = new SliderControl(label, min, max, 1000, row);
    stack->addWidget(control);
    auto* note = toolPanelCaption(AppLanguage::string(caption), 9, QFont::Medium, theme.quaternaryText, row);
    note->setWordWrap(true);
    stack->addWidget(note);
    column->addWidget(row);
    // Only the slider is handed back, because the caller has to fill it later. The row, its layout
    // and the caption belong to the Qt parent chain and go away with the card.
    return control;
}

} // namespace

KeyframeInspector::KeyframeInspector(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("keyframeInspector"));
    // A QWidget subclass does not paint a style sheet background by itself, so without this
    // attribute the card would have no plate.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    // The rule is bound to the object name, so the background stays on the card and does not
    // spread to its child widgets.
    setStyleSheet(QStringLiteral("#keyframeInspector { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(toolPanelCaption(AppLanguage::string("KEYFRAME"), 10, QFont::Bold, theme.quaternaryText, this));
    header->addStretch();
    time_ = toolPanelCaption(QString(), 10, QFont::Normal, theme.tertiaryText, this);
    header->addWidget(time_);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("keyframeInspectorClose"));
    close_->setText(QStringLiteral("✕"));
    close_->setAutoRaise(true);
    close_->setToolTip(AppLanguage::string("Stop editing this point"));
    header->addWidget(close_);
    column->addLayout(header);

    // Size is a factor, rotation is in degrees and fade is an opacity. Fade stops at 0.1, so this
    // slider cannot make the shape vanish altogether.
    size_ = propertyRow(column, "Size", 0.25, 3, "Grows or shrinks the shape at this moment", this);
    rotation_ = propertyRow(column, "Rotation", -180, 180, "Turns the shape about its centre", this);
    fade_ = propertyRow(column, "Fade", 0.1, 1, "Fades the shape at this moment", this);

    reset_ = new QPushButton(AppLanguage::string("Reset to plain"), this);
    reset_->setObjectName(QStringLiteral("keyframeInspectorReset"));
    reset_->setFont(scaledSystemFont(10, QFont::Medium));
    QColor plate = theme.secondaryBorder;
    plate.setAlphaF(0.4);
    // HexArgb is needed because the plain colour name drops the alpha just set, which would make
    // the plate opaque.
    reset_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 5px 0; border-radius: 5px; color: %1; background: %2; }")
                              .arg(theme.secondaryText.name(), plate.name(QColor::HexArgb)));
    reset_->setToolTip(AppLanguage::string("Back to full size, no rotation, no fade — the point keeps where it sits"));
    column->addWidget(reset_);

    // Closing does not hide the card directly: it clears the choice in the manager, and refresh
    // hides the card once it finds no keyframe.
    connect(close_, &QToolButton::clicked, this, [this] { manager_.setSelectedKeyframeId(std::nullopt); });
    connect(reset_, &QPushButton::clicked, this, [this] { manager_.resetSelectedKeyframe(); });
    size_->onChange = [this](double v) { manager_.setSelectedKeyframeScale(v); };
    rotation_->onChange = [this](double v) { manager_.setSelectedKeyframeRotation(v); };
    fade_->onChange = [this](double v) { manager_.setSelectedKeyframeOpacity(v); };
    // The entries of this list must share one pointer type, so a signal with a different signature
    // has to be connected on its own.
    for (auto signal : {&AnnotationManager::selectionChanged, &AnnotationManager::keyframeSelectionChanged,
                        &AnnotationManager::annotationsChanged})
        connect(&manager_, signal, this, &KeyframeInspector::refresh);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &KeyframeInspector::refresh);
    // Sets the visibility and the first values at once, without waiting for a signal.
    refresh();
}

void KeyframeInspector::refresh() {
    const auto chosen = manager_.selectedKeyframe();
    setVisible(chosen.has_value());
    // The getters below are read only while a keyframe is chosen. Without one the old texts and
    // values stay in the hidden card.
    if (!chosen) return;
    time_->setText(QString::fromStdString(AnnotationToolbarRules::keyframeTimeText(chosen->second.timestamp)));
    const double scale = manager_.selectedKeyframeScale();
    const double rotation = manager_.selectedKeyframeRotation();
    const double opacity = manager_.selectedKeyframeOpacity();
    size_->setValue(scale, QString::asprintf("%.2f×", scale));
    // Only the text is rounded: a rotation of 44.6 reads 45° while the slider keeps 44.6.
    rotation_->setValue(rotation, QStringLiteral("%1°").arg(std::lround(rotation)));
    // Rounding matters here, since 0.29 * 100 falls just under 29 in floating point and cutting it
    // off would show 28%.
    fade_->setValue(opacity, QStringLiteral("%1%").arg(std::lround(opacity * 100)));
}

} // namespace vantorel
