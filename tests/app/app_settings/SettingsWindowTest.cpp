/*
 * Drives the settings window through its SettingsPresentation, which opens it on a tab, dismisses
 * it and carries out what follows a dismissal, such as a relaunch. Tests reach controls by object
 * name and act on them as a user would, then compare the window with the shared settings, theme
 * and shortcut stores. Those stores outlive a test, so changes to them are undone either in the
 * fixture or in the test itself. Opening, closing and focus can need a turn of the event loop,
 * hence the short waits.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/settings/AppearanceSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/KeyboardShortcutsSettings.h"
#include "app/settings/PerformanceSettings.h"
#include "app/settings/SettingsPresentation.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShortcutRecorderField.h"
#include "diagnostics/AppUpdateChecker.h"
#include "keys/ShortcutStore.h"
#include "records/Localized.h"
#include "services/SettingsManager.h"
#include "ui/Alerts.h"
#include "ui/ColorControls.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeInputs.h"
#include "ui/ThemeManager.h"

namespace vantorel {
namespace {

// The owner is declared before the presentation that points to it, so it is destroyed after it.
// Alerts, relaunching and clearing go through replaceable hooks, which lets the tests count them
// instead of restarting or deleting anything.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(400, 300);
        owner.show();
        // Counts the relaunch instead of performing it, which would end the test process.
        presentation.relaunch = [this] { ++relaunches; };
    }
    void TearDown() override {
        // The window goes first, so that it does not react to the stores being reset below.
        presentation.dismiss();
        ShortcutStore::shared().resetAll();
        SettingsManager::shared().setAppLanguage("system");
        Localized::setCurrentLocale(locale);
    }
    template <typename T>
    T* tab() const {
        // Null when no window is open or when the tab shown is of another type, so a non-null
        // result also proves which tab is showing. The tab belongs to the window and may be
        // replaced on a tab, theme or language change; fetch it again after one.
        return presentation.window() ? qobject_cast<T*>(presentation.window()->tabContent()) : nullptr;
    }

    // Read while the fixture is constructed, before any test changes the language, so TearDown can
    // restore the value found.
    std::string locale = Localized::currentLocale();
    QWidget owner;
    SettingsPresentation presentation{&owner, true};
    int relaunches = 0;
};

TEST_F(SettingsWindowTest, OpensOnTheAskedTabAndAgainOnGeneral) {
    presentation.present(SettingsTab::shortcuts);
    ASSERT_TRUE(presentation.isPresented());
    EXPECT_EQ(presentation.window()->selectedTab(), SettingsTab::shortcuts);
    EXPECT_NE(tab<KeyboardShortcutsSettings>(), nullptr);
    EXPECT_EQ(presentation.window()->size(), QSize(1100, 650));
    // Each tab is its icon and its name, never a character standing in for the icon.
    for (const char* name : {"tab:General", "tab:Appearance", "tab:Performance", "tab:Shortcuts"}) {
        auto* button = presentation.window()->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        // The tab names are single words, so a space in the text would reveal a character placed
        // in front of the name.
        EXPECT_FALSE(button->text().contains(' ')) << button->text().toStdString();
    }
    presentation.dismiss();
    // Gives work left to the event loop a turn before the window is expected to be gone.
    QTest::qWait(1);
    EXPECT_FALSE(presentation.isPresented());
    presentation.present(SettingsTab::general);
    EXPECT_NE(tab<GeneralSettings>(), nullptr);
    EXPECT_EQ(relaunches, 0);
}

// The default annotation colour row: a swatch stores its key, the well any other colour as lower-case
// hex digits, and the ring follows the stored colour whoever wrote it.
TEST_F(SettingsWindowTest, TheAnnotationColourRowStoresAndRingsTheChosenColour) {
    SettingsManager& settings = SettingsManager::shared();
    const QString before = settings.defaultAnnotationColor();
    settings.setDefaultAnnotationColor("2979FF"); // upper case, as other code may write it
    presentation.present(SettingsTab::general);
    auto* general = tab<GeneralSettings>();
    ASSERT_NE(general, nullptr);
    // Lists the keys of all checked swatches, not just the first, so the comparisons below also
    // fail if two rings show at once.
    const auto ringed = [general] {
        QStringList keys;
        for (auto* swatch : general->findChildren<QPushButton*>(QRegularExpression("^swatch:")))
            if (swatch->isChecked()) keys << swatch->property("swatch").toString();
        return keys;
    };
    // The value was stored in upper case and the swatch key is lower case, so the match has to
    // ignore case.
    EXPECT_EQ(ringed(), QStringList{"2979ff"});

    auto* red = general->findChild<QPushButton*>("swatch:ff0000");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->size(), QSize(28, 28));
    red->click();
    EXPECT_EQ(settings.defaultAnnotationColor(), "ff0000");
    EXPECT_EQ(ringed(), QStringList{"ff0000"});

    auto* well = general->findChild<CompactColorWell*>("colorWell");
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->shown(), QColor("#ff0000"));
    // 255, 136, 0 is ff, 88, 00 in hex. No swatch has that colour, so it is stored but no ring
    // shows.
    well->choose(QColor(255, 136, 0));
    EXPECT_EQ(settings.defaultAnnotationColor(), "ff8800");
    EXPECT_TRUE(ringed().isEmpty());
    well->choose(QColor("#4caf50")); // exactly a preset
    // The ring depends on the colour and not on the control used: picking a preset's exact value
    // in the well rings that swatch.
    EXPECT_EQ(ringed(), QStringList{"4caf50"});

    settings.setDefaultAnnotationColor("ffffff"); // written elsewhere
    EXPECT_EQ(ringed(), QStringList{"ffffff"});
    EXPECT_EQ(well->shown(), QColor("#ffffff"));
    settings.setDefaultAnnotationColor(before);
}

// Every card holds its texts and lies clear of the next, on every tab and in every language.
TEST_F(SettingsWindowTest, EveryCardHoldsItsWrappedTextsInEachLanguage) {
    // English comes last, so the loop ends on the language whose texts other tests compare. French
    // and Spanish are there because their longer texts wrap differently.
    for (const char* language : {"french", "spanish", "english"}) {
        SettingsManager::shared().setAppLanguage(language);
        for (SettingsTab shownTab : {SettingsTab::general, SettingsTab::appearance, SettingsTab::performance}) {
            SCOPED_TRACE(std::string(language) + " " + toString(shownTab).toStdString());
            presentation.present(shownTab);
            QWidget* content = presentation.window()->tabContent();
            ASSERT_NE(content, nullptr);
            // Sizes and positions are meaningful only after the window has been shown and laid
            // out.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(presentation.window()));
            QApplication::processEvents();
            for (QLabel* label : content->findChildren<QLabel*>()) {
                if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) continue;
                // heightForWidth gives the height the wrapped text needs at the label's actual
                // width. A smaller label would cut off its last lines.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            }
            // No card lies over another.
            auto* column = content->findChild<QWidget*>("settingsColumn");
            ASSERT_NE(column, nullptr);
            std::vector<QRect> cards;
            // Only direct children are cards; a frame nested inside a card would naturally overlap
            // it and fail the check.
            for (QFrame* card : column->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
                if (card->isVisible()) cards.push_back(card->geometry());
            // Once the cards are sorted by their top edge, comparing neighbours is enough to show
            // that none overlaps another.
            std::ranges::sort(cards, {}, &QRect::top);
            // QRect::bottom() is top + height - 1, the last row inside the card. A card at 0 with
            // height 100 ends at 99, so the next may start at 100 but not at 99.
            for (size_t i = 1; i < cards.size(); ++i) EXPECT_LT(cards[i - 1].bottom(), cards[i].top()) << i;
            // Closing the window makes the next round build it anew, in the language and on the
            // tab then asked for.
            presentation.dismiss();
        }
    }
}

TEST_F(SettingsWindowTest, TheStorageCardSaysTheFreeSpaceInTheChosenLanguage) {
    SettingsManager::shared().setAppLanguage("french");
    presentation.present(SettingsTab::general);
    auto* general = tab<GeneralSettings>();
    ASSERT_NE(general, nullptr);
    // Accepts digits grouped by a plain, no-break or narrow no-break space, then a comma and one
    // decimal, as in "1 234,5 Go disponibles". The free space differs by machine, so only the form
    // is checked, and "Inconnu" covers a size that cannot be determined.
    const QRegularExpression french(QStringLiteral("^([\\d\\x{202F}\\x{A0} ]+,\\d Go disponibles|Inconnu)$"));
    EXPECT_TRUE(std::ranges::any_of(general->findChildren<QLabel*>(),
                                    [&](QLabel* l) { return french.match(l->text()).hasMatch(); }));
    EXPECT_FALSE(std::ranges::any_of(general->findChildren<QLabel*>(),
                                     [](QLabel* l) { return l->text().contains(QStringLiteral("GB available")); }));
    presentation.dismiss();
    SettingsManager::shared().setAppLanguage("english");
}

TEST_F(SettingsWindowTest, TheUpdateRowNamesTheVersionRunning) {
    presentation.present(SettingsTab::general);
    auto* general = tab<GeneralSettings>();
    ASSERT_NE(general, nullptr);
    const QString expected = "Vantorel " + QString::fromStdString(AppUpdateChecker::versionText());
    EXPECT_TRUE(std::ranges::any_of(general->findChildren<QLabel*>(), [&](QLabel* l) { return l->text() == expected; }))
        << expected.toStdString();
}

TEST_F(SettingsWindowTest, AThemeChangeReachesTheWholeWindowAtOnce) {
    presentation.present(SettingsTab::shortcuts);
    SettingsWindow* window = presentation.window();
    ASSERT_NE(window, nullptr);
    // Guarded, because the theme change may delete this tab. The pointer then reads as null, which
    // also differs from the new tab.
    const QPointer<QWidget> darkTab = window->tabContent();
    const QString previous = SettingsManager::shared().themeMode();
    // Storing the mode is not enough: the theme reads its inputs from a source that has to be
    // reloaded. The cast skips this when another kind of source is installed.
    const auto setTheme = [](const QString& mode) {
        SettingsManager::shared().setThemeMode(mode);
        if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
    };
    setTheme("Light");
    const bool light = ThemeManager::shared().isLightMode();
    const ThemeColors colors = ThemeColors::current();
    // The light values are collected into locals and the old theme is restored before anything is
    // asserted, so a failed assertion cannot leave later tests in the light theme.
    const QString sheet = window->styleSheet();
    QWidget* sidebar = window->findChild<QWidget*>("settingsSidebar");
    auto* selected = window->findChild<QPushButton*>("tab:Shortcuts");
    const bool tabRebuilt = window->tabContent() != darkTab.data();
    setTheme(previous);
    ASSERT_TRUE(light);
    // The window's own surfaces: its background, the scrolling column the cards sit on, the sidebar.
    EXPECT_TRUE(sheet.contains(colors.primaryBackground.name(QColor::HexArgb))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(colors.secondaryBackground.name(QColor::HexArgb)));
    EXPECT_TRUE(sheet.contains(colors.tertiaryBackground.name(QColor::HexArgb)));
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(tabRebuilt) << "the tab shown is built again in the new colours";
    EXPECT_FALSE(ThemeManager::shared().isLightMode());
    EXPECT_TRUE(window->styleSheet().contains(ThemeColors::current().primaryBackground.name(QColor::HexArgb)))
        << "and back";
    // The selected tab's button is the same object as before, restyled in place, whereas the tab's
    // content was built again.
    EXPECT_TRUE(selected->styleSheet().contains(ThemeColors::current().primaryText.name(QColor::HexArgb)));
}

TEST_F(SettingsWindowTest, ALanguageChangeAsksForARestartAndRelaunchesOnce) {
    presentation.present(SettingsTab::appearance);
    auto* appearance = tab<AppearanceSettings>();
    ASSERT_NE(appearance, nullptr);
    auto* french = appearance->findChild<QAbstractButton*>("chip:french");
    ASSERT_NE(french, nullptr);
    french->click();
    ASSERT_NE(appearance->restartAlert(), nullptr);
    // The language is stored by the click itself, before the question about restarting is
    // answered.
    EXPECT_EQ(SettingsManager::shared().appLanguage(), "french");
    EXPECT_EQ(appearance->restartAlert()->text(), "Redémarrer pour changer de langue ?");
    QPushButton* restart = nullptr;
    // The button is found by its French text, so the alert is already in the language just chosen
    // while the window behind it was opened in another.
    for (auto* b : appearance->restartAlert()->findChildren<QPushButton*>())
        if (b->text() == "Redémarrer maintenant") restart = b;
    ASSERT_NE(restart, nullptr);
    restart->click();
    QTest::qWait(1);
    EXPECT_FALSE(presentation.isPresented());
    // The restart button closes the window, and the relaunch follows from that dismissal. The flag
    // checked next must be cleared by then, or each later dismissal would relaunch again.
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(presentation.relaunchOnDismiss);

    // A later open and close relaunches nothing; pressing the chosen language again offers nothing.
    presentation.present(SettingsTab::appearance);
    tab<AppearanceSettings>()->findChild<QAbstractButton*>("chip:french")->click();
    EXPECT_EQ(tab<AppearanceSettings>()->restartAlert(), nullptr);
    presentation.dismiss();
    QTest::qWait(1);
    EXPECT_EQ(relaunches, 1);
}

// The Performance tab's Clear asks first; only "Clear" empties the cache.
TEST_F(SettingsWindowTest, ClearCacheOnThePerformanceTabAsksFirstAndEmptiesOnlyOnClear) {
    int clears = 0;
    SettingsManager::shared().setFrameCacheClearer([&] { ++clears; });
    decltype(Alerts::present) previous = Alerts::present;
    std::vector<Alert> asked;
    // The answer is the index of the pressed button in the alert's list: 0 is "Cancel" and 1 is
    // "Clear". The hook captures it by reference, so changing it between the clicks changes the
    // reply.
    int answer = 0;
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert);
        return answer;
    };
    presentation.present(SettingsTab::performance);
    auto* performance = tab<PerformanceSettings>();
    ASSERT_NE(performance, nullptr);
    auto* clear = performance->findChild<QPushButton*>("clearCache");
    ASSERT_NE(clear, nullptr);
    clear->click();
    answer = 1;
    clear->click();
    // Both hooks refer to locals of this test, so they are taken out before the closing
    // assertions, which may return early.
    Alerts::present = previous;
    SettingsManager::shared().setFrameCacheClearer(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Clear Cache");
    EXPECT_EQ(asked[0].text, "This will clear all cached data. The cache will be rebuilt automatically as needed.");
    EXPECT_EQ(asked[0].buttons, (QStringList{"Cancel", "Clear"}));
    // Two clicks asked twice but cleared once, so the question comes each time and only the second
    // answer had an effect.
    EXPECT_EQ(clears, 1) << "Cancel clears nothing";
}

TEST_F(SettingsWindowTest, ARefusedClearingIsShownAsAWarningAndTheWindowStays) {
    int homes = 0;
    const std::string refusal = "Other windows still have projects open. Close them first, then clear all data.";
    // The pair holds the message to show and whether clearing succeeded. The flag, not the text,
    // decides the label's colour and whether the window closes.
    presentation.clearAllData = [&] { return std::pair<std::string, bool>{refusal, false}; };
    presentation.afterClearing = [&] { ++homes; };
    presentation.present(SettingsTab::general);
    auto* general = tab<GeneralSettings>();
    ASSERT_NE(general, nullptr);
    // Enters after the confirmation step, so no alert has to be answered here.
    general->clearAllConfirmed();
    EXPECT_EQ(general->clearDataResultLabel()->text().toStdString(), refusal);
    EXPECT_FALSE(general->clearDataResultLabel()->property("succeeded").toBool());
    EXPECT_TRUE(general->clearDataResultLabel()->styleSheet().contains("#ff5252"));
    QTest::qWait(GeneralSettings::kCloseDelayMs + 200); // past the delay after which a success closes it
    EXPECT_TRUE(presentation.isPresented());
    EXPECT_EQ(homes, 0);

    presentation.clearAllData = [] { return std::pair<std::string, bool>{"Cleared 3 records and 1 projects", true}; };
    // The tab is selected and fetched again, because the earlier pointer may refer to content that
    // has been replaced.
    presentation.window()->selectTab(SettingsTab::general);
    general = tab<GeneralSettings>();
    general->clearAllConfirmed();
    EXPECT_TRUE(general->clearDataResultLabel()->styleSheet().contains("#5adc8c"));
    // Success closes the window after a delay, so the label's colour is read before this wait and
    // the follow-up hook is counted after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !presentation.isPresented(); }, 5000));
    EXPECT_EQ(homes, 1);
}

TEST_F(SettingsWindowTest, TheWelcomeWindowsSettingsOfferNoClearing) {
    SettingsPresentation welcome(&owner, false);
    // A clearing handler is supplied on purpose: the missing button must then come from the false
    // passed to the constructor, not from there being nothing to call.
    welcome.clearAllData = [] { return std::pair<std::string, bool>{"", true}; };
    welcome.present(SettingsTab::general);
    auto* general = qobject_cast<GeneralSettings*>(welcome.window()->tabContent());
    EXPECT_EQ(general->findChild<QPushButton*>("clearAllData"), nullptr);
    welcome.dismiss();
}

TEST_F(SettingsWindowTest, RecordingAKeyInTheShortcutsTab) {
    presentation.present(SettingsTab::shortcuts);
    auto* shortcuts = tab<KeyboardShortcutsSettings>();
    ASSERT_NE(shortcuts, nullptr);
    presentation.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(presentation.window()));
    shortcuts->begin(KeyAction::mute);
    // The field appears and takes the focus only some time after begin(). It is asked for anew on
    // each poll, because a rebuild of the rows can replace it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->recordingField() && shortcuts->recordingField()->hasFocus(); }, 10000));
    QTest::keyClick(shortcuts->recordingField(), Qt::Key_Q, Qt::ControlModifier);
    QTest::qWait(1);
    auto* refusal = shortcuts->findChild<QLabel*>("refusal");
    ASSERT_NE(refusal, nullptr);
    // Only the end of the text is compared, so words in front of the reason are allowed.
    EXPECT_TRUE(refusal->text().endsWith("Ctrl+Q is Quit in the menu, so it can't be reassigned."));
    // Its warning sign and the fixed rows' locks are icons: fonts without those glyphs drew boxes.
    const QFontMetrics metrics(refusal->font());
    // Each text is read as whole code points, so characters outside the basic plane are not split
    // into halves. Those below U+2000 are taken as drawable; any other must exist in the font in
    // use.
    for (const QLabel* label : shortcuts->findChildren<QLabel*>())
        for (const uint character : label->text().toUcs4())
            EXPECT_TRUE(character < 0x2000 || metrics.inFontUcs4(character))
                << label->text().toStdString() << ": U+" << std::hex << character << " has no glyph here";
    const QList<QLabel*> besideTheRefusal = refusal->parentWidget()->findChildren<QLabel*>();
    // The warning sign is a label with a picture under the same parent as the text, so the search
    // is limited to that parent.
    EXPECT_TRUE(std::ranges::any_of(besideTheRefusal, [](const QLabel* label) { return !label->pixmap().isNull(); }));
    EXPECT_TRUE(presentation.isPresented()); // the menu's Ctrl+Q never ran
    // A refused key does not end the recording. The field is ready for another try without a
    // second begin().
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->recordingField() && shortcuts->recordingField()->hasFocus(); }, 10000));
    QTest::keyClick(shortcuts->recordingField(), Qt::Key_K);
    QTest::qWait(1);
    EXPECT_EQ(ShortcutStore::shared().keymap().displayText(KeyAction::mute), "K");
    EXPECT_TRUE(std::holds_alternative<ShortcutRecorder::Idle>(shortcuts->recorder().state));

    // The prompt pulses while it waits for a key.
    shortcuts->begin(KeyAction::mute);
    QLabel* prompt = nullptr;
    // The lambda stores the label it finds, so prompt is set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (prompt = shortcuts->findChild<QLabel*>("typeAShortcut")) != nullptr; }, 10000));
    auto* fading = qobject_cast<QGraphicsOpacityEffect*>(prompt->graphicsEffect());
    ASSERT_NE(fading, nullptr);
    double faintest = 1;
    // Keeps the lowest opacity seen over all polls, since a single look could fall on the bright
    // part of the pulse. The lowest must drop below 0.6 but not under 0.55: 0.58 passes, while 0.5
    // would be too faint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (faintest = std::min(faintest, fading->opacity())) < 0.6; }, 10000));
    EXPECT_GE(faintest, 0.55);
    shortcuts->cancel();

    // Escape alone ends a recording and changes nothing.
    shortcuts->begin(KeyAction::mute);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->recordingField() && shortcuts->recordingField()->hasFocus(); }, 10000));
    QTest::keyClick(shortcuts->recordingField(), Qt::Key_Escape);
    QTest::qWait(1);
    // Escape would normally close a dialog too. Here the field uses it up, so the window stays and
    // the K recorded earlier remains.
    EXPECT_TRUE(presentation.isPresented());
    EXPECT_EQ(ShortcutStore::shared().keymap().displayText(KeyAction::mute), "K");
}

// A category's Reset button names the category as stored, in any language; Reset All asks first.
TEST_F(SettingsWindowTest, TheShortcutResetsNameTheStoredCategoryAndResetAllAsksFirst) {
    SettingsManager::shared().setAppLanguage("french");
    // A changed shortcut gives the reset something to undo; with the default key still in place, a
    // reset that ignored "Cancel" would go unnoticed.
    ShortcutStore::shared().record(KeyChord::character("K"), KeyAction::mute);
    decltype(Alerts::present) previous = Alerts::present;
    std::vector<Alert> asked;
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert);
        return 0; // Cancel
    };
    presentation.present(SettingsTab::shortcuts);
    auto* shortcuts = tab<KeyboardShortcutsSettings>();
    ASSERT_NE(shortcuts, nullptr);
    // The object name is built from the stored category name, which does not change with the
    // language, so the button is found in French as well.
    auto* reset = shortcuts->findChild<QPushButton*>("reset:" + QString::fromStdString(toString(KeyActionCategory::playback)));
    ASSERT_NE(reset, nullptr);
    // Only the verb is translated; the category keeps its stored name, "Playback".
    EXPECT_EQ(reset->text(), QStringLiteral("R\u00e9initialiser Playback"));
    auto* resetAll = shortcuts->findChild<QPushButton*>("resetAll");
    ASSERT_NE(resetAll, nullptr);
    resetAll->click();
    Alerts::present = previous;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("R\u00e9initialiser tous les raccourcis ?"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Chaque raccourci reprend sa touche par d\u00e9faut."));
    EXPECT_EQ(ShortcutStore::shared().keymap().displayText(KeyAction::mute), "K") << "Cancel resets nothing";
}

} // namespace
} // namespace vantorel
