/*
 * Builds a modal dialog of fixed size with a header, a sidebar of tab buttons and a content area
 * that holds one settings page at a time. The constructor lays out the empty frame first, then
 * calls selectTab, which makes the page and is also what replaces it later. Layout and colour are
 * kept apart: restyle writes the style sheets and styleTabs paints the buttons, both reading the
 * current palette on each call. The selected tab is the state they share, so it has to be set
 * before the buttons are painted.
 */
#include "app/settings/SettingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/AppearanceSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/KeyboardShortcutsSettings.h"
#include "app/settings/PerformanceSettings.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "keys/ShortcutStore.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "services/Tips.h"

namespace vantorel {

namespace {
// Indexed by the numeric value of SettingsTab, as the sidebar buttons are, so the order here must
// follow the enum's.
constexpr const char* kTabSymbols[] = {"gearshape", "paintpalette", "speedometer", "keyboard"};
} // namespace

SettingsWindow::SettingsWindow(QWidget* owner, SettingsPresentation* presentation, bool offersClearAllData)
    : QDialog(owner), presentation_(presentation), offersClearAllData_(offersClearAllData) {
    // Opening the settings is what the shortcuts hint teaches.
    Tips::invalidate(Tip::shortcuts);
    const ThemeColors p = ThemeColors::current();
    setWindowTitle(l10n("Settings"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setObjectName("settingsWindow");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Made without a parent: adding it to the dialog's own layout gives it to the dialog, which
    // then deletes it.
    auto* header = new QWidget;
    header->setObjectName("settingsHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    title_ = SettingsRows::text(l10n("Settings"), 20, QFont::DemiBold, p.primaryText);
    headerRow->addWidget(title_, 1);
    QPushButton* close = SettingsRows::plainButton("×", p.surfaceBackground, p.tertiaryText);
    close->setObjectName("closeSettings");
    close->setFixedSize(28, 28);
    close_ = close;
    close->setAccessibleName(l10n("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    headerRow->addWidget(close);
    outer->addWidget(header);
    outer->addWidget(SettingsRows::line());

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(200);
    sidebar->setObjectName("settingsSidebar");
    auto* tabs = new QVBoxLayout(sidebar);
    tabs->setContentsMargins(12, 16, 12, 0);
    tabs->setSpacing(6);
    // The position in tabButtons_ equals the tab's numeric value, and styleTabs relies on that. A
    // new tab needs this bound, the one in styleTabs and kTabSymbols changed together.
    for (int i = 0; i < 4; ++i) {
        const auto tab = static_cast<SettingsTab>(i);
        auto* button = new QPushButton(l10n(toString(tab).toUtf8().constData()));
        button->setIconSize(QSize(16, 16));
        // The object name uses the untranslated tab name, so it stays the same in every language
        // while the label changes.
        button->setObjectName("tab:" + toString(tab));
        button->setFont(scaledSystemFont(13));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, tab] { selectTab(tab); });
        tabs->addWidget(button);
        tabButtons_.push_back(button);
    }
    tabs->addStretch(1);
    body->addWidget(sidebar);
    body->addWidget(SettingsRows::line(true));
    auto* area = new QWidget;
    area->setObjectName("settingsContent");
    contentLayout_ = new QVBoxLayout(area);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the page what the sidebar leaves: of 1100 pixels, 200 go to the sidebar
    // and the rest, less the dividing line, to this area.
    body->addWidget(area, 1);
    outer->addLayout(body, 1);
    // Has to come after the buttons and contentLayout_ exist, since selectTab uses both. Without a
    // presentation the window opens on the general tab.
    selectTab(presentation ? presentation->tab : SettingsTab::general);
    // The window's own surfaces take the new palette at once, and the tab shown is built again in
    // it (the appearance tab rebuilds itself), so no part of the window stays in the old theme.
    followTheme(this, ThemeManager::shared(), [this] { restyle(); });
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, [this] {
        if (selected_ != SettingsTab::appearance) selectTab(selected_);
    });
}

// The selectors match the object names given in the constructor, so renaming a widget there
// silently drops its colours here.
void SettingsWindow::restyle() {
    const ThemeColors p = ThemeColors::current();
    // One sheet for the window's surfaces, so that they change together.
    setStyleSheet(QString("QDialog#settingsWindow { background: %1; } QScrollArea, QWidget#settingsColumn { background: %2; }"
                          "QWidget#settingsHeader, QWidget#settingsContent { background: %2; }"
                          "QWidget#settingsSidebar { background: %5; }"
                          "QComboBox { color: %3; background: %4; border-radius: 5px; padding: 4px 8px; }")
                      .arg(css(p.primaryBackground), css(p.secondaryBackground), css(p.primaryText), css(p.surfaceBackground),
                           css(p.tertiaryBackground)));
    // The title and the close button got palette colours when they were made, so a new theme has
    // to overwrite them one by one.
    title_->setStyleSheet(QString("color: %1; background: transparent;").arg(css(p.primaryText)));
    close_->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 0; font-size: 16px; }")
                              .arg(css(p.surfaceBackground), css(p.tertiaryText)));
    styleTabs();
}

// Repaints all the buttons instead of the two that changed, so no caller has to remember the tab
// selected before.
void SettingsWindow::styleTabs() {
    const ThemeColors p = ThemeColors::current();
    for (int i = 0; i < 4; ++i) {
        const bool on = static_cast<int>(selected_) == i;
        // An alpha of 38 out of 255 makes the accent behind the selected tab about 15% opaque.
        tabButtons_[i]->setStyleSheet(
            QString("QPushButton { text-align: left; padding: 10px 12px; border: none; border-radius: 6px; background: %1; color: %2; font-weight: %3; }")
                .arg(on ? css(QColor(p.accent.red(), p.accent.green(), p.accent.blue(), 38)) : QString("transparent"),
                     css(on ? p.primaryText : p.tertiaryText), on ? "600" : "400"));
        // The text colour of a style sheet does not reach an icon, so the icon is tinted
        // separately with the same colour.
        tabButtons_[i]->setIcon(Symbols::tintedIcon(QString::fromLatin1(kTabSymbols[i]), on ? p.primaryText : p.tertiaryText));
    }
}

void SettingsWindow::selectTab(SettingsTab tab) {
    selected_ = tab;
    styleTabs();
    // Null on the first call, from the constructor. Later, deleteLater keeps the old page alive
    // until control returns to the event loop, so a handler still running inside it stays valid;
    // hiding it takes it off the screen meanwhile.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    SettingsManager& settings = SettingsManager::shared();
    switch (tab) {
    case SettingsTab::general: {
        // Stays an empty callback unless the caller offers clearing and the presentation both
        // exists and supplies the action.
        GeneralSettings::ClearAllData clear;
        if (offersClearAllData_ && presentation_ && presentation_->clearAllData) clear = presentation_->clearAllData;
        // Runs later than this method, so presentation_ is checked again: the QPointer turns null
        // if the object has gone. The dialog is accepted before afterClearing runs.
        content_ = new GeneralSettings(settings, clear, [this] {
            accept();
            if (presentation_ && presentation_->afterClearing) presentation_->afterClearing();
        });
        break;
    }
    case SettingsTab::appearance: content_ = new AppearanceSettings(settings, presentation_); break;
    case SettingsTab::performance: content_ = new PerformanceSettings(settings); break;
    case SettingsTab::shortcuts:
        content_ = new KeyboardShortcutsSettings(ShortcutStore::shared(), presentation_ ? presentation_->blueprintHotkeys
                                                                                          : KeyboardShortcutsSettings::HotkeysProvider{});
        break;
    }
    contentLayout_->addWidget(content_);
}

} // namespace vantorel
