/*
 * Lists the moments and layers of the edited blueprint by category and turns clicks, menus and
 * drops into edits of the shared view model. On a model change the view compares a text signature
 * of what it shows with that of the last build and refills the list later if they differ. Rows and
 * sections are small widgets with callbacks that are filled in here, so they know nothing of the
 * model. A drag runs through the model's state: the row stores the dragged id, the drop targets
 * mark the hover, the model performs the drop, and the row clears what is left.
 */
#include "screens/blueprints/BlueprintSidebarView.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

using VM = BlueprintEditorViewModel;
// Used for a category that has neither a colour of its own nor a button to borrow one from.
// Written without '#', which hexColour adds.
constexpr const char* kFallbackColour = "666666";
// These two properties are set in section() and read back in reportFrames(), which skips widgets
// that lack the name.
constexpr const char* kSectionProperty = "blueprintCategory";
constexpr const char* kSectionKindProperty = "blueprintCategoryIsMoment";

// Removes '#' before adding one, so "2979ff" and "#2979ff" both give "#2979ff".
QString hexColour(const std::string& hex) {
    return QStringLiteral("#") + QString::fromStdString(hex).remove(QLatin1Char('#'));
}

// In seconds with a millisecond fraction, the same unit as the click window set in the
// constructor.
double nowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Half the size as corner radius makes a full circle: size 8 gets radius 4, size 6 gets radius 3.
QLabel* dot(const std::string& hex, int size, QWidget* parent) {
    auto* d = new QLabel(parent);
    d->setFixedSize(size, size);
    d->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(hexColour(hex)).arg(size / 2));
    return d;
}

// A row of the sidebar: a click selects, a drag carries the button's id, a right click opens its menu.
class ButtonRowWidget : public QWidget {
public:
    std::function<void()> onClick;
    // Starts the drag: false when the row has nothing to drag.
    std::function<bool()> onDragStart;
    // Runs once the drag has finished, whether or not it ended in a drop.
    std::function<void()> onDragEnd;
    // Gets the position in global coordinates, which QMenu::exec expects.
    std::function<void(QPoint)> onMenu;
    std::string id;
    QPointer<QWidget> dragOwner; // outlives the row, which a drop may rebuild away

    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) pressAt_ = e->position().toPoint(), pressed_ = true;
    }
    // Movement shorter than the platform's drag distance counts as jitter, and the press can still
    // become a click. The length is the sum of both axes: with a distance of 10, moving 6 right
    // and 5 down gives 11 and starts a drag.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!pressed_ || (e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the drag starts, so that neither a further move starts a second one nor
        // the release counts as a click.
        pressed_ = false;
        if (!onDragStart || !onDragStart()) return;
        // exec() runs its own event loop, in which a rebuild may delete this row. The callback is
        // therefore copied to the stack, and no member may be touched after exec() returns.
        const auto end = onDragEnd;
        // Parented to the owner so that deleting the row does not take the running drag with it;
        // without an owner the row itself is the parent.
        auto* drag = new QDrag(dragOwner ? dragOwner.data() : static_cast<QWidget*>(this));
        auto* mime = new QMimeData;
        mime->setText(QString::fromStdString(id));
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        drag->exec(Qt::MoveAction);
        if (end) end();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // pressed_ still being set means that no drag began since the press. The click may change
        // the model, but the sidebar postpones its rebuild, so the row still exists when pressed_
        // is written below.
        if (pressed_ && e->button() == Qt::LeftButton && onClick) onClick();
        pressed_ = false;
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (onMenu) onMenu(e->globalPos());
    }

private:
    QPoint pressAt_;
    bool pressed_ = false;
};

// A category section: takes drops of buttons into its category and marks itself while one hovers.
class CategorySectionWidget : public QWidget {
public:
    std::function<void(bool)> onHover;
    std::function<bool()> onDrop;

    using QWidget::QWidget;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Without acceptance here Qt sends this widget no move or drop events. The text merely
        // marks a drag as suitable; onDrop is not given it, and the model knows from its own state
        // which button is being dragged.
        if (!e->mimeData()->hasText()) return;
        e->acceptProposedAction();
        if (onHover) onHover(true);
    }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        if (onHover) onHover(false);
    }
    // The result of onDrop decides the answer to the drag source: true reports a move, while false
    // or a missing callback refuses the drop.
    void dropEvent(QDropEvent* e) override {
        if (onDrop && onDrop()) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
};

// A clickable label: the category title.
class ClickLabel : public QLabel {
public:
    std::function<void(bool modified)> onClick;
    using QLabel::QLabel;

protected:
    // The event stays accepted because the base class is not called. It therefore does not travel
    // on to the header row, whose own click handler would toggle the section a second time.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onClick)
            onClick(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    }
};

// The header row of a section: a click toggles, a right click opens the category menu.
class HeaderRowWidget : public QWidget {
public:
    std::function<void()> onClick;
    std::function<void(QPoint)> onMenu;
    using QWidget::QWidget;

protected:
    // Receives clicks on the free space and on the plain labels, which pass mouse events up to
    // their parent; the title handles its own.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (onMenu) onMenu(e->globalPos());
    }
};

std::vector<std::string> keysOf(const auto& map) {
    std::vector<std::string> out;
    for (const auto& [k, v] : map) out.push_back(k);
    return out;
}

} // namespace

