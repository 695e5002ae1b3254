/*
 * Builds and paints a narrow tool bar whose buttons act on the shared annotation manager. A click
 * changes the manager first, then refresh reads the current tool and active colour back from it,
 * so the bar shows the manager's state and not a copy. The manager's own signals lead to the same
 * refresh, which keeps the bar in step with changes made elsewhere. The colour popover is built
 * anew at each opening and destroyed when it closes, and the guarded pointer to it tells
 * toggleColorPicker which of the two to do.
 */
#include "screens/annotation/toolbars/FloatingAnnotationToolbar.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "services/AppLanguage.h"
#include "services/Tips.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

QFrame* floatingSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedSize(28, 1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,51);"));
    return line;
}

// Shared look of the close and full editor buttons. The ink is written into the style sheet with
// its alpha (HexArgb), since the plain name of a colour would drop it and the half-clear whites
// would turn solid.
QToolButton* floatingPlainButton(QWidget* parent, const char* symbol, const char* name, const QColor& ink) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(AppLanguage::string(name));
    dressToolButton(b, symbol, name, ink);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; background: transparent; }").arg(ink.name(QColor::HexArgb)));
    return b;
}

// Compares red, green and blue only, because rgb() reports every colour as opaque: a half-clear
// 2979ff still matches the solid swatch. An invalid colour matches nothing, not even another
// invalid one.
bool sameHex(const QColor& a, const QColor& b) { return a.isValid() && b.isValid() && a.rgb() == b.rgb(); }

} // namespace

// The order here is the order of the popover's grid, filled row by row with three swatches to a
// row. Each entry is a hex string without a leading # and is parsed when the popover opens.
const std::vector<const char*>& FloatingAnnotationToolbar::floatingColors() {
    static const std::vector<const char*> colors = {"2979ff", "ff5252", "27c46d", "ff9800", "f5c14e", "9c27b0"};
    return colors;
}

