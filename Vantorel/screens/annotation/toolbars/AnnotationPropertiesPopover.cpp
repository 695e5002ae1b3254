/*
 * Builds a popup column of captioned controls that edit the selected annotation and the manager's
 * active style. The controls read their values from AnnotationManager when they are built and
 * write straight back to it. Chips, swatches and buttons then rebuild the whole column to show the
 * new state, while sliders only refresh their label in place. A change of selection also rebuilds,
 * one event loop turn later. The text box, shown for text drawings, joins a run of typing into one
 * edit and reports Return through a callback.
 */
#include "screens/annotation/toolbars/AnnotationPropertiesPopover.h"

#include <cmath>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/AnnotationManager.h"
#include "records/TimeFormat.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "court/CourtRules.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RunTimedAnnotation.h"
#include "screens/annotation/toolbars/AnnotationTextField.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "services/AppLanguage.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

using PopoverProperty = StyleEditCoalescer::Property;

QString popoverChipStyle(bool selected, const ThemeColors& theme) {
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 5px; padding: 4px 8px; }")
        .arg(selected ? QStringLiteral("white") : theme.secondaryText.name(),
             selected ? theme.accent.name() : theme.secondaryBorder.name());
}

QHBoxLayout* popoverRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QFrame* popoverDivider(const ThemeColors& theme) {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBorder.name()));
    return line;
}

} // namespace

// The strings carry no leading #: the style sheet puts it in front, and the active colour is
// stripped of it before the two are compared.
const std::vector<const char*>& AnnotationPropertiesPopover::swatches() {
    static const std::vector<const char*> list = {"2979ff", "ff5252", "27c46d", "ff9800", "f5c14e", "9c27b0"};
    return list;
}

const std::vector<double>& AnnotationPropertiesPopover::thicknesses() {
    static const std::vector<double> list = {2, 4, 6, 8};
    return list;
}

