// Every screen of a project window and the settings window, at the window's default size: in French
// and Spanish what it shows is in that language, never the English a catalogue translates; in every
// language no text is cut; in the light and the dark theme every text stands out from its background.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "screens/assistant/FloatingChatLayer.h"
#include "app/ProjectWindow.h"
#include "app/RelaunchWindows.h"
#include "app/WindowManager.h"
#include "app/commands/MenuBar.h"
#include "app/settings/SettingsWindow.h"
#include "database/DatabaseManager.h"
#include "project/ProjectManager.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/HostedSheet.h"
#include "screens/playlists/PlaylistExportSheet.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/playlists/TransportCard.h"
#include "screens/notes/NotesSidebar.h"
#include "app/screens/video/VideoTestSupport.h"
#include "engines/playlist/PlaylistManager.h"
#include "records/Localized.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "screens/capturestudio/PostRecordingSheet.h"
#include "screens/configuration/ProjectConfigurationView.h"
#include "screens/playback/PlaybackView.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/playback/table/MomentTableHeader.h"
#include "screens/timeline/MomentHoverCard.h"
#include "records/PlaybackColumns.h"
#include "screens/wizard/CreateAnalysisWizardView.h"
#include "engines/wizard/WizardState.h"
#include "ui/DismissableSheet.h"
#include "support/Date.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/Alerts.h"
#include "ui/ElidedLabel.h"
#include "ui/PresentToggleButton.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeInputs.h"
#include "ui/ThemeManager.h"
#include "services/SettingsManager.h"
#include "window/ProjectContext.h"
#include "testing/TopLevelWindows.h"
#include "testing/SettledLayout.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// "QLabel#title in DetailsPanel": the widget and the nearest of its parents of the application's own.
QString widgetName(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        const QString kind = QString::fromLatin1(up->metaObject()->className());
        if (!kind.startsWith(QLatin1Char('Q'))) return name + QStringLiteral(" in ") + kind;
    }
    return name;
}

// The texts a user reads in `root`: labels, buttons and the hints of empty fields that are on screen.
// Each with the widget that shows it ("QLabel#title"), for the failure message.
std::vector<std::pair<QString, QString>> visibleTexts(QWidget* root) {
    std::vector<std::pair<QString, QString>> texts;
    const auto where = [](const QWidget* w) { return widgetName(w); };
    const auto shown = [root](QWidget* w) { return w->isVisibleTo(root) && w->window()->isVisible(); };
    for (auto* label : root->findChildren<QLabel*>())
        if (shown(label) && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            texts.emplace_back(label->text(), where(label));
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (shown(button)) texts.emplace_back(button->text(), where(button));
    for (auto* field : root->findChildren<QLineEdit*>())
        if (shown(field) && field->text().isEmpty()) texts.emplace_back(field->placeholderText(), where(field));
    // The cells of lists and tables: names held in data are shown in the chosen language too.
    for (auto* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!shown(view) || !model) continue;
        for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts.emplace_back(model->index(row, column).data(Qt::DisplayRole).toString(), where(view));
    }
    return texts;
}

// The moments table's column titles, which its header draws itself. A layer or custom column's
// title is a name held in data, translated with its number kept ("Column 1").
std::vector<std::pair<QString, QString>> columnTitles(QWidget* root) {
    std::vector<std::pair<QString, QString>> titles;
    for (auto* table : root->findChildren<QTableView*>()) {
        const auto* header = dynamic_cast<const MomentTableHeader*>(table->horizontalHeader());
        if (!header || !table->isVisibleTo(root) || !table->window()->isVisible() || !header->isVisible() ||
            !table->model())
            continue;
        for (int section = 0; section < header->count(); ++section)
            if (!header->isSectionHidden(section)) titles.emplace_back(header->shownTitle(section), widgetName(header));
    }
    return titles;
}

// Key caps, shown in the shortcut lists as the keys are printed; each is also a word the
// catalogues translate elsewhere ("Home", the home screen).
const std::set<QString> kTourKeyCaps = {"Esc", "Home", "End"};

// The texts shown as they are in English although `locale`'s catalogues word them otherwise.
std::set<QString> englishLeft(QWidget* root, const std::string& locale) {
    std::set<QString> left;
    const auto check = [&](const QString& text, const QString& shownBy, bool numbered) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || kTourKeyCaps.contains(trimmed)) return;
        const std::string key = trimmed.toStdString();
        const std::string shown = numbered ? localizedText(key, locale) : AppLanguage::lookup(key, locale);
        if (shown != key) left.insert(trimmed + QStringLiteral(" (") + shownBy + QLatin1Char(')'));
    };
    // Other texts are whole keys: a stored "Foul 1" beside its number is shown as it is.
    for (const auto& [text, shownBy] : visibleTexts(root)) check(text, shownBy, false);
    for (const auto& [text, shownBy] : columnTitles(root)) check(text, shownBy, true);
    return left;
}

