/*
 * Builds the compare screen and keeps it laid over another widget while a session exists. The
 * cover's follow() makes a view when its host gains a session and retires it when that session
 * goes or is replaced. Controls call the session, and its changed signal makes the bar reread its
 * labels and the view place the cards again. Keys arrive through the window's router and through
 * an application-wide event filter, and both ways end in handleKey(). A view is attached and shown
 * before its session is opened, and released before its deferred delete.
 */
#include "screens/compare/CompareView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playback/StretchPlayer.h"
#include "keys/FilteredKeys.h"
#include "keys/KeyChord.h"
#include "keys/MenuShortcut.h"
#include "keys/ShortcutStore.h"
#include "records/CompareLayout.h"
#include "screens/compare/CompareControls.h"
#include "screens/compare/CompareLinkedBar.h"
#include "screens/compare/CompareSession.h"
#include "screens/compare/CompareSideView.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/AppScreen.h"
#include "state/CoverKeys.h"
#include "state/KeyBundles.h"
#include "state/ScreenCovers.h"
#include "ui/ScaledFont.h"
#include "ui/SegmentedChoice.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/TextEntry.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Margins that arrange() keeps inside the area below the bar and the hint. An area of 1000 by 700
// leaves 972 by 632 for the content, which is centred in that space and so sits a little above the
// area's true middle.
constexpr int kSideInset = 14;
constexpr int kTopInset = 12;
constexpr int kBottomInset = 56;
constexpr int kCompareCardGap = 10;

// The shortcut is looked up in the keymap at each call, so a refreshed tooltip shows the current
// binding. An action without a displayable key gets the plain translated text, with no empty
// brackets.
QString withKey(const char* text, KeyAction action) {
    QString tip = AppLanguage::string(text);
    if (const auto key = ShortcutStore::shared().keymap().displayText(action))
        tip += QStringLiteral(" (") + QString::fromStdString(*key) + QStringLiteral(")");
    return tip;
}

std::vector<ChoiceSegment> layoutSegments() {
    // The values must be spelled as toString() writes a layout and compareLayoutFromString() reads
    // it: the first picks the selected segment and the second turns a click back into a layout. A
    // string that doesn't parse leaves the layout unchanged.
    return {{QVariant(QStringLiteral("sideBySide")), ChoiceSegment::Face::symbol, QStringLiteral("rectangle.split.2x1")},
            {QVariant(QStringLiteral("stacked")), ChoiceSegment::Face::symbol, QStringLiteral("rectangle.split.1x2")},
            {QVariant(QStringLiteral("auto")), ChoiceSegment::Face::word, QStringLiteral("Auto")}};
}

// "B +1.5 s", in the user's locale; none when the offset rounds to zero.
QString offsetText(const CompareClock& clock) {
    const auto tenths = compareOffsetTenths(clock);
    if (!tenths) return {};
    // The sign is chosen apart from the digits, because the number is formatted from the absolute
    // value. With -15 tenths this gives U+2212, the true minus, then 15 / 10.0 as "1.5"; with 15
    // it gives "+1.5". The decimal mark follows the locale.
    const QString sign = *tenths > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    const QString number = QLocale().toString(static_cast<double>(std::llabs(*tenths)) / 10.0, 'f', 1);
    return AppLanguage::string("B %@ s", std::nullopt, {(sign + number).toStdString()});
}

} // namespace

// ---- Top bar ----

