/*
 * Lists the manager's drawings as rows that can be selected, hidden, locked or deleted, and
 * supplies the folding header and the pause mark used with them. Manager signals and setGame only
 * ask for a rebuild; one deferred pass then filters the drawings, counts the visible ones and
 * makes every row again from scratch. Rows hold a drawing's id and look the drawing up at each
 * click, so control goes from row to manager and comes back as a signal that renews the list.
 * Folding hides the list but does not stop the rebuilds, which keeps the header's count current.
 */
#include "screens/annotation/toolbars/LayersPanel.h"

#include <algorithm>

#include <QPainter>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "engines/annotation/AnnotationHoldCue.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

namespace {

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// "item_7" passes and "my_item_7" does not.
bool isItemDrawing(const Annotation& a) { return a.angleId.rfind("item_", 0) == 0; }

// Whole seconds are written without a decimal and everything else with one: 3000 gives "3s", 2500
// gives "2.5s" and 2040 gives "2.0s".
std::string layerHoldSeconds(int64_t ms) {
    if (ms % 1000 == 0) return fmt::format("{}s", ms / 1000);
    return fmt::format("{:.1f}s", static_cast<double>(ms) / 1000.0);
}

// One drawing's row: a click anywhere outside its buttons selects it and seeks to it.
class DrawingLayerRow : public QFrame {
public:
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick) onClick();
        // The event is accepted for every mouse button, so a right press on a row does nothing and
        // does not travel on to the widgets behind it.
        event->accept();
    }
};

// The button is made without a parent; adding it to a row's layout gives it one. The fallback text
// appears only when the symbol yields no icon, so the button is never blank.
QToolButton* layerIconButton(const char* symbol, const QString& fallback, const QColor& colour, const QString& tip) {
    auto* b = new QToolButton;
    b->setFixedSize(22, 22);
    const QIcon icon = Symbols::tintedIcon(QString::fromLatin1(symbol), colour);
    if (!icon.isNull()) b->setIcon(icon);
    else b->setText(fallback);
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; }").arg(colour.name()));
    return b;
}

} // namespace

// Minutes are not wrapped into hours: 65432 gives "01:05.432", and a full hour gives "60:00.000".
std::string formatLayerTime(int64_t ms) {
    return fmt::format("{:02}:{:02}.{:03}", ms / 60000, (ms / 1000) % 60, ms % 1000);
}

// Returns positions in the given vector, in its order, so they are valid only for that same vector
// while it is unchanged. A drawing is dropped for its game only when both sides name one and they
// differ: with "g1" shown, a drawing of "g2" goes, while one with no game stays. With no game
// shown, every game's drawings stay.
std::vector<size_t> LayersPanel::visibleLayers(const std::vector<AnnotationPtr>& drawings,
                                               const std::optional<std::string>& gameId) {
    std::vector<size_t> out;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const Annotation& a = *drawings[i];
        if (isItemDrawing(a)) continue;
        if (a.gameId && gameId && *a.gameId != *gameId) continue;
        out.push_back(i);
    }
    return out;
}

// An end time of 0 means the drawing has no end. A start of 1500 reads "00:01.500 → End" with end
// 0, and "00:01.500 → 00:04.000" with end 4000.
std::string LayersPanel::timeSpanText(const Annotation& a) {
    return formatLayerTime(a.startTimeMs) + (a.endTimeMs == 0 ? " → End" : " → " + formatLayerTime(a.endTimeMs));
}