// Whether an ancestor cuts part of `w` off, up to the window or a scrolling view. Scrolled
// content is meant to be partly out of sight up and down, but sideways only when a bar scrolls it.
bool clippedByItsParents(const QWidget* w) {
    QRect box = w->rect();
    for (const QWidget* child = w; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        box.translate(child->pos());
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) {
            if (area->horizontalScrollBar()->isVisible() || box.width() <= 1) return false;
            const QRect seen = parent->rect();
            const bool inSight = box.bottom() >= seen.top() && box.top() <= seen.bottom();
            return inSight && box.left() < seen.right() && (box.left() < seen.left() || box.right() > seen.right());
        }
        if (!parent->rect().contains(box)) return !parent->rect().intersected(box).isEmpty() && box.width() > 1;
    }
    return false;
}

// The one-line or wrapped text of `label` does not fit the room it has.
bool labelIsCut(const QLabel* label) {
    if (qobject_cast<const ElidedLabel*>(label)) return false; // elides by design, the whole text its tip
    const QString text = label->text();
    if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) return false;
    const QRect room = label->contentsRect().adjusted(label->indent() > 0 ? label->indent() : 0, 0, 0, 0);
    const QFontMetrics metrics(label->font());
    if (label->wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        // A word longer than the line is cut however many lines there are.
        return needed.height() > room.height() + 2 || needed.width() > room.width() + 1;
    }
    const QSize needed = metrics.size(0, text);
    return needed.width() > room.width() + 1 || needed.height() > room.height() + 4;
}

// Whether the button shows its text at all (a tool button may show its symbol alone).
bool showsText(const QAbstractButton* button) {
    if (button->text().trimmed().isEmpty()) return false;
    if (const auto* present = qobject_cast<const PresentToggleButton*>(button)) return present->showsLabel();
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) return tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
    return true;
}

bool buttonIsCut(const QAbstractButton* button) {
    const QString text = button->text();
    if (!showsText(button)) return false;
    if (button->toolTip() == text) return false; // elides by design, the whole text its tip
    // Check boxes, and buttons that paint their text themselves in a font of their own: narrower
    // than the size they ask for.
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button) ||
        (!qobject_cast<const QPushButton*>(button) && !qobject_cast<const QToolButton*>(button)))
        return button->sizeHint().width() > button->width() + 1;
    const QFontMetrics metrics(button->font());
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return metrics.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0)) + icon > button->width();
}

// The labels, buttons and table headers under `root` whose text is cut.
std::set<QString> cutTexts(QWidget* root) {
    std::set<QString> cut;
    const auto where = [](const QWidget* w, const QString& text) {
        return text + QStringLiteral(" (") + widgetName(w) + QStringLiteral(", ") + QString::number(w->width()) +
               QLatin1Char(')');
    };
    const auto shown = [root](QWidget* w) { return w->isVisibleTo(root) && w->window()->isVisible() && w->width() > 0; };
    for (auto* label : root->findChildren<QLabel*>())
        if (shown(label) && (labelIsCut(label) || (!label->text().trimmed().isEmpty() && clippedByItsParents(label))))
            cut.insert(where(label, label->text()));
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (shown(button) && (buttonIsCut(button) || (showsText(button) && clippedByItsParents(button))))
            cut.insert(where(button, button->text()));
    for (auto* table : root->findChildren<QTableView*>()) {
        QHeaderView* header = table->horizontalHeader();
        if (!shown(table) || !header->isVisible() || !table->model()) continue;
        const QFontMetrics metrics(header->font());
        // The moments table's header draws its titles itself, cut short with an ellipsis where they
        // do not fit.
        const auto* drawn = dynamic_cast<const MomentTableHeader*>(header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) continue;
            if (drawn) {
                const QString shown = drawn->shownTitle(section);
                if (shown.isEmpty() || shown.endsWith(QChar(0x2026))) cut.insert(where(header, shown));
                continue;
            }
            const QString title = table->model()->headerData(section, Qt::Horizontal).toString();
            if (!title.isEmpty() && metrics.horizontalAdvance(title) + 8 > header->sectionSize(section))
                cut.insert(where(header, title));
        }
    }
    return cut;
}

// WCAG's relative luminance and contrast ratio.
double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `box` in `shot` have: the background the text sits on.
QColor backgroundIn(const QImage& shot, const QRect& box) {
    std::map<QRgb, int> counts;
    const QRect inside = box.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[shot.pixel(x, y)];
    if (counts.empty()) return {};
    return QColor(std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first);
}

