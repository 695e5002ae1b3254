#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vantorel::test {

// What `root` shows, as far as laying it out goes: each widget under it, whether it shows, where
// and how large, and the text of labels and buttons.
inline QString layoutOf(QWidget* root) {
    QString shown;
    const auto add = [&shown, root](QWidget* w) {
        const QRect place = w->geometry();
        shown += QString::number(w->isVisibleTo(root)) + QLatin1Char(' ') + QString::number(place.x()) +
                 QLatin1Char(',') + QString::number(place.y()) + QLatin1Char(' ') + QString::number(place.width()) +
                 QLatin1Char('x') + QString::number(place.height());
        if (const auto* label = qobject_cast<const QLabel*>(w)) shown += QLatin1Char(' ') + label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) shown += QLatin1Char(' ') + button->text();
        shown += QLatin1Char('\n');
    };
    add(root);
    for (QWidget* w : root->findChildren<QWidget*>()) add(w);
    return shown;
}

// Runs the event loop until what `root` shows has settled (a screen that reads its data and lays
// itself out in turn): unchanged over several rounds of events spanning a tenth of a second. False
// when it still moves at the deadline.
inline bool waitForLayoutToSettle(QWidget* root, int deadlineMs = 30000) {
    constexpr int kQuietRounds = 5;
    constexpr int kQuietMs = 100;
    QElapsedTimer clock, quiet;
    clock.start();
    quiet.start();
    QString last = layoutOf(root);
    int rounds = 0;
    while (clock.elapsed() < deadlineMs) {
        QCoreApplication::sendPostedEvents(); // layout requests among them
        QTest::qWait(10);
        QString now = layoutOf(root);
        if (now != last) {
            last = std::move(now);
            rounds = 0;
            quiet.restart();
        } else if (++rounds >= kQuietRounds && quiet.elapsed() >= kQuietMs) {
            return true;
        }
    }
    return false;
}

} // namespace vantorel::test
