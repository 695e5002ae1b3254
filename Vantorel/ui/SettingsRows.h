#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include "ui/Binding.h"

class QKeyEvent;

namespace vantorel {

class ThemeManager;

// Title (13 medium, primary text) over detail (11, tertiary text), both localisation keys.
QWidget* titleDetailStack(const QString& title, const QString& detail, ThemeManager* theme = nullptr);
// Title, flexible space, detail (11 semibold, accent): the header of a slider.
QWidget* titleDetailLabel(const QString& title, const QString& detail, ThemeManager* theme = nullptr);
// A settings row: title and detail on the left, the kit's switch on the right.
QWidget* settingsToggleRow(const QString& title, const QString& detail, Binding<bool> isOn,
                           ThemeManager* theme = nullptr);
// A settings row: title on the left, a read-only value (shown unchanged) on the right.
QWidget* settingsValueRow(const QString& title, const QString& value, ThemeManager* theme = nullptr);

// One option of a row of option buttons: white on `selectedFill` while the binding holds it.
class SettingsOptionButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor textColor, selectedFill, fill;
    };
    SettingsOptionButton(QString option, Binding<QString> selection, std::function<QString(const QString&)> label,
                         Look look, QWidget* parent = nullptr);
    bool isSelectedOption() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString option_;
    Binding<QString> selection_;
    std::function<QString(const QString&)> label_;
    Look look_;
};

// Reads the bound number clamped into [low, high] (not a finite number reads as `low`); writes
// the value unchanged.
Binding<double> clampedBinding(Binding<double> value, double low, double high);

// The label at the position of the first `keys` entry equal to `key`, when `labels` has one;
// else the key through the language lookup.
QString optionLabel(const QString& key, const std::optional<std::vector<QString>>& labels,
                    const std::vector<QString>& keys);


} // namespace vantorel