// Builds the lasting parts once: header, scroll area and footer. The content of lists_ is the part
// that rebuild() replaces, so the first rebuild comes last, when scroll_, content_ and lists_
// exist.
BlueprintSidebarView::BlueprintSidebarView(BlueprintEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("blueprintSidebar"));
    setAcceptDrops(true);
    // Qt gives milliseconds while the click times are in seconds: an interval of 400 becomes 0.4.
    categoryTitleClicks_.window = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme.primaryText.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    header_ = new QWidget(this);
    auto* head = new QVBoxLayout(header_);
    head->setSpacing(12);
    auto* title = new QLabel(localized("MOMENT CATEGORIES"), header_);
    title->setFont(scaledSystemFont(10, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 0.5px;").arg(theme.tertiaryText.name()));
    auto* subtitle = new QLabel(localized("Structure your moment schema"), header_);
    subtitle->setFont(scaledSystemFont(11));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    auto* newButton = new QToolButton(header_);
    newButton->setObjectName(QStringLiteral("sidebarNewMenu"));
    newButton->setAccessibleName(localized("New"));
    newButton->setPopupMode(QToolButton::InstantPopup);
    newButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The face is its own row (symbol, "New", chevron), centred; Qt's corner arrow is hidden.
    // The accent darkened as far as white needs to read on it at 4.5:1.
    newButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 6px; }"
                                            " QToolButton::menu-indicator { image: none; width: 0px; }")
                                 .arg(ThemeColors::legibleOn(theme.accent, Qt::white).name()));
    auto* face = new QHBoxLayout(newButton);
    face->setContentsMargins(8, 7, 8, 7);
    face->setSpacing(6);
    face->addStretch(1);
    auto* plus = new QLabel(newButton);
    plus->setPixmap(Symbols::tinted(QStringLiteral("plus.circle.fill"), 12, Qt::white, devicePixelRatioF()));
    auto* newText = new QLabel(localized("New"), newButton);
    newText->setObjectName(QStringLiteral("sidebarNewMenuText"));
    newText->setFont(scaledSystemFont(11, QFont::DemiBold));
    newText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto* chevron = new QLabel(newButton);
    chevron->setPixmap(Symbols::tinted(QStringLiteral("chevron.down"), 8, Qt::white, devicePixelRatioF()));
    for (QLabel* part : {plus, newText, chevron}) {
        // The labels lie on top of the button, so mouse events are let through to it.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        face->addWidget(part);
    }
    face->addStretch(1);
    // A tool button sizes itself by its own text and icon, and this one has neither. Without a
    // minimum taken from the layout, the labels would be squeezed.
    newButton->setMinimumHeight(face->sizeHint().height());
    auto* newMenu = new QMenu(newButton);
    connect(newMenu->addAction(Symbols::tintedIcon(QStringLiteral("doc.badge.plus"), theme.primaryText), localized("Blueprint")),
            &QAction::triggered, this, [this] { model_.createNewBlueprint(); });
    newMenu->addSeparator();
    connect(newMenu->addAction(Symbols::tintedIcon(QStringLiteral("folder.badge.plus"), theme.primaryText), localized("Category")),
            &QAction::triggered, this, [this] { model_.edit([](auto& s) { s.showingAddCategorySheet = true; }); });
    connect(newMenu->addAction(Symbols::tintedIcon(QStringLiteral("diamond.fill"), theme.primaryText), localized("Moment")), &QAction::triggered,
            this, &BlueprintSidebarView::startNewMoment);
    connect(newMenu->addAction(Symbols::tintedIcon(QStringLiteral("circle.fill"), theme.primaryText), localized("Layer")), &QAction::triggered,
            this, &BlueprintSidebarView::startNewLayer);
    newButton->setMenu(newMenu);
    head->addWidget(title);
    head->addWidget(subtitle);
    head->addWidget(newButton);
    column->addWidget(header_);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
    column->addWidget(divider);

    scroll_ = new QScrollArea(this);
    // Makes the content follow the width of the viewport, so sections and rows stretch with the
    // sidebar.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content_ = new QWidget(scroll_);
    lists_ = new QVBoxLayout(content_);
    lists_->setContentsMargins(16, 0, 16, 16);
    lists_->setSpacing(12);
    scroll_->setWidget(content_);
    // The stretch gives the spare height to the list, while header and footer keep their own.
    column->addWidget(scroll_, 1);

    auto* footer = new QWidget(this);
    auto* foot = new QVBoxLayout(footer);
    foot->setContentsMargins(0, 0, 0, 16);
    foot->setSpacing(12);
    auto* footDivider = new QWidget(footer);
    footDivider->setFixedHeight(1);
    footDivider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
    foot->addWidget(footDivider);
    auto* hint = new QLabel(localized("Drag moments to the canvas to include in blueprint."), footer);
    hint->setFont(scaledSystemFont(10));
    hint->setWordWrap(true);
    hint->setContentsMargins(16, 0, 16, 0);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    foot->addWidget(hint);
    auto* buttons = new StackingRowLayout(8);
    buttons->setContentsMargins(16, 0, 16, 0);
    const QString plain = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 7px; }")
                              .arg(theme.primaryBorder.name(), theme.primaryText.name());
    auto* addMomentButton = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus"), theme.primaryText),
                                            localized("Add Moment"), footer);
    addMomentButton->setObjectName(QStringLiteral("sidebarAddMoment"));
    auto* addLayerButton = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus"), theme.primaryText),
                                           localized("Add Layer"), footer);
    addLayerButton->setObjectName(QStringLiteral("sidebarAddLayer"));
    for (auto* b : {addMomentButton, addLayerButton}) {
        b->setFont(scaledSystemFont(11, QFont::Medium));
        b->setStyleSheet(plain);
        buttons->add(b, 1);
    }
    foot->addLayout(buttons);
    column->addWidget(footer);

    connect(addMomentButton, &QPushButton::clicked, this, &BlueprintSidebarView::startNewMoment);
    connect(addLayerButton, &QPushButton::clicked, this, &BlueprintSidebarView::startNewLayer);
    // The list is rebuilt when its signature differs, but the repaint is asked for on each change:
    // the sidebar's own highlight depends on hoveredDropZone, which the signature leaves out.
    connect(&model_, &BlueprintEditorViewModel::changed, this, [this] {
        rebuildIfNeeded();
        update();
    });
    rebuild();
}