// Must be created with new, since closing deletes it. Whoever keeps a pointer to it across a close
// needs a QPointer, as the callbacks below do.
AnnotationPropertiesPopover::AnnotationPropertiesPopover(AnnotationManager& manager, bool focusesText, QWidget* anchor)
    : QFrame(anchor, Qt::Popup), manager_(manager), focusesText_(focusesText) {
    setObjectName(QStringLiteral("annotationPropertiesPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kWidth);
    const ThemeColors theme = ThemeColors::current();
    // The selector names this object, so the border and background stay on the frame; a bare rule
    // would pass down to the child widgets as well.
    setStyleSheet(QStringLiteral("#annotationPropertiesPopover { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(theme.secondaryBackground.name(), theme.secondaryBorder.name()));
    setCursor(Qt::ArrowCursor);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 14, 14, 14);
    column_->setSpacing(12);
    // Needs column_ in place. The distance actions are still empty at this point, so the buttons
    // that depend on them first appear when setDistanceActions rebuilds.
    rebuild();
    // With this as the context object, the connection and the delayed call both end with the
    // popover, so neither can run on a deleted one.
    connect(&manager_, &AnnotationManager::selectionChanged, this, [this] {
        // Rebuilt a turn later: the control that changed the selection may still be running.
        QTimer::singleShot(0, this, &AnnotationPropertiesPopover::rebuild);
    });
}

void AnnotationPropertiesPopover::showAt(QPoint global) {
    // Comes first because the placement below works from the final width and height.
    adjustSize();
    // Starts 12 to the right of the point and centred on it vertically, and flips to the left side
    // when that runs off the screen. With a width of 200, a right edge at 1919 and a point at x
    // 1800, 1812 + 200 is 2012, so x becomes 1800 - 200 - 12 = 1588.
    QPoint at = global + QPoint(12, -height() / 2);
    if (const QScreen* screen = QGuiApplication::screenAt(global)) {
        const QRect area = screen->availableGeometry();
        if (at.x() + width() > area.right()) at.setX(global.x() - width() - 12);
        // The inner max covers a popover taller than the screen. There bottom - height lies above
        // the top, and std::clamp is undefined when its upper bound is below its lower one; with
        // the max, the popover lines up with the top edge.
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    if (text_ && focusesText_) text_->setFocus();
}

QWidget* AnnotationPropertiesPopover::caption(const QString& key) {
    // Upper case is applied after the lookup, so the key must be given exactly as the translations
    // know it.
    auto* label = new QLabel(AppLanguage::string(key.toUtf8().constData()).toUpper());
    label->setFont(scaledSystemFont(8, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    return label;
}

// Starts the column afresh instead of updating it, because the sections present depend on the kind
// of the selection and on values such as a link being closed. Each section decides for itself
// whether it applies and adds nothing if not, so they can all be called in turn, even with no
// selection.
void AnnotationPropertiesPopover::rebuild() {
    clearColumn();
    const ThemeColors theme = ThemeColors::current();
    const auto selected = manager_.selectedAnnotation();
    addTextSection(selected, theme);
    addColourSection(theme);
    addThicknessSection(theme);
    addLineSection(selected, theme);
    addOpacitySection(theme);
    // The kind's own settings.
    addJerseyNumberSection(selected, theme);
    addFloorMarkerSections(selected, theme);
    addLinkSections(selected, theme);
    addRunTimeSection(selected, theme);
    addMagnificationSection(selected, theme);
    // This test is what addDistances relies on: it dereferences both the selection and
    // measurable() without checking again.
    if (selected && selected->measurable()) {
        column_->addWidget(popoverDivider(theme));
        addDistances();
    }
    column_->addWidget(popoverDivider(theme));
    addPauseSection(selected, theme);
    // Sections may have come or gone, so the height has to be worked out again.
    adjustSize();
}

void AnnotationPropertiesPopover::clearColumn() {
    // takeAt hands over the layout item, which is then ours to delete; a widget is a separate
    // object from its item. Widgets go through deleteLater because rebuild is called from signal
    // handlers of the popover's own controls.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
}

// A caption over its row of controls.
void AnnotationPropertiesPopover::section(const char* key, QLayout* content) {
    // The key is untranslated, since caption does the lookup. addLayout takes over the content, so
    // callers must not delete the row they pass in.
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    box->addWidget(caption(QString::fromUtf8(key)));
    box->addLayout(content);
    column_->addLayout(box);
}

void AnnotationPropertiesPopover::addTextSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    if (!selected || selected->kind() != AnnotationKind::text) return;
    QPointer<AnnotationPropertiesPopover> self(this);
    // Return in the box ends up here. An onDone set from outside replaces the default closing, so
    // the popover then stays open unless that callback closes it.
    auto* field = new AnnotationTextField(manager_, focusesText_, [self] {
        if (!self) return;
        if (self->onDone) self->onDone();
        else self->close();
    });
    // Kept so that showAt can give the box the focus once the popover is on screen.
    text_ = field;
    auto* row = popoverRow(0);
    row->addWidget(field);
    section("Text", row);
    auto* hint = new QLabel(AppLanguage::string("Shift+Return for a new line"));
    hint->setWordWrap(true); // the popover keeps its width: a longer language takes two lines
    hint->setFont(scaledSystemFont(9));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column_->addWidget(hint);
    column_->addWidget(popoverDivider(theme));
}

void AnnotationPropertiesPopover::addColourSection(const ThemeColors& theme) {
    auto* row = popoverRow(6);
    // mid(1) drops the first character so that the rest compares with the bare swatch strings. A
    // colour without a hex string gives an empty text, which matches no swatch, so none gets the
    // ring.
    const QString current = HexColor::hexString(manager_.activeColor()).value_or(QString()).mid(1);
    for (const char* hex : swatches()) {
        auto* swatch = new QPushButton;
        swatch->setFixedSize(18, 18);
        const bool isCurrent = current.compare(QString::fromLatin1(hex), Qt::CaseInsensitive) == 0;
        swatch->setStyleSheet(QStringLiteral("QPushButton { background: #%1; border-radius: 9px; border: %2px solid %3; }")
                                  .arg(QString::fromLatin1(hex), isCurrent ? QStringLiteral("2") : QStringLiteral("0"),
                                       theme.primaryText.name()));
        swatch->setAccessibleName(QString::fromLatin1(hex));
        // Capturing the bare pointer is fine because the swatches are string literals, which live
        // as long as the program.
        connect(swatch, &QPushButton::clicked, this, [this, hex] {
            const QColor c = HexColor::color(hex);
            // The chosen colour is stored on the manager as well as applied, so both steps are
            // needed here; the colour well below goes through setActiveColor instead.
            manager_.selectedColor = c;
            manager_.applyColor(c);
            rebuild();
        });
        row->addWidget(swatch);
    }
    QPointer<AnnotationPropertiesPopover> self(this);
    auto* well = new CompactColorWell({[this] { return manager_.activeColor(); },
                                       [self](const QColor& c) {
                                           // The popover may have closed while the colour dialog was open.
                                           if (!self) return;
                                           self->manager_.setActiveColor(c);
                                           self->rebuild();
                                       }},
                                      18);
    well->setObjectName(QStringLiteral("popoverColorWell"));
    row->addWidget(well);
    row->addStretch();
    section("Colour", row);
}

void AnnotationPropertiesPopover::addThicknessSection(const ThemeColors& theme) {
    auto* row = popoverRow(4);
    for (double w : thicknesses()) {
        auto* button = new QPushButton;
        button->setFixedSize(26, 22);
        // An exact comparison of doubles works for widths picked from this list, as 2, 4, 6 and 8
        // are stored exactly. An active width of 3 lights no button.
        const bool isCurrent = manager_.activeStrokeWidth() == w;
        // Paints the line sample as a gradient over the button's height of 22: a solid band as
        // tall as the width, centred at 11, with half a pixel of fade on each side. For a width of
        // 4 the stops are 8.5/22, 9/22, 13/22 and 13.5/22, which leaves 4 pixels solid. The outer
        // stops stay within 0 to 1 only for widths up to 21.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                             " stop:0 transparent, stop:%1 transparent, stop:%2 %3, stop:%4 %3, stop:%5 transparent,"
                                             " stop:1 transparent); }")
                                  .arg((11 - w / 2 - 0.5) / 22).arg((11 - w / 2) / 22)
                                  .arg((isCurrent ? theme.accent : theme.secondaryText).name())
                                  .arg((11 + w / 2) / 22).arg((11 + w / 2 + 0.5) / 22));
        button->setAccessibleName(QString::number(w));
        connect(button, &QPushButton::clicked, this, [this, w] {
            manager_.setActiveStrokeWidth(w);
            rebuild();
        });
        row->addWidget(button);
    }
    row->addStretch();
    section("Thickness", row);
}

void AnnotationPropertiesPopover::addLineSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    // A kind that supports no stroke styles, like an empty selection, gets no section, so the loop
    // below has at least one chip to add.
    if (!selected || selected->supportedStrokeStyles().empty()) return;
    auto* row = popoverRow(4);
    for (AnnotationStrokeStyle style : selected->supportedStrokeStyles()) {
        // Whatever is neither solid nor dashed is titled Shaded, so a further stroke style needs
        // its own case here.
        const char* title = style == AnnotationStrokeStyle::solid    ? "Solid"
                            : style == AnnotationStrokeStyle::dashed ? "Dashed"
                                                                     : "Shaded";
        auto* chip = new QPushButton(AppLanguage::string(title));
        chip->setFont(scaledSystemFont(10, QFont::Medium));
        chip->setStyleSheet(popoverChipStyle(manager_.activeStrokeStyle() == style, theme));
        connect(chip, &QPushButton::clicked, this, [this, style] {
            manager_.setActiveStrokeStyle(style);
            rebuild();
        });
        row->addWidget(chip);
    }
    row->addStretch();
    section("Line", row);
}

void AnnotationPropertiesPopover::addOpacitySection(const ThemeColors& theme) {
    auto* row = popoverRow(8);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("opacitySlider"));
    // The lowest step is 10, so the slider cannot make a drawing fully invisible.
    slider->setRange(10, 100);
    // Rounding matters: 0.29 * 100 comes out just under 29, and a plain cast would show 28. The
    // value is set before the signal is connected, so building the row never writes to the
    // manager; an opacity below 0.1 sits at 10 but stays as it is until the slider moves.
    slider->setValue(static_cast<int>(std::lround(manager_.activeOpacity() * 100)));
    auto* value = new QLabel(QString::fromStdString(AnnotationToolbarRules::opacityPercentText(manager_.activeOpacity())));
    value->setFixedWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(scaledSystemFont(10, QFont::Medium));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    // No rebuild here: it would put a new slider in the column while this one is being dragged.
    // The label is set from the same v / 100.0 that goes to the manager, so the two agree.
    connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
        manager_.setActiveOpacity(v / 100.0);
        value->setText(QString::fromStdString(AnnotationToolbarRules::opacityPercentText(v / 100.0)));
    });
    row->addWidget(slider, 1);
    row->addWidget(value);
    section("Opacity", row);
}

