/*
 * Decides when a one-time hint may appear and draws it as a small arrowed bubble beside a control.
 * showIfEligible drives the path: it checks the stored state, records the showing, builds the
 * bubble from the tip's texts, then places it and starts its closing timer. The state lives in
 * QSettings under "tips/", so it outlasts the process; all tips share one last-shown time, while
 * the shown and invalidated flags are kept per tip. Calls to invalidate and donate elsewhere in
 * the program change what the next eligibility check finds. The eligibility and placement steps
 * take the settings, time and rectangles as arguments, so they can run without a window or the
 * real clock.
 */
#include "services/Tips.h"

#include <algorithm>

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// Tip flags and event counters share this scheme, for example "tips/ToolLockTip/shown" and
// "tips/events/screenPillClicked", so no tip identity may be "events".
QString key(const char* group, const char* name) { return QStringLiteral("tips/%1/%2").arg(group, name); }

// The eight screen shortcuts with their fixed keys.
QString screenShortcutsList() {
    // The position sets the digit: the first title gets Ctrl+1 and the last Ctrl+8. Reordering the
    // titles changes the keys the hint tells the user to press, and the loop bound must match the
    // number of titles.
    static constexpr const char* titles[] = {"VelView", "Capture", "Playback", "Notes",
                                             "Playlist", "Annotation", "Blueprints", "Roster"};
    QStringList entries;
    for (int i = 0; i < 8; ++i)
        entries << QStringLiteral("Ctrl+%1 %2").arg(i + 1).arg(AppLanguage::string(titles[i]));
    return entries.join(QStringLiteral(" \u00B7 "));
}

} // namespace

