#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FlowLayout.h"
#include "ui/LayoutTools.h"
#include "ui/PopupPlacement.h"

using namespace vantorel;

TEST(LayoutTools, ANewWindowTakesMostOfItsScreenCentredInTheFreeArea) {
    struct Case {
        QRect available;
        QRect frame;
    };
    const QSize minimum(980, 640);
    const Case cases[] = {
        {{0, 0, 1920, 1050}, {96, 52, 1728, 945}},      // a full HD screen with a panel
        {{0, 30, 2560, 1410}, {128, 100, 2304, 1269}},  // a larger one, panel on top
        {{0, 0, 1024, 700}, {22, 30, 980, 640}},        // small: the window's least size wins
        {{0, 0, 800, 600}, {0, 0, 800, 600}},           // smaller still: never past the screen
    };
    for (const auto& c : cases) EXPECT_EQ(fittedWindowFrame(c.available, minimum), c.frame) << c.available.width();
}

// A popup opens under its button unless the screen ends there: then over it, and never past
// the screen's sides.
TEST(LayoutTools, APopupOpensWhereItFitsOnTheScreen) {
    struct Case {
        QRect anchor;
        QSize popup;
        int offsetX;
        QPoint at;
    };
    const QRect room(0, 0, 1600, 1000);
    const Case cases[] = {
        {{700, 100, 60, 24}, {200, 300}, -70, {630, 128}},  // room below: under it, 4 apart
        {{700, 800, 60, 24}, {200, 300}, -70, {630, 496}},  // the screen ends below: over it
        {{10, 800, 60, 24}, {200, 300}, -70, {0, 496}},     // near the left edge: kept inside
        {{1560, 100, 40, 24}, {200, 300}, 0, {1400, 128}},  // near the right edge: kept inside
        {{700, 250, 60, 24}, {200, 800}, 0, {700, 200}},    // too tall either way: held inside, more room below
    };
    for (const auto& c : cases)
        EXPECT_EQ(popupPlacement(c.anchor, c.popup, c.offsetX, 4, room), c.at) << c.anchor.x() << "," << c.anchor.y();
}

// Three pills in a panel too narrow for one line: each keeps its full size, none overlaps, and
// the row grows a line instead.
TEST(LayoutTools, AFlowRowWrapsWhatDoesNotFitInsteadOfSqueezingIt) {
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new FlowLayout(nullptr, 8);
    std::vector<QPushButton*> pills;
    for (const char* text : {"Importer", "Exporter", "Tout effacer"}) {
        pills.push_back(new QPushButton(QString::fromUtf8(text), &panel));
        row->addWidget(pills.back());
    }
    column->addLayout(row);
    column->addStretch(1);
    const int oneLine = pills[0]->sizeHint().width() + pills[1]->sizeHint().width() + pills[2]->sizeHint().width() + 16;
    panel.resize(oneLine - 20, 300);
    panel.show();
    QCoreApplication::processEvents();

    for (QPushButton* pill : pills) EXPECT_EQ(pill->size(), pill->sizeHint()) << pill->text().toStdString();
    for (size_t i = 0; i < pills.size(); ++i)
        for (size_t j = i + 1; j < pills.size(); ++j) EXPECT_FALSE(pills[i]->geometry().intersects(pills[j]->geometry()));
    EXPECT_GT(pills[2]->y(), pills[0]->y());
    EXPECT_LE(pills[2]->geometry().right(), panel.width());

    panel.resize(oneLine + 10, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(pills[2]->y(), pills[0]->y()) << "one line where it fits";
}

// Two buttons in a footer: side by side with the spare width to the stretched one where both
// fit at their own sizes, one above the other at the row's full width where they do not.
TEST(LayoutTools, AStackingRowStacksItsButtonsOnlyWhenTheyDoNotFitSideBySide) {
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new StackingRowLayout(6);
    row->setContentsMargins(12, 0, 12, 0);
    auto* wide = new QPushButton(QStringLiteral("Générer à partir des filtres"), &panel);
    auto* small = new QPushButton(QStringLiteral("Importer"), &panel);
    row->add(wide, 1);
    row->add(small);
    column->addLayout(row);
    column->addStretch(1);
    const int needed = wide->sizeHint().width() + small->sizeHint().width() + 6 + 24;
    panel.show();

    struct Case {
        int width;
        bool sideBySide;
    };
    for (const Case c : {Case{needed + 40, true}, Case{needed, true}, Case{needed - 1, false}, Case{needed - 30, false}}) {
        panel.resize(c.width, 300);
        QCoreApplication::processEvents();
        EXPECT_FALSE(wide->geometry().intersects(small->geometry())) << c.width;
        EXPECT_GE(wide->width(), wide->sizeHint().width()) << c.width;
        EXPECT_GE(small->width(), small->sizeHint().width()) << c.width;
        EXPECT_LE(std::max(wide->geometry().right(), small->geometry().right()), c.width - 12) << c.width;
        if (c.sideBySide) {
            EXPECT_EQ(small->y(), wide->y()) << c.width;
            EXPECT_EQ(small->width(), small->sizeHint().width()) << "the spare width goes to the stretched one";
            EXPECT_EQ(small->geometry().right(), c.width - 13) << c.width;
        } else {
            EXPECT_GT(small->y(), wide->geometry().bottom()) << c.width;
            EXPECT_EQ(wide->width(), c.width - 24) << c.width;
            EXPECT_EQ(small->width(), c.width - 24) << c.width;
        }
    }
}