// Whether `ink` on `behind` is one of the theme's own pairings of a caption role (tertiary and
// quaternary text, the accent) with one of its backgrounds: the palettes fix those colours, some of
// which measure under 4.5:1. Every other pairing (a fixed colour, text over video) is held to it.
bool paletteCaption(const QColor& ink, const QColor& behind) {
    const ThemeColors theme = ThemeColors::current();
    const auto same = [](const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); };
    const bool captionInk = same(ink, theme.tertiaryText) || same(ink, theme.quaternaryText) || same(ink, theme.accent);
    const bool themeGround = std::ranges::any_of(
        std::array{theme.primaryBackground, theme.secondaryBackground, theme.tertiaryBackground, theme.surfaceBackground,
                   theme.cardBackground, theme.inputBackground, theme.hover, theme.selected},
        [&](const QColor& c) { return same(c, behind); });
    return captionInk && themeGround;
}

// The labels under `root` whose text colour does not stand out enough from what is behind them:
// 4.5:1, or 3:1 for large text (18 points, or 14 points bold) and marks. Disabled texts are not
// held to it.
std::set<QString> unreadableTexts(QWidget* root) {
    std::set<QString> faint;
    const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    for (auto* label : root->findChildren<QLabel*>()) {
        const QString text = label->text().trimmed();
        if (text.isEmpty() || !label->isVisibleTo(root) || !label->isEnabled() || label->width() <= 0) continue;
        if (Qt::mightBeRichText(text) || label->textFormat() == Qt::RichText) continue;
        const QRect box(label->mapTo(root, QPoint(0, 0)) * ratio, label->size() * ratio);
        const QColor behind = backgroundIn(shot, box);
        if (!behind.isValid()) continue;
        QColor ink = label->palette().color(label->foregroundRole());
        // A translucent ink shows mixed with what is behind it.
        const double a = ink.alphaF();
        ink = QColor::fromRgbF(ink.redF() * a + behind.redF() * (1 - a), ink.greenF() * a + behind.greenF() * (1 - a),
                               ink.blueF() * a + behind.blueF() * (1 - a));
        const QFont font = label->font();
        const bool large = font.pointSizeF() >= 18 || (font.pointSizeF() >= 14 && font.weight() >= QFont::Bold);
        // A mark without a letter or digit ("○", "✔") is a graphic, held to the 3:1 of non-text.
        const bool graphic = std::ranges::none_of(text, [](QChar ch) { return ch.isLetterOrNumber(); });
        const double contrast = contrastRatio(ink, behind);
        if (contrast < (large || graphic ? 3.0 : 4.5) && !paletteCaption(ink, behind))
            faint.insert(text.left(40) + QStringLiteral(" (") + ink.name() + QStringLiteral(" on ") + behind.name() +
                         QStringLiteral(", ") + QString::number(contrast, 'f', 2) + QStringLiteral(", ") +
                         widgetName(label) + QLatin1Char(')'));
    }
    return faint;
}

// The toolbar buttons under `root` whose symbol does not stand out by the 3:1 of a graphic from
// what it is drawn on: the toolbar, or the filled circle of a button that draws its symbol on one.
// The symbol is measured as its picture is drawn at twice the size, over the toolbar's colour; its
// colour is the pixel farthest from that ground.
std::set<QString> faintSymbols(QWidget* root) {
    std::set<QString> faint;
    for (auto* toolbar : root->findChildren<QToolBar*>()) {
        if (!toolbar->isVisibleTo(root)) continue;
        const QImage shot = toolbar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        for (auto* button : toolbar->findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(root) || !button->isEnabled() || button->icon().isNull() || button->width() <= 0)
                continue;
            const QColor behind = backgroundIn(shot, QRect(button->mapTo(toolbar, QPoint(0, 0)) * ratio, button->size() * ratio));
            if (!behind.isValid()) continue;
            QImage picture(button->iconSize() * 2, QImage::Format_RGB32);
            picture.fill(behind);
            {
                QPainter painter(&picture);
                button->icon().paint(&painter, picture.rect());
            }
            std::map<QRgb, int> counts;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
            std::vector<std::pair<int, QRgb>> byCount;
            for (const auto& [rgb, n] : counts) byCount.emplace_back(n, rgb);
            std::ranges::sort(byCount, std::greater<>());
            // The ground: the toolbar, unless another colour fills a good part of the picture.
            QColor ground = behind;
            for (const auto& [n, rgb] : byCount)
                if (rgb != behind.rgb() && n * 6 >= picture.width() * picture.height()) {
                    ground = QColor(rgb);
                    break;
                }
            double best = 1;
            QColor ink = ground;
            for (const auto& [rgb, n] : counts)
                if (const double c = contrastRatio(QColor(rgb), ground); c > best) {
                    best = c;
                    ink = QColor(rgb);
                }
            if (best < 3.0)
                faint.insert(widgetName(button) + QStringLiteral(" (") + ink.name() + QStringLiteral(" on ") + ground.name() +
                             QStringLiteral(", ") + QString::number(best, 'f', 2) + QLatin1Char(')'));
        }
    }
    return faint;
}