// These strings are part of the stored keys. Changing one detaches the tip from its saved flags,
// so a user who has already seen it would see it again.
const char* Tips::identity(Tip tip) {
    switch (tip) {
    case Tip::aiInsights: return "AIInsightsTip";
    case Tip::timelineMoments: return "TimelineMomentsTip";
    case Tip::timelineRows: return "TimelineRowsTip";
    case Tip::momentsTable: return "MomentsTableTip";
    case Tip::crossReference: return "CrossReferenceTip";
    case Tip::playlistDrag: return "PlaylistDragTip";
    case Tip::toolLock: return "ToolLockTip";
    case Tip::aiChat: return "AIChatTip";
    case Tip::shortcuts: return "ShortcutsTip";
    case Tip::blueprintArrange: return "BlueprintArrangeTip";
    case Tip::screenShortcuts: return "ScreenShortcutsTip";
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out a new tip that lacks a case here.
    return "";
}

QString Tips::title(Tip tip) {
    switch (tip) {
    case Tip::aiInsights: return AppLanguage::string("Vel AI");
    case Tip::timelineMoments: return AppLanguage::string("Play a moment");
    case Tip::timelineRows: return AppLanguage::string("Work with several rows");
    case Tip::momentsTable: return AppLanguage::string("Moments table");
    case Tip::crossReference: return AppLanguage::string("Narrow with a double-click");
    case Tip::playlistDrag: return AppLanguage::string("Share a clip with another playlist");
    case Tip::toolLock: return AppLanguage::string("Keep a tool picked");
    case Tip::aiChat: return AppLanguage::string("Ask Vel AI about your games");
    case Tip::shortcuts: return AppLanguage::string("Make the keys yours");
    case Tip::blueprintArrange: return AppLanguage::string("Arrange several buttons at once");
    case Tip::screenShortcuts: return AppLanguage::string("Switch screens from the keyboard");
    }
    return {};
}

QString Tips::message(Tip tip) {
    switch (tip) {
    case Tip::aiInsights:
        return AppLanguage::string("Possessions, a game report, court heatmaps and the chat. A job keeps running after "
                                   "you close this.");
    case Tip::timelineMoments:
        return AppLanguage::string("Double-click a moment to play its clip. Tab and Shift+Tab step through the moments "
                                   "in the selected row.");
    case Tip::timelineRows:
        return AppLanguage::string("Ctrl-click or Shift-click row names to select several, then right-click to merge "
                                   "or delete them. Drag a name to move its row.");
    case Tip::momentsTable:
        return AppLanguage::string("Double-click a moment to play it. Drag its row number to move it. Right-click for "
                                   "Add to Playlist, Star, Duplicate and more.");
    case Tip::crossReference:
        return AppLanguage::string("Click adds a category's moments. Double-click keeps only the moments that match it "
                                   "and every other double-clicked one.");
    case Tip::playlistDrag:
        return AppLanguage::string("Drag a clip from this playlist onto another playlist here. It is copied \u2014 the "
                                   "original stays.");
    case Tip::toolLock:
        return AppLanguage::string("Double-click a drawing tool to keep it after every drawing. Click it again to put "
                                   "it down.");
    // The shortcut is handed over as an argument for the %@ mark, which keeps the key name out of
    // the text to be translated.
    case Tip::aiChat:
        return AppLanguage::string("%@ opens the chat from any screen. It knows every game in this analysis, and can "
                                   "build a playlist or jump to a play for you \u2014 you confirm first.",
                                   std::nullopt, {std::string("Ctrl+J")});
    case Tip::shortcuts:
        return AppLanguage::string("Every hotkey can be changed in Settings \u25B8 Shortcuts. Help \u25B8 Keyboard "
                                   "Shortcuts opens it too.");
    case Tip::blueprintArrange:
        return AppLanguage::string("Drag across empty canvas to select several, or Shift-click to add one. Drag a button "
                                   "back onto the sidebar to take it off the canvas, or onto a category to move it "
                                   "there.");
    case Tip::screenShortcuts: return screenShortcutsList();
    }
    return {};
}

const char* Tips::image(Tip tip) {
    switch (tip) {
    case Tip::aiInsights: case Tip::aiChat: return "sparkles";
    case Tip::timelineMoments: return "play.rectangle";
    case Tip::timelineRows: return "list.bullet.indent";
    case Tip::momentsTable: return "tablecells";
    case Tip::crossReference: return "line.3.horizontal.decrease.circle";
    case Tip::playlistDrag: return "arrow.right.doc.on.clipboard";
    case Tip::toolLock: return "lock";
    case Tip::shortcuts: case Tip::screenShortcuts: return "keyboard";
    case Tip::blueprintArrange: return "rectangle.dashed";
    }
    return "";
}

// Missing flags read as false, so a tip with no stored state passes the first two checks. Either
// flag rules the tip out for good, whatever the time.
bool Tips::isEligible(Tip tip, QSettings& settings, qint64 nowSeconds) {
    if (settings.value(key(identity(tip), "invalidated")).toBool()) return false;
    if (settings.value(key(identity(tip), "shown")).toBool()) return false;
    // This tip waits for the third counted click: with 0, 1 or 2 donations it is refused, with 3
    // it goes on to the hour check.
    if (tip == Tip::screenShortcuts && donations(kScreenPillClicked, settings) < 3) return false;
    // The time is shared by all tips, so showing one holds back the others. With a stored 10000, a
    // call at 13599 is refused and one at 13600 passes; with nothing stored there is no wait.
    const auto last = settings.value(QStringLiteral("tips/lastShownAt"));
    return !last.isValid() || nowSeconds - last.toLongLong() >= kHourSeconds;
}

// Both values belong together: the flag retires this tip, the time starts the hour's pause for the
// rest.
void Tips::markShown(Tip tip, QSettings& settings, qint64 nowSeconds) {
    settings.setValue(key(identity(tip), "shown"), true);
    settings.setValue(QStringLiteral("tips/lastShownAt"), nowSeconds);
}

// Works whether or not the tip has been shown, so a user who finds the feature alone is spared the
// hint. A bubble already on screen is left to its own timer.
void Tips::invalidate(Tip tip) {
    QSettings settings;
    settings.setValue(key(identity(tip), "invalidated"), true);
}

void Tips::donate(const char* event) {
    // QSettings objects for the same application share their values within the process, so the new
    // count is visible to the next eligibility check without a sync.
    QSettings settings;
    settings.setValue(key("events", event), donations(event, settings) + 1);
}

// An event that was never donated has no stored value and counts as 0.
int Tips::donations(const char* event, QSettings& settings) { return settings.value(key("events", event)).toInt(); }

// Only the sideways position is clamped; the top follows from the side alone. For an anchor at
// (100, 50) sized 40 by 20, a 300 by 80 bubble and a screen 1920 wide from 0, the centre is 119
// and the wished left of -31 becomes 8. The top is 72 below the control or -32 above it, and the
// arrow sits at 119 - 8 = 111.
TipPlacement Tips::placement(const QRect& anchor, const QSize& bubble, const QRect& screen, Side side) {
    TipPlacement placed;
    const int centre = anchor.center().x();
    // The bubble stays a margin inside the screen; the arrow stays clear of the rounded corners.
    const int lowest = screen.left() + kTipScreenMargin;
    // QRect::right() is the last pixel inside, hence the + 1. The max keeps the upper bound from
    // falling under the lower one on a screen too narrow for the bubble, since std::clamp requires
    // ordered bounds; the left margin then wins.
    const int highest = std::max(lowest, screen.right() + 1 - kTipScreenMargin - bubble.width());
    const int left = std::clamp(centre - bubble.width() / 2, lowest, highest);
    const int top = side == Side::below ? anchor.bottom() + 1 + kTipGap : anchor.top() - kTipGap - bubble.height();
    placed.frame = QRect(QPoint(left, top), bubble);
    // Measured from the bubble's left edge, so it makes up for the sideways shift. At a width of
    // 300 the range is 16 to 284; a control at the very edge of the screen gets the nearest of
    // these instead of its exact centre. The inner max again keeps the bounds ordered, for very
    // narrow bubbles.
    placed.arrowX = std::clamp(centre - left, kTipCornerRadius + kTipArrowHalfWidth,
                               std::max(kTipCornerRadius + kTipArrowHalfWidth,
                                        bubble.width() - kTipCornerRadius - kTipArrowHalfWidth));
    return placed;
}

namespace {

// A popover tip: a rounded box whose arrow, at the top or at the foot, points at its control.
class TipBubble : public QWidget {
public:
    // The size is final when the constructor returns, because placement needs it before the bubble
    // is shown. Qt::ToolTip makes this a top-level window, so it moves in global coordinates
    // although `window` is its parent and deletes it if it goes first.
    TipBubble(const QString& title, const QString& message, QWidget* window, Tips::Side side)
        : QWidget(window, Qt::ToolTip), arrowAbove_(side == Tips::Side::below) {
        setObjectName(QStringLiteral("tipBubble"));
        // Closing frees the bubble, so no pointer to it may be kept past that.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(this);
        const int arrowRoom = Tips::kTipArrowHeight;
        // The arrow's 8 pixels are added on its own side, keeping the text inside the box: 18
        // above and 12 below when the arrow is on top, 10 and 20 when it is at the foot.
        column->setContentsMargins(14, 10 + (arrowAbove_ ? arrowRoom : 0), 14, 12 + (arrowAbove_ ? 0 : arrowRoom));
        column->setSpacing(4);
        auto* heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("tipTitle"));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setWordWrap(true);
        auto* body = new QLabel(message, this);
        body->setObjectName(QStringLiteral("tipMessage"));
        body->setWordWrap(true);
        for (QLabel* label : {heading, body}) {
            // Plain text keeps a translation that contains markup characters from being read as
            // rich text.
            label->setTextFormat(Qt::PlainText);
            label->setForegroundRole(QPalette::ToolTipText);
            column->addWidget(label);
        }
        setFixedWidth(Tips::kTipWidth);
        // The labels wrap, so the height depends on the width and is asked of the layout for
        // exactly the fixed width.
        setFixedHeight(column->heightForWidth(Tips::kTipWidth));
    }
    // Points the arrow at `x` (from the left side); the window takes the box-and-arrow shape, so
    // no corner shows a background even without a compositor.
    void setArrowX(int x) {
        arrowX_ = x;
        // The outline is computed from the current size, so the mask holds only while the size
        // stays as the constructor fixed it.
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(palette().color(QPalette::ToolTipBase));
        painter.drawPath(outline());
    }

private:
    QPainterPath outline() const {
        const qreal room = Tips::kTipArrowHeight;
        // The half-pixel inset centres the 1-pixel pen on whole pixels, so the border is not cut
        // off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, (arrowAbove_ ? room : 0) + 0.5, -0.5, -(arrowAbove_ ? 0 : room) - 0.5);
        QPainterPath path;
        path.addRoundedRect(box, Tips::kTipCornerRadius, Tips::kTipCornerRadius);
        // The arrow's base lies one pixel inside the box so that the two shapes overlap and unite
        // into one outline, with no line drawn between them. With the arrow on top, the box starts
        // at 8.5, the base is at 9.5 and the tip at 0.5.
        const qreal base = arrowAbove_ ? box.top() + 1 : box.bottom() - 1;
        const qreal tip = arrowAbove_ ? 0.5 : height() - 0.5;
        QPainterPath arrow;
        arrow.moveTo(arrowX_ - Tips::kTipArrowHalfWidth, base);
        arrow.lineTo(arrowX_, tip);
        arrow.lineTo(arrowX_ + Tips::kTipArrowHalfWidth, base);
        arrow.closeSubpath();
        return path.united(arrow);
    }

    bool arrowAbove_ = true;
    int arrowX_ = Tips::kTipWidth / 2;
};

} // namespace