void AnnotationPropertiesPopover::addJerseyNumberSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    if (!selected || selected->kind() != AnnotationKind::playerIcon) return;
    column_->addWidget(popoverDivider(theme));
    auto* row = popoverRow(6);
    auto* number = new QLineEdit(QString::fromStdString(manager_.selectedPlayerNumber()));
    number->setPlaceholderText(AppLanguage::string("None"));
    number->setFixedWidth(64);
    number->setMaxLength(3);
    // textEdited fires for the user's typing only, not for text set by code. The text goes over as
    // typed, at most three characters, and clearing the field passes an empty string.
    connect(number, &QLineEdit::textEdited, this,
            [this](const QString& t) { manager_.setSelectedPlayerNumber(t.toStdString()); });
    row->addWidget(number);
    row->addStretch();
    section("Jersey Number", row);
}

void AnnotationPropertiesPopover::addFloorMarkerSections(const AnnotationPtr& selected, const ThemeColors& theme) {
    // floorMarked() is null for a drawing that has no floor marker, so this test also guards the
    // uses of it below.
    if (!selected || !selected->floorMarked()) return;
    column_->addWidget(popoverDivider(theme));
    const FloorMarkerShape shape = selected->floorMarked()->markerShape();
    auto* shapes = popoverRow(4);
    for (auto [value, title] : {std::pair{FloorMarkerShape::ring, "Ring"}, std::pair{FloorMarkerShape::hexagon, "Hexagon"}}) {
        auto* chip = new QPushButton(AppLanguage::string(title));
        chip->setStyleSheet(popoverChipStyle(shape == value, theme));
        // The init capture copies the value under a new name because C++17 does not allow a
        // structured binding to be captured directly. The spin and shape chips do the same.
        connect(chip, &QPushButton::clicked, this, [this, v = value] {
            manager_.applyStyleEdit(PopoverProperty::markerShape, v);
            rebuild();
        });
        shapes->addWidget(chip);
    }
    shapes->addStretch();
    section("Marker", shapes);
    const FloorMarkerSpin spin = selected->floorMarked()->spin();
    auto* spins = popoverRow(4);
    for (auto [value, title] : {std::pair{FloorMarkerSpin::off, "Off"}, std::pair{FloorMarkerSpin::slow, "Slow"},
                                std::pair{FloorMarkerSpin::medium, "Medium"}, std::pair{FloorMarkerSpin::fast, "Fast"}}) {
        auto* chip = new QPushButton(AppLanguage::string(title));
        chip->setStyleSheet(popoverChipStyle(spin == value, theme));
        connect(chip, &QPushButton::clicked, this, [this, v = value] {
            manager_.applyStyleEdit(PopoverProperty::markerSpin, v);
            rebuild();
        });
        spins->addWidget(chip);
    }
    spins->addStretch();
    section("Spin", spins);
}