LayersPanel::LayersPanel(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("layersPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#layersPanel { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    header_ = new SideCardHeader(AppLanguage::string("LAYERS"), this);
    count_ = new QLabel(header_);
    count_->setObjectName(QStringLiteral("layersVisibleCount"));
    count_->setFont(scaledSystemFont(10, QFont::Medium));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
    header_->addTrailing(count_);
    // The header keeps no folded state, so the panel flips its own expanded_ and tells the header
    // through setExpanded.
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
    auto* header = header_;
    column->addWidget(header);
    list_ = new QWidget(this);
    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(12);
    auto* heading = new QLabel(AppLanguage::string("Annotation Layers"), list_);
    heading->setFont(scaledSystemFont(11, QFont::DemiBold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    listColumn->addWidget(heading);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    listColumn->addLayout(rows_);
    column->addWidget(list_);
    // All manager signals go through scheduleRebuild, never straight to rebuild, so a single
    // action that sends several of them costs one pass.
    for (auto signal : {&AnnotationManager::annotationsChanged, &AnnotationManager::selectionChanged})
        connect(&manager_, signal, this, &LayersPanel::scheduleRebuild);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &LayersPanel::scheduleRebuild);
    // This needs both list_ and header_, so it comes after they are built. The rebuild that
    // follows is a direct call, which fills the rows before the constructor returns and does not
    // wait for the event loop.
    setExpanded(expanded_);
    rebuild();
}

// Both values shape the rows: the game filters the list and is the one offered to drawings without
// a game, and the number of games decides whether such drawings are marked at all.
void LayersPanel::setGame(std::optional<std::string> gameId, int gamesInProject) {
    gameId_ = std::move(gameId);
    gamesInProject_ = gamesInProject;
    scheduleRebuild();
}

void LayersPanel::setExpanded(bool expanded) {
    expanded_ = expanded;
    list_->setVisible(expanded);
    header_->setExpanded(expanded);
}

int LayersPanel::rowCount() const { return rowCount_; }

// Requests made before the timer fires are merged by the pending flag. The zero timer also lets
// the click handler that caused the change finish before its row is torn down. If the panel is
// destroyed first, the timer is dropped with it.
void LayersPanel::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, &LayersPanel::rebuild);
}

