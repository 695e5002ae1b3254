/*
 * Lays out a narrow column of drawing controls for the video and keeps them in step with the
 * session and the manager. Clicks on the toggle, the tools and the laser go to the session, and
 * colour choices go to the manager. After each of these, and on the signals of both objects,
 * refresh reads the state again and dresses the controls from it, so the buttons hold no state of
 * their own. Width is handled on two paths: setPanelWidth sets the margins and the direction of
 * the header, and resizeEvent picks how many swatches show.
 */
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "services/AppLanguage.h"
#include "state/VelViewSession.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/FlowLayout.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemedText.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kSwatch = 18;
// A swatch's frame holds 2 beside its circle for the ring: frames 2 apart leave the circles 6
// apart, and a 12-wide gap leaves the well 18 past the last circle (6, a 6-wide gap, 6).
constexpr int kSwatchFrame = kSwatch + 4;
constexpr int kSwatchSpacing = 2;
constexpr int kWellGap = 12;
constexpr int kWell = 20;

QString pillStyle(bool active, const ThemeColors& theme) {
    return QStringLiteral("QPushButton { border: none; border-radius: 12px; padding: 6px 8px; background: %1; color: %2; }")
        .arg((active ? theme.accent : theme.secondaryBorder).name(), active ? QStringLiteral("white") : theme.primaryText.name());
}

// The icon is tinted separately because the text colour of the style sheet does not reach it. Both
// take the same flag, so symbol and text change colour together.
void dressPill(QPushButton* pill, const char* symbol, bool active, const ThemeColors& theme) {
    pill->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), active ? QColor(Qt::white) : theme.primaryText));
    pill->setStyleSheet(pillStyle(active, theme));
}

} // namespace

AnnotateToggleButton::AnnotateToggleButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("annotateToggle"));
    setCursor(Qt::PointingHandCursor);
    setFont(scaledSystemFont(10, QFont::Medium));
    setIconSize(QSize(11, 11));
    // Gives the button its first text, icon and colours, none of which are set above.
    setAnnotating(false);
}

void AnnotateToggleButton::setAnnotating(bool annotating) {
    const ThemeColors theme = ThemeColors::current();
    const QColor ink = annotating ? QColor(Qt::white) : theme.accent;
    QColor back = theme.accent;
    // Off, the button is accent ink on a 15% tint of the accent; on, it is white on the full
    // accent.
    if (!annotating) back.setAlphaF(0.15f);
    setText(AppLanguage::string(annotating ? "Done" : "Annotate"));
    setIcon(Symbols::tintedIcon(QString::fromLatin1(annotating ? "checkmark" : "pencil.tip"), ink));
    // HexArgb is needed for the back: the plain name() drops the alpha, and the tint would come
    // out as solid accent, the same colour as the ink on it.
    setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 6px 10px; background: %1; color: %2; }")
                      .arg(back.name(QColor::HexArgb), ink.name()));
}

// The order here is the order of the pills, and refresh pairs pills_[i] with tools[i] by index.
// The name serves both as the text looked up in AppLanguage and as part of the pill's object name,
// so changing it changes both.
const std::vector<VelViewAnnotationToolsPanel::ToolInfo>& VelViewAnnotationToolsPanel::annotationTools() {
    static const std::vector<ToolInfo> tools = {
        {"Arrow", "arrow.up.right", AnnotationToolType::arrow},
        {"Pen", "pencil", AnnotationToolType::pen},
        {"Circle", "circle", AnnotationToolType::circle},
        {"Rectangle", "rectangle", AnnotationToolType::rectangle},
        {"Select", "cursorarrow", AnnotationToolType::select},
    };
    return tools;
}

// swatchesThatFit counts on there being six of these; with more, the extra ones would never be
// shown.
const std::vector<const char*>& VelViewAnnotationToolsPanel::quickAnnotationColors() {
    static const std::vector<const char*> colors = {"2979ff", "ff5252", "27c46d", "ff9800", "f5c14e", "9c27b0"};
    return colors;
}

// The margin grows in a straight line from 6 at a width of 180 to 14 at 280 and stays level
// outside that range: 230 gives t = 0.5 and a margin of 10.
double VelViewAnnotationToolsPanel::inset(double width) {
    const double t = std::clamp((width - 180) / 100, 0.0, 1.0);
    // clamp lets a NaN width through, since its comparisons are all false; it is treated as 0 here
    // and gives the smallest margin.
    return 6 + 8 * (std::isfinite(t) ? t : 0);
}

int VelViewAnnotationToolsPanel::swatchesThatFit(double available) {
    // Swatches, the gap and the well, as the row lays them out.
    const auto width = [](int swatches) {
        // Between n swatches, the gap and the well there are n + 1 spacings. Six swatches need 132
        // + 12 + 12 + 2 + 20 = 178 and three need 66 + 6 + 12 + 2 + 20 = 106. With none the gap is
        // hidden as well, which leaves the well alone.
        return swatches == 0 ? double(kWell)
                             : swatches * kSwatchFrame + swatches * kSwatchSpacing + kWellGap + kSwatchSpacing + kWell;
    };
    // Six, three or none, with nothing between: 177 available shows three swatches, and 105 shows
    // only the well.
    if (available >= width(6)) return 6;
    if (available >= width(3)) return 3;
    return 0;
}