void AnnotationPropertiesPopover::addLinkSections(const AnnotationPtr& selected, const ThemeColors& theme) {
    if (!selected || selected->kind() != AnnotationKind::playerLink) return;
    // The cast is valid because of the kind test above; move the two apart and it would read
    // another type's memory.
    const auto& link = static_cast<const PlayerLinkAnnotation&>(*selected);
    // Two nodes make no shape to close; Fill only means something on a closed one.
    if (!AnnotationToolbarRules::linkOffersShape(link.nodes.size())) return;
    auto* shape = popoverRow(4);
    for (auto [closed, title] : {std::pair{false, "Open"}, std::pair{true, "Closed"}}) {
        auto* chip = new QPushButton(AppLanguage::string(title));
        chip->setStyleSheet(popoverChipStyle(link.isClosed == closed, theme));
        connect(chip, &QPushButton::clicked, this, [this, c = closed] {
            manager_.applyStyleEdit(PopoverProperty::linkClosed, c);
            rebuild();
        });
        shape->addWidget(chip);
    }
    shape->addStretch();
    section("Shape", shape);
    // Choosing Closed rebuilds the column, and that is when the Fill row appears.
    if (!link.isClosed) return;
    auto* fill = popoverRow(4);
    // Snaps the link's own opacity to one of the offered steps, for display only: the link keeps
    // its value until a chip is clicked. The steps in the loop must be the very doubles
    // nearestFillOption returns, as the chip is lit by an exact comparison.
    const double chosen = AnnotationToolbarRules::nearestFillOption(link.fillOpacity);
    for (double option : {0.0, 0.2, 0.4}) {
        auto* chip = new QPushButton(QString::fromLatin1(AnnotationToolbarRules::fillTitle(option)));
        chip->setStyleSheet(popoverChipStyle(chosen == option, theme));
        connect(chip, &QPushButton::clicked, this, [this, option] {
            manager_.applyStyleEdit(PopoverProperty::linkFill, option);
            rebuild();
        });
        fill->addWidget(chip);
    }
    fill->addStretch();
    section("Fill", fill);
}

