/*
 * Checks the short messages shown over a window: how long they stay, when a repeat is dropped, and
 * how their capsule fits the text. Messages arrive by two routes, a direct report() to one manager
 * or a notification heard by the managers built with `true`. The notification route needs the
 * event loop to turn before its effect can be seen, while display times run on a manual clock that
 * moves only when told to. The container tests measure the text themselves and compare it with the
 * capsule's text area.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QVariantMap>
#include <QWidget>

#include "services/NotificationCenter.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "ManualUiClock.h"

namespace vantorel {
namespace {

// Takes the raw map so that tests can send fields of the wrong type or leave them out.
void postRaw(const QVariantMap& userInfo) {
    NotificationCenter::shared().post(kGlobalToastNotification, userInfo);
    QCoreApplication::processEvents(); // the listener shows on a later turn
}

void postGlobal(const QString& text, int severity = 4) {
    postRaw({{"message", text}, {"severity", severity}});
}

TEST(ToastManager, ANewerToastReplacesTheTextAndRestartsTheDisplayTime) {
    // The clock is declared before the managers that hold its address, so it is destroyed after
    // them.
    test::ManualUiClock clock;
    ToastManager toasts(false, &clock);
    toasts.report(ToastText::verbatim("First"), DiagnosticSeverity::success);
    EXPECT_TRUE(toasts.showToast());
    clock.advance(1.0);
    toasts.report(ToastText::verbatim("Second"), DiagnosticSeverity::error);
    EXPECT_EQ(toasts.toastMessage(), QStringLiteral("Second"));
    EXPECT_EQ(toasts.toastIcon(), QStringLiteral("exclamationmark.octagon.fill"));
    EXPECT_EQ(toasts.toastTint(), HexColor::color("ff5252"));
    // A toast stays for 2.5 s. The first one's time ran out at 2.5 s on the clock, so still
    // showing at 3.0 proves that its old timer no longer hides anything; the second ends at 1.0 +
    // 2.5 = 3.5.
    clock.advance(2.0); // 3 s after the first, 2 s after the second
    EXPECT_TRUE(toasts.showToast());
    clock.advance(0.5);
    EXPECT_FALSE(toasts.showToast());
}

TEST(ToastManager, TheLocalRouteShowsTheSameTextEveryTime) {
    test::ManualUiClock clock;
    ToastManager toasts(false, &clock);
    toasts.report(ToastText::verbatim("Saved"), DiagnosticSeverity::success);
    toasts.report(ToastText::verbatim("Saved"), DiagnosticSeverity::success);
    // The generation goes up with each toast shown, so it exposes a repeat that the unchanged text
    // would hide.
    EXPECT_EQ(toasts.generation(), 2);
}

TEST(ToastManager, TheGlobalRouteDropsTheSameTextWithinTwoSeconds) {
    test::ManualUiClock clock;
    // Both listening managers receive each post and must drop the repeat themselves; one showing
    // the toast must not use it up for the other.
    ToastManager window1(true, &clock);
    ToastManager window2(true, &clock);
    ToastManager screen(false, &clock); // a screen's own manager doesn't listen

    postGlobal("Export failed");
    postGlobal("Export failed");
    EXPECT_EQ(window1.generation(), 1);
    EXPECT_EQ(window2.generation(), 1);
    EXPECT_EQ(screen.generation(), 0);

    // Exactly 2 s later already counts as outside the window.
    clock.advance(2.0);
    postGlobal("Export failed");
    EXPECT_EQ(window1.generation(), 2);

    // Only the latest text is compared: "Other" makes it 3, and "Export failed" then counts as new
    // and makes it 4, although no time has passed.
    postGlobal("Other");
    postGlobal("Export failed"); // a different text in between resets the comparison
    EXPECT_EQ(window1.generation(), 4);
}

TEST(ToastManager, MalformedNotificationsShowNothing) {
    test::ManualUiClock clock;
    ToastManager toasts(true, &clock);
    // In turn: a severity above the range, one sent as text, one below the range, no message, and
    // a message that is a number. None is converted or clamped; the post is dropped.
    postRaw({{"message", "Too severe"}, {"severity", 6}});
    postRaw({{"message", "Text severity"}, {"severity", "4"}});
    postRaw({{"message", "Negative"}, {"severity", -1}});
    postRaw({{"severity", 1}});
    postRaw({{"message", 12}, {"severity", 1}});
    EXPECT_EQ(toasts.generation(), 0);

    // Severity 0 is the lowest accepted. That this one shows also proves the manager was listening
    // while the posts above were dropped.
    postGlobal("Debug line", 0);
    EXPECT_EQ(toasts.toastIcon(), QStringLiteral("info.circle.fill"));
    EXPECT_EQ(toasts.toastTint(), HexColor::color("8a8a8e"));
}

TEST(ToastManager, TheLogTextKeepsNumbersAndHidesNames) {
    // Text arguments become an ellipsis in the log, while whole numbers are printed as they are.
    EXPECT_EQ(ToastText::key("Added to “%@”", {std::string("Defence")}).logText(), "Added to “…”");
    EXPECT_EQ(ToastText::key("%lld devices found", {3LL}).logText(), "3 devices found");
}

TEST(ToastManager, PostingFromAnotherThreadArrivesOnTheMainThread) {
    test::ManualUiClock clock;
    ToastManager toasts(true, &clock);
    std::thread poster([] { postGlobalToast(ToastText::verbatim("From a worker"), DiagnosticSeverity::info); });
    // The worker has finished before the main thread handles events, so the toast can only come
    // from something queued for this thread. Several turns leave room for more than one queued
    // step.
    poster.join();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(toasts.toastMessage(), QStringLiteral("From a worker"));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// A toast over a narrow panel wraps its message rather than cutting it.
TEST(ToastContainer, AMessageWiderThanItsHostWrapsWhole) {
    // The container is declared last, so it is destroyed before the manager and the host it was
    // given.
    QWidget host;
    host.resize(220, 400);
    ToastManager manager;
    ToastContainer container(&host, manager);
    const QString message = QStringLiteral("Foul started — press the key again to end it, or Esc to cancel");
    container.capsule()->setContent(message, QStringLiteral("info.circle.fill"), Qt::darkGray);

    // At 2000 points nothing has to wrap, so this is the one-line size to compare the narrow one
    // with.
    const QSize wide = container.capsule()->sizeFor(2000);
    EXPECT_EQ(wide, container.capsule()->sizeHint());
    const QSize narrow = container.capsule()->sizeFor(host.width());
    EXPECT_LE(narrow.width(), host.width());
    EXPECT_GT(narrow.height(), wide.height());
    const QRectF area = ToastNotification::textArea(narrow);
    const QFontMetrics metrics(scaledSystemFont(12, QFont::Medium));
    // The height is practically unlimited, so the rectangle shows what the wrapped text needs, not
    // what it was allowed. The extra 1 below absorbs the rounding to whole pixels.
    const QRect needed = metrics.boundingRect(QRect(0, 0, static_cast<int>(area.width()), 100000), Qt::TextWordWrap, message);
    EXPECT_LE(needed.height(), area.height() + 1);
    // Wrapping happens between words, so a single word wider than the area would show up here and
    // not in the height.
    EXPECT_LE(needed.width(), area.width() + 1);
}

// A short toast stays on one line in its one-line capsule: a second line would be cut off.
TEST(ToastContainer, AShortMessageFitsItsCapsuleOnOneLine) {
    ToastNotification toast;
    const QFontMetricsF metrics(scaledSystemFont(12, QFont::Medium));
    for (const char* text : {"Foul arr\u00eat\u00e9", "Foul stopped", "Timeout started", "Rebote iniciado", "2-Point"}) {
        const QString message = QString::fromUtf8(text);
        toast.setContent(message, QStringLiteral("info.circle.fill"), Qt::darkGray);
        const QRectF area = ToastNotification::textArea(toast.sizeHint());
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, area.width(), 1000), Qt::TextWordWrap, message);
        // One line measures about 1 font height and two lines about 2, so 1.5 separates them
        // whatever font is installed.
        EXPECT_LT(needed.height(), 1.5 * metrics.height()) << text;
    }
}

} // namespace
} // namespace vantorel