// Texts found by this tour and not mended yet, each in a panel with work of its own under way. Each
// entry is the panel's class and the widget's "#name" or the start of its text ("" for every text
// of the panel).
const std::vector<std::pair<QString, QString>> kKnownCuts = {};
// Drawn below the contrast the tour asks on purpose: the moment card's header is the moment's own
// colour with white or black picked by its luminance, as the card draws it (white on the default
// blue measures 3.98:1); the clip notes sheet's placeholder is a hint drawn fainter than the tertiary text;
// a playlist the clip is already in is offered dimmed, as a choice already made.
const std::vector<std::pair<QString, QString>> kKnownFaint = {{"MomentHoverCard", "#cardHeaderText"},
                                                              {"StandardDialog", "#notesPlaceholder"},
                                                              {"StandardDialog", "#alreadyAddedText"}};

// Shown as they stand in every language: a playlist clip's title is the clip's own stored text,
// made from the moment's kind when the clip was added.
const std::vector<std::pair<QString, QString>> kShownVerbatim = {
    {"ClipItemRow", "Foul"},          {"ClipItemRow", "Half Court Offence"},          {"ClipDetailsCard", "Half Court Offence"},
    {"PlaylistItemListView", "Foul"}, {"PlaylistItemListView", "Half Court Offence"},
    // The playlist export sheet's format cards read the formats' own names in every language.
    {"PlaylistExportSheet", "#format:"}};

std::set<QString> withoutKnown(std::set<QString> found, const std::vector<std::pair<QString, QString>>& known) {
    std::erase_if(found, [&](const QString& entry) {
        return std::ranges::any_of(known, [&](const auto& k) {
            const bool named = k.second.startsWith(QLatin1Char('#')) ? entry.contains(k.second) : entry.startsWith(k.second);
            return named && entry.contains(QStringLiteral("vantorel::") + k.first);
        });
    });
    return found;
}

std::string joined(const std::set<QString>& texts) {
    std::string out;
    for (const QString& t : texts) out += (out.empty() ? "\"" : ", \"") + t.toStdString() + "\"";
    return out;
}

