#include "services/Tips.h"

#include <algorithm>

#include <QDateTime>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

QString key(const char* group, const char* name) { return QStringLiteral("tips/%1/%2").arg(group, name); }

// The eight screen shortcuts with their fixed keys.
QString screenShortcutsList() {
    static constexpr const char* titles[] = {"VelView", "Capture", "Playback", "Notes",
                                             "Playlist", "Annotation", "Blueprints", "Roster"};
    QStringList entries;
    for (int i = 0; i < 8; ++i)
        entries << QStringLiteral("Ctrl+%1 %2").arg(i + 1).arg(AppLanguage::string(titles[i]));
    return entries.join(QStringLiteral(" \u00B7 "));
}

} // namespace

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

bool Tips::isEligible(Tip tip, QSettings& settings, qint64 nowSeconds) {
    if (settings.value(key(identity(tip), "invalidated")).toBool()) return false;
    if (settings.value(key(identity(tip), "shown")).toBool()) return false;
    if (tip == Tip::screenShortcuts && donations(kScreenPillClicked, settings) < 3) return false;
    const auto last = settings.value(QStringLiteral("tips/lastShownAt"));
    return !last.isValid() || nowSeconds - last.toLongLong() >= kHourSeconds;
}

void Tips::markShown(Tip tip, QSettings& settings, qint64 nowSeconds) {
    settings.setValue(key(identity(tip), "shown"), true);
    settings.setValue(QStringLiteral("tips/lastShownAt"), nowSeconds);
}

void Tips::invalidate(Tip tip) {
    QSettings settings;
    settings.setValue(key(identity(tip), "invalidated"), true);
}

void Tips::donate(const char* event) {
    QSettings settings;
    settings.setValue(key("events", event), donations(event, settings) + 1);
}

int Tips::donations(const char* event, QSettings& settings) { return settings.value(key("events", event)).toInt(); }

bool Tips::showIfEligible(Tip tip, QWidget* anchor, Side side) {
    if (anchor == nullptr || !anchor->isVisible()) return false;
    QSettings settings;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!isEligible(tip, settings, now)) return false;
    markShown(tip, settings, now);
    auto* bubble = new QLabel(anchor->window(), Qt::ToolTip);
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->setWordWrap(true);
    bubble->setMaximumWidth(320);
    bubble->setTextFormat(Qt::PlainText);
    bubble->setText(title(tip) + QStringLiteral("\n") + message(tip));
    bubble->adjustSize();
    // Centred on its control, kept inside the control's window.
    const QRect window = anchor->window()->geometry();
    const QPoint at = side == Side::below ? anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() + 4))
                                          : anchor->mapToGlobal(QPoint(anchor->width() / 2, -4 - bubble->height()));
    const int left = std::clamp(at.x() - bubble->width() / 2, window.left(),
                                std::max(window.left(), window.right() - bubble->width()));
    bubble->move(left, at.y());
    bubble->show();
    QTimer::singleShot(8000, bubble, &QWidget::close);
    return true;
}

} // namespace vantorel
