#include "ui/SettingsRows.h"

#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/CustomCheckbox.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

ThemeManager& themeOr(ThemeManager* theme) { return theme ? *theme : ThemeManager::shared(); }

QLabel* text(const QString& shown, double size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(shown, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaledSystemFont(size, weight));
    return label;
}

QString tr(const QString& key) { return AppLanguage::string(key.toUtf8().constData()); }

// The rounded band every settings row sits on.
class SettingsRowBand final : public QWidget {
public:
    explicit SettingsRowBand(ThemeManager& theme) : theme_(theme) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme_.colors().tertiaryBackground);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    ThemeManager& theme_;
};

QHBoxLayout* bandRow(QWidget* band) {
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(14, 10, 14, 10);
    return row;
}

} // namespace

QWidget* titleDetailStack(const QString& title, const QString& detail, ThemeManager* theme) {
    ThemeManager& t = themeOr(theme);
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* head = text(tr(title), 13, QFont::Medium, box);
    auto* sub = text(tr(detail), 11, QFont::Normal, box);
    sub->setWordWrap(true);
    column->addWidget(head);
    column->addWidget(sub);
    followTheme(box, t, [&t, head, sub] {
        head->setFont(scaledSystemFont(13, QFont::Medium));
        sub->setFont(scaledSystemFont(11));
        setTextColor(head, t.colors().primaryText);
        setTextColor(sub, t.colors().tertiaryText);
    });
    return box;
}

QWidget* titleDetailLabel(const QString& title, const QString& detail, ThemeManager* theme) {
    ThemeManager& t = themeOr(theme);
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* head = text(tr(title), 13, QFont::Medium, box);
    auto* value = text(tr(detail), 11, QFont::DemiBold, box);
    row->addWidget(head);
    row->addStretch(1);
    row->addWidget(value);
    followTheme(box, t, [&t, head, value] {
        head->setFont(scaledSystemFont(13, QFont::Medium));
        value->setFont(scaledSystemFont(11, QFont::DemiBold));
        setTextColor(head, t.colors().primaryText);
        setTextColor(value, t.colors().accent);
    });
    return box;
}

QWidget* settingsToggleRow(const QString& title, const QString& detail, Binding<bool> isOn, ThemeManager* theme) {
    ThemeManager& t = themeOr(theme);
    auto* band = new SettingsRowBand(t);
    auto* row = bandRow(band);
    row->addWidget(titleDetailStack(title, detail, &t), 1);
    row->addWidget(new CustomToggle(std::move(isOn), &t, band), 0, Qt::AlignVCenter);
    followTheme(band, t, [] {});
    return band;
}

QWidget* settingsValueRow(const QString& title, const QString& value, ThemeManager* theme) {
    ThemeManager& t = themeOr(theme);
    auto* band = new SettingsRowBand(t);
    auto* row = bandRow(band);
    auto* head = text(tr(title), 13, QFont::Medium, band);
    auto* shown = text(value, 11, QFont::DemiBold, band);
    row->addWidget(head);
    row->addStretch(1);
    row->addWidget(shown);
    followTheme(band, t, [&t, head, shown] {
        head->setFont(scaledSystemFont(13, QFont::Medium));
        shown->setFont(scaledSystemFont(11, QFont::DemiBold));
        setTextColor(head, t.colors().primaryText);
        setTextColor(shown, t.colors().tertiaryText);
    });
    return band;
}

SettingsOptionButton::SettingsOptionButton(QString option, Binding<QString> selection,
                                           std::function<QString(const QString&)> label, Look look, QWidget* parent)
    : QAbstractButton(parent), option_(std::move(option)), selection_(std::move(selection)), label_(std::move(label)),
      look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (selection_.set) selection_.set(option_);
        update();
    });
}

bool SettingsOptionButton::isSelectedOption() const { return selection_.get && selection_.get() == option_; }

QSize SettingsOptionButton::sizeHint() const {
    const QFontMetrics m(look_.font);
    return {m.horizontalAdvance(label_(option_)) + 16, m.height() + 16};
}

void SettingsOptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelectedOption();
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? look_.selectedFill : look_.fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(selected ? QColor(Qt::white) : look_.textColor);
    p.setFont(look_.font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_(option_));
}

Binding<double> clampedBinding(Binding<double> value, double low, double high) {
    return Binding<double>{[value, low, high] {
                               const double v = value.get();
                               if (!std::isfinite(v)) return low;
                               return std::clamp(v, low, high);
                           },
                           value.set};
}

QString optionLabel(const QString& key, const std::optional<std::vector<QString>>& labels,
                    const std::vector<QString>& keys) {
    if (labels) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != key) continue;
            if (i < labels->size()) return (*labels)[i];
            break; // only the first occurrence counts
        }
    }
    return tr(key);
}


} // namespace vantorel