void AnnotationPropertiesPopover::addRunTimeSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    if (!selected || selected->kind() != AnnotationKind::playerMove) return;
    column_->addWidget(popoverDivider(theme));
    auto* row = popoverRow(8);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(2, 16); // quarter seconds, 0.5 to 4
    // One step is a quarter second, so 1.25 s sits at 5. A run of 1.3 s gives 5.2 and also sits at
    // 5, while the label is made from the real 1.3; the run changes only once the slider moves.
    slider->setValue(static_cast<int>(std::lround(manager_.selectedRunSeconds() * 4)));
    auto* value = new QLabel(AnnotationToolbarRules::runTimeText(manager_.selectedRunSeconds()));
    value->setFixedWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
        manager_.setSelectedRunSeconds(v / 4.0);
        value->setText(AnnotationToolbarRules::runTimeText(v / 4.0));
    });
    row->addWidget(slider, 1);
    row->addWidget(value);
    section("Run time", row);
}

void AnnotationPropertiesPopover::addMagnificationSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    if (!selected || selected->kind() != AnnotationKind::magnifier) return;
    column_->addWidget(popoverDivider(theme));
    auto* row = popoverRow(8);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("popoverMagnification"));
    slider->setRange(2, 12); // half steps, 1× to 6×
    slider->setValue(static_cast<int>(std::lround(manager_.selectedZoomFactor() * 2)));
    auto* value = new QLabel(AnnotationToolbarRules::magnificationText(manager_.selectedZoomFactor()));
    value->setObjectName(QStringLiteral("popoverMagnificationValue"));
    value->setFixedWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(scaledSystemFont(10, QFont::Medium));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
        // Dividing by 2.0 keeps the half steps: 5 gives 2.5, where an integer division would give
        // 2.
        manager_.setSelectedZoomFactor(v / 2.0);
        value->setText(AnnotationToolbarRules::magnificationText(v / 2.0));
    });
    row->addWidget(slider, 1);
    row->addWidget(value);
    section("Magnification", row);
}