bool Tips::showIfEligible(Tip tip, QWidget* anchor, Side side) {
    // A hidden control, or one in a hidden window, returns before anything is stored, so the tip
    // keeps its one showing for later.
    if (anchor == nullptr || !anchor->isVisible()) return false;
    QSettings settings;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!isEligible(tip, settings, now)) return false;
    // The same `now` serves the check and the record. Once this is written, further calls within
    // the hour are refused, for this tip and the others.
    markShown(tip, settings, now);
    auto* bubble = new TipBubble(title(tip), message(tip), anchor->window(), side);
    // It hangs from its control, inside the screen that shows the control.
    const QRect control(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Without a screen the window's own rectangle bounds the bubble.
    const QScreen* screen = anchor->screen();
    const QRect area = screen ? screen->availableGeometry() : anchor->window()->geometry();
    const TipPlacement placed = placement(control, bubble->size(), area, side);
    // The shape and position are set before show, so the bubble does not appear first in the wrong
    // place.
    bubble->setArrowX(placed.arrowX);
    bubble->move(placed.frame.topLeft());
    bubble->show();
    // The bubble is the timer's context object: if it is destroyed within the 8 seconds, the
    // pending close is dropped with it.
    QTimer::singleShot(8000, bubble, &QWidget::close);
    return true;
}

} // namespace vantorel
