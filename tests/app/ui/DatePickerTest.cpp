/*
 * Checks date entry through separate day, month and year texts, first as plain conversion and then
 * in the widget. DateFields turns the three texts into a date or into none, and the picker writes
 * its bound QDateTime only when typing yields a date. In the other direction update() carries an
 * outside change into the fields. While an entry is unfinished or out of range, the fields and the
 * bound value may therefore differ.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ui/CustomDatePicker.h"

namespace vantorel {
namespace {

TEST(DateFields, RefusesWhatIsOutOfRangeAndRollsADayPastTheMonthsEndOn) {
    // Ranges are checked before the day rolls on: day 32 is refused, but 31/02/2023 passes and,
    // with 28 days in that February, becomes 3 March. For the years, 2100 is still accepted, while
    // 1899 and 2101 are not.
    struct Case {
        const char *day, *month, *year;
        std::optional<QDate> date;
    } cases[] = {
        {"12", "05", "1980", QDate(1980, 5, 12)},
        {"5", "05", "1980", QDate(1980, 5, 5)}, // a short field doesn't block
        {"29", "02", "2024", QDate(2024, 2, 29)},
        {"31", "02", "2023", QDate(2023, 3, 3)}, // a day past the month's end rolls on
        {"29", "02", "2023", QDate(2023, 3, 1)},
        {"31", "04", "2023", QDate(2023, 5, 1)},
        {"31", "12", "2100", QDate(2100, 12, 31)},
        {"00", "05", "1980", std::nullopt},
        {"32", "05", "1980", std::nullopt},
        {"12", "13", "1980", std::nullopt},
        {"12", "00", "1980", std::nullopt},
        {"12", "05", "1899", std::nullopt},
        {"12", "05", "2101", std::nullopt},
        {"12", "05", "", std::nullopt},
        {"\u0661\u0662", "05", "1980", std::nullopt}, // digits of another script never read as ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + "/" + c.month + "/" + c.year);
        EXPECT_EQ(DateFields::date({QString::fromUtf8(c.day), c.month, c.year}), c.date);
    }
    EXPECT_EQ(DateFields::kept(QStringLiteral("12/05"), 2), QStringLiteral("12"));
    // Non-digits go first and the cut to two characters follows. Cutting first would leave "a-"
    // and lose the 7.
    EXPECT_EQ(DateFields::kept(QStringLiteral("a-b 7"), 2), QStringLiteral("7"));
    EXPECT_EQ(DateFields::of(QDate(1980, 5, 3)), (DateFields{"03", "05", "1980"}));
    // An invalid date still fills the fields, with 1 January 2000.
    EXPECT_EQ(DateFields::of(QDate()), (DateFields{"01", "01", "2000"}));
}

// The binding's callbacks hold this fixture's address, so it must stay where it was built. The
// picker comes last because it may read the other members as soon as it is constructed.
struct PickerFixture {
    QDateTime bound = QDateTime(QDate(1980, 5, 3), QTime(14, 30));
    int writes = 0;
    CustomDatePicker picker{Binding<QDateTime>{[this] { return bound; },
                                               [this](QDateTime d) {
                                                   ++writes;
                                                   bound = d;
                                               }}};
};

TEST(CustomDatePicker, ShowingADateNeverWritesIt) {
    PickerFixture f;
    f.picker.show();
    EXPECT_EQ(f.picker.fields(), (DateFields{"03", "05", "1980"}));
    // Binds the same value again, as a refresh would; this must not count as an edit, since a
    // write would reset the time of day.
    f.picker.update({[&f] { return f.bound; }, [&f](QDateTime d) { ++f.writes; f.bound = d; }});
    EXPECT_EQ(f.writes, 0);
    EXPECT_EQ(f.bound.time(), QTime(14, 30)) << "the record keeps its time of day";
}

TEST(CustomDatePicker, TypingCommitsAValidDayOnly) {
    PickerFixture f;
    f.picker.show();
    QLineEdit* day = f.picker.dayField();
    day->clear();
    QTest::keyClicks(day, "1");
    // "1" alone would convert to a valid day, but the picker waits for the second digit; otherwise
    // typing 12 would first commit the 1st.
    EXPECT_EQ(f.writes, 0);
    QTest::keyClicks(day, "2");
    EXPECT_EQ(f.writes, 1);
    // A typed date replaces the whole value, so the earlier 14:30 becomes the start of the day.
    EXPECT_EQ(f.bound, QDate(1980, 5, 12).startOfDay());

    QTest::keyClicks(day, "x/"); // letters and slashes are dropped
    EXPECT_EQ(day->text(), QStringLiteral("12"));

    day->clear();
    QTest::keyClicks(day, "31");
    EXPECT_EQ(f.bound.date(), QDate(1980, 5, 31));
    QLineEdit* month = f.picker.monthField();
    month->clear();
    QTest::keyClicks(month, "02");
    EXPECT_EQ(f.bound.date(), QDate(1980, 3, 2)) << "31/02 of a leap year is 2 March";
    EXPECT_EQ(f.picker.fields(), (DateFields{"02", "03", "1980"})) << "the fields show the day it became";

    QLineEdit* year = f.picker.yearField();
    year->clear();
    QTest::keyClicks(year, "1899");
    EXPECT_EQ(f.bound.date(), QDate(1980, 3, 2)) << "a year out of range commits nothing";
    EXPECT_EQ(f.picker.fields(), (DateFields{"02", "03", "1899"})) << "the typed text stays";
    year->clear();
    // The x is dropped, but the key press still gives the picker a chance to commit while the year
    // is empty.
    QTest::keyClicks(day, "x");
    EXPECT_EQ(f.bound.date(), QDate(1980, 3, 2)) << "an empty year commits nothing";
    // The three writes are the days 12 and 31 and the month 02; clearing fields and typing 1899
    // added none.
    EXPECT_EQ(f.writes, 3);
}

TEST(CustomDatePicker, AnOutsideChangeReplacesPartialText) {
    PickerFixture f;
    // Leaves an unfinished day in the field. The bound date then changes elsewhere, and the new
    // value wins over the partial text without being written back.
    f.picker.dayField()->setText(QStringLiteral("2"));
    f.bound = QDateTime(QDate(2001, 12, 24), QTime(9, 0));
    f.picker.update({[&f] { return f.bound; }, [&f](QDateTime d) { ++f.writes; f.bound = d; }});
    EXPECT_EQ(f.picker.fields(), (DateFields{"24", "12", "2001"}));
    EXPECT_EQ(f.writes, 0);
}

} // namespace
} // namespace vantorel