void AnnotationPropertiesPopover::addPauseSection(const AnnotationPtr& selected, const ThemeColors& theme) {
    auto* head = popoverRow(0);
    auto* title = new QLabel(AppLanguage::string("Pause on it"));
    title->setFont(scaledSystemFont(10, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    auto* value = new QLabel(QString::fromStdString(AnnotationToolbarRules::pauseValueText(manager_.activeHoldSeconds())));
    value->setObjectName(QStringLiteral("pauseValue"));
    value->setFont(scaledSystemFont(10, QFont::DemiBold));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    head->addWidget(title);
    head->addStretch();
    head->addWidget(value);
    column_->addLayout(head);
    auto* row = popoverRow(8);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("pauseSlider"));
    slider->setRange(0, 20); // half seconds
    // Step 20 stands for 10 seconds, the longest pause the slider offers. A longer one sits at the
    // end and is kept until the slider moves.
    slider->setValue(static_cast<int>(std::lround(manager_.activeHoldSeconds() * 2)));
    auto* none = new QToolButton;
    none->setObjectName(QStringLiteral("noPauseButton"));
    none->setFixedSize(22, 20);
    none->setIconSize(QSize(11, 11));
    // Lit while the video does not stop here.
    const auto dressNone = [none, theme](bool noPause) {
        QColor back = noPause ? theme.accent : theme.surfaceBackground;
        if (noPause) back.setAlphaF(0.15f);
        none->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle"), noPause ? theme.accent : theme.tertiaryText));
        // HexArgb is needed to carry the 0.15 alpha into the style sheet; the default name()
        // leaves alpha out and the button would turn solid.
        none->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: %1; }")
                                .arg(back.name(QColor::HexArgb)));
        none->setProperty("lit", noPause);
    };
    dressNone(manager_.activeHoldSeconds() <= 0);
    // Connected after setValue, so showing the current pause does not write it back rounded to
    // half a second.
    connect(slider, &QSlider::valueChanged, this, [this, value, dressNone](int v) {
        manager_.setActiveHoldSeconds(v / 2.0);
        value->setText(QString::fromStdString(AnnotationToolbarRules::pauseValueText(v / 2.0)));
        dressNone(v == 0);
    });
    // True only for a player move that starts on the frame its cut-out was taken from. It decides
    // both the tooltip and the explanation under the slider, and it makes the cast to
    // PlayerMoveAnnotation further down valid.
    const bool isMoveOnFrame = selected && selected->kind() == AnnotationKind::playerMove &&
                               static_cast<const PlayerMoveAnnotation&>(*selected).startsOnCutoutFrame();
    none->setToolTip(AppLanguage::string(
        isMoveOnFrame ? "No extra stop — the video still stops while the player runs"
                      : "Don't stop the video here — the drawing still shows for its own duration"));
    connect(none, &QToolButton::clicked, this, [this] {
        // Sets the pause on the manager, not on the slider, so slider and label catch up through
        // the rebuild. That waits a turn to let the click finish on a button still in the column.
        manager_.setActiveHoldSeconds(0);
        QTimer::singleShot(0, this, &AnnotationPropertiesPopover::rebuild);
    });
    row->addWidget(slider, 1);
    row->addWidget(none);
    column_->addLayout(row);
    if (isMoveOnFrame) {
        const auto& move = static_cast<const PlayerMoveAnnotation&>(*selected);
        // The explanation takes the run in milliseconds.
        moveCaption_ = new QLabel(PlayerMoveAnnotation::holdExplanation(manager_.activeHoldSeconds(),
                                                                        move.effectiveRunMs()));
        moveCaption_->setWordWrap(true);
        moveCaption_->setFont(scaledSystemFont(9, QFont::Medium));
        moveCaption_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
        column_->addWidget(moveCaption_);
    }
    // Only a note: the slider stays usable and the pause keeps its value. The answer depends on
    // the manager's animateKeyframes as well as on the drawing.
    if (selected && AnnotationHoldCue::pauseIsIgnored(*selected, manager_.animateKeyframes)) {
        auto* note = new QLabel(AppLanguage::string("It's animated, so the video doesn't stop for it."));
        note->setWordWrap(true);
        note->setFont(scaledSystemFont(9, QFont::Medium));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
        column_->addWidget(note);
    }
}

