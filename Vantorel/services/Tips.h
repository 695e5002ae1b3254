#pragma once

#include <QRect>
#include <QString>

class QSettings;
class QWidget;

namespace vantorel {

// The in-app hints. Each is shown once, as a small bubble by the control it explains, at most one
// hint an hour, and never again once the user has done what it teaches.
enum class Tip {
    aiInsights, timelineMoments, timelineRows, momentsTable, crossReference, playlistDrag, toolLock, aiChat,
    shortcuts, blueprintArrange, screenShortcuts,
};

// Where a tip's bubble goes and where along its edge facing the control its arrow points (from
// its left side).
struct TipPlacement {
    QRect frame;
    int arrowX = 0;
};

struct Tips {
    static constexpr const char* kScreenPillClicked = "screenPillClicked";
    static constexpr int kHourSeconds = 60 * 60;
    // How long a screen settles before a hint is offered on it, so the hint stands by its
    // control's final place.
    static constexpr int kSettleMs = 1000;

    // "AIInsightsTip" …: the identity under which a tip's state is kept.
    static const char* identity(Tip tip);
    static QString title(Tip tip);
    static QString message(Tip tip);
    static const char* image(Tip tip);

    // Whether the tip may show now: not invalidated, not shown yet, its rule met, and no tip shown
    // within the hour.
    static bool isEligible(Tip tip, QSettings& settings, qint64 nowSeconds);
    static void markShown(Tip tip, QSettings& settings, qint64 nowSeconds);
    // The user did what the tip teaches.
    static void invalidate(Tip tip);
    static void donate(const char* event);
    static int donations(const char* event, QSettings& settings);

    // Shows the tip by `anchor` when it is eligible, under it or, for a control near the window's
    // foot, over it; true when it showed.
    enum class Side { below, above };
    static bool showIfEligible(Tip tip, QWidget* anchor, Side side = Side::below);

    // The bubble hangs below its control (or stands over it) with its arrow on the control's
    // centre, moved sideways as far as it takes to stay inside `screen`. All in global coordinates.
    static TipPlacement placement(const QRect& anchor, const QSize& bubble, const QRect& screen,
                                  Side side = Side::below);
    static constexpr int kTipWidth = 300;
    static constexpr int kTipGap = 2;
    static constexpr int kTipScreenMargin = 8;
    static constexpr int kTipArrowHeight = 8;
    static constexpr int kTipArrowHalfWidth = 8;
    static constexpr int kTipCornerRadius = 8;
};

} // namespace vantorel