// Grows from 8 at a width of 240 or less to 16 at 320 or more, in a straight line between: a width
// of 280 gives 8 + 8 * 0.5 = 12.
double BlueprintSidebarView::headerPadding(double width) { return 8 + 8 * std::clamp((width - 240) / 80, 0.0, 1.0); }

// Byte order places capitals before small letters, so "Zone" comes before "attack". The order does
// not depend on the user's language.
std::vector<std::string> BlueprintSidebarView::sortedCategoryNames(const std::vector<std::string>& names) {
    auto out = names;
    std::sort(out.begin(), out.end()); // bytes of UTF-8 sort as code points
    return out;
}

// The cast drops the fraction: a width of 275 gives 11.5 and thus a margin of 11. The header alone
// adapts; the lists and the footer keep fixed margins.
void BlueprintSidebarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int pad = static_cast<int>(headerPadding(width()));
    header_->layout()->setContentsMargins(pad, 16, pad, 0);
}

void BlueprintSidebarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto theme = ThemeColors::current();
    // Read from the model and not from a member, so the highlight shows whoever set the zone.
    const bool highlighted = model_.state().hoveredDropZone &&
                             model_.state().hoveredDropZone->kind == VM::DropZone::Kind::sidebar;
    QColor fill = theme.secondaryBackground;
    if (highlighted) {
        fill = theme.accent;
        fill.setAlphaF(0.1f);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), 8, 8);
    if (highlighted) {
        p.setPen(QPen(theme.accent, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to either side of its line, so the frame is moved inwards by 1 to
        // keep its outer half from being clipped.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

// Joins the values that the list displays into one string. A newly displayed value must be added
// here, or a change to it will not bring a rebuild. Values that should not cause one have to stay
// out, because a rebuild replaces the widgets, including a field that is being typed in.
std::string BlueprintSidebarView::shownSignature() const {
    const auto& s = model_.state();
    std::string sig;
    // The closing separator keeps neighbouring entries apart.
    const auto add = [&sig](const std::string& text) { sig += text + '\x1f'; };
    for (const auto& [name, buttons] : model_.momentButtonGroups()) {
        add("m:" + name);
        for (const auto& b : buttons) add(b.id + b.name + b.color + b.hotkey.value_or("") + (b.isActive ? "1" : "0"));
    }
    for (const auto& [name, buttons] : model_.layerButtonGroups()) {
        add("l:" + name);
        for (const auto& b : buttons) add(b.id + b.layerType + b.color + b.hotkey.value_or(""));
    }
    for (const auto& n : s.expandedCategories) add("e:" + n);
    for (const auto& n : s.expandedLayerCategories) add("el:" + n);
    for (const auto& [n, c] : s.categoryColors) add("c:" + n + c);
    // "\x1e" stands for no rename at all, which keeps that case distinct from an empty name. The
    // typed text is left out on purpose: with it, each keystroke would replace the rename field.
    add("r:" + s.renamingCategory.value_or("\x1e"));
    // The "d" is needed because layerSection() highlights a hovered section only while something
    // is being dragged, so the start or end of a drag can change the look on its own.
    add("h:" + s.hoveredDropCategory.value_or("\x1e") + (s.draggedMomentId || s.draggedLayerId ? "d" : ""));
    return sig;
}

// Gathers a burst of changes into one rebuild: while one is pending, further calls return at once.
// The signature is compared again when the timer fires, so a hover that began and ended in between
// costs nothing.
void BlueprintSidebarView::rebuildIfNeeded() {
    if (rebuildPending_ || shownSignature() == signature_) return;
    // Once the current event is done: a drop or a menu may still run inside the old rows.
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        if (shownSignature() != signature_) rebuild();
    });
}

// Replaces the whole list from the model's present state. The constructor calls it directly; later
// calls come through rebuildIfNeeded(), outside the event that caused the change.
void BlueprintSidebarView::rebuild() {
    signature_ = shownSignature();
    // Kept because emptying the list shrinks the content and would lose the reader's place.
    const int scrollAt = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // Taking an item out of the layout does not delete its widget, so both are released here.
    // deleteLater() lets a handler of an old row that is still on the stack return first; spacers
    // have no widget.
    while (auto* item = lists_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto groups = model_.momentButtonGroups();
    for (const auto& name : sortedCategoryNames(keysOf(groups))) {
        // The names are the keys of this same map, so at() finds each of them. A moment "Goal"
        // alone in category "Goal" becomes a bare row with no header and no drop area for the
        // category; a second button there turns it into a section.
        const auto& list = groups.at(name);
        // A moment standing alone in a category of its own name shows as a bare row.
        if (list.size() == 1 && list.front().name == list.front().category)
            lists_->addWidget(momentRow(list.front()));
        else
            lists_->addWidget(momentSection(name));
    }
    const auto theme = ThemeColors::current();
    auto* divider = new QWidget(content_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
    lists_->addSpacing(8);
    lists_->addWidget(divider);
    lists_->addSpacing(8);
    auto* layersTitle = new QLabel(localized("LAYERS"), content_);
    layersTitle->setFont(scaledSystemFont(10, QFont::DemiBold));
    layersTitle->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 0.5px;").arg(theme.tertiaryText.name()));
    lists_->addWidget(layersTitle);
    const auto layerGroups = model_.layerButtonGroups();
    for (const auto& name : sortedCategoryNames(keysOf(layerGroups))) lists_->addWidget(layerSection(name));
    lists_->addStretch();
    // Put off until the new rows have been laid out, since before that the scroll bar's range does
    // not fit them. If the list has become shorter, setValue() stops at the new end.
    QTimer::singleShot(0, scroll_, [scroll = QPointer<QScrollArea>(scroll_), scrollAt] {
        if (scroll) scroll->verticalScrollBar()->setValue(scrollAt);
    });
}

// Builds the header without a parent; the section's layout adopts it when it is added. It holds
// either the title or the rename field, depending on the model's state, and switches to white text
// when highlighted because its background is then the accent.
QWidget* BlueprintSidebarView::sectionHeader(const std::string& name, bool isMoment, size_t count,
                                             const std::string& color, bool expanded, bool highlighted) {
    const auto theme = ThemeColors::current();
    auto* row = new HeaderRowWidget;
    // A plain QWidget subclass paints no style sheet background without this attribute. The name
    // selector in the sheet keeps the background from spreading to the child labels.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setObjectName(QStringLiteral("categoryHeader"));
    row->setStyleSheet(highlighted ? QStringLiteral("#categoryHeader { background: %1; border-radius: 6px; }").arg(theme.accent.name())
                                   : QString());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 8, 8, 8);
    h->addWidget(dot(color, 8, row));
    const QString textColour = highlighted ? QStringLiteral("white") : theme.primaryText.name();
    if (model_.state().renamingCategory == name) {
        // Filled from the text in the state and not from the name, so a rebuild in the middle of a
        // rename keeps what was typed.
        auto* field = new QLineEdit(QString::fromStdString(model_.state().renamingCategoryText), row);
        field->setObjectName(QStringLiteral("categoryRenameField"));
        field->setPlaceholderText(localized("Category name"));
        field->setFont(scaledSystemFont(13, QFont::DemiBold));
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1.5px solid %3; border-radius: 4px; padding: 2px 6px; }")
                                 .arg(theme.surfaceBackground.name(), theme.primaryText.name(), theme.accent.name()));
        // textEdited reports the user's typing and not changes made by code. Storing each
        // keystroke leaves the signature unchanged, so the field and its cursor stay.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& t) {
            model_.edit([&](auto& s) { s.renamingCategoryText = t.toStdString(); });
        });
        connect(field, &QLineEdit::returnPressed, this, [this] { model_.commitCategoryRename(); });
        auto* escape = new QAction(field);
        escape->setShortcut(Qt::Key_Escape);
        // Limits Escape to the time when the field has the focus. It ends the rename without
        // committing; the leftover text does no harm because the next rename overwrites it.
        escape->setShortcutContext(Qt::WidgetShortcut);
        field->addAction(escape);
        connect(escape, &QAction::triggered, this, [this] { model_.edit([](auto& s) { s.renamingCategory.reset(); }); });
        h->addWidget(field, 1);
    } else {
        auto* title = new ClickLabel(QString::fromStdString(localizedText(name)), row);
        title->setFont(scaledSystemFont(13, QFont::DemiBold));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
        title->onClick = [this, name, isMoment](bool modified) { categoryTitleClicked({isMoment, name}, modified); };
        h->addWidget(title);
    }
    QLabel* countLabel = nullptr;
    if (isMoment) {
        countLabel = new QLabel(localizedCount(static_cast<long long>(count), "%lld moment", "%lld moments"), row);
        countLabel->setFont(scaledSystemFont(11));
    } else {
        countLabel = new QLabel(QString::number(count), row);
        countLabel->setFont(scaledSystemFont(10, QFont::Medium));
        countLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 1px 5px;")
                                      .arg(theme.surfaceBackground.name()));
    }
    // setStyleSheet() replaces the old sheet, so the colour is appended to it; otherwise the layer
    // count would lose its badge.
    countLabel->setStyleSheet(countLabel->styleSheet() +
                              QStringLiteral("color: %1;").arg(highlighted ? QStringLiteral("rgba(255,255,255,0.8)")
                                                                           : theme.tertiaryText.name()));
    h->addWidget(countLabel);
    h->addStretch();
    auto* chevron = new QLabel(row);
    chevron->setPixmap(Symbols::tinted(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                                       highlighted ? QColor(Qt::white) : theme.tertiaryText));
    h->addWidget(chevron);
    row->onClick = [this, name, isMoment] { toggleExpansion(name, isMoment); };
    // The menu is made afresh for each right click. The count and colour are those from when the
    // header was built, which holds because a change in the buttons alters the signature and
    // brings a new header.
    row->onMenu = [this, name, isMoment, count, color](QPoint at) {
        QMenu menu;
        // Adds one entry and hands its action over by move. The entries capture copies of the name
        // and colour, so they do not depend on the header row.
        const auto add = [&](const char* symbol, const QString& text, std::function<void()> act, bool enabled = true) {
            auto* a = menu.addAction(Symbols::icon(QString::fromLatin1(symbol)), text);
            a->setEnabled(enabled);
            connect(a, &QAction::triggered, this, std::move(act));
        };
        if (isMoment)
            add("plus", localized("Add Moment to ") + QString::fromStdString(name), [=, this] { addMoment(name, color); });
        else
            add("plus", localized("Add Layer to ") + QString::fromStdString(name), [=, this] { addLayer(name, color); });
        menu.addSeparator();
        add("pencil", localized("Rename Category"), [=, this] { startCategoryRename(name); });
        // Enabled for an empty category alone: with one or more buttons the entry is shown greyed
        // out. The same holds for the opposite direction below.
        if (isMoment)
            add("arrow.right.circle", localized("Move to Layers"), [=, this] { model_.moveCategoryToLayers(name); }, count == 0);
        else
            add("arrow.left.circle", localized("Move to Moments"), [=, this] { model_.moveCategoryToMoments(name); }, count == 0);
        menu.addSeparator();
        add("trash", localized("Delete Category"), [=, this] {
            isMoment ? model_.deleteMomentCategory(name) : model_.deleteLayerCategory(name);
        });
        menu.exec(at);
    };
    return row;
}