void AnnotationPropertiesPopover::setDistanceActions(std::function<void()> measure,
                                                     std::function<void(MeasuredFrame)> showFrame) {
    // The constructor has already built the column without these, so it is built again to let the
    // buttons show. An empty function leaves its button out.
    measure_ = std::move(measure);
    showFrame_ = std::move(showFrame);
    rebuild();
}

QString AnnotationPropertiesPopover::measurementNote(const AnnotationManager& manager, const Annotation& d,
                                                     const CourtCalibration& c) {
    // The cast drops the fraction of the frame length: a frame at 1000 ms lasting 33.4 ms ends at
    // 1033.
    const auto frameEnd = c.frameStartMs + static_cast<int64_t>(c.frameMs);
    // The drawing must start before the frame ends and must not end before the frame starts; an
    // end of 0 counts as no end. For a frame from 1000 to 1033, a drawing starting at 1033 misses
    // it, while one ending at exactly 1000 still shows.
    const bool shows = d.startTimeMs < frameEnd && (d.endTimeMs == 0 || d.endTimeMs >= c.frameStartMs);
    if (!shows) return AppLanguage::string("Measured on a frame this drawing no longer shows — its feet never appear. Measure again.");
    // The clicks must still agree on the lengths this drawing measures on that frame.
    if (manager.checkCalibration(d, c).passes()) return AppLanguage::string("Feet show on that frame only.");
    return AppLanguage::string("Not checked — saved without enough points that agree. Feet show on that frame only.");
}

// Where the selected drawing was measured and the actions around it.
void AnnotationPropertiesPopover::addDistances() {
    const ThemeColors theme = ThemeColors::current();
    const auto selected = manager_.selectedAnnotation();
    const MeasurableAnnotation* measured = selected->measurable();
    // A reference into the selected drawing, not a copy, so it is used only while the section is
    // being built. The button handlers take copies of what they need, as a click may replace or
    // remove the calibration.
    const std::optional<CourtCalibration>& own = measured->calibration();
    std::optional<CourtCalibration> offered;
    for (const auto& other : manager_.annotations()) {
        // Assigns and tests in one step: the first drawing with a calibration that can be borrowed
        // at the current time ends the search. If none has one, offered is left empty.
        if ((offered = manager_.borrowedCalibration(*selected, *other, manager_.currentTimeMs()))) break;
    }
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    box->addWidget(caption(QStringLiteral("Distances")));
    auto* inner = new QVBoxLayout;
    inner->setSpacing(6);
    if (own) {
        // Rules text that names no known set falls back to the plain word "court", so the line can
        // still be shown.
        const auto rules = courtRulesFromString(own->rules);
        const std::string court = rules ? AppLanguage::lookup(toString(*rules)) : "court";
        auto* line = new QLabel(AppLanguage::string("Measured at %@ · %@", std::nullopt,
                                                    {TimeFormat::clock(own->frameStartMs), court}));
        line->setObjectName(QStringLiteral("measuredLine"));
        line->setFont(scaledSystemFont(10, QFont::Medium));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        inner->addWidget(line);
        // The text is also compared below with the translated quiet sentence to choose its colour,
        // so the wording there and in measurementNote has to change together.
        const QString noteText = measurementNote(manager_, *selected, *own);
        auto* note = new QLabel(noteText);
        note->setObjectName(QStringLiteral("measurementNote"));
        note->setWordWrap(true);
        note->setFont(scaledSystemFont(9));
        // Only a note that trusts the feet reads quietly, in whichever language it shows.
        const bool trusted = noteText == AppLanguage::string("Feet show on that frame only.");
        note->setStyleSheet(
            QStringLiteral("color: %1;").arg(trusted ? theme.tertiaryText.name() : QStringLiteral("#ff9500")));
        inner->addWidget(note);
    }
    auto* buttons = popoverRow(4);
    const auto chip = [&](const char* key, const QString& name, std::function<void()> action) {
        auto* b = new QPushButton(AppLanguage::string(key));
        b->setObjectName(name);
        b->setFont(scaledSystemFont(10, QFont::Medium));
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; border: none; border-radius: 5px; background: %1; color: %2; }")
                             .arg(theme.secondaryBorder.name(), theme.secondaryText.name()));
        // Runs the action first and rebuilds after it, so the row shows the result and the actions
        // need no rebuild of their own.
        connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
            action();
            rebuild();
        });
        buttons->addWidget(b);
    };
    if (own && showFrame_) {
        // Copied for the handler, since own refers to data that may be gone by the time of the
        // click.
        const MeasuredFrame frame{own->frameStartMs, own->frameMs};
        chip("Go to frame", QStringLiteral("goToFrame"), [this, frame] { showFrame_(frame); });
    }
    // Offered when the drawing has no calibration or a different one; taking an equal one would
    // change nothing.
    if (offered && (!own || !(*offered == *own))) {
        const CourtCalibration take = *offered;
        chip("Use this frame's", QStringLiteral("useFramesCalibration"), [this, take] { manager_.useCalibration(take); });
    }
    // The handler reads measure_ at the click, so it runs whichever function is set by then. Only
    // the label depends on there being a calibration already.
    if (measure_) chip(own ? "Again…" : "Measure in feet…", QStringLiteral("measureInFeet"), [this] { measure_(); });
    if (own) chip("Remove", QStringLiteral("removeCalibration"), [this] { manager_.removeCalibration(); });
    buttons->addStretch();
    inner->addLayout(buttons);
    box->addLayout(inner);
    column_->addLayout(box);
}

