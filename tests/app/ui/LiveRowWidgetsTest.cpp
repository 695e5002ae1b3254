/*
 * Exercises the pool that keeps real widgets on the visible rows of a QListView and hands them on
 * as rows come and go. The LiveList fixture joins a 2000-row string model, the view and the pool,
 * and its two callbacks build or refill a row's widget and match spares to rows. Each test changes
 * the scroll position or the model, calls rows.sync() and then settle(), and compares the view's
 * index widgets with the model. Counts of widgets built and still alive tell reuse from
 * rebuilding.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>

#include "ui/LiveRowWidgets.h"

namespace vantorel {
namespace {

// A long list whose rows in sight are live widgets of two forms: clips ("C…") are labels and
// every fifth row, a slide ("S…"), is a button.
struct LiveList {
    QStringListModel model;
    QListView view;
    // Takes the view by reference, so it must be declared after it; members are destroyed in
    // reverse order, which ends the pool while the view still exists.
    LiveRowWidgets rows{view};
    // A QPointer turns null when its widget is deleted, so the size counts widgets ever made while
    // alive() counts those that remain.
    std::vector<QPointer<QWidget>> built;

    explicit LiveList(const QString& prefix = QString()) {
        setTexts(prefix);
        view.setModel(&model);
        // Parented to the view because setItemDelegate() does not take ownership.
        auto* delegate = new RowWidgetDelegate(&view);
        delegate->liveRows = &rows;
        view.setItemDelegate(delegate);
        view.resize(300, 400);
        view.show();
        // Refills the offered widget only when its form matches the row; a null or mismatched one
        // fails both casts or checks and falls through to a new widget.
        rows.rowWidget = [this](int row, QWidget* shown) -> QWidget* {
            const QString text = model.index(row).data().toString();
            if (auto* label = qobject_cast<QLabel*>(shown); label && !isSlide(row)) {
                label->setText(text);
                return label;
            }
            if (auto* button = qobject_cast<QPushButton*>(shown); button && isSlide(row)) {
                button->setText(text);
                return button;
            }
            // The cast gives both branches a common type, since QPushButton and QLabel pointers do
            // not convert to each other.
            QWidget* made = isSlide(row) ? static_cast<QWidget*>(new QPushButton(text)) : new QLabel(text);
            built.emplace_back(made);
            return made;
        };
        // True when row and spare agree on the form: a slide with a button, or a clip with a
        // label.
        rows.fits = [this](int row, const QWidget& spare) {
            return isSlide(row) == (qobject_cast<const QPushButton*>(&spare) != nullptr);
        };
    }

    void setTexts(const QString& prefix) {
        QStringList texts;
        // The form letter stays in front of the prefix: with "new-", row 10 reads "Snew-10" and
        // row 11 "Cnew-11".
        for (int i = 0; i < 2000; ++i) texts << QStringLiteral("%1%2%3").arg(i % 5 == 0 ? "S" : "C", prefix).arg(i);
        model.setStringList(texts);
    }
    // Read from the text, not the row number, so it still holds after rows are removed: without
    // rows 0 to 6, the slide numbered 10 sits at row 3.
    bool isSlide(int row) const { return model.index(row).data().toString().startsWith(QLatin1Char('S')); }

    // What the row's widget shows; empty for a row without one.
    QString shown(int row) const {
        QWidget* widget = view.indexWidget(model.index(row));
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
        return {};
    }
    // Every row in sight shows its own text in a visible widget at its place; no other row has one.
    void expectWidgetsOnTheRowsInSight() const {
        int inSight = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect = view.visualRect(model.index(row));
            // A row cut by the viewport's edge counts as in sight.
            const bool seen = rect.intersects(view.viewport()->rect());
            if (!seen) {
                EXPECT_EQ(view.indexWidget(model.index(row)), nullptr) << row;
                continue;
            }
            ++inSight;
            QWidget* widget = view.indexWidget(model.index(row));
            // A fatal assertion leaves only this helper; the calling test carries on.
            ASSERT_NE(widget, nullptr) << row;
            EXPECT_EQ(shown(row), model.index(row).data().toString());
            EXPECT_TRUE(widget->isVisible()) << row;
            EXPECT_EQ(widget->geometry().top(), rect.top()) << row;
        }
        // Equal counts rule out entries kept for rows that have scrolled away.
        EXPECT_EQ(static_cast<int>(rows.rows().size()), inSight);
    }
    int alive() const {
        return static_cast<int>(std::ranges::count_if(built, [](const QPointer<QWidget>& w) { return !w.isNull(); }));
    }
};

// processEvents() does not deliver deleteLater() requests made outside an event loop, so they are
// sent explicitly; otherwise alive() would count widgets already due for deletion.
void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(LiveRowWidgets, RowsComingIntoSightTakeTheWidgetsOfRowsThatLeftIt) {
    LiveList list;
    list.rows.sync();
    settle();
    list.expectWidgetsOnTheRowsInSight();
    const int screenful = static_cast<int>(list.rows.rows().size());
    // More than ten consecutive rows hold at least two slides, so both forms take part.
    ASSERT_GT(screenful, 10);
    // The first sync finds no spares, so it builds exactly one widget per row in sight.
    EXPECT_EQ(static_cast<int>(list.built.size()), screenful);

    // Jumps across the list, then a step scroll: each screen is refreshed, not built again.
    for (const int row : {1500, 37, 999, 1998, 400, 1203, 5, 1777}) {
        list.view.scrollTo(list.model.index(row), QAbstractItemView::PositionAtCenter);
        list.rows.sync();
        settle();
        list.expectWidgetsOnTheRowsInSight();
    }
    list.view.scrollTo(list.model.index(1210));
    list.rows.sync();
    settle();
    list.expectWidgetsOnTheRowsInSight();
    // Only a screen with more slides than any before builds its extra buttons.
    EXPECT_LT(static_cast<int>(list.built.size()), screenful + screenful / 2);
    EXPECT_EQ(list.alive(), static_cast<int>(list.built.size())) << "no widget was deleted for a scroll";
}

TEST(LiveRowWidgets, WidgetsTheViewLetsGoOfServeTheRowsThatFollow) {
    struct Case {
        const char* change;
        std::function<void(LiveList&)> apply;
    };
    const std::vector<Case> cases = {
        {"the model reset", [](LiveList& l) { l.setTexts(QStringLiteral("new-")); }},
        {"rows removed in sight", [](LiveList& l) { l.model.removeRows(0, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        LiveList list;
        list.rows.sync();
        settle();
        const size_t screenful = list.built.size();
        c.apply(list);
        // Checked before the next sync, which may put the spares back to use.
        EXPECT_GT(list.rows.spareCount(), 0) << "the view's released widgets came back as spares";
        list.rows.sync();
        settle();
        list.expectWidgetsOnTheRowsInSight();
        // Removing rows can shift the mix of forms: sixteen rows from number 0 hold four slides,
        // sixteen from number 7 only three, so one more label is needed.
        EXPECT_LE(list.built.size(), screenful + 2);
        EXPECT_EQ(list.alive(), static_cast<int>(list.built.size()));
    }
}

TEST(LiveRowWidgets, SparesBeyondAScreenfulAreDeletedWhenTheListEmpties) {
    LiveList list;
    list.rows.sync();
    settle();
    const int screenful = static_cast<int>(list.built.size());
    list.model.setStringList({});
    list.rows.sync();
    settle();
    EXPECT_TRUE(list.rows.rows().empty());
    // Needs the settle() above, as a widget awaiting deferred deletion would still count as alive.
    EXPECT_LT(list.alive(), screenful);
    EXPECT_LE(list.rows.spareCount(), list.alive());
}

} // namespace
} // namespace vantorel
