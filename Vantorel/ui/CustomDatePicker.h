#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include "ui/Binding.h"

class QLineEdit;
class QLabel;

namespace vantorel {

class ThemeManager;

// The rules of the three typed date fields, day, month and year.
struct DateFields {
    static constexpr int kDayLength = 2;
    static constexpr int kMonthLength = 2;
    static constexpr int kYearLength = 4;
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    QString day;
    QString month;
    QString year;

    // The numeric characters of `text`, in order, at most `length` of them.
    static QString kept(const QString& text, int length);
    // The calendar date the fields name, or none: every field must read as ASCII digits, the
    // day lie in 1…31, the month in 1…12 and the year in 1900…2100; a day past the month's end
    // counts on into the next month (31/02/2023 is 3 March).
    static std::optional<QDate> date(const DateFields& fields);
    // "05", "03", "1980"; 01/01/2000 for an invalid date.
    static DateFields of(const QDate& date);

    bool operator==(const DateFields&) const = default;
};

// A calendar date typed as DD / MM / YYYY. A complete field tries the three fields together and
// writes a valid date, at the start of its day in the local time zone, to the caller's binding.
// Showing or refreshing the fields never writes.
class CustomDatePicker final : public QWidget {
    Q_OBJECT
public:
    explicit CustomDatePicker(Binding<QDateTime> date, ThemeManager* theme = nullptr, QWidget* parent = nullptr);

    // Takes the caller's current binding and shows its date unless the user is committing.
    void update(Binding<QDateTime> date);
    DateFields fields() const;

    // For tests: they drive or read these.
    QLineEdit* dayField() const { return day_; }
    QLineEdit* monthField() const { return month_; }
    QLineEdit* yearField() const { return year_; }

private:
    void edited(QLineEdit* field, int length, const QString& text);
    void commitFields();
    void refreshFields();

    Binding<QDateTime> date_;
    ThemeManager& theme_;
    QLineEdit* day_;
    QLineEdit* month_;
    QLineEdit* year_;
    QLabel* separators_[2];
    bool isEditing_ = false;
};

} // namespace vantorel
