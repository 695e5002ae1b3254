/*
 * Keeps the application's resolved theme and pushes it to Qt. A change in the settings source, or
 * in the system appearance while in auto mode, leads to refresh(), which resolves the inputs,
 * compares keys and then stores, paints and announces the new colours. Painting sets the
 * application palette and the background of each registered window; other widgets catch up through
 * the changed signal.
 */
#include "ui/ThemeManager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "ui/SystemAppearance.h"

namespace vantorel {

namespace {

constexpr const char* kDefaultAccent = "2979ff";

bool isKept(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

// Trims symbols and spaces from both ends only, so "#2979FF" becomes "2979ff" and counts as the
// default accent.
QString trimmedLowerAccent(const QString& accent) {
    qsizetype begin = 0, end = accent.size();
    while (begin < end && !isKept(accent[begin])) ++begin;
    while (end > begin && !isKept(accent[end - 1])) --end;
    return accent.mid(begin, end - begin).toLower();
}

std::vector<QPointer<QWidget>>& registry() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

// A mode other than "light" or "auto" means dark. The key holds the inputs as given, so a new
// fontSizeAdjustment counts as a change even when the colours come out the same.
ResolvedTheme ResolvedTheme::resolve(const ThemeInputs& inputs, bool systemIsLight) {
    const QString mode = inputs.themeMode.toLower();
    const bool isLight = mode == u"light" ? true : mode == u"auto" ? systemIsLight : false;
    ThemeColors colors = ThemeColors::palette(isLight, inputs.lightModeStyle);
    if (trimmedLowerAccent(inputs.accentColor) != QLatin1String(kDefaultAccent))
        colors = colors.withAccent(inputs.accentColor);
    return ResolvedTheme{isLight, std::move(colors), Key{isLight, inputs}};
}

std::optional<QString> ThemeManager::appearanceName(const QString& themeMode) {
    const QString mode = themeMode.toLower();
    if (mode == u"auto") return std::nullopt;
    if (mode == u"light") return QStringLiteral("light");
    return QStringLiteral("dark");
}

// `inputs` and `system` are not owned; `system` is kept by reference and must outlive the manager.
ThemeManager::ThemeManager(ThemeInputSource& inputs, SystemAppearance& system, AppAppearance appearance,
                           QObject* parent)
    : QObject(parent), system_(system), appearance_(std::move(appearance)) {
    // Dark until the settings' first value, which is applied without a change notice.
    const ResolvedTheme start = ResolvedTheme::resolve(inputs_, false);
    colors_ = start.colors;
    isLightMode_ = start.isLight;
    key_ = start.key;

    inputs_ = inputs.current();
    // Forced because the first real settings may equal the defaults resolved above, and the skip
    // on equal keys would then leave the application unpainted.
    refresh(/*notify=*/false, /*force=*/true);
    connect(&inputs, &ThemeInputSource::inputsChanged, this, [this](const ThemeInputs& fresh) {
        inputs_ = fresh;
        refresh(true, false);
    });
    connect(&system, &SystemAppearance::changed, this, [this] {
        // In the other modes the system's value doesn't affect the result.
        if (isAuto()) refresh(true, false);
    });
}

ThemeManager& ThemeManager::shared() {
    // The constructor paints while this static is still being set up, so nothing the paint step
    // calls may come back to shared().
    static ThemeManager* instance = [] {
        auto* system = new PortalSystemAppearance();
        return new ThemeManager(ThemeInputSource::shared(), *system, AppAppearance::qt());
    }();
    return *instance;
}

bool ThemeManager::isAuto() const { return inputs_.themeMode.toLower() == u"auto"; }

// Pinning happens even when the key turns out equal. After that the order matters: aboutToChange
// goes out while the old colours are readable, and changed only once the new ones are stored and
// painted, so slots never see a mix.
void ThemeManager::refresh(bool notify, bool force) {
    if (appearance_.pin) appearance_.pin(appearanceName(inputs_.themeMode));
    ResolvedTheme resolved = ResolvedTheme::resolve(inputs_, system_.isLight());
    if (!force && resolved.key == key_) return;
    if (notify) emit aboutToChange();
    key_ = resolved.key;
    colors_ = std::move(resolved.colors);
    isLightMode_ = resolved.isLight;
    if (appearance_.paint) appearance_.paint(colors_);
    if (notify) emit changed();
}

QPalette paletteFor(const ThemeColors& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.primaryBackground);
    p.setColor(QPalette::WindowText, c.primaryText);
    p.setColor(QPalette::Base, c.inputBackground);
    p.setColor(QPalette::AlternateBase, c.secondaryBackground);
    p.setColor(QPalette::Text, c.primaryText);
    p.setColor(QPalette::PlaceholderText, c.tertiaryText);
    p.setColor(QPalette::Button, c.surfaceBackground);
    p.setColor(QPalette::ButtonText, c.primaryText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::ToolTipBase, c.surfaceBackground);
    p.setColor(QPalette::ToolTipText, c.primaryText);
    p.setColor(QPalette::Mid, c.secondaryBorder);
    p.setColor(QPalette::Dark, c.primaryBorder);
    p.setColor(QPalette::Light, c.hover);
    // Must follow the calls above, which set their role for all colour groups and would overwrite
    // the disabled text colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabled);
    return p;
}

AppAppearance AppAppearance::qt() {
    return AppAppearance{
        [](const std::optional<QString>&) {
            // Qt has no application appearance to pin: our palette is the appearance. Fusion
            // draws the standard controls with it the same way in light and dark.
            static const bool styled = [] {
                if (auto* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);
                return true;
            }();
            (void)styled;
        },
        [](const ThemeColors& colors) {
            const QPalette palette = paletteFor(colors);
            QApplication::setPalette(palette);
            // A registered window has set its Window colour itself, and such a colour isn't
            // replaced by the application's palette, so each one is updated by hand.
            for (const auto& window : ThemeWindowRegistry::windows()) {
                QPalette own = window->palette();
                own.setColor(QPalette::Window, colors.primaryBackground);
                window->setPalette(own);
            }
        }};
}

// Dead entries are dropped here and in windows(), as a destroyed window leaves a null pointer
// behind.
void ThemeWindowRegistry::add(QWidget* window) {
    auto& windows = registry();
    std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
    windows.emplace_back(window);
    QPalette own = window->palette();
    own.setColor(QPalette::Window, ThemeManager::shared().colors().primaryBackground);
    window->setPalette(own);
    // Qt then fills the window with its Window colour before the widget paints.
    window->setAutoFillBackground(true);
}

std::vector<QPointer<QWidget>> ThemeWindowRegistry::windows() {
    auto& windows = registry();
    std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
    // Returned as a copy, so a caller's loop isn't disturbed if the registry changes meanwhile.
    return windows;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

void followTheme(QWidget* widget, ThemeManager& theme, std::function<void()> apply) {
    apply();
    // With `widget` as the context the connection ends when it is destroyed, so `apply` may use it
    // freely.
    QObject::connect(&theme, &ThemeManager::changed, widget, [widget, apply = std::move(apply)] {
        apply();
        widget->update();
    });
}

} // namespace vantorel
