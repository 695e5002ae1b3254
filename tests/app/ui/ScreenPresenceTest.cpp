#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/ScreenPresence.h"

using namespace vantorel;

TEST(ScreenPresence, AKeptScreenLeavesAndArrivesAndARemovedOneLeavesForGood) {
    QWidget root;
    auto* screen = new QWidget(&root);
    auto* nested = new QWidget(screen);
    std::vector<std::string> calls;
    watchScreenPresence(nested, [&] { calls.push_back("arrive"); },
                        [&](bool removed) { calls.push_back(removed ? "removed" : "leave"); });

    EXPECT_TRUE(isOnScreen(nested)); // no flag above: on screen
    screen->setProperty(kIsOnScreenProperty, true);
    EXPECT_TRUE(calls.empty());      // the first appearance is the screen's own business
    screen->setProperty(kIsOnScreenProperty, false);
    screen->setProperty(kIsOnScreenProperty, true);
    root.setProperty(kIsOnScreenProperty, false); // any ancestor saying false counts
    EXPECT_FALSE(isOnScreen(nested));
    root.setProperty(kIsOnScreenProperty, true);
    delete screen;
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "arrive", "leave", "arrive", "removed"}));
}

TEST(ScreenPresence, TheFocusPolicyKeepsTabFromMovingTheFocusOnlyInItsWindow) {
    const auto window = [] {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QLineEdit);
        return w;
    };
    std::unique_ptr<QWidget> welcome(window()), other(window());
    applyAppFocusPolicy(welcome.get());
    for (QWidget* w : {welcome.get(), other.get()}) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto fields = w->findChildren<QLineEdit*>();
        fields[0]->setFocus();
        QTest::keyClick(fields[0], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w == welcome.get() ? fields[0] : fields[1]);
        QTest::keyClicks(fields[0], "x"); // other keys behave as usual
    }
    EXPECT_EQ(welcome->findChildren<QLineEdit*>()[0]->text(), "x");
}