// An analysis with one game and a tagged moment, and a clean registry afterwards.
struct LanguageTour : testing::Test {
    std::vector<fs::path> made;
    std::function<int(const Alert&)> previousAlerts = Alerts::present;
    std::string previousLocale = Localized::currentLocale();

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        Alerts::present = [](const Alert&) { return 0; };
    }
    void TearDown() override {
        test::deleteTopLevelWindows();
        QSettings().remove(AppLanguage::kSettingKey);
        AppLanguage::reloadCatalogues();
        Localized::setCurrentLocale(previousLocale);
        QSettings().remove(RelaunchWindows::kSettingKey);
        Alerts::present = previousAlerts;
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        for (const auto& entry : ProjectManager::shared().readRegistry()) made.push_back(entry.bundlePath);
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }

    // As a launch in that language sets it, for the app's catalogues and the core's alike.
    static void useLanguage(const char* language) {
        QSettings().setValue(AppLanguage::kSettingKey, language);
        AppLanguage::reloadCatalogues();
        Localized::setCurrentLocale(AppLanguage::currentLocale());
    }
    // As the application's start-up connects them: the kit reads the theme keys again.
    static void useTheme(const QString& mode) {
        SettingsManager::shared().setThemeMode(mode);
        if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
        QCoreApplication::sendPostedEvents();
    }

    // Opens the analysis in a window of the default size and waits for its first screen.
    static ProjectWindow& openWindow(WindowManager& windows, const ProjectBundle& bundle) {
        ProjectWindow& window = windows.openProjectWindow(bundle.projectId);
        window.resize(ProjectWindow::kDefaultSize);
        // The sanitizer build on a loaded machine can take a while to open the analysis.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.content().activeScreen() == AppScreen::velView; }, 30000));
        return window;
    }

    // Opens the analysis in a window of the default size, with a game and a tagged moment, and
    // hands `look` each screen of the navigation bar, then each tab of the settings window.
    void tour(const ProjectBundle& bundle, const std::function<void(QWidget*, const std::string&)>& look) {
        static const std::vector<AppScreen> screens = {
            AppScreen::velView,    AppScreen::tagging, AppScreen::playback,  AppScreen::notes,
            AppScreen::playlist,   AppScreen::annotation, AppScreen::moments, AppScreen::sorter,
            AppScreen::blueprints, AppScreen::templates, AppScreen::rosterManagement};
        WindowManager windows;
        ProjectWindow& window = openWindow(windows, bundle);
        ContentView& content = window.content();
        ASSERT_EQ(content.activeScreen(), AppScreen::velView);
        DatabaseManager& db = content.context().database();
        if (db.getGames(bundle.projectId).value_or(std::vector<Game>{}).empty()) {
            // The game's name is the user's own; the moment's kind and the new column's name are built in.
            const auto game = db.createGame(bundle.projectId, "Lakers at Celtics", 0, Date::now(), GameVideoMode::angles).value();
            ASSERT_TRUE(db.createTag("shot", game, "Half Court Offence", 1000, 3000, std::nullopt, std::nullopt));
            ASSERT_TRUE(db.addLayer("shot", "Result", std::string("Made"), std::nullopt));
            ASSERT_TRUE(db.createCustomColumn(game, PlaybackColumns::newColumnName("", {}, {}), "2979ff"));
            ASSERT_TRUE(db.createTag("foul", game, "Foul", 3500, 5000, std::nullopt, std::nullopt));
            // Footage, so that a playlist's clip is staged over its transport.
            const auto footage = test::videoClip("language_tour.mp4", 6);
            ASSERT_TRUE(db.saveVideo(game, footage.string(), "baseline", 6000, 25, 320, 180, "h264", std::nullopt,
                                     std::nullopt));
        }
        NavigationState& navigation = content.navigationState();
        navigation.selectGame(db.getGames(bundle.projectId).value().front());
        for (AppScreen screen : screens) {
            navigation.navigate(screen);
            ASSERT_EQ(content.activeScreen(), screen) << toString(screen);
            ASSERT_NE(content.builtView(screen), nullptr) << toString(screen);
            ASSERT_TRUE(test::waitForLayoutToSettle(&window)) << toString(screen); // its data read, laid out
            look(&window, std::string(toString(screen)));
        }
        // The notes screen with a kind chosen: its section title beside "Clear".
        {
            navigation.navigate(AppScreen::notes);
            FilterRow* moments = nullptr;
            for (auto* row : content.builtView(AppScreen::notes)->findChildren<FilterRow*>())
                if (row->isVisible() && row->name() == AppLanguage::string("Moments")) moments = row;
            ASSERT_NE(moments, nullptr);
            QTest::mouseClick(moments, Qt::LeftButton);
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            look(&window, "the notes screen with a kind chosen");
            for (auto* row : content.builtView(AppScreen::notes)->findChildren<FilterRow*>())
                if (row->isVisible() && row->name() == AppLanguage::string("All Notes")) QTest::mouseClick(row, Qt::LeftButton);
        }
        // A window narrower than the default: the navigation bar's pills still show whole, and so
        // do VelView's sidebars.
        {
            navigation.navigate(AppScreen::velView);
            window.resize(1280, ProjectWindow::kDefaultSize.height());
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            auto* bar = window.findChild<MainNavigationBar*>();
            ASSERT_NE(bar, nullptr);
            look(bar, "the navigation bar of a window 1280 wide");
            look(&window, "VelView in a window 1280 wide");
            window.resize(ProjectWindow::kDefaultSize);
            navigation.navigate(screens.back());
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
        }
        // A sheet over a screen: the playlist export sheet, its movie options shown first.
        {
            PlaylistExportSheet::Inputs inputs;
            Playlist playlist;
            playlist.id = "tour";
            playlist.name = "Finals";
            inputs.playlist = playlist;
            inputs.projectId = bundle.projectId;
            QPointer<HostedSheet> sheet = HostedSheet::show(
                content.builtView(screens.back()),
                new PlaylistExportSheet(ProjectSource{&db, std::nullopt, std::nullopt}, std::move(inputs)));
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            ASSERT_TRUE(sheet && sheet->content());
            look(sheet->content(), "the playlist export sheet"); // the screen under its dimmed area is not read
            if (sheet) sheet->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The sheet a clip's notes are edited in, over the playlist screen: its scope note beside a
        // long clip title.
        {
            ClipNotesEditorSheet::Fields fields;
            fields.clipTitle = "Half Court Offence - 00:01 - second half, left wing";
            fields.scopeNote = AppLanguage::utf8("Only affects this clip in this playlist");
            fields.placeholder = "Add notes for this clip in this playlist...";
            QString notes;
            fields.notes = Binding<QString>{[&notes] { return notes; }, [&notes](QString text) { notes = text; }};
            fields.onSave = [](const QString&) {};
            fields.onCancel = [] {};
            navigation.navigate(AppScreen::playlist);
            ASSERT_NE(content.builtView(AppScreen::playlist), nullptr);
            QPointer<HostedSheet> sheet =
                HostedSheet::show(content.builtView(AppScreen::playlist), new ClipNotesEditorSheet(std::move(fields)));
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            ASSERT_TRUE(sheet && sheet->content());
            look(sheet->content(), "the clip notes sheet");
            if (sheet) sheet->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // A playlist without clips, then one with two, the first staged over the transport.
        {
            navigation.navigate(AppScreen::playlist);
            auto* lists = qobject_cast<PlaylistView*>(content.builtView(AppScreen::playlist));
            ASSERT_NE(lists, nullptr);
            const auto named = [&](const std::string& name) -> std::optional<Playlist> {
                for (const Playlist& p : lists->manager().loadPlaylists(bundle.projectId))
                    if (p.name == name) return p;
                lists->playlistLibrary().createPlaylist(name, PlaylistPurpose::teaching, PlaylistType::reference,
                                                        std::nullopt);
                return lists->manager().currentPlaylist.get();
            };
            const auto empty = named("Drills");
            ASSERT_TRUE(empty);
            lists->selectPlaylist(*empty);
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            look(&window, "an empty playlist");
            const auto film = named("Film");
            ASSERT_TRUE(film);
            lists->selectPlaylist(*film);
            if (lists->manager().orderedItems().empty()) {
                const std::string game = db.getGames(bundle.projectId).value().front().id;
                lists->manager().addMomentEntries(db.getMoments(game), film->id, bundle.projectId, false);
                for (const Playlist& p : lists->manager().loadPlaylists(bundle.projectId))
                    if (p.id == film->id) lists->selectPlaylist(p);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return lists->counter()->isVisible() || !lists->counter()->text().isEmpty(); }));
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            look(&window, "a playlist's clip over the transport");
        }
        // The moments table, the playback screen's other layout, and what its moment menu opens.
        navigation.navigate(AppScreen::playback);
        auto* playback = qobject_cast<PlaybackView*>(content.builtView(AppScreen::playback));
        ASSERT_NE(playback, nullptr);
        if (playback->currentLayout() != PlaybackLayout::table) playback->toggleLayout();
        ASSERT_TRUE(test::waitForLayoutToSettle(&window));
        look(&window, "the playback screen's moments table");
        // The card the timeline shows over a moment's bar.
        {
            Moment moment;
            moment.id = "card";
            moment.momentCategory = "Foul";
            moment.startTimestampMs = 4000;
            moment.endTimestampMs = 6700;
            auto* card = new MomentHoverCard(moment);
            card->show();
            EXPECT_TRUE(test::waitForLayoutToSettle(card));
            look(card, "the moment hover card");
            delete card;
        }
        playback->controller().selection().selectedMomentIds = std::set<std::string>{"shot"};
        ASSERT_TRUE(test::waitForLayoutToSettle(&window));
        for (const char* item : {"Delete Moment", "Clear All Layers", "Edit Note", "Add to Playlist..."})
            lookAtWhatOpens(window, item, look);
        playback->toggleLayout();
        QSettings().remove(PlaybackView::kLayoutKey);
        // The wizard's three pages.
        navigation.navigate(AppScreen::createAnalysisWizard);
        auto* wizard = qobject_cast<CreateAnalysisWizardView*>(content.builtView(AppScreen::createAnalysisWizard));
        ASSERT_NE(wizard, nullptr);
        for (WizardStep step : {WizardStep::analysisDetails, WizardStep::importVideos, WizardStep::templateRoster}) {
            wizard->state().currentStep = step;
            wizard->state().notify();
            ASSERT_TRUE(test::waitForLayoutToSettle(&window));
            look(&window, "the wizard, page " + std::to_string(int(step)));
        }
        navigation.navigate(AppScreen::velView);
        // The sheet "Edit Project Configuration..." opens, made as the application makes it.
        {
            ProjectConfigurationModel model(db, bundle.projectId, [bundle] { return std::optional(bundle); },
                                            &content.windowState().undoStack(), AppLanguage::currentLocale());
            auto* configuration = new ProjectConfigurationView(model, "Finals", &window);
            configuration->show();
            EXPECT_TRUE(test::waitForLayoutToSettle(configuration));
            look(configuration, "the project configuration");
            delete configuration;
        }
        // The dialog a finished take of the capture studio brings up, its warning shown.
        {
            PostRecording take;
            take.moments.resize(2);
            const auto nothing = [](const PostRecording&, std::function<void(bool)>) {};
            auto* finished = new PostRecordingSheet(take, nothing, nothing, &window);
            finished->show();
            EXPECT_TRUE(test::waitForLayoutToSettle(finished));
            look(finished, "the recording-finished dialog");
            delete finished;
        }
        // The window owns it and takes it along when it goes.
        auto& settings = *new SettingsWindow(&window, nullptr, false);
        settings.show();
        for (SettingsTab tab : {SettingsTab::general, SettingsTab::appearance, SettingsTab::performance, SettingsTab::shortcuts}) {
            settings.selectTab(tab);
            ASSERT_TRUE(test::waitForLayoutToSettle(&settings));
            look(&settings, "the settings, " + toString(tab).toStdString());
        }
        settings.close();
    }

    // Chooses the window's menu item titled `key` (in the window's language) and hands `look` what
    // it opens, an alert or dialog, a window or a sheet over the screen; then closes that. Alerts
    // are the real ones here, answered with a close.
    void lookAtWhatOpens(ProjectWindow& window, const char* key,
                         const std::function<void(QWidget*, const std::string&)>& look) {
        const QString title = AppLanguage::string(key).replace(u'&', QStringLiteral("&&"));
        MenuBar::refresh(window.menuBar());
        QAction* chosen = nullptr;
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->text() == title && action->isEnabled()) chosen = action;
        ASSERT_NE(chosen, nullptr) << key;
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        for (auto* sheet : window.findChildren<DismissableSheet*>())
            if (sheet->isVisible()) before.insert(sheet);
        const std::string where = std::string("what \"") + key + "\" opens";
        bool seen = false;
        const auto findOpened = [&]() -> QWidget* {
            for (auto* sheet : window.findChildren<DismissableSheet*>())
                if (sheet->isVisible() && !before.contains(sheet)) return sheet;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w) && w->windowType() != Qt::Popup &&
                    w->windowType() != Qt::ToolTip)
                    return w;
            return nullptr;
        };
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* opened = seen ? nullptr : findOpened();
            if (!opened) return;
            seen = true;
            watch.stop();
            EXPECT_TRUE(test::waitForLayoutToSettle(opened));
            auto* sheet = qobject_cast<DismissableSheet*>(opened);
            auto* card = sheet ? sheet->findChild<ModalScrimCard*>() : nullptr;
            look(card ? card : opened, where);
            if (auto* dialog = qobject_cast<QDialog*>(opened)) dialog->done(-1);
            else if (sheet) QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2)); // on the scrim
            else opened->close();
        });
        Alerts::present = previousAlerts;
        watch.start();
        chosen->trigger();
        QTest::qWaitFor([&] { return seen; }, 3000);
        watch.stop();
        Alerts::present = [](const Alert&) { return 0; };
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen) << where;
    }

    ProjectBundle analysisWithAMoment() {
        auto bundle = ProjectManager::shared().createProject("Finals", "Basketball", std::nullopt);
        if (!bundle) throw std::runtime_error("could not make the analysis");
        made.push_back(bundle->bundlePath);
        return *bundle;
    }
};