void LayersPanel::rebuild() {
    // Cleared before any work, so a change that arrives from here on can schedule another pass.
    rebuildPending_ = false;
    // takeAt hands over the layout item but not the widget in it, so the two are freed separately.
    // The widget goes through deleteLater, which is the careful way to remove one that may still
    // have events under way.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const ThemeColors theme = ThemeColors::current();
    const auto& drawings = manager_.annotations();
    const auto listed = visibleLayers(drawings, gameId_);
    // Counts drawings only, so it is 0 while the placeholder text occupies the layout.
    rowCount_ = static_cast<int>(listed.size());
    // The header counts the listed drawings that are not hidden.
    const auto shown = std::ranges::count_if(listed, [&](size_t index) { return drawings[index]->isVisible; });
    // Hidden drawings keep their rows but are left out of this number: five listed with two hidden
    // reads as 3. The cast matches the %lld placeholder.
    count_->setText(AppLanguage::string("%lld Visible", std::nullopt, {static_cast<long long>(shown)}));
    // Also reached when drawings exist but the filter has dropped them all.
    if (listed.empty()) {
        auto* empty = new QLabel(AppLanguage::string("No annotations yet"), list_);
        empty->setAlignment(Qt::AlignCenter);
        empty->setFont(scaledSystemFont(12, QFont::Medium));
        empty->setStyleSheet(QStringLiteral("color: %1; padding: 20px 0;").arg(theme.quaternaryText.name()));
        rows_->addWidget(wrapByWords(empty));
        return;
    }
    const auto& selected = manager_.selectedAnnotationId();
    for (size_t index : listed) {
        const AnnotationPtr a = drawings[index];
        // A copy of the id, since the click handlers below outlive this pass of the loop.
        const std::string id = a->id();
        const bool isSelected = selected && *selected == id;
        auto* row = new DrawingLayerRow;
        row->setObjectName(QStringLiteral("layerRow"));
        // The #layerRow selector keeps the border and background off the labels inside the row.
        // The selected row uses the accent colour at alpha 38 of 255, about 15 percent, and
        // HexArgb is needed to carry that alpha into the style sheet.
        row->setStyleSheet(QStringLiteral("#layerRow { background: %1; border: 1px solid %2; border-radius: 6px; }")
                               .arg(isSelected ? QColor(theme.accent.red(), theme.accent.green(), theme.accent.blue(), 38).name(QColor::HexArgb)
                                               : theme.primaryBackground.name(),
                                    isSelected ? theme.accent.name() : theme.secondaryBorder.name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(8);
        auto* badge = new QLabel;
        badge->setFixedSize(22, 22);
        badge->setAlignment(Qt::AlignCenter);
        const QPixmap glyph = Symbols::tinted(QString::fromLatin1(AnnotationToolbarRules::annotationSymbolName(*a)), 12, Qt::white);
        // With no glyph for the drawing's symbol, the badge stays a plain accent disc.
        if (!glyph.isNull()) badge->setPixmap(glyph);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px; color: white;").arg(theme.accent.name()));
        line->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Long names and spans end in "…" rather than widening the side panel past its edge.
        auto* name = new ElidedLabel(QString::fromStdString(localizedText(a->name)));
        name->setFont(scaledSystemFont(11, QFont::Medium));
        name->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(theme.primaryText.name()));
        texts->addWidget(name);
        const auto spanLabel = [&](const QString& text, bool mayShorten) {
            QLabel* l = mayShorten ? new ElidedLabel(text) : new QLabel(text);
            l->setFont(scaledSystemFont(9, QFont::Medium));
            l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(theme.quaternaryText.name()));
            return l;
        };
        auto* spanRow = new QHBoxLayout;
        spanRow->setSpacing(4);
        spanRow->addWidget(spanLabel(QString::fromStdString(timeSpanText(*a)), true));
        // The hold rules decide, so a player move held on its own cut-out frame shows its
        // whole stop (its run and its hold).
        if (AnnotationHoldCue::holds(*a, manager_.animateKeyframes)) {
            spanRow->addSpacing(6);
            auto* pause = new QLabel;
            pause->setObjectName(QStringLiteral("layerHoldMark"));
            pause->setPixmap(pauseBarsPixmap(8, theme.accent));
            pause->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            spanRow->addWidget(pause);
            // The length comes from the hold rules, not from the drawing's start and end, so it
            // can differ from the span shown beside it. A hold of 2500 ms reads "2.5s".
            auto* held = new QLabel(QString::fromStdString(layerHoldSeconds(AnnotationHoldCue::holdDuration(*a))));
            held->setObjectName(QStringLiteral("layerHoldSeconds"));
            held->setFont(scaledSystemFont(9, QFont::DemiBold));
            held->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(theme.accent.name()));
            spanRow->addWidget(held);
        }
        spanRow->addStretch();
        texts->addLayout(spanRow);
        // With a single game in the project there is no doubt about where a drawing belongs, so
        // the note appears only from two games up.
        const bool gameNotKnown = !a->gameId && gamesInProject_ > 1 && !isItemDrawing(*a);
        if (gameNotKnown) {
            auto* unknown = new QHBoxLayout;
            auto* note = new QLabel(AppLanguage::string("Game not known"));
            note->setFont(scaledSystemFont(9, QFont::Medium));
            note->setStyleSheet(QStringLiteral("color: orange; background: transparent; border: none;"));
            unknown->addWidget(note);
            // The offer needs a shown game to assign and a drawing that is not locked. Otherwise
            // the note stands alone.
            if (gameId_ && !a->isLocked) {
                auto* give = new QPushButton(AppLanguage::string("Belongs to this game"));
                give->setFlat(true);
                give->setToolTip(AppLanguage::string("It shows on every game until it is given one"));
                // The game id is copied when the row is built. A later setGame rebuilds the rows,
                // which gives the button the new game.
                connect(give, &QPushButton::clicked, this, [this, id, game = *gameId_] { manager_.assignGameId(game, id); });
                unknown->addWidget(give);
            }
            texts->addLayout(unknown);
        }
        // The stretch of 1 gives the texts all the spare width, which pushes the three buttons to
        // the right edge.
        line->addLayout(texts, 1);
        // The icon shows the present state while the tip names what a click will do: a visible
        // drawing has an open eye and the tip "Hide". The lock button follows the same pattern.
        auto* eye = layerIconButton(a->isVisible ? "eye.fill" : "eye.slash.fill", a->isVisible ? QStringLiteral("◉") : QStringLiteral("○"),
                                    theme.tertiaryText, AppLanguage::string(a->isVisible ? "Hide" : "Show"));
        eye->setObjectName(QStringLiteral("visibilityButton"));
        auto* lock = layerIconButton(a->isLocked ? "lock.fill" : "lock.open.fill", a->isLocked ? QStringLiteral("🔒") : QStringLiteral("🔓"),
                                     theme.tertiaryText, AppLanguage::string(a->isLocked ? "Unlock" : "Lock"));
        lock->setObjectName(QStringLiteral("lockButton"));
        auto* bin = layerIconButton("trash.fill", QStringLiteral("✕"), QColor(0xff, 0x52, 0x52), AppLanguage::string("Delete"));
        bin->setObjectName(QStringLiteral("deleteButton"));
        // Finds the drawing by id at the time of the click. The list may have changed since the
        // row was built, as rebuilds are deferred, so a null result is possible and every handler
        // tests for it and then does nothing.
        const auto live = [this, id]() -> AnnotationPtr {
            for (const auto& d : manager_.annotations())
                if (d->id() == id) return d;
            return nullptr;
        };
        connect(eye, &QToolButton::clicked, this, [this, live] { if (auto d = live()) manager_.toggleVisibility(*d); });
        connect(lock, &QToolButton::clicked, this, [this, live] { if (auto d = live()) manager_.toggleLock(*d); });
        connect(bin, &QToolButton::clicked, this, [this, live] { if (auto d = live()) manager_.deleteAnnotation(*d); });
        line->addWidget(eye);
        line->addWidget(lock);
        line->addWidget(bin);
        // Selects the drawing, switches to the select tool, and then seeks to the drawing's start.
        // Without an onSeekToTime callback the first two steps still happen.
        row->onClick = [this, live] {
            const auto d = live();
            if (!d) return;
            manager_.setSelectedAnnotationId(d->id());
            manager_.setCurrentTool(AnnotationToolType::select);
            if (onSeekToTime) onSeekToTime(d->startTimeMs);
        };
        rows_->addWidget(row);
    }
}