namespace {

// Takes the category's own colour first, then that of its first button, then the fallback. With no
// entry and a first button of "ff0000" the result is "ff0000"; with no buttons either it is
// "666666".
template <typename Button>
std::string sectionColour(const std::string& name, const std::vector<Button>& buttons,
                          const std::map<std::string, std::string>& colours) {
    if (const auto c = colours.find(name); c != colours.end()) return c->second;
    return buttons.empty() ? std::string(kFallbackColour) : buttons.front().color;
}

// Returns a copy, so the result outlives a temporary map passed in. An unknown name gives an empty
// list and adds no entry to the map.
template <typename Groups>
auto listed(const Groups& groups, const std::string& name) {
    const auto it = groups.find(name);
    return it == groups.end() ? typename Groups::mapped_type{} : it->second;
}

} // namespace

// The frame shared by moment and layer sections: header, optional rows and drop handling. addRows
// is called before this returns, and not at all when the section is collapsed, so callers may
// capture their locals by reference. The callbacks stored on the section run later and therefore
// capture copies.
QWidget* BlueprintSidebarView::section(const std::string& name, bool isMoment, size_t count, const std::string& colour,
                                       bool expanded, bool highlighted,
                                       const std::function<void(QVBoxLayout&, QWidget&)>& addRows) {
    auto* section = new CategorySectionWidget(content_);
    section->setAcceptDrops(true);
    section->setProperty(kSectionProperty, QString::fromStdString(name));
    section->setProperty(kSectionKindProperty, isMoment);
    const auto theme = ThemeColors::current();
    section->setAttribute(Qt::WA_StyledBackground);
    section->setObjectName(QStringLiteral("categorySection"));
    if (highlighted) {
        QColor fill = theme.accent;
        fill.setAlphaF(0.12f);
        // HexArgb keeps the 12 percent opacity; the plain form of name() drops the alpha and would
        // give a solid fill.
        section->setStyleSheet(QStringLiteral("#categorySection { background: %1; border: 1.5px solid %2; border-radius: 8px; }")
                                   .arg(fill.name(QColor::HexArgb), theme.accent.name()));
    }
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(8);
    v->addWidget(sectionHeader(name, isMoment, count, colour, expanded, highlighted));
    if (expanded) {
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(20, 0, 0, 0);
        rows->setSpacing(4);
        addRows(*rows, *section);
        v->addLayout(rows);
    }
    // Edits the state when the hover really changes, to spare needless change signals. On leaving,
    // the mark is cleared only if it still names this category, so a late leave cannot wipe the
    // mark of the section entered next.
    section->onHover = [this, name](bool over) {
        if (over && model_.state().hoveredDropCategory != name)
            model_.edit([&](auto& st) { st.hoveredDropCategory = name; });
        else if (!over && model_.state().hoveredDropCategory == name)
            model_.edit([](auto& st) { st.hoveredDropCategory.reset(); });
    };
    // Qt sends no leave event after a drop, so the hover mark has to be cleared here. The model's
    // answer goes back to dropEvent(), which accepts or refuses accordingly.
    section->onDrop = [this, name, isMoment] {
        if (model_.state().hoveredDropCategory) model_.edit([](auto& st) { st.hoveredDropCategory.reset(); });
        return isMoment ? model_.dropOnMomentCategory(name) : model_.dropOnLayerCategory(name);
    };
    return section;
}