VelViewAnnotationToolsPanel::VelViewAnnotationToolsPanel(AnnotationManager& manager, VelViewSession& session,
                                                         VelViewDrawing& drawing, SyncedVideoPlayerManager& players,
                                                         double width, QWidget* parent)
    : QWidget(parent), manager_(manager), session_(session), drawing_(drawing), players_(players) {
    setObjectName(QStringLiteral("velViewAnnotationTools"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#velViewAnnotationTools { background: %1; border-radius: 12px; }").arg(theme.tertiaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);

    // A QBoxLayout rather than a QHBoxLayout, so that setPanelWidth can turn it on its side.
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    header->setSpacing(6);
    header_ = header;
    auto* title = new QLabel(AppLanguage::string("Annotation Tools"), this);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    title_ = wrapByWords(title);
    header->addWidget(title, 1);
    auto* full = new QPushButton(AppLanguage::string("Full View"), this);
    full->setObjectName(QStringLiteral("velViewFullView"));
    full->setCursor(Qt::PointingHandCursor);
    full->setFont(scaledSystemFont(10, QFont::Medium));
    full->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.up.right.square"), theme.accent));
    full->setIconSize(QSize(10, 10));
    full->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }").arg(theme.accent.name()));
    connect(full, &QPushButton::clicked, this, [this] {
        // The callback may not have been set, and calling an empty std::function throws.
        if (onFullView) onFullView();
    });
    header->addWidget(full, 0, Qt::AlignLeft);
    fullView_ = full;
    column->addLayout(header);

    toggle_ = new AnnotateToggleButton(this);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        session_.toggleAnnotating(drawing_, players_);
        refresh();
    });
    column->addWidget(toggle_, 0, Qt::AlignLeft);

    const auto& tools = annotationTools();
    for (size_t i = 0; i < tools.size(); ++i) {
        auto* pill = new QPushButton(AppLanguage::string(tools[i].name), this);
        pill->setObjectName(QStringLiteral("velViewTool-%1").arg(QString::fromLatin1(tools[i].name)));
        pill->setFont(scaledSystemFont(10, QFont::Medium));
        pill->setIconSize(QSize(11, 11));
        pill->setCursor(Qt::PointingHandCursor);
        // Copied so that each click handler captures its own tool by value and does not depend on
        // the loop.
        const AnnotationToolType tool = tools[i].tool;
        connect(pill, &QPushButton::clicked, this, [this, tool] {
            // The session knows tools by name. refresh asks isToolActive with names from the same
            // toolName, so the pill that was pressed is the one that can light up.
            session_.beginAnnotating(AnnotationToolbarRules::toolName(tool), drawing_, players_);
            refresh();
        });
        pills_.push_back(pill);
    }
    laser_ = new QPushButton(AppLanguage::string("Laser"), this);
    laser_->setObjectName(QStringLiteral("velViewLaser"));
    laser_->setFont(scaledSystemFont(10, QFont::Medium));
    laser_->setIconSize(QSize(11, 11));
    laser_->setCursor(Qt::PointingHandCursor);
    laser_->setToolTip(AppLanguage::string("Pause, then drag on the video to point at something"));
    connect(laser_, &QPushButton::clicked, this, [this] {
        session_.toggleLaser(drawing_, players_);
        refresh();
    });
    // The pills wrap onto as many rows as the column's width needs, so a longer name in another
    // language never pushes the panel wider than its column.
    auto* grid = new FlowLayout(nullptr, 6);
    for (auto* pill : pills_) grid->addWidget(pill);
    grid->addWidget(laser_);
    // The flow layout was made without a parent; adding it here hands it to the column, which then
    // owns it.
    column->addLayout(grid);

    auto* caption = new QLabel(AppLanguage::string("Color"), this);
    caption->setFont(scaledSystemFont(10, QFont::DemiBold));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column->addWidget(caption);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(kSwatchSpacing);
    for (const char* hex : quickAnnotationColors()) {
        const QColor c = HexColor::color(hex);
        auto* swatch = new ColorSwatch(c, kSwatch, this);
        swatch->setProperty("ringColor", theme.primaryText);
        connect(swatch, &ColorSwatch::clicked, this, [this, c] {
            manager_.selectedColor = c;
            manager_.applyColor(c);
            refresh();
        });
        swatches_.push_back(swatch);
        swatchRow->addWidget(swatch);
    }
    // A widget rather than layout spacing, so that placeSwatches can hide it together with the
    // swatches.
    gap_ = new QWidget(this);
    gap_->setFixedWidth(kWellGap);
    swatchRow->addWidget(gap_);
    // The well reads the colour through this binding instead of holding a copy, and a colour
    // picked in it goes back to the manager the same way.
    well_ = new CompactColorWell(Binding<QColor>{[this] { return manager_.activeColor(); },
                                                 [this](QColor c) {
                                                     manager_.setActiveColor(c);
                                                     refresh();
                                                 }},
                                 kWell, this);
    swatchRow->addWidget(well_);
    swatchRow->addStretch();
    column->addLayout(swatchRow);

    // The check mark and the label share one widget, so refresh can hide the whole line at once.
    activeRow_ = new QWidget(this);
    auto* activeLayout = new QHBoxLayout(activeRow_);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->setSpacing(6);
    auto* check = new QLabel(activeRow_);
    check->setPixmap(Symbols::tinted(QStringLiteral("checkmark.circle.fill"), 10, HexColor::color("5adc8c")));
    activeLayout->addWidget(check);
    active_ = new QLabel(activeRow_);
    active_->setFont(scaledSystemFont(10));
    active_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    activeLayout->addWidget(active_);
    activeLayout->addStretch();
    column->addWidget(activeRow_);

    connect(&manager_, &AnnotationManager::toolChanged, this, &VelViewAnnotationToolsPanel::refresh);
    connect(&manager_, &AnnotationManager::selectionChanged, this, &VelViewAnnotationToolsPanel::refresh);
    connect(&manager_, &AnnotationManager::annotationsChanged, this, &VelViewAnnotationToolsPanel::refresh);
    connect(&session_, &SessionObject::changed, this, &VelViewAnnotationToolsPanel::refresh);
    // These two come last: setPanelWidth reads the title, the header and the full view button, and
    // refresh touches the pills, the swatches, the well and the active row, so all of them must
    // exist by now.
    setPanelWidth(width);
    refresh();
}