CompareTopBar::CompareTopBar(CompareSession& session, std::function<void()> close, QWidget* parent)
    : QWidget(parent), session_(session) {
    const auto& colors = ThemeManager::shared().colors();
    setFixedHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(12);

    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setFixedSize(26, 26);
    close_->setIcon(QIcon(Symbols::tinted(QStringLiteral("xmark"), 12, colors.primaryText, devicePixelRatioF())));
    close_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 13px; }").arg(colors.tertiaryBackground.name()));
    close_->setToolTip(AppLanguage::string("Close Compare (Esc)"));
    // The callback is copied into the connection, and an empty one is allowed: the click then does
    // nothing.
    connect(close_, &QToolButton::clicked, this, [close] {
        if (close) close();
    });

    auto* titleIcon = new QLabel(this);
    titleIcon->setPixmap(Symbols::tinted(QStringLiteral("rectangle.split.2x1"), 16, colors.primaryText, devicePixelRatioF()));
    auto* title = new QLabel(AppLanguage::string("Compare"), this);
    title->setFont(scaledSystemFont(14, QFont::DemiBold));

    speed_ = makeCompareSpeedChoice(session_, this);
    speed_->setFixedWidth(130);
    speed_->setToolTip(AppLanguage::string("Speed of both sides"));

    link_ = new QPushButton(this);
    link_->setFlat(true);
    link_->setFixedHeight(26);
    link_->setFont(scaledSystemFont(12, QFont::DemiBold));
    connect(link_, &QPushButton::clicked, this, [this] { session_.toggleLink(); });

    offset_ = new QLabel(this);
    offset_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    offset_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    offset_->setToolTip(AppLanguage::string("How much later in its clip side B reached the instant you linked on"));

    swap_ = new QToolButton(this);
    swap_->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.left.arrow.right"), ThemeColors::current().primaryText));
    swap_->setFixedSize(28, 24);
    connect(swap_, &QToolButton::clicked, this, [this] { session_.swapSides(); });

    // The choice keeps this callback itself, so unlike the connections above it isn't tied to the
    // session's life. The guarded pointer turns a late click into a no-op once the session is
    // gone.
    QPointer<CompareSession> guard(&session_);
    layout_ = new SegmentedChoice(QStringLiteral("Layout"), QVariant(QString::fromStdString(toString(session_.layout()))),
                                  layoutSegments(), [guard](const QVariant& value) {
                                      if (!guard) return;
                                      if (const auto layout = compareLayoutFromString(value.toString().toStdString()))
                                          guard->setLayout(*layout);
                                  },
                                  this);
    layout_->setToolTip(AppLanguage::string("Side by side, one above the other, or whichever fits the window"));

    present_ = new QPushButton(this);
    connect(present_, &QPushButton::clicked, this, [this] { session_.toggleProjection(); });

    row->addWidget(close_);
    row->addWidget(titleIcon);
    row->addSpacing(-8);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(speed_);
    row->addWidget(link_);
    row->addWidget(offset_);
    row->addWidget(swap_);
    row->addWidget(layout_);
    row->addWidget(present_);

    connect(&session_, &CompareSession::changed, this, &CompareTopBar::refresh);
    // The link and present buttons have no text yet, and nothing is enabled or hidden to match the
    // session, so the first fill can't wait for a changed signal.
    refresh();
}

void CompareTopBar::refresh() {
    // A torn-down session can still emit changed or be reached by a queued one; nothing below may
    // read its state then.
    if (session_.isTornDown()) return;
    const auto& colors = ThemeManager::shared().colors();
    const bool linked = session_.isLinked();
    // Linking and presenting both wait until the session reports its sides ready. Closing,
    // swapping and choosing a layout aren't held back by this.
    const bool ready = session_.allReady();
    link_->setText(AppLanguage::string(linked ? "Linked" : "Link"));
    link_->setIcon(Symbols::tintedIcon(linked ? QStringLiteral("link") : QStringLiteral("link.badge.plus"), ThemeColors::current().primaryText));
    link_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 6px; padding: 0 10px; }")
                             .arg(linked ? QStringLiteral("white") : colors.primaryText.name(),
                                  linked ? colors.accent.name() : colors.tertiaryBackground.name()));
    link_->setToolTip(withKey(linked ? "Unlink, to move each side on its own"
                                     : "Link the two where they stand, to play them together",
                              KeyAction::compareLink));
    link_->setEnabled(ready);
    // The clock is read only while linked. Unlinked, or with an offset that rounds to zero, the
    // text is empty and the label is hidden, so the row closes up instead of keeping a blank slot.
    const QString offset = linked ? offsetText(session_.clock()) : QString();
    offset_->setText(offset);
    offset_->setVisible(!offset.isEmpty());
    swap_->setToolTip(withKey("Swap the two sides", KeyAction::compareSwap));
    refreshCompareSpeedChoice(speed_, session_);
    QPointer<CompareSession> guard(&session_);
    // The choice is handed its value, segments and callback afresh, which moves the selection when
    // the layout was changed from somewhere other than this control.
    layout_->update(QStringLiteral("Layout"), QVariant(QString::fromStdString(toString(session_.layout()))), layoutSegments(),
                    [guard](const QVariant& value) {
                        if (!guard) return;
                        if (const auto layout = compareLayoutFromString(value.toString().toStdString()))
                            guard->setLayout(*layout);
                    });
    const bool projecting = session_.isProjecting();
    present_->setText(AppLanguage::string(projecting ? "Stop Presenting" : "Present"));
    present_->setIcon(Symbols::tintedIcon(projecting ? QStringLiteral("tv.slash") : QStringLiteral("tv"), ThemeColors::current().primaryText));
    present_->setToolTip(QString::fromStdString(MenuShortcuts::labelled(
        MenuShortcut::presentToExternalDisplay,
        AppLanguage::utf8("Show both sides on the second display, or full screen"))));
    present_->setEnabled(ready);
}

void CompareTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& colors = ThemeManager::shared().colors();
    p.fillRect(rect(), colors.surfaceBackground);
    // The border is the bar's own bottom pixel row, painted after the background so that it isn't
    // covered.
    p.fillRect(QRect(0, height() - 1, width(), 1), colors.primaryBorder);
}

// ---- Compare view ----

CompareView::CompareView(CompareSession& session, std::optional<AppScreen> screen, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent), session_(session), screen_(screen), close_(std::move(close)) {
    setObjectName(QStringLiteral("compareView"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    const auto& colors = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new CompareTopBar(session_, close_, this);
    column->addWidget(topBar_);

    hint_ = new QWidget(this);
    hint_->setAutoFillBackground(true);
    QColor tint = colors.accentSecondary;
    // The strip is only 35 percent opaque, so its final colour also depends on the background the
    // view paints beneath it.
    tint.setAlphaF(0.35);
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::Window, tint);
    hint_->setPalette(palette);
    auto* hintRow = new QHBoxLayout(hint_);
    hintRow->setContentsMargins(16, 8, 16, 8);
    hintRow->setSpacing(10);
    auto* bulb = new QLabel(hint_);
    bulb->setPixmap(Symbols::tinted(QStringLiteral("lightbulb"), 14, colors.accent, devicePixelRatioF()));
    auto* hintText = new QLabel(AppLanguage::string("Line them up, then Link: move each side to the same instant (a release, a "
                                                    "cut), then press Link \u2014 Play, the scrubber and the frame buttons then "
                                                    "move both together."),
                                hint_);
    hintText->setWordWrap(true);
    hintText->setFont(scaledSystemFont(12));
    hintText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    hintButton_ = new QPushButton(AppLanguage::string("Got It"), hint_);
    hintButton_->setFlat(true);
    hintButton_->setFont(scaledSystemFont(12, QFont::DemiBold));
    hintButton_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.accent.name()));
    // The button only stores the choice. The strip is hidden by the settings' changed signal
    // below, so other open compare views drop it too.
    connect(hintButton_, &QPushButton::clicked, this, [] { SettingsManager::shared().setCompareHintDismissed(true); });
    hintRow->addWidget(bulb);
    hintRow->addWidget(hintText, 1);
    hintRow->addSpacing(8);
    hintRow->addWidget(hintButton_);
    column->addWidget(hint_);
    connect(&SettingsManager::shared(), &SettingsManager::changed, this, [this](const QString& key) {
        if (key == QLatin1String("compareHintDismissed")) refreshHint();
    });
    refreshHint();

    area_ = new QWidget(this);
    // The area has no layout of its own; arrange() places its children. Its resizes are watched
    // directly because hiding the hint makes the area taller without resizing the view.
    area_->installEventFilter(this);
    column->addWidget(area_, 1);
    for (int i = 0; i < 2; ++i) sides_[i] = new CompareSideView(session_, i, area_);
    linkedBar_ = new CompareLinkedBar(session_, area_);
    // Connected after both cards and the linked bar exist, since arrange() uses all three without
    // checking them.
    connect(&session_, &CompareSession::changed, this, &CompareView::arrange);

    // On the application object the filter sees key events before the focused widget does,
    // whichever child has the focus. release() takes it off again.
    qApp->installEventFilter(this);
}