// Gathers what section() needs for a moment category. Expansion is looked up in
// expandedCategories; layers have a set of their own.
QWidget* BlueprintSidebarView::momentSection(const std::string& name) {
    const auto& s = model_.state();
    const auto buttons = listed(model_.momentButtonGroups(), name);
    return section(name, true, buttons.size(), sectionColour(name, buttons, s.categoryColors),
                   s.expandedCategories.contains(name), s.hoveredDropCategory == name,
                   [&](QVBoxLayout& rows, QWidget&) {
                       for (const auto& b : buttons) rows.addWidget(momentRow(b));
                   });
}

QWidget* BlueprintSidebarView::layerSection(const std::string& name) {
    const auto& s = model_.state();
    const auto buttons = listed(model_.layerButtonGroups(), name);
    const std::string colour = sectionColour(name, buttons, s.categoryColors);
    // The hover mark is not enough by itself here: a layer or a moment must also be under way.
    // Moment sections go by the mark alone.
    const bool highlighted = s.hoveredDropCategory == name && (s.draggedLayerId || s.draggedMomentId);
    return section(name, false, buttons.size(), colour, s.expandedLayerCategories.contains(name), highlighted,
                   [&](QVBoxLayout& rows, QWidget& owner) {
                       for (const auto& b : buttons) rows.addWidget(layerRow(b));
                       const auto theme = ThemeColors::current();
                       auto* add = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus.circle"), theme.tertiaryText),
                                                   localized("Add to ") + QString::fromStdString(localizedText(name)), &owner);
                       add->setFont(scaledSystemFont(10));
                       add->setFlat(true);
                       add->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 4px 0; }")
                                              .arg(theme.tertiaryText.name()));
                       // The button outlives this call, so name and colour are captured as copies.
                       // A new layer starts in the section's colour.
                       connect(add, &QPushButton::clicked, this, [this, name, colour] { addLayer(name, colour); });
                       rows.addWidget(add);
                   });
}

