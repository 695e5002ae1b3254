/*
 * Shows the stored appearance values as controls and writes a choice straight back to
 * SettingsManager. rebuild() throws the whole column away and draws it again from the stored
 * values; theme mode, light style and accent changes queue it, so the page takes on the new
 * colours. The language travels another way: its chip stores the value, the manager's changed
 * signal reaches the lambda made in the constructor, and offerRestart() opens an alert whose
 * answer may lead to restartNow(). The alert pointer doubles as the mark that an offer is already
 * on screen.
 */
#include "app/settings/AppearanceSettings.h"

#include <cmath>

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppRelaunch.h"
#include "app/settings/SettingsPresentation.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"
#include "services/SettingsManager.h"

namespace vantorel {

namespace {

// raw is the text that gets stored and compared, title and description pass through l10n() when
// shown, and swatch holds hex digits without the "#", which the style sheet adds.
struct Style {
    const char* raw;
    const char* title;
    const char* description;
    const char* swatch;
};
// The raw names must stay lower case: rebuild() lower-cases the stored style before comparing, so
// an entry written "Silver" could never be marked as selected.
constexpr Style kStyles[] = {{"silver", "Silver", "Photoshop-inspired", "DDDDE0"},
                             {"soft", "Soft", "Balanced", "E8E7EA"},
                             {"bright", "Bright", "Maximum brightness", "F5F5F3"}};
// The hex digits are compared with the stored accent as exact text, so they have to stay lower
// case and without "#", the form the custom colour button stores.
constexpr std::pair<const char*, const char*> kAccents[] = {{"Blue", "2979ff"},   {"Purple", "9c27b0"}, {"Green", "4caf50"},
                                                            {"Orange", "ff9800"}, {"Red", "f44336"},    {"Teal", "009688"}};

} // namespace

QString AppearanceSettings::fontSizeText(double adjustment) {
    // Exactly zero alone reads "Default". Other values are rounded and signed: 3 gives "+3", -2
    // gives "-2", and 0.4 gives a plain "0", since the plus is added just above zero.
    if (adjustment == 0) return l10n("Default");
    // llround() has no defined result for NaN or infinity, so those are replaced by 0 first.
    const long long whole = std::isfinite(adjustment) ? std::llround(adjustment) : 0;
    return l10nf("%@pt", {(whole > 0 ? "+" : "") + QString::number(whole)});
}

AppearanceSettings::AppearanceSettings(SettingsManager& settings, SettingsPresentation* presentation, QWidget* parent)
    : QWidget(parent), settings_(settings), presentation_(presentation) {
    // Passing this installs the layout on the widget. It must happen before rebuild(), which
    // fetches it through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Every change of the language, from any chip, offers the restart; choosing the same one again
    // stores it again and offers nothing.
    connect(&settings_, &SettingsManager::changed, this, [this, last = settings_.appLanguage()](const QString& key) mutable {
        // last lives inside the mutable lambda and starts as the language at construction. Going
        // from english to french offers a restart, french again stops here, and going back to
        // english offers once more.
        if (key != "appLanguage" || settings_.appLanguage() == last) return;
        last = settings_.appLanguage();
        offerRestart();
    });
}

void AppearanceSettings::rebuild() {
    const ThemeColors p = ThemeColors::current();
    QLayout* outer = layout();
    // takeAt() hands over the layout item but not the widget it holds, so both need releasing. The
    // widget goes through deleteLater(), which leaves it alive until control is back in the event
    // loop.
    while (QLayoutItem* item = outer->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QVBoxLayout* column = nullptr;
    outer->addWidget(SettingsRows::scrollingColumn(&column));

    QVBoxLayout* language = SettingsRows::section(column, l10n("Language"));
    QFrame* languageCard = SettingsRows::card(SettingsRows::label(
        l10n("Language"), l10n("System Language follows whatever language your computer is set to. Choosing a language here changes Vantorel only — file dialogs and the keyboard follow your desktop.")));
    // The first text of a pair is the key that is stored, the second is what the chip shows. The
    // language names stay untranslated, so a reader finds their own language whatever the current
    // one is.
    languageCard->layout()->addWidget(SettingsRows::chips(
        {{"system", l10n("System Language")}, {"english", "English"}, {"french", "Français"}, {"spanish", "Español"}},
        settings_.appLanguage(), [this](const QString& v) { settings_.setAppLanguage(v); }));
    language->addWidget(languageCard);

    QVBoxLayout* theme = SettingsRows::section(column, l10n("Theme"));
    theme->addWidget(SettingsRows::chipRow(l10n("Theme Mode"), l10n("Choose application theme"),
                                           {{"Light", ""}, {"Dark", ""}, {"Auto", ""}}, settings_.themeMode(),
                                           [this](const QString& v) {
                                               settings_.setThemeMode(v);
                                               // Queued because this runs inside a handler of the
                                               // chips that rebuild() discards. With this as the
                                               // context object, the call is dropped if the page is
                                               // destroyed first.
                                               QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                           }));
    // Lower-casing lets the chip key "Auto" match the comparisons below, which are written in
    // lower case.
    const QString mode = settings_.themeMode().toLower();
    // Lightness runs from 0 to 255, so a window background of 240 counts as light and one of 40 as
    // dark. It is sampled here, when the column is built.
    const bool systemLight = palette().color(QPalette::Window).lightness() > 128;
    // A stored mode that is neither "light" nor "auto" counts as dark, and the light style buttons
    // are then left out.
    const bool isLight = mode == "light" || (mode == "auto" && systemLight);
    if (mode == "auto") {
        QLabel* note = SettingsRows::text(l10nf("Auto follows the desktop appearance — currently %@", {isLight ? l10n("Light") : l10n("Dark")}), 11,
                                          QFont::Normal, p.tertiaryText);
        note->setContentsMargins(14, 0, 14, 0);
        theme->addWidget(note);
    }
    if (isLight) {
        theme->addWidget(SettingsRows::label(l10n("Light Mode Style"), l10n("Controls brightness level when in light mode")));
        auto* styles = new QHBoxLayout;
        styles->setSpacing(8);
        for (const Style& style : kStyles) {
            const bool selected = settings_.lightModeStyle().toLower() == style.raw;
            auto* button = new QPushButton(QString("%1\n%2").arg(l10n(style.title), l10n(style.description)));
            button->setObjectName(QString("style:%1").arg(style.raw));
            button->setMinimumHeight(64);
            // The text colour is fixed at #222 rather than taken from the theme, because the
            // button is painted in its own pale swatch colour.
            button->setStyleSheet(QString("QPushButton { background: #%1; color: #222; border-radius: 8px; border: %2; }")
                                      .arg(style.swatch, selected ? "2px solid " + css(p.accent) : "1px solid " + css(p.secondaryBorder)));
            connect(button, &QPushButton::clicked, this, [this, raw = QString(style.raw)] {
                settings_.setLightModeStyle(raw);
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            styles->addWidget(button, 1);
        }
        theme->addLayout(styles);
    }

    QVBoxLayout* accent = SettingsRows::section(column, l10n("Accent Color"));
    QFrame* accentCard = SettingsRows::card();
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(10);
    for (const auto& [name, hex] : kAccents) {
        auto* swatch = new QPushButton;
        swatch->setObjectName(QString("accent:%1").arg(hex));
        swatch->setFixedSize(32, 32);
        swatch->setToolTip(l10n(name));
        const bool chosen = settings_.accentColor() == hex; // exact text, case and all
        // A radius of 16 on a 32-point button makes a circle; the custom colour button further
        // down uses 6 and so reads as a rounded square.
        swatch->setStyleSheet(QString("QPushButton { background: #%1; border-radius: 16px; border: %2; }")
                                  .arg(hex, chosen ? "2.5px solid " + css(p.primaryText) : "none"));
        connect(swatch, &QPushButton::clicked, this, [this, hex = QString(hex)] {
            settings_.setAccentColor(hex);
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        swatches->addWidget(swatch);
    }
    auto* well = new QPushButton;
    well->setFixedSize(32, 32);
    well->setToolTip(l10n("Pick a custom accent color"));
    well->setStyleSheet(QString("QPushButton { background: #%1; border-radius: 6px; border: 1px solid %2; }")
                            .arg(settings_.accentColor(), css(p.secondaryBorder)));
    connect(well, &QPushButton::clicked, this, [this] {
        // getColor() blocks until the dialog closes and returns an invalid colour when it is
        // cancelled, in which case the stored accent stays as it was.
        const QColor picked = QColorDialog::getColor(QColor("#" + settings_.accentColor()), this, l10n("Accent Color"));
        if (!picked.isValid()) return;
        // name() gives "#4caf50"; mid(1) drops the "#", leaving "4caf50". In that form a picked
        // colour equal to a preset also rings the preset's swatch after the rebuild.
        settings_.setAccentColor(picked.name(QColor::HexRgb).mid(1).toLower());
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    swatches->addWidget(well);
    swatches->addStretch(1);
    // layout() returns a plain QLayout, which has no addLayout(). The cast relies on the card
    // having been built with a QVBoxLayout.
    static_cast<QVBoxLayout*>(accentCard->layout())->addLayout(swatches);
    accent->addWidget(accentCard);

    QVBoxLayout* interface = SettingsRows::section(column, l10n("Interface"));
    // The value text comes from a callable that reads the stored adjustment, so it describes what
    // was saved rather than the slider's own position.
    interface->addWidget(SettingsRows::sliderRow(l10n("Font Size Adjustment"), [this] { return fontSizeText(settings_.fontSizeAdjustment()); },
                                                 settings_.fontSizeAdjustment(), -2, 12, 1,
                                                 [this](double v) { settings_.setFontSizeAdjustment(v); }));
}

void AppearanceSettings::offerRestart() {
    // One alert at a time: a second language change while the question is open leaves the first
    // alert standing, as its text names no language.
    if (alert_) return;
    alert_ = new QMessageBox(QMessageBox::Question, l10n("Restart to change the language?"),
                             l10n("Restart to change the language?"), QMessageBox::NoButton, this);
    alert_->setInformativeText(l10n("Vantorel shows the language you chose after it restarts. Until then every window stays in the language it opened in."));
    QPushButton* now = alert_->addButton(l10n("Restart Now"), QMessageBox::AcceptRole);
    alert_->addButton(l10n("Later"), QMessageBox::RejectRole);
    // finished arrives however the alert is closed. Escape counts as "Later", because
    // clickedButton() is then not the restart button.
    connect(alert_, &QMessageBox::finished, this, [this, now] {
        const bool restart = alert_->clickedButton() == now;
        // The alert is still emitting this signal, so it is deleted later, not here. Clearing the
        // pointer lets a later language change open a new offer.
        alert_->deleteLater();
        alert_ = nullptr;
        if (restart) restartNow();
    });
    // open() shows the alert and returns at once, so restartOffered goes out while the question is
    // still unanswered.
    alert_->open();
    emit restartOffered();
}

void AppearanceSettings::restartNow() {
    // Settings shown without a presentation still relaunch, once, when "Restart Now" is pressed.
    if (!presentation_) {
        window()->close();
        AppRelaunch::quitAndReopen();
        return;
    }
    // The mark is set before dismiss(), so it is already in place when the settings start to
    // close.
    presentation_->relaunchOnDismiss = true;
    presentation_->dismiss();
}

} // namespace vantorel