// Defined here because the header only declares RaisedCover, and the unique_ptr needs the full
// type to destroy it.
CompareView::~CompareView() = default;

void CompareView::attach(ScreenCovers* covers, WindowKeyRouter* router) {
    QPointer<CompareSession> guard(&session_);
    // This can run twice for one view: a cover built while its host already has a session attaches
    // with null pointers first, then again when the real ones arrive. The second assignment
    // replaces the earlier RaisedCover.
    raised_ = std::make_unique<RaisedCover>(covers, CoverPresentation{[guard] {
                                                if (guard) guard->toggleProjection();
                                            }});
    if (router) {
        QPointer<CompareView> self(this);
        // The handler holds a guarded pointer, so a call after the view is destroyed reports the
        // key as unused instead of touching freed memory.
        coverKeys(this, router, screen_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    }
}

void CompareView::release() {
    // The view lives on until its deferred delete, so the flag makes handleKey() refuse keys the
    // router may still offer. The cover is dropped now for the same reason, not when the
    // destructor runs.
    released_ = true;
    raised_.reset();
    qApp->removeEventFilter(this);
}

void CompareView::refreshHint() { hint_->setVisible(!SettingsManager::shared().compareHintDismissed()); }

bool CompareView::handleKey(const RoutedKey& key) {
    if (released_ || session_.isTornDown()) return false;
    QPointer<CompareSession> guard(&session_);
    // Projection is passed as functions, not as a value read here, so handleCompareKey() sees the
    // state at the moment it asks. Both functions cope with the session being gone.
    return handleCompareKey(
        bundleKey(key), session_, [guard] { return guard && guard->isProjecting(); },
        [guard] {
            if (guard) guard->endProjection();
        },
        close_);
}

bool CompareView::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the area handle its own resize as usual.
    if (watched == area_ && event->type() == QEvent::Resize) {
        arrange();
        return false;
    }
    // Qt sends ShortcutOverride ahead of the key press to let a widget claim a key before
    // shortcuts get it, so both kinds must reach the router below.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application filter also sees key events sent to window objects that aren't widgets; the
    // failed cast skips those. A hidden view, or a key typed in another window such as a dialog,
    // is left alone too.
    if (!widget || !isVisible() || widget->window() != window()) return false;
    // A true result stops the event here, so the widget it was meant for doesn't receive it.
    return keys_.route(event, window(), [this](const RoutedKey& key) { return handleKey(key); });
}

void CompareView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Keys typed into a field of the covered screen must reach the compare now.
    if (isEditingText(window())) {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    }
    // Taken even when no field was being edited, so the focus doesn't stay with a control of the
    // covered screen.
    setFocus(Qt::OtherFocusReason);
    arrange();
}

void CompareView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void CompareView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeManager::shared().colors().primaryBackground);
}