// Builds one moment row and wires it to the model. The callbacks hold a copy of the button, since
// the reference may be gone by the time they run.
QWidget* BlueprintSidebarView::momentRow(const MomentButton& b) {
    const auto theme = ThemeColors::current();
    // A search that may match at position 0 alone, which makes it a test for the prefix.
    // Placeholders are drawn in the paler colour.
    const bool placeholder = b.id.rfind(VM::kPlaceholderPrefix, 0) == 0;
    auto* row = new ButtonRowWidget(content_);
    // The sidebar stays while its rows come and go, so it can own a drag during which the row is
    // replaced.
    row->dragOwner = this;
    row->id = b.id;
    row->setObjectName(QStringLiteral("momentRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#momentRow { background: %1; border-radius: 4px; }").arg(theme.surfaceBackground.name()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->addWidget(dot(b.color, 6, row));
    auto* name = new QLabel(QString::fromStdString(localizedText(b.name)), row);
    name->setFont(scaledSystemFont(12, b.isActive ? QFont::Bold : QFont::Normal));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(placeholder ? theme.tertiaryText.name() : theme.primaryText.name()));
    h->addWidget(name, 1);
    if (b.hotkey) {
        auto* key = new QLabel(QString::fromStdString(*b.hotkey), row);
        key->setFont(scaledSystemFont(10, QFont::DemiBold));
        key->setMinimumWidth(20);
        key->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
        h->addWidget(key);
    }
    auto* handle = new QLabel(row);
    handle->setPixmap(Symbols::tinted(QStringLiteral("line.3.horizontal"), 10, theme.tertiaryText));
    h->addWidget(handle);
    row->onClick = [this, b] { model_.edit([&](auto& s) { s.selectedMoment = b; }); };
    // An active moment cannot be dragged unless it is a placeholder; returning false stops the row
    // before it creates a drag. Otherwise the id must be in the state before the drag runs,
    // because the sidebar's dragEnterEvent() looks for it there.
    row->onDragStart = [this, b, placeholder] {
        if (b.isActive && !placeholder) return false;
        model_.edit([&](auto& s) { s.draggedMomentId = b.id; });
        return true;
    };
    row->onDragEnd = [this] {
        // A drag that ended nowhere leaves nothing dragging.
        if (model_.state().draggedMomentId || model_.state().hoveredDropZone)
            model_.edit([](auto& s) {
                s.draggedMomentId.reset();
                s.hoveredDropZone.reset();
                s.hoveredDropCategory.reset();
            });
    };
    // Edit hands over a copy of the button, while delete needs just the id.
    row->onMenu = [this, b](QPoint at) {
        QMenu menu;
        connect(menu.addAction(Symbols::icon(QStringLiteral("pencil")), localized("Edit Moment")), &QAction::triggered,
                this, [this, b] { model_.edit([&](auto& s) { s.editingMoment = b; }); });
        connect(menu.addAction(Symbols::icon(QStringLiteral("trash")), localized("Delete Moment")), &QAction::triggered,
                this, [this, id = b.id] { deleteMomentButton(id); });
        menu.exec(at);
    };
    return row;
}

// The counterpart of momentRow() for layers. It shows the layer type as its text, has no bold form
// for active buttons and can be dragged in any state.
QWidget* BlueprintSidebarView::layerRow(const LayerButton& b) {
    const auto theme = ThemeColors::current();
    const bool placeholder = b.id.rfind(VM::kLayerPlaceholderPrefix, 0) == 0;
    auto* row = new ButtonRowWidget(content_);
    row->dragOwner = this;
    row->id = b.id;
    row->setObjectName(QStringLiteral("layerRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#layerRow { background: %1; border-radius: 14px; }").arg(theme.surfaceBackground.name()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->addWidget(dot(b.color, 6, row));
    auto* name = new QLabel(QString::fromStdString(localizedText(b.layerType)), row);
    name->setFont(scaledSystemFont(12));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(placeholder ? theme.tertiaryText.name() : theme.primaryText.name()));
    h->addWidget(name, 1);
    if (b.hotkey) {
        auto* key = new QLabel(QString::fromStdString(*b.hotkey), row);
        key->setFont(scaledSystemFont(10, QFont::DemiBold));
        key->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
        h->addWidget(key);
    }
    auto* handle = new QLabel(row);
    handle->setPixmap(Symbols::tinted(QStringLiteral("line.3.horizontal"), 10, theme.tertiaryText));
    h->addWidget(handle);
    // Selecting a layer drops the selected moment in the same edit, so listeners do not see the
    // new layer beside the old moment.
    row->onClick = [this, b] {
        model_.edit([&](auto& s) {
            s.selectedLayer = b;
            s.selectedMoment.reset();
        });
    };
    row->onDragStart = [this, b] {
        model_.edit([&](auto& s) { s.draggedLayerId = b.id; });
        return true;
    };
    // Also runs after a completed drop. If the drop has already cleared the dragged id and the
    // zone, no further edit is made.
    row->onDragEnd = [this] {
        if (model_.state().draggedLayerId || model_.state().hoveredDropZone)
            model_.edit([](auto& s) {
                s.draggedLayerId.reset();
                s.hoveredDropZone.reset();
                s.hoveredDropCategory.reset();
            });
    };
    row->onMenu = [this, b](QPoint at) {
        QMenu menu;
        connect(menu.addAction(Symbols::icon(QStringLiteral("pencil")), localized("Edit Layer")), &QAction::triggered,
                this, [this, b] { model_.edit([&](auto& s) { s.editingLayer = b; }); });
        connect(menu.addAction(Symbols::icon(QStringLiteral("trash")), localized("Delete Layer")), &QAction::triggered,
                this, [this, id = b.id] { deleteLayerButton(id); });
        menu.exec(at);
    };
    return row;
}

// Publishes where the sidebar and its category sections lie, in the coordinates of `space`, which
// must be an ancestor of this view because mapTo() requires it. The values are a snapshot:
// scrolling, resizing or a rebuild makes them out of date until the next call.
void BlueprintSidebarView::reportFrames(QWidget* space) {
    const auto frameIn = [space](QWidget* w) {
        const QPoint topLeft = w->mapTo(space, QPoint(0, 0));
        return CanvasRect{double(topLeft.x()), double(topLeft.y()), double(w->width()), double(w->height())};
    };
    std::vector<VM::SidebarCategoryFrame> frames;
    const QRect visible(scroll_->viewport()->mapTo(space, QPoint(0, 0)), scroll_->viewport()->size());
    // Sections are direct children of content_, so the search need not descend into their headers
    // and rows. Bare rows and the divider are found too, but have no category property and are
    // skipped.
    for (auto* section : content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant name = section->property(kSectionProperty);
        if (!name.isValid() || !section->isVisible()) continue;
        // The frame is cut to the viewport: a section from y 80 with height 100, in a viewport
        // that starts at y 120 and reaches past it, is reported from y 120 with height 60.
        auto f = frameIn(section);
        // Only the part of a section that shows can take a drop.
        const QRect shown = QRect(int(f.x), int(f.y), int(f.width), int(f.height)).intersected(visible);
        if (shown.isEmpty()) continue;
        frames.push_back({name.toString().toStdString(), section->property(kSectionKindProperty).toBool(),
                          {double(shown.x()), double(shown.y()), double(shown.width()), double(shown.height())}});
    }
    const auto sidebar = frameIn(this);
    // Frames that have not moved cause no edit, so calling this often does not stir up the model's
    // listeners.
    if (model_.state().sidebarGlobalFrame == sidebar && model_.state().sidebarCategoryFrames == frames) return;
    model_.edit([&](auto& s) {
        s.sidebarGlobalFrame = sidebar;
        s.sidebarCategoryFrames = std::move(frames);
    });
}

// Puts a blank moment into editingMoment and leaves the blueprint itself untouched. The new UUID
// keeps its id distinct from those of other buttons.
void BlueprintSidebarView::startNewMoment() {
    MomentButton b = MomentButton::make("new-moment-" + newUuidString(), std::string(), std::string(), "2979ff",
                                        std::nullopt, false, MomentDurationType::eventBased, std::nullopt,
                                        MomentEventTrigger::manual(), MomentEventTrigger::manual(), std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt);
    model_.edit([&](auto& s) { s.editingMoment = b; });
}

// With no section to start from, the layer goes into the ungrouped category.
void BlueprintSidebarView::startNewLayer() { addLayer(VM::kUngrouped, "2979ff"); }

// Like startNewMoment(), but the new moment begins with the category and colour of the section
// whose menu was used.
void BlueprintSidebarView::addMoment(const std::string& category, const std::string& color) {
    MomentButton b = MomentButton::make("new-moment-" + newUuidString(), std::nullopt, category, color, std::nullopt,
                                        false, MomentDurationType::eventBased, std::nullopt,
                                        MomentEventTrigger::manual(), MomentEventTrigger::manual(), std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt);
    model_.edit([&](auto& s) { s.editingMoment = b; });
}

// Sets the id, category and colour; the other fields keep the defaults of LayerButton. The layer
// is handed over through editingLayer and is not added to the blueprint here.
void BlueprintSidebarView::addLayer(const std::string& category, const std::string& color) {
    LayerButton b;
    b.id = "new-layer-" + newUuidString();
    b.category = category;
    b.color = color;
    model_.edit([&](auto& s) { s.editingLayer = b; });
}

// Does nothing while this category is being renamed, so a click beside the field does not fold the
// section. Moments and layers have separate sets, so categories of the same name open and close
// independently.
void BlueprintSidebarView::toggleExpansion(const std::string& name, bool isMoment) {
    if (model_.state().renamingCategory == name) return;
    model_.edit([&](auto& s) {
        auto& set = isMoment ? s.expandedCategories : s.expandedLayerCategories;
        // erase() returns the number removed: 1 means the section was open and is now closed, 0
        // means it was closed and is opened by the insert.
        if (!set.erase(name)) set.insert(name);
    });
}

// Each click toggles at once, without waiting to see whether a second follows. On a double click
// an open section closes, opens again and then enters the rename, so its state ends as it began.
// The toggle must come before the rename, because toggleExpansion() ignores a category that is
// being renamed.
void BlueprintSidebarView::categoryTitleClicked(const CategoryClick& click, bool modified) {
    const bool twice = categoryTitleClicks_.registerClick(click, nowSeconds(), modified);
    toggleExpansion(click.name, click.isMoment);
    if (twice) startCategoryRename(click.name);
}

void BlueprintSidebarView::startCategoryRename(const std::string& name) {
    // Both values are set in one edit, so the field built from them starts with the present name
    // and not with text left from an earlier rename.
    model_.edit([&](auto& s) {
        s.renamingCategory = name;
        s.renamingCategoryText = name;
    });
    if (auto* field = content_->findChild<QLineEdit*>(QStringLiteral("categoryRenameField"))) {
        field->setFocus();
        field->selectAll();
    }
}

// The undo snapshot comes first, while the button is still there to be restored, and saving comes
// last. The selection holds its own copy of the moment, so it has to be cleared by id or it would
// outlive the deleted button. An unknown id removes nothing.
void BlueprintSidebarView::deleteMomentButton(const std::string& id) {
    model_.pushUndoSnapshot();
    model_.edit([&](auto& s) {
        std::erase_if(s.currentBlueprint.moments, [&](const MomentButton& b) { return b.id == id; });
        if (s.selectedMoment && s.selectedMoment->id == id) s.selectedMoment.reset();
    });
    model_.persistCurrentBlueprint(std::nullopt, false);
}

// Keeps the same order as deleteMomentButton(): snapshot, removal together with the matching
// selection, then saving.
void BlueprintSidebarView::deleteLayerButton(const std::string& id) {
    model_.pushUndoSnapshot();
    model_.edit([&](auto& s) {
        std::erase_if(s.currentBlueprint.layers, [&](const LayerButton& b) { return b.id == id; });
        if (s.selectedLayer && s.selectedLayer->id == id) s.selectedLayer.reset();
    });
    model_.persistCurrentBlueprint(std::nullopt, false);
}

// Serves the area outside the category sections, which take drag events themselves. The sidebar is
// marked as the target only if the state holds a dragged moment or layer, so text dragged in from
// elsewhere does not light it up.
void BlueprintSidebarView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    if (model_.state().draggedMomentId || model_.state().draggedLayerId)
        model_.edit([](auto& s) { s.hoveredDropZone = VM::DropZone{VM::DropZone::Kind::sidebar, {}}; });
}

void BlueprintSidebarView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

// Clears the zone only if it is the sidebar, because another target may have put its own zone
// there in the meantime.
void BlueprintSidebarView::dragLeaveEvent(QDragLeaveEvent*) {
    if (model_.state().hoveredDropZone && model_.state().hoveredDropZone->kind == VM::DropZone::Kind::sidebar)
        model_.edit([](auto& s) { s.hoveredDropZone.reset(); });
}

// The zone is cleared first, as no leave event follows a drop. The model learns just whether text
// was present and takes the dragged button from its state; when it reports success the blueprint
// is saved and the drop accepted.
void BlueprintSidebarView::dropEvent(QDropEvent* event) {
    model_.edit([](auto& s) { s.hoveredDropZone.reset(); });
    if (model_.dropOnSidebar(event->mimeData()->hasText())) {
        model_.persistCurrentBlueprint(std::nullopt, false);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

} // namespace vantorel
