#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/ThemeColors.h"
#include "ui/ThemeInputs.h"

class QPalette;
class QWidget;

namespace vantorel {

class SystemAppearance;

// The outcome of resolving theme inputs; the key decides whether anything changed.
struct ResolvedTheme {
    struct Key {
        bool isLight = false;
        ThemeInputs inputs;
        bool operator==(const Key&) const = default;
    };

    bool isLight = false;
    ThemeColors colors;
    Key key;

    static ResolvedTheme resolve(const ThemeInputs& inputs, bool systemIsLight);
};

// The two things the theme asks of the windowing layer: pin the application's appearance
// ("light", "dark", none to follow the system) and paint the registered windows' backgrounds.
struct AppAppearance {
    std::function<void(const std::optional<QString>&)> pin;
    std::function<void(const ThemeColors&)> paint;

    // Fusion style with our palette on the application and the registered windows.
    static AppAppearance qt();
};

// Windows that take the theme's background themselves; held weakly.
struct ThemeWindowRegistry {
    static void add(QWidget* window);
    static std::vector<QPointer<QWidget>> windows();
};

// The application's palette for a set of roles (Fusion draws the standard controls with it).
QPalette paletteFor(const ThemeColors& colors);

// The application's one theme: the colour roles resolved from the settings and, in "Auto"
// mode, the system appearance. Main thread only.
class ThemeManager final : public QObject {
    Q_OBJECT
public:
    ThemeManager(ThemeInputSource& inputs, SystemAppearance& system, AppAppearance appearance,
                 QObject* parent = nullptr);

    // Created on first use over the shared settings source, the desktop portal and Qt.
    static ThemeManager& shared();

    const ThemeColors& colors() const { return colors_; }
    bool isLightMode() const { return isLightMode_; }
    const ThemeInputs& inputs() const { return inputs_; }
    const ResolvedTheme::Key& key() const { return key_; }

    // "auto" → none, "light" → "light", anything else → "dark" (case-insensitive).
    static std::optional<QString> appearanceName(const QString& themeMode);

signals:
    // The change notice, just before the roles change.
    void aboutToChange();
    // After the new roles are in place and painted: widgets re-read colours and fonts.
    void changed();

private:
    void refresh(bool notify, bool force);
    bool isAuto() const;

    ThemeColors colors_;
    bool isLightMode_ = false;
    ThemeInputs inputs_;
    ResolvedTheme::Key key_;
    SystemAppearance& system_;
    AppAppearance appearance_;
};

// Sets the colour a label or other text widget draws its text with.
void setTextColor(QWidget* widget, const QColor& color);

// Runs `apply` now and after every theme change while `widget` lives.
void followTheme(QWidget* widget, ThemeManager& theme, std::function<void()> apply);

} // namespace vantorel
