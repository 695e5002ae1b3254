/*
 * Tests the widgets that connect keys to the screen: helpers that register handlers with a
 * WindowKeyRouter for as long as a widget is shown or sits in a window, and labels that follow the
 * keymap in a ShortcutStore. The routing tests look at the router's lists as well as at the result
 * of route. The label tests change the store or the available width and read what is shown.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "keys/KeyHandlers.h"
#include "keys/KeycapView.h"
#include "keys/KeymapText.h"
#include "keys/ShortcutStore.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

const AppScreen kPlayback = static_cast<AppScreen>(4);

// Without a window the key can only be matched to a screen; tests of window entries have to pass
// the window.
RoutedKey keyOf(KeyChord chord, QWidget* window = nullptr) {
    RoutedKey key;
    key.chord = std::move(chord);
    key.window = window;
    return key;
}

TEST(HandlesKeys, RegisteredWhileTheScreenIsShownAndOnlyOnce) {
    WindowKeyRouter router;
    QWidget screen;
    int calls = 0;
    // The handler counts and then consumes, so route returning true and calls rising go together.
    new HandlesKeys(&screen, &router, kPlayback, [&](const RoutedKey&) { return ++calls, true; });
    EXPECT_FALSE(router.route(keyOf(KeyChord::character("K")), kPlayback));
    screen.show();
    // Showing a widget that is already visible must not add a second entry, which would make the
    // list below hold two.
    screen.show();
    EXPECT_TRUE(router.route(keyOf(KeyChord::character("K")), kPlayback));
    EXPECT_EQ(router.screenEntries(kPlayback)->size(), 1u);
    screen.hide();
    EXPECT_TRUE(router.screenEntries(kPlayback)->empty());
    EXPECT_EQ(calls, 1);
}

TEST(WindowKeys, FollowTheWidgetFromWindowToWindow) {
    WindowKeyRouter router;
    QWidget first, second;
    auto* view = new QWidget(&first);
    new WindowKeys(view, &router, [](const RoutedKey&) { return true; });
    // A window without entries has no list at all, so null is expected here, while a screen's list
    // stays and is merely empty.
    EXPECT_NE(router.windowEntries(&first), nullptr);
    // Only the parent changes; the registration has to follow by itself, leaving the first window
    // and joining the second.
    view->setParent(&second);
    EXPECT_EQ(router.windowEntries(&first), nullptr);
    EXPECT_NE(router.windowEntries(&second), nullptr);
    EXPECT_TRUE(router.route(keyOf(KeyChord::character("K"), &second), std::nullopt));
    delete view;
    EXPECT_EQ(router.windowEntries(&second), nullptr);

    const auto tab = timelineTabKey([](bool) {});
    EXPECT_TRUE(tab(keyOf(KeyChord::named(NamedKey::tab, KeyModifiers::shift))));
    EXPECT_FALSE(tab(keyOf(KeyChord::character("K"))));
}

TEST(KeymapText, FollowsEveryKeymapChange) {
    test::TempDir dir;
    // The settings file lies in a temporary directory, so the defaults apply and the user's own
    // settings stay untouched. dir is declared first so that it outlives the store.
    ShortcutStore store(std::make_unique<QSettings>(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat));
    KeymapText hint([](const Keymap& keymap, const auto& locale) { return keymap.markHint(locale); }, &store);
    EXPECT_EQ(hint.text(), "Press I/O to mark, C to create");
    store.remove(KeyAction::createClip);
    EXPECT_EQ(hint.text(), "Press I/O to mark");
    ClipPlayerKeyHints strip(true, &store);
    store.remove(KeyAction::mute);
    // Lets the event loop run, so that updates and deletions the strip has posted are done before
    // its children are looked up.
    QTest::qWait(1);
    EXPECT_EQ(strip.findChild<QWidget*>("Mute"), nullptr);
    EXPECT_NE(strip.findChild<QWidget*>("Close"), nullptr);
}

// Every hint of the clip player's strip shows its whole key and its whole label, however narrow
// its bar: a squeezed cap read "S" for Esc.
TEST(ClipPlayerKeyHints, EachHintShowsItsWholeKeyAndLabelInANarrowBar) {
    test::TempDir dir;
    ShortcutStore store(std::make_unique<QSettings>(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat));
    QWidget bar;
    auto* row = new QHBoxLayout(&bar);
    row->addWidget(new QPushButton("Add to Playlist"));
    row->addStretch();
    auto* strip = new ClipPlayerKeyHints(false, &store);
    row->addWidget(strip);
    bar.resize(240, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Old hints waiting for deletion would still be found by findChildren, so they are removed
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList keys;
    for (QLabel* label : strip->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(strip)) continue;
        SCOPED_TRACE(label->text().toStdString());
        // A label whose text is wider than its contents would be cut off.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        if (qobject_cast<KeycapView*>(label)) keys.append(label->text());
    }
    EXPECT_EQ(keys, (QStringList{"⇥", "←/→", "N", "M", "Esc"}));
    EXPECT_GE(bar.width(), strip->minimumSizeHint().width()) << "the bar widens to the strip";
}

} // namespace
} // namespace vantorel