// Each bar takes 30 percent of the box's width and sits 10 percent in from its side. In a box 10
// wide the bars cover 1 to 4 and 6 to 9, with a gap of 2. Save and restore leave the caller's pen
// and brush as they were.
void drawPauseBars(QPainter& painter, const QRectF& box, const QColor& colour) {
    const double w = box.width() * 0.3;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(box.left() + box.width() * 0.1, box.top(), w, box.height()), 1, 1);
    painter.drawRoundedRect(QRectF(box.right() - box.width() * 0.1 - w, box.top(), w, box.height()), 1, 1);
    painter.restore();
}

// Draws at twice the asked size so the mark stays sharp on dense screens: size 8 makes a 16 by 16
// pixel image that lays out as 8 by 8. The ratio is set before the painter opens, so the drawing
// code works in the logical size.
QPixmap pauseBarsPixmap(int size, const QColor& colour) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawPauseBars(p, QRectF(0, 0, size, size), colour);
    return pixmap;
}

// The side cards' header.
namespace {

// Takes the pixel ratio of the widget it will appear on, so the symbol is rendered at that
// screen's density.
QPixmap cardHeaderSymbol(const char* symbol, const QWidget& on) {
    return Symbols::tinted(QString::fromLatin1(symbol), 10, ThemeColors::current().quaternaryText, on.devicePixelRatioF());
}

} // namespace

// The whole header is one button with an empty text of its own; the title, the optional mark and
// the trailing widgets are labels laid out on top. Plain labels let mouse presses through to their
// parent, so a click on the title still counts as a click on the header.
SideCardHeader::SideCardHeader(const QString& title, QWidget* parent, const char* mark, double letterSpacing)
    : QPushButton(parent) {
    const ThemeColors theme = ThemeColors::current();
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    setMinimumHeight(20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* caption = new QLabel(title, this);
    QFont font = scaledSystemFont(10, QFont::Bold);
    // At 0 the font keeps its normal spacing; a positive value is added between letters in pixels.
    if (letterSpacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.quaternaryText.name()));
    row->addWidget(caption);
    if (mark) {
        auto* symbol = new QLabel(this);
        symbol->setPixmap(cardHeaderSymbol(mark, *this));
        row->addWidget(symbol);
    }
    row->addStretch();
    trailing_ = new QHBoxLayout;
    trailing_->setSpacing(4);
    chevron_ = new QLabel(this);
    chevron_->setObjectName(QStringLiteral("cardChevron"));
    trailing_->addWidget(chevron_);
    row->addLayout(trailing_);
    // Gives the chevron its first symbol, so it must follow the creation of chevron_. An owner
    // that starts folded has to call setExpanded(false) itself.
    setExpanded(true);
}

// Inserts just before the last item, which keeps the chevron at the far right. With only the
// chevron present the first widget goes to index 0, and a second one goes to index 1, after the
// first.
void SideCardHeader::addTrailing(QWidget* widget) { trailing_->insertWidget(trailing_->count() - 1, widget); }

// Changes the chevron alone: down for open, right for folded. Hiding the card's content is up to
// the owner, as LayersPanel::setExpanded does. The symbol's name is also set as the accessible
// name, so the state can be read without looking at the picture.
void SideCardHeader::setExpanded(bool expanded) {
    const char* symbol = expanded ? "chevron.down" : "chevron.right";
    chevron_->setPixmap(cardHeaderSymbol(symbol, *this));
    chevron_->setAccessibleName(QString::fromLatin1(symbol));
}

} // namespace vantorel