TEST_F(LanguageTour, NoScreenShowsTheEnglishItsLanguageTranslates) {
    const auto bundle = analysisWithAMoment();
    for (const char* language : {"french", "spanish"}) {
        const std::string locale = language == std::string("french") ? "fr" : "es";
        useLanguage(language);
        tour(bundle, [&](QWidget* shown, const std::string& where) {
            EXPECT_EQ(joined(withoutKnown(englishLeft(shown, locale), kShownVerbatim)), "") << language << " on " << where;
        });
    }
}

TEST_F(LanguageTour, NoScreenCutsItsTextsInAnyLanguage) {
    const auto bundle = analysisWithAMoment();
    for (const char* language : {"english", "french", "spanish"}) {
        useLanguage(language);
        tour(bundle, [&](QWidget* shown, const std::string& where) {
            EXPECT_EQ(joined(withoutKnown(cutTexts(shown), kKnownCuts)), "") << language << " on " << where;
        });
    }
}

// The closed assistant launcher floats in the bottom-right corner of every analysis screen; it
// must never lie over one of the screen's own buttons ("Create Moment" sits in that corner while
// tagging live, and its label is longest in French).
TEST_F(LanguageTour, TheClosedChatLauncherCoversNoButtonOfAnyScreen) {
    const auto bundle = analysisWithAMoment();
    for (const char* language : {"english", "french", "spanish"}) {
        useLanguage(language);
        WindowManager windows;
        ProjectWindow& window = openWindow(windows, bundle);
        ContentView& content = window.content();
        ASSERT_EQ(content.activeScreen(), AppScreen::velView);
        DatabaseManager& db = content.context().database();
        if (db.getGames(bundle.projectId).value_or(std::vector<Game>{}).empty())
            ASSERT_TRUE(db.createGame(bundle.projectId, "Opener", 0, Date::now(), GameVideoMode::angles));
        content.navigationState().selectGame(db.getGames(bundle.projectId).value().front());
        for (const AppScreen screen :
             {AppScreen::velView, AppScreen::tagging, AppScreen::playback, AppScreen::notes, AppScreen::playlist,
              AppScreen::annotation, AppScreen::moments, AppScreen::sorter, AppScreen::blueprints,
              AppScreen::templates, AppScreen::rosterManagement, AppScreen::liveCapture}) {
            content.navigationState().navigate(screen);
            ASSERT_TRUE(test::waitForLayoutToSettle(&window)) << toString(screen);
            // The root places the launcher once the screen has laid out its bottom controls.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QCoreApplication::sendPostedEvents();
                return content.floatingChat() && content.floatingChat()->isVisible();
            }, 10000)) << toString(screen);
            FloatingChatLayer* layer = content.floatingChat();
            QCoreApplication::processEvents();
            const QRect launcher(layer->launcher()->mapTo(&content, QPoint(0, 0)), layer->launcher()->size());
            for (QAbstractButton* button : content.findChildren<QAbstractButton*>()) {
                if (!button->isVisibleTo(&content) || layer->isAncestorOf(button) || button->size().isEmpty())
                    continue;
                const QRect area(button->mapTo(&content, QPoint(0, 0)), button->size());
                EXPECT_FALSE(area.intersects(launcher)) << language << " on " << toString(screen)
                                                        << ": the launcher covers \"" << button->text().toStdString()
                                                        << "\" (" << button->objectName().toStdString() << ")";
            }
        }
    }
}

