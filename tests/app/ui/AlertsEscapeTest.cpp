#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ui/Alerts.h"

namespace vantorel {
namespace {

// The answer of the real alert box when the user presses Escape in it.
int answerToEscape(const QStringList& buttons) {
    QTimer::singleShot(100, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    Alert alert;
    alert.title = QStringLiteral("Delete 1 Moment?");
    alert.buttons = buttons;
    return Alerts::present(alert);
}

// Escape never answers a question with its destructive button.
TEST(AlertBox, EscapeIsCancelOrNoAnswerNeverTheOtherButton) {
    EXPECT_EQ(answerToEscape({QStringLiteral("Cancel"), QStringLiteral("Delete")}), 0);
    EXPECT_EQ(answerToEscape({QStringLiteral("Delete"), QStringLiteral("Cancel")}), 1);
    EXPECT_EQ(answerToEscape({QStringLiteral("Keep"), QStringLiteral("Delete")}), -1);
    EXPECT_EQ(answerToEscape({QStringLiteral("OK")}), 0);
}

} // namespace
} // namespace vantorel
