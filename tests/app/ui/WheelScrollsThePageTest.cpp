#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/WheelScrollsThePage.h"

namespace vantorel {
namespace {

// One notch of the wheel towards the user over `widget`'s middle.
void wheelDown(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A settings-like page taller than its window: a slider and a spin box among tall rows.
struct ScrollingPage : testing::Test {
    QScrollArea area;
    QSlider* slider = nullptr;
    QSpinBox* spin = nullptr;

    void SetUp() override {
        WheelScrollsThePage::install();
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(100);
        spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        column->addWidget(slider);
        column->addWidget(spin);
        for (int i = 0; i < 20; ++i) {
            auto* row = new QWidget;
            row->setMinimumHeight(80);
            column->addWidget(row);
        }
        area.setWidget(page);
        area.resize(300, 240);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
};

TEST_F(ScrollingPage, TheWheelScrollsThePageUntilTheUserFocusesTheControl) {
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (QWidget* control : {static_cast<QWidget*>(slider), static_cast<QWidget*>(spin)}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
        bar->setValue(0);
        const int sliderBefore = slider->value(), spinBefore = spin->value();
        wheelDown(control);
        EXPECT_GT(bar->value(), 0) << "the page scrolled";
        EXPECT_EQ(slider->value(), sliderBefore);
        EXPECT_EQ(spin->value(), spinBefore);
    }

    // The focus the window hands its first control is not the user's; a click or Tab is.
    slider->setFocus(Qt::ActiveWindowFocusReason);
    bar->setValue(0);
    wheelDown(slider);
    EXPECT_EQ(slider->value(), 100);
    bar->setValue(0);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
    ASSERT_TRUE(slider->hasFocus());
    wheelDown(slider);
    EXPECT_LT(slider->value(), 100) << "a focused control takes the wheel";
    EXPECT_EQ(bar->value(), 0);
    spin->setFocus(Qt::TabFocusReason);
    wheelDown(spin);
    EXPECT_EQ(spin->value(), 49);
}

TEST_F(ScrollingPage, OnAPageThatCannotScrollASliderTakesTheWheelOnlyOnceTheUserFocusedIt) {
    area.resize(300, 4000); // everything fits: nothing to scroll
    QCoreApplication::processEvents();
    ASSERT_EQ(area.verticalScrollBar()->maximum(), 0);
    // Passing over it on the way to something else changes nothing (a font size, a volume).
    for (int notch = 0; notch < 3; ++notch) wheelDown(slider);
    EXPECT_EQ(slider->value(), 100);
    slider->setFocus(Qt::ActiveWindowFocusReason);
    wheelDown(slider);
    EXPECT_EQ(slider->value(), 100);
    // A spin box is not a slider: its wheel stays as the toolkit has it.
    wheelDown(spin);
    EXPECT_EQ(spin->value(), 49);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
    ASSERT_TRUE(slider->hasFocus());
    wheelDown(slider);
    EXPECT_LT(slider->value(), 100);
}

TEST(WheelOverASlider, ASliderOutsideAnyPageLeavesItsValue) {
    WheelScrollsThePage::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* volume = new QSlider(Qt::Horizontal);
    volume->setRange(0, 100);
    volume->setValue(100);
    column->addWidget(volume);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    wheelDown(volume);
    EXPECT_EQ(volume->value(), 100);
}

} // namespace
} // namespace vantorel