void VelViewAnnotationToolsPanel::setPanelWidth(double width) {
    const int m = static_cast<int>(std::lround(inset(width)));
    layout()->setContentsMargins(m, m, m, m);
    // The panel is narrow: when the title leaves no room beside "Full View", the button goes under it.
    const int beside = QFontMetrics(title_->font()).horizontalAdvance(title_->text()) + header_->spacing() +
                       fullView_->sizeHint().width();
    // The title is measured on one line, although its label may wrap. At width 230 the margins
    // take 20, so title, spacing and button must fit in 210, and an exact fit still counts as side
    // by side.
    header_->setDirection(beside <= width - 2 * m ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Reads the state and does not change it, so it may run twice for one click, once from the handler
// and once from a signal, with the same outcome.
void VelViewAnnotationToolsPanel::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const AnnotationToolType current = manager_.currentTool();
    const auto& tools = annotationTools();
    for (size_t i = 0; i < tools.size(); ++i)
        dressPill(pills_[i], tools[i].icon,
                  session_.isToolActive(AnnotationToolbarRules::toolName(tools[i].tool),
                                        AnnotationToolbarRules::toolName(current)),
                  theme);
    dressPill(laser_, "dot.radiowaves.forward", session_.isLaserArmed.get(), theme);
    toggle_->setAnnotating(session_.isAnnotating.get());
    const QColor colour = manager_.activeColor();
    // rgb() leaves out the alpha, so a half-transparent colour still marks the swatch of the same
    // hue. A colour from the well that matches no swatch marks none.
    for (auto* s : swatches_) s->setSelected(s->color().rgb() == colour.rgb());
    well_->update(Binding<QColor>{[this] { return manager_.activeColor(); },
                                  [this](QColor c) {
                                      manager_.setActiveColor(c);
                                      refresh();
                                  }});
    // Shown only while annotating with a tool that draws; selecting does not count as one. The
    // text below is set even when the row is hidden.
    activeRow_->setVisible(session_.isAnnotating.get() && current != AnnotationToolType::select);
    active_->setText(AppLanguage::string("Active: %@", std::nullopt,
                                         {AppLanguage::utf8(AnnotationToolbarRules::toolName(current))}));
}

// Works from the widget's real width less the margins, so setPanelWidth must have set those first.
// A width of 200 has margins of 8 and 184 left, enough for six swatches; 190 has margins of 7 and
// 176 left, which shows three.
void VelViewAnnotationToolsPanel::placeSwatches() {
    const QMargins m = layout()->contentsMargins();
    shownSwatches_ = swatchesThatFit(width() - m.left() - m.right());
    // Swatches are hidden from the end, so the first colours in the list are the ones that stay.
    // The well is never hidden, so a colour can be chosen at any width.
    for (size_t i = 0; i < swatches_.size(); ++i) swatches_[i]->setVisible(static_cast<int>(i) < shownSwatches_);
    gap_->setVisible(shownSwatches_ > 0);
}

// The swatches are chosen here because the constructor does not yet know the width the widget will
// get.
void VelViewAnnotationToolsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSwatches();
}

} // namespace vantorel