// The cover takes every click: nothing reaches the screen beneath.
void CompareView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CompareView::arrange() {
    // Runs on session changes, resizes and showing, so it works out every position afresh and
    // relies on nothing from the previous run except what the early returns leave in place.
    if (session_.isTornDown()) return;
    const bool linked = session_.isLinked();
    const double width = area_->width() - 2 * kSideInset;
    const double height = area_->height() - kTopInset - kBottomInset;
    // A child widget that hasn't been laid out yet is 100 by 30, which makes the height 30 - 12 -
    // 56 = -38. The pass is skipped and a later resize does the work.
    if (width <= 0 || height <= 0) return;
    const auto arrangement = compareScreenArrangement(width, height, session_.layout(), linked);
    stacked_ = arrangement.stacked;
    // The fraction is dropped, not rounded, so the cards can't come out wider than the arrangement
    // allowed: 481.7 becomes 481.
    const int side = static_cast<int>(arrangement.sideWidth);
    // The two heights are asked for separately, and after the width is settled, because a card's
    // height follows from its width.
    const int h0 = sides_[0]->heightFor(side);
    const int h1 = sides_[1]->heightFor(side);
    const int barWidth = stacked_ ? side : 2 * side + kCompareCardGap;
    const int barHeight = linked ? linkedBar_->sizeHint().height() : 0;
    const int cardsWidth = stacked_ ? side : 2 * side + kCompareCardGap;
    const int cardsHeight = stacked_ ? h0 + kCompareCardGap + h1 : std::max(h0, h1);
    // Example, side by side and linked, in a 972 by 632 space: cards 481 wide and 300 high with a
    // 60 high bar give a width of 2 * 481 + 10 = 972 and a total of 300 + 10 + 60 = 370. Then left
    // is 14, top is 12 + 131 = 143, and the bar starts at 143 + 300 + 10 = 453.
    const int total = cardsHeight + (linked ? kCompareCardGap + barHeight : 0);
    const int left = kSideInset + static_cast<int>((width - cardsWidth) / 2);
    // Content taller than the space starts at the top inset and runs over at the bottom. A total
    // of 700 in 632 would give -34, which is held at 0 so the first card doesn't slide under the
    // bar above.
    const int top = kTopInset + std::max(0, static_cast<int>((height - total) / 2));
    if (stacked_) {
        sides_[0]->setGeometry(left, top, side, h0);
        sides_[1]->setGeometry(left, top + h0 + kCompareCardGap, side, h1);
    } else {
        sides_[0]->setGeometry(left, top, side, h0);
        sides_[1]->setGeometry(left + side + kCompareCardGap, top, side, h1);
    }
    // Set in both states; while unlinked the height is 0 and the bar is hidden just after.
    linkedBar_->setGeometry(kSideInset + static_cast<int>((width - barWidth) / 2), top + cardsHeight + kCompareCardGap, barWidth,
                            barHeight);
    linkedBar_->setVisible(linked);
}

// ---- Cover ----

CompareCover::CompareCover(CompareHost& host, QWidget* covered, std::optional<AppScreen> screen)
    : QObject(covered), host_(&host), covered_(covered), screen_(screen) {
    covered_->installEventFilter(this);
    connect(&host, &CompareHost::sessionChanged, this, &CompareCover::follow);
    // The host may already hold a session, in which case no signal is coming to announce it.
    follow();
}

CompareCover::~CompareCover() = default;

void CompareCover::attach(ScreenCovers* covers, WindowKeyRouter* router) {
    // Kept for later sessions too, since follow() attaches each new view with them. They are plain
    // pointers, so both objects must outlive their use here.
    covers_ = covers;
    router_ = router;
    if (view_) view_->attach(covers_, router_);
}

void CompareCover::follow() {
    auto* session = host_ ? qobject_cast<CompareSession*>(host_->session()) : nullptr;
    // Compares addresses, so a new session replaces the view even if the host never reported an
    // empty state in between.
    if (view_ && (!session || &view_->session() != session)) {
        view_->release();
        view_->hide();
        // Closing can start in the view's own button or key handler, so deletion waits for the
        // event loop instead of destroying the view beneath its running code. Clearing the pointer
        // lets a new view be made at once.
        view_->deleteLater();
        view_ = nullptr;
    }
    // A repeated signal for the session already on show ends here, so the view isn't rebuilt and
    // the session isn't opened twice.
    if (!session || view_) return;
    QPointer<CompareHost> host = host_;
    view_ = new CompareView(*session, screen_, [host] {
        if (host) host->close();
    }, covered_);
    view_->setGeometry(covered_->rect());
    view_->attach(covers_, router_);
    view_->raise();
    view_->show();
    // Opened last, when the bar and the view are connected to changed, so what the session reports
    // while opening reaches them.
    session->open();
}

bool CompareCover::eventFilter(QObject* watched, QEvent* event) {
    // The view is a plain child outside any layout, so it has to be given the covered widget's new
    // size by hand.
    if (watched == covered_ && event->type() == QEvent::Resize && view_) view_->setGeometry(covered_->rect());
    return false;
}

QAction* addCompareMenuItem(QMenu& menu, bool canCompare, std::function<void()> action) {
    // Callers must expect null here, and the menu is left untouched.
    if (!canCompare) return nullptr;
    return menu.addAction(Symbols::icon(QStringLiteral("rectangle.split.2x1")), AppLanguage::string("Compare Side by Side"),
                          [action] {
                              if (action) action();
                          });
}

} // namespace vantorel
