/*
 * Builds two identical windows, applies the focus policy to one, and shows that Tab moves the
 * focus only in the other.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/ScreenPresence.h"

using namespace vantorel;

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
        // QApplication::focusWidget() reports a field only while its window is active, so
        // activation has to finish first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto fields = w->findChildren<QLineEdit*>();
        fields[0]->setFocus();
        QTest::keyClick(fields[0], Qt::Key_Tab);
        // The window with the policy keeps its first field focused; the other moves on to its
        // second.
        EXPECT_EQ(QApplication::focusWidget(), w == welcome.get() ? fields[0] : fields[1]);
        QTest::keyClicks(fields[0], "x"); // other keys behave as usual
    }
    EXPECT_EQ(welcome->findChildren<QLineEdit*>()[0]->text(), "x");
}
