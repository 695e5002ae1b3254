/*
 * Lets a date be typed into three small fields and keeps them in step with a bound date and time.
 * Each keystroke is filtered first; once the edited field is full, the three are read together,
 * and a valid date that differs from the bound day goes to the setter. The fields are then filled
 * again from the binding, which remains the source of truth. A flag raised during that write keeps
 * a nested update() from replacing the text too early.
 */
#include "ui/CustomDatePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

std::optional<int> asciiNumber(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Tested before multiplying: the largest value let through, 100,000,000, becomes at most
        // 1,000,000,009, which fits an int.
        if (value > 100'000'000) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

// Works by whole characters, so a surrogate pair counts once and is never split. "1a2b3" with
// length 2 gives "12". Numerals outside ASCII are kept here, but date() refuses them.
QString DateFields::kept(const QString& text, int length) {
    QString out;
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < length; ++i) {
        char32_t c = text[i].unicode();
        int width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (QChar::isNumber(c)) {
            out += text.mid(i, width);
            ++count;
        }
        // Steps over the second half of a pair; the loop's own increment covers the first.
        i += width - 1;
    }
    return out;
}

std::optional<QDate> DateFields::date(const DateFields& fields) {
    const auto day = asciiNumber(fields.day);
    const auto month = asciiNumber(fields.month);
    const auto year = asciiNumber(fields.year);
    if (!day || !month || !year) return std::nullopt;
    // The year is checked before any carry. That is enough, because December has 31 days and so a
    // carried day never leaves its year.
    if (*day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < kFirstYear || *year > kLastYear)
        return std::nullopt;
    // Lenient as a calendar is: a day past the month's end counts on into the next month (31/02
    // is 3 March in a common year).
    return QDate(*year, *month, 1).addDays(*day - 1);
}

DateFields DateFields::of(const QDate& date) {
    // Zero padding fills each field, so a shown date from 1900 to 2100 reads back through date()
    // as the same day.
    const QDate shown = date.isValid() ? date : QDate(2000, 1, 1);
    return DateFields{QString::asprintf("%02d", shown.day()), QString::asprintf("%02d", shown.month()),
                      QString::asprintf("%04d", shown.year())};
}

CustomDatePicker::CustomDatePicker(Binding<QDateTime> date, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), date_(std::move(date)), theme_(theme ? *theme : ThemeManager::shared()),
      day_(new QLineEdit(this)), month_(new QLineEdit(this)), year_(new QLineEdit(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    const struct {
        QLineEdit* field;
        const char* placeholder;
        int width;
        int length;
    } specs[] = {{day_, "DD", 32, DateFields::kDayLength},
                 {month_, "MM", 32, DateFields::kMonthLength},
                 {year_, "YYYY", 48, DateFields::kYearLength}};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* field = specs[i].field;
        field->setPlaceholderText(QString::fromLatin1(specs[i].placeholder));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(specs[i].width);
        // Copied for the lambda, which outlives the specs table.
        const int length = specs[i].length;
        connect(field, &QLineEdit::textEdited, this, [this, field, length](const QString& text) {
            edited(field, length, text);
        });
        row->addWidget(field);
        if (i < 2) {
            separators_[i] = new QLabel(QStringLiteral("/"), this);
            row->addWidget(separators_[i]);
        }
    }
    row->addStretch(1);
    // Comes after the loop because the callback walks separators_, which has no values until then.
    followTheme(this, theme_, [this] {
        const auto& c = theme_.colors();
        for (QLineEdit* field : {day_, month_, year_}) {
            field->setFont(scaledSystemFont(13, QFont::Medium, FontDesign::monospaced));
            QPalette p = field->palette();
            p.setColor(QPalette::Text, c.primaryText);
            p.setColor(QPalette::PlaceholderText, c.tertiaryText);
            p.setColor(QPalette::Base, Qt::transparent);
            field->setPalette(p);
        }
        for (QLabel* separator : separators_) {
            separator->setFont(scaledSystemFont(13, QFont::Medium));
            setTextColor(separator, c.tertiaryText);
        }
    });
    refreshFields();
}

void CustomDatePicker::update(Binding<QDateTime> date) {
    date_ = std::move(date);
    // During a commit the new binding is stored but the text is left alone; commitFields refreshes
    // afterwards.
    if (!isEditing_) refreshFields();
}

DateFields CustomDatePicker::fields() const { return {day_->text(), month_->text(), year_->text()}; }

void CustomDatePicker::edited(QLineEdit* field, int length, const QString& text) {
    const QString kept = DateFields::kept(text, length);
    // Replaced only when something was dropped, since setText moves the cursor to the end and
    // would disturb typing in mid-field.
    if (kept != text) field->setText(kept);
    // A half-typed field commits nothing: "3" in the day waits, "31" is tried.
    if (kept.size() == length) commitFields();
}

void CustomDatePicker::commitFields() {
    isEditing_ = true;
    if (const auto typed = DateFields::date(fields())) {
        // An invalid bound date has no day to compare, so whatever valid date is typed gets
        // written, even the 01/01/2000 shown in its place.
        const QDateTime bound = date_.get ? date_.get() : QDateTime();
        // Only a different day is written: retyping the shown day keeps the record's time.
        if (date_.set && (!bound.isValid() || bound.date() != *typed)) date_.set(typed->startOfDay());
    }
    isEditing_ = false;
    // Shows what the binding now holds, so 31/02/2023 turns into 03/03/2023 once the setter has
    // stored it. Text that names no date stays as typed, for the user to finish.
    if (DateFields::date(fields())) refreshFields();
}

void CustomDatePicker::refreshFields() {
    const QDateTime bound = date_.get ? date_.get() : QDateTime();
    const DateFields shown = DateFields::of(bound.date());
    // setText never counts as typing, so showing a date writes nothing back.
    day_->setText(shown.day);
    month_->setText(shown.month);
    year_->setText(shown.year);
}

} // namespace vantorel