TEST_F(LanguageTour, EveryTextStandsOutFromItsBackgroundInBothThemes) {
    const auto bundle = analysisWithAMoment();
    const QString previous = SettingsManager::shared().themeMode();
    for (const char* theme : {"Light", "Dark"}) {
        useTheme(theme);
        tour(bundle, [&](QWidget* shown, const std::string& where) {
            EXPECT_EQ(joined(withoutKnown(unreadableTexts(shown), kKnownFaint)), "") << theme << " on " << where;
            EXPECT_EQ(joined(faintSymbols(shown)), "") << theme << " on " << where;
        });
    }
    useTheme(previous);
}

TEST_F(LanguageTour, ARelaunchOpensTheAnalysesThatWereOpenOnTheirScreens) {
    const auto bundle = analysisWithAMoment();
    QSettings stored;
    {
        WindowManager windows;
        ProjectWindow& window = windows.openProjectWindow(bundle.projectId);
        ContentView& content = window.content();
        ASSERT_TRUE(QTest::qWaitFor([&] { return content.activeScreen() == AppScreen::velView; }));
        content.navigationState().navigate(AppScreen::playback);
        ASSERT_EQ(content.activeScreen(), AppScreen::playback);
        // A window without an analysis has nothing to bring back.
        ProjectWindow& empty = windows.openProjectWindow(std::string("lobby:1"));
        ASSERT_TRUE(empty.isVisible());
        RelaunchWindows::store(RelaunchWindows::openNow(), stored);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto entries = RelaunchWindows::take(stored);
    ASSERT_EQ(entries, (std::vector<RelaunchWindows::Entry>{{bundle.projectId, AppScreen::playback}}));
    EXPECT_TRUE(RelaunchWindows::take(stored).empty()) << "only the start right after the relaunch reopens them";

    WindowManager windows;
    RelaunchWindows::reopen(entries, windows);
    ProjectWindow* reopened = windows.projectWindow(bundle.projectId);
    ASSERT_NE(reopened, nullptr);
    ContentView& content = reopened->content();
    std::vector<AppScreen> shown;
    QObject::connect(&content.navigationState(), &NavigationState::screenDidChange, reopened,
                     [&](AppScreen screen) { shown.push_back(screen); });
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto& project = content.navigationState().currentProject();
        return project && project->id == bundle.projectId && content.activeScreen() == AppScreen::playback;
    })) << toString(content.activeScreen());
    // VelView, never shown, loads no video that the move away would leave failing.
    EXPECT_EQ(shown, std::vector<AppScreen>{AppScreen::playback});
}

TEST_F(LanguageTour, StoredRelaunchEntriesSkipWhatCannotBeRead) {
    QSettings stored;
    stored.setValue(RelaunchWindows::kSettingKey,
                    QStringList{"A\tplayback", "no-screen", "\tnotes", "B\tsomewhere", "C\ttagging"});
    EXPECT_EQ(RelaunchWindows::take(stored), (std::vector<RelaunchWindows::Entry>{{"A", AppScreen::playback},
                                                                                  {"B", AppScreen::home},
                                                                                  {"C", AppScreen::tagging}}));
}

} // namespace