// ---- The text box ----
AnnotationTextField::AnnotationTextField(AnnotationManager& manager, bool focusOnAppear, std::function<void()> onDone,
                                         QWidget* parent)
    : QPlainTextEdit(parent), manager_(manager), focusOnAppear_(focusOnAppear), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("annotationTextField"));
    const ThemeColors theme = ThemeColors::current();
    QFont font = this->font();
    font.setPointSize(12);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setFixedHeight(76);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px; }")
                      .arg(theme.primaryBackground.name(), theme.primaryText.name(), theme.secondaryBorder.name()));
    setPlaceholderText(AppLanguage::string("Type the words"));
    const std::string text = manager_.selectedText();
    setPlainText(text == kNewDrawingText ? QString() : QString::fromStdString(text));
    // Connected only after the text is filled in, so opening the box never counts as typing.
    connect(this, &QPlainTextEdit::textChanged, this, &AnnotationTextField::draftChanged);
}

AnnotationTextField::~AnnotationTextField() {
    // Closes the edit that the first change opened. Without this the manager would be left inside
    // an edit after the box is gone; a box that was never typed in has nothing to end.
    if (typing_) manager_.endEdit();
}

void AnnotationTextField::draftChanged() {
    const std::string draft = toPlainText().toStdString();
    // Text equal to what the drawing already holds must not open an edit, or a change without
    // effect would count as one.
    if (manager_.selectedText() == draft) return;
    // One edit spans the life of the box. Typing "Go" calls beginEdit once, then sets "G" and
    // "Go", and endEdit follows when the box is destroyed.
    if (!typing_) {
        manager_.beginEdit();
        typing_ = true;
    }
    manager_.setSelectedText(draft);
}

void AnnotationTextField::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Return or keypad Enter finishes and never reaches the text, even when no callback is
    // set.
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        if (onDone_) onDone_();
        return event->accept();
    }
    if (isReturn) {
        insertPlainText(QStringLiteral("\n"));
        return event->accept();
    }
    // Accepted here, so Escape first only leaves the box; passed on, it could reach the popup,
    // which Qt closes on that key.
    if (event->key() == Qt::Key_Escape) {
        clearFocus();
        return event->accept();
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AnnotationTextField::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // Asks once per box, so being hidden and shown again does not pull the focus back. The box
    // made by a rebuild is a new object and asks anew.
    if (focusOnAppear_ && !focusAsked_) {
        focusAsked_ = true;
        setFocus();
    }
}

} // namespace vantorel
