#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/DismissableSheet.h"
#include "ui/ModalGate.h"

namespace vantorel {
namespace {

struct WindowFixture {
    QWidget window;
    OpenDialogs dialogs;
    QWidget* screen = new QWidget(&window);
    WindowFixture() {
        OpenDialogs::attach(&window, &dialogs);
        window.resize(800, 600);
        screen->setGeometry(window.rect());
        window.show();
    }
};

QWidget* card() {
    auto* content = new QLabel("Dialog");
    content->setFixedSize(200, 100);
    return content;
}

TEST(ModalGate, TwoSheetsHoldTheKeysUntilBothClose) {
    WindowFixture f;
    bool first = false, second = false;
    DismissableSheet a(f.screen, Binding<bool>::of(first), card);
    DismissableSheet b(f.screen, Binding<bool>::of(second), card);
    first = second = true;
    a.refresh();
    b.refresh();
    EXPECT_EQ(f.dialogs.size(), 2);

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5)); // the scrim of the top sheet
    EXPECT_FALSE(second);
    EXPECT_FALSE(b.isOpen());
    EXPECT_FALSE(f.dialogs.isEmpty()) << "the other dialog still holds the keys";

    first = false;
    a.refresh();
    EXPECT_TRUE(f.dialogs.isEmpty());
}

TEST(ModalGate, AClickOnTheCardStaysOnTheCard) {
    WindowFixture f;
    bool open = true;
    DismissableSheet sheet(f.screen, Binding<bool>::of(open), card);
    ASSERT_TRUE(sheet.isOpen());
    const QPoint inside = sheet.card()->geometry().center();
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(open);
    EXPECT_EQ(f.dialogs.size(), 1);
}

// A view built under an open sheet, as a screen is again for a new theme, stays under it: the
// sheet's buttons are not covered and a click on them does not reach the view.
TEST(ModalGate, AViewMadeUnderAnOpenSheetStaysUnderIt) {
    WindowFixture f;
    bool open = true;
    DismissableSheet sheet(f.screen, Binding<bool>::of(open), card);
    ASSERT_TRUE(sheet.isOpen());
    auto* video = new QWidget(f.screen);
    video->setGeometry(f.screen->rect());
    video->show();
    const QPoint inside = sheet.card()->geometry().center();
    // The gate raises the sheet over the new view.
    (void)QTest::qWaitFor([&] {
        QWidget* top = f.screen->childAt(inside);
        return top && (top == &sheet || sheet.isAncestorOf(top));
    }, 5000);
    QWidget* under = f.screen->childAt(inside);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == &sheet || sheet.isAncestorOf(under));
}

TEST(ModalGate, AHiddenHostLeavesTheGateAndComesBack) {
    WindowFixture f;
    bool open = true;
    DismissableSheet sheet(f.screen, Binding<bool>::of(open), card);
    EXPECT_EQ(f.dialogs.size(), 1);
    f.screen->hide();
    EXPECT_TRUE(f.dialogs.isEmpty());
    f.screen->show();
    EXPECT_TRUE(f.dialogs.contains(sheet.gate().gateId()));
}

TEST(ModalGate, AnItemSheetKeepsItsIdWhenTheItemChanges) {
    WindowFixture f;
    std::optional<QString> item = QStringLiteral("first");
    auto* sheet = DismissableSheet::forItem<QString>(f.screen, Binding<std::optional<QString>>::of(item),
                                                     [](const QString& text) { return new QLabel(text); });
    const QUuid id = sheet->gate().gateId();
    item = QStringLiteral("second");
    sheet->refresh(/*rebuild=*/true);
    EXPECT_EQ(qobject_cast<QLabel*>(sheet->card()->content())->text(), QStringLiteral("second"));
    EXPECT_TRUE(f.dialogs.contains(id));
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(item, std::nullopt);
    EXPECT_TRUE(f.dialogs.isEmpty());
}

// Typing over an open sheet types in it: Space never presses the button that had the focus
// behind the scrim, the focus cannot wander back there, and closing gives it back.
TEST(ModalGate, TheKeysWorkInTheCardNotOnTheControlBehindIt) {
    WindowFixture f;
    auto* behind = new QPushButton("New", f.screen);
    behind->show();
    int pressed = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++pressed; });
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    behind->setFocus();
    ASSERT_EQ(f.window.focusWidget(), behind);

    bool open = false;
    QPointer<QLineEdit> field;
    DismissableSheet sheet(f.screen, Binding<bool>::of(open), [&] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QPushButton("Close")); // comes first, yet the text field gets the keys
        field = new QLineEdit;
        column->addWidget(field);
        return content;
    });
    open = true;
    sheet.refresh();
    ASSERT_TRUE(field);
    EXPECT_EQ(f.window.focusWidget(), field.data());
    QTest::keyClicks(f.window.focusWidget(), "Press Break");
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(field->text(), "Press Break");

    behind->setFocus(); // as Tab from the card's last control would
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.focusWidget() == field.data(); }));

    open = false;
    sheet.refresh();
    EXPECT_EQ(f.window.focusWidget(), behind);
    EXPECT_EQ(pressed, 0);
}

TEST(ModalGate, InsertingTwiceOrRemovingAStrangerChangesNothing) {
    OpenDialogs dialogs;
    const QUuid id = QUuid::createUuid();
    dialogs.insert(id);
    dialogs.insert(id);
    dialogs.remove(QUuid::createUuid());
    EXPECT_EQ(dialogs.size(), 1);

    ModalGateTracker withoutRouter(nullptr); // a window without a key router
    withoutRouter.setOpen(true);
    withoutRouter.cameOnScreen();
    EXPECT_TRUE(withoutRouter.isOpen());
}

} // namespace
} // namespace vantorel
