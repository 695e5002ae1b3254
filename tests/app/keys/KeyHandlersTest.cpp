#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include "keys/KeyHandlers.h"
#include "keys/KeymapText.h"
#include "keys/ShortcutStore.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

const AppScreen kPlayback = static_cast<AppScreen>(4);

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
    new HandlesKeys(&screen, &router, kPlayback, [&](const RoutedKey&) { return ++calls, true; });
    EXPECT_FALSE(router.route(keyOf(KeyChord::character("K")), kPlayback));
    screen.show();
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
    EXPECT_NE(router.windowEntries(&first), nullptr);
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
    ShortcutStore store(std::make_unique<QSettings>(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat));
    KeymapText hint([](const Keymap& keymap, const auto& locale) { return keymap.markHint(locale); }, &store);
    EXPECT_EQ(hint.text(), "Press I/O to mark, C to create");
    store.remove(KeyAction::createClip);
    EXPECT_EQ(hint.text(), "Press I/O to mark");
    ClipPlayerKeyHints strip(true, &store);
    store.remove(KeyAction::mute);
    QTest::qWait(1);
    EXPECT_EQ(strip.findChild<QWidget*>("Mute"), nullptr);
    EXPECT_NE(strip.findChild<QWidget*>("Close"), nullptr);
}

} // namespace
} // namespace vantorel