FloatingAnnotationToolbar::FloatingAnnotationToolbar(AnnotationManager& manager, std::function<void()> onClose,
                                                     std::function<void()> onOpenFullSuite, QWidget* parent)
    : QWidget(parent), manager_(manager), onClose_(std::move(onClose)), onOpenFullSuite_(std::move(onOpenFullSuite)) {
    setObjectName(QStringLiteral("floatingAnnotationToolbar"));
    // The card has round corners and is partly clear, so the widget must not fill its own
    // rectangle; paintEvent draws all the background there is.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(0);
    const auto separator = [&] {
        column->addSpacing(4);
        column->addWidget(floatingSeparator(this), 0, Qt::AlignHCenter);
        column->addSpacing(4);
    };
    close_ = floatingPlainButton(this, "xmark", "Close", QColor(255, 255, 255, 178));
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    column->addWidget(close_, 0, Qt::AlignHCenter);
    separator();
    for (AnnotationToolType tool : {AnnotationToolType::select, AnnotationToolType::arrow, AnnotationToolType::pen,
                                    AnnotationToolType::circle, AnnotationToolType::rectangle}) {
        auto* b = new AnnotationToolButton(tool, this);
        b->setOverVideo(true);
        b->onSingleClick = [this, tool] {
            manager_.chooseTool(tool, false);
            refresh();
        };
        // The pointer never locks: a quick second press on it is just another press.
        b->onDoubleClick = [this, tool] {
            // The second argument is true for every tool but the pointer, while a single click
            // passes false for all of them.
            manager_.chooseTool(tool, tool != AnnotationToolType::select);
            refresh();
        };
        if (tool == AnnotationToolType::select) b->setCursor(Qt::PointingHandCursor);
        tools_.push_back(b);
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    separator();
    color_ = new QToolButton(this);
    color_->setObjectName(QStringLiteral("floatingColor"));
    color_->setFixedSize(36, 36);
    color_->setToolTip(AppLanguage::string("Colour"));
    color_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(color_, &QToolButton::clicked, this, &FloatingAnnotationToolbar::toggleColorPicker);
    column->addWidget(color_, 0, Qt::AlignHCenter);
    // Without a callback there is neither a button nor its separator, and fullSuite_ stays null.
    // That is why the click handler below can call onOpenFullSuite_ without testing it, unlike the
    // close button's handler.
    if (onOpenFullSuite_) {
        separator();
        fullSuite_ = floatingPlainButton(this, "arrow.up.left.and.arrow.down.right", "Full editor",
                                         QColor(255, 255, 255, 217));
        fullSuite_->setToolTip(AppLanguage::string("Full editor — every drawing tool, layers and the timeline"));
        connect(fullSuite_, &QToolButton::clicked, this, [this] { onOpenFullSuite_(); });
        column->addWidget(fullSuite_, 0, Qt::AlignHCenter);
    }
    // These signals cover changes that did not start on this bar. The direct refresh after them
    // sets the first state, and it must come after color_ and the tools exist because it writes to
    // both.
    connect(&manager_, &AnnotationManager::toolChanged, this, &FloatingAnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::selectionChanged, this, &FloatingAnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::annotationsChanged, this, &FloatingAnnotationToolbar::refresh);
    refresh();
}

void FloatingAnnotationToolbar::refresh() {
    for (auto* b : tools_) b->setChosen(b->tool() == manager_.currentTool());
    // The dot: the selected drawing's colour, else the default for new drawings.
    QPixmap dot(36, 36);
    // A new pixmap holds undefined pixels, so it is cleared before the dot is drawn.
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(manager_.activeColor());
    p.setPen(QPen(QColor(255, 255, 255, 128), 2));
    // A 20 pixel circle with 8 pixels on either side is centred in the 36 pixel icon (8 + 20 + 8).
    p.drawEllipse(QRectF(8, 8, 20, 20));
    // The painter has to let go of the pixmap before the icon is made from it.
    p.end();
    color_->setIcon(QIcon(dot));
    color_->setIconSize(QSize(36, 36));
}

void FloatingAnnotationToolbar::toggleColorPicker() {
    // popover_ is a QPointer, so it turns null by itself once the closed popover is deleted, and
    // the next call builds a new one.
    if (popover_) {
        popover_->close();
        return;
    }
    const ThemeColors theme = ThemeColors::current();
    // Being a popup, it is a window of its own that also closes on a press outside it. The toolbar
    // is still its parent and would delete it along with itself.
    auto* pop = new QWidget(this, Qt::Popup);
    pop->setObjectName(QStringLiteral("floatingColorPopover"));
    pop->setAttribute(Qt::WA_DeleteOnClose);
    pop->setAttribute(Qt::WA_StyledBackground);
    pop->setStyleSheet(QStringLiteral("#floatingColorPopover { background: %1; border-radius: 8px; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(pop);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const auto& colors = floatingColors();
    for (size_t i = 0; i < colors.size(); ++i) {
        const QColor c = HexColor::color(colors[i]);
        auto* swatch = new ColorSwatch(c, 24, pop);
        swatch->setSelected(sameHex(c, manager_.activeColor()));
        // The colour is captured by value because c ends with each pass of the loop. Picking a
        // swatch sets the manager's selectedColor, hands the colour to applyColor, and then closes
        // the popover.
        connect(swatch, &ColorSwatch::clicked, this, [this, c] {
            manager_.selectedColor = c;
            manager_.applyColor(c);
            refresh();
            if (popover_) popover_->close();
        });
        // Swatch 4, for example, lands in row 1 (4 / 3), column 1 (4 % 3).
        grid->addWidget(swatch, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    column->addLayout(grid);
    column->addSpacing(4);
    // A custom colour leaves the popover open.
    auto* well = new CompactColorWell(Binding<QColor>{[this] { return manager_.activeColor(); },
                                                      [this](QColor c) {
                                                          manager_.setActiveColor(c);
                                                          refresh();
                                                      }},
                                      24, pop);
    well->setToolTip(AppLanguage::string("Custom"));
    well->setAccessibleName(AppLanguage::string("Custom"));
    column->addWidget(well, 0, Qt::AlignHCenter);
    popover_ = pop;
    // The final size is needed first, since the move below centres the popover on the button by
    // its height. A 100 pixel popover beside the 36 pixel button starts 32 pixels above the
    // button's top, and 6 pixels to its right.
    pop->adjustSize();
    pop->move(color_->mapToGlobal(QPoint(color_->width() + 6, (color_->height() - pop->height()) / 2)));
    pop->show();
}

void FloatingAnnotationToolbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tool-lock hint stands by the tools once the grid has settled under them.
    QPointer<FloatingAnnotationToolbar> self(this);
    // The timer is tied to this widget and does not fire after its destruction. The bar may also
    // have been hidden during the wait, so visibility is tested when the timer fires.
    QTimer::singleShot(Tips::kSettleMs, this, [self] {
        if (self && self->isVisible()) Tips::showIfEligible(Tip::toolLock, self);
    });
}

void FloatingAnnotationToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card stops 4 pixels short of the bottom edge so that the shadow, drawn 2 pixels lower,
    // still fits inside the widget.
    const QRectF body = QRectF(rect()).adjusted(2, 1, -2, -4);
    // A soft shadow under the card, then the card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(body.translated(0, 2), 12, 12);
    p.setBrush(QColor(0, 0, 0, 191));
    p.drawRoundedRect(body, 12, 12);
}

} // namespace vantorel
