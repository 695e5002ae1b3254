/*
 * Builds the home screen: actions and the getting-started card on the left, recent analyses on the
 * right. Showing the screen queues a reload, which fetches the recent projects and builds the list
 * anew; removing an analysis ends in the same reload. Opening goes through one function, whether
 * the analysis came from the list or from the folder picker. A picked bundle is first checked,
 * given a new id if it is a copy of a registered one, and added to the registry.
 */
#include "screens/home/HomeScreenView.h"

#include <fstream>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "support/DiagnosticEvent.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/home/BundleIdentity.h"
#include "screens/home/GettingStartedChecklist.h"
#include "screens/home/RecentAnalysisRow.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "support/FileExtension.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Plain text format keeps Qt from guessing: content that looks like markup is shown as typed and
// not rendered as rich text.
QLabel* text(const QString& content, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// The border colour, %3, also serves as the background while the button is pressed, so the style
// sheet takes three colours for four uses.
QPushButton* actionRow(const char* icon, const QString& title, const ThemeColors& theme, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    // Tinted: the icon theme draws dark shapes, unseen on the dark rows.
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(icon), theme.accent));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(scaledSystemFont(14, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 16px; background: %1; color: %2;"
                                         " border: 1px solid %3; border-radius: 12px; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(theme.surfaceBackground.name(), theme.primaryText.name(),
                                   theme.secondaryBorder.name()));
    return button;
}

// Nothing is returned when the file cannot be read or does not hold a JSON object. Callers may
// therefore look up keys directly, but must still check that a key exists and has the right type.
std::optional<nlohmann::json> readMetadata(const fs::path& bundle) {
    const auto bytes = readFileBytes(bundle / "metadata.json");
    if (!bytes) return std::nullopt;
    auto parsed = parseJsonOrDiscarded(*bytes);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

void log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message) {
    CoreDiagnostics::report(severity, subsystem, std::move(message));
}

} // namespace

// The right column has to be built before rebuildRecentList() runs, because it creates the layout
// the list is added to. No projects are fetched here; that waits until the screen is shown.
HomeScreenView::HomeScreenView(Actions actions, WindowNavigation* navigation, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), navigation_(navigation) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("homeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the background on this widget; without it the child widgets
    // would inherit the rule.
    setStyleSheet(QStringLiteral("#homeScreen { background: %1; }").arg(theme.primaryBackground.name()));
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // Both columns have stretch 1 and share the width left over by the one-pixel divider.
    columns->addWidget(buildLeftColumn(), 1);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBorder.name()));
    columns->addWidget(divider);
    columns->addWidget(buildRightColumn(), 1);
    rebuildRecentList();
}

// A stretch above the logo and one below the checklist centre the main block vertically, while the
// preferences button stays at the bottom.
QWidget* HomeScreenView::buildLeftColumn() {
    const auto theme = ThemeColors::current();
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 0, 28, 20);
    layout->setSpacing(0);
    layout->addStretch();

    auto* logo = new QLabel(column);
    logo->setFixedSize(92, 92);
    // Sized in device pixels to stay sharp on dense screens: at a ratio of 2 the pixmap is 184 by
    // 184 and is still shown as 92 by 92.
    QPixmap picture(92 * devicePixelRatio(), 92 * devicePixelRatio());
    // A new pixmap has undefined content, so it is cleared before the logo is drawn over it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QSvgRenderer(QStringLiteral(":/icons/vantorel.svg")).render(&painter);
    painter.end();
    // Set after painting, so that the drawing above works in plain device pixels and fills the
    // whole pixmap. Painting must have ended before the label takes the picture.
    picture.setDevicePixelRatio(devicePixelRatio());
    logo->setPixmap(picture);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto* name = text(QStringLiteral("Vantorel"), scaledSystemFont(28, QFont::Bold), theme.primaryText, column);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(3);
    layout->addWidget(text(AppLanguage::string("Basketball video analysis"), scaledSystemFont(13), theme.tertiaryText,
                           column),
                      0, Qt::AlignHCenter);
    layout->addSpacing(34);

    auto* newAnalysis = actionRow("list-add", AppLanguage::string("New Analysis"), theme, column);
    newAnalysis->setObjectName(QStringLiteral("newAnalysis"));
    auto* openAnalysis = actionRow("document-open", AppLanguage::string("Open Analysis"), theme, column);
    openAnalysis->setObjectName(QStringLiteral("openAnalysis"));
    auto* importFile = actionRow("document-import", AppLanguage::string("Import Analysis File"), theme, column);
    importFile->setObjectName(QStringLiteral("importAnalysisFile"));
    // The handler is looked up at click time; if none is set, the click does nothing.
    connect(newAnalysis, &QPushButton::clicked, this, [this] {
        if (actions_.onNewAnalysis) actions_.onNewAnalysis();
    });
    connect(openAnalysis, &QPushButton::clicked, this, &HomeScreenView::openAnalysisFilePicker);
    connect(importFile, &QPushButton::clicked, this, &HomeScreenView::openImportFilePicker);
    for (auto* row : {newAnalysis, openAnalysis, importFile}) {
        layout->addWidget(row);
        layout->addSpacing(10);
    }
    // Adds to the 10 pixels after the last row, so the checklist starts 22 pixels below the
    // buttons.
    layout->addSpacing(12);
    // Needs no data from here: it probes the analyses itself whenever it is shown, and takes up no
    // card space when it has nothing to show.
    checklist_ = new GettingStartedChecklist(column);
    layout->addWidget(checklist_);
    layout->addStretch();

    auto* preferences = new QPushButton(AppLanguage::string("Preferences"), column);
    preferences->setIcon(Symbols::tintedIcon(QStringLiteral("gearshape"), theme.tertiaryText));
    preferences->setIconSize(QSize(12, 12));
    preferences->setObjectName(QStringLiteral("preferences"));
    preferences->setFlat(true);
    preferences->setCursor(Qt::PointingHandCursor);
    preferences->setFont(scaledSystemFont(12, QFont::Medium));
    preferences->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }").arg(theme.tertiaryText.name()));
    connect(preferences, &QPushButton::clicked, this, [this] {
        if (actions_.showSettings) actions_.showSettings();
    });
    layout->addWidget(preferences, 0, Qt::AlignLeft);
    return column;
}

// Creates just the heading. The list below it is replaced again and again, so rebuildRecentList()
// adds it to recentColumn_, which is kept for that purpose.
QWidget* HomeScreenView::buildRightColumn() {
    const auto theme = ThemeColors::current();
    auto* column = new QWidget(this);
    recentColumn_ = new QVBoxLayout(column);
    recentColumn_->setContentsMargins(0, 0, 0, 0);
    recentColumn_->setSpacing(0);
    auto* heading = text(AppLanguage::string("Recent Analysis"), scaledSystemFont(12, QFont::DemiBold),
                         theme.tertiaryText, column);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(16, 22, 16, 8);
    headingRow->addWidget(heading);
    recentColumn_->addLayout(headingRow);
    return column;
}

void HomeScreenView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Waits for the next turn of the event loop, so the show event finishes before the projects
    // are read. The call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, &HomeScreenView::reloadRecent);
}

// The signal comes last, so a listener finds both the project data and the rows already up to
// date.
void HomeScreenView::reloadRecent() {
    recentProjects_ = ProjectManager::shared().listProjects(kRecentLimit);
    rebuildRecentList();
    emit recentReloaded();
}

void HomeScreenView::rebuildRecentList() {
    const auto theme = ThemeColors::current();
    // Deleting the old list also deletes its rows, and the layout drops it by itself. Both paths
    // below assign recentList_ again, so it is not left pointing at a deleted widget. On the first
    // call it has nothing to delete.
    delete recentList_;
    if (recentProjects_.empty()) {
        recentList_ = new QWidget(this);
        auto* empty = new QVBoxLayout(recentList_);
        empty->addStretch();
        auto* title = text(AppLanguage::string("No recent analysis"), scaledSystemFont(13, QFont::DemiBold),
                           theme.tertiaryText, recentList_);
        title->setObjectName(QStringLiteral("emptyTitle"));
        empty->addWidget(title, 0, Qt::AlignHCenter);
        empty->addSpacing(6);
        empty->addWidget(text(AppLanguage::string("Create or open a project to get started"), scaledSystemFont(12),
                              theme.tertiaryText, recentList_),
                         0, Qt::AlignHCenter);
        empty->addStretch();
        // Stretch 1 gives the list all the height below the heading, for the empty message as well
        // as for the rows.
        recentColumn_->addWidget(recentList_, 1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows widget follow the width of the scroll area. With the horizontal bar switched
    // off, content wider than the column could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* rows = new QWidget(scroll);
    rows->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(8, 0, 8, 16);
    layout->setSpacing(4);
    // One set of callbacks serves all rows; each row passes in the id it stands for. Capturing
    // this is sound because the rows are descendants of the view and are destroyed with it.
    RecentAnalysisRow::Actions rowActions;
    rowActions.open = [this](const std::string& id) { openRegistered(id); };
    rowActions.removeFromList = [this](const std::string& id) { removeProject(id); };
    rowActions.moveToTrash = [this](const std::string& id) { moveProjectToTrash(id); };
    for (const auto& project : recentProjects_) layout->addWidget(new RecentAnalysisRow(project, rowActions, rows));
    // Takes up the spare height, so that a short list stays at the top and its rows are not spread
    // out.
    layout->addStretch();
    scroll->setWidget(rows);
    recentList_ = scroll;
    recentColumn_->addWidget(recentList_, 1);
}

// The first handler that is set is used, and the others are not called. The router is reached just
// when neither callback exists and the view has a navigation; without any of them, nothing
// happens.
void HomeScreenView::openRegistered(const std::string& projectId) {
    if (actions_.onOpenProject)
        actions_.onOpenProject(projectId);
    else if (actions_.openInThisWindow)
        actions_.openInThisWindow(projectId);
    else if (navigation_)
        ProjectOpenRouter::openProject(projectId, *navigation_);
}

// The title is passed as an untranslated key and looked up here, whereas the message must already
// be translated. Also used for failures other than an open analysis.
void HomeScreenView::refuseOpenAnalysisRemoval(const char* title, const QString& message) {
    Alerts::tell(AppLanguage::string(title), message, Alert::Style::warning, window());
}

// Refuses while the analysis is open in any window, since that window still works with the entry.
// Whether the removal was refused, failed or done, a reload follows, so the list shows what the
// registry really holds.
void HomeScreenView::removeProject(const std::string& projectId) {
    if (ProjectContext::isOpenInAnyWindow(projectId)) {
        log(DiagnosticSeverity::info, DiagnosticSubsystem::project, "remove refused: project is open in a window");
        refuseOpenAnalysisRemoval("Project Is Open",
                                  QString::fromStdString(AppLanguage::message(ProjectError::openInWindow())));
    } else {
        // Only the list entry goes; the analysis stays where it is on disk.
        auto& manager = ProjectManager::shared();
        auto entries = manager.readRegistry();
        // Removes every entry with this id, should there be duplicates. An id that is not listed
        // leaves the entries unchanged, and they are saved all the same.
        std::erase_if(entries, [&](const auto& entry) { return entry.projectId == projectId; });
        if (!manager.saveProjectRegistry(entries)) {
            log(DiagnosticSeverity::error, DiagnosticSubsystem::project, "Failed to remove project from the list");
            refuseOpenAnalysisRemoval("Couldn't Remove Project",
                                      QString::fromStdString(AppLanguage::message(ProjectError::registryNotWritten())));
        }
    }
    // Queued and not called directly: this runs inside a callback of a row, and the reload deletes
    // that row.
    QTimer::singleShot(0, this, &HomeScreenView::reloadRecent);
}

// The folder goes first and the list entry second. If the move fails, the function returns early
// and the entry stays, so the analysis can still be reached from the list.
void HomeScreenView::moveProjectToTrash(const std::string& projectId) {
    // Tested here as well as in removeProject(), because by the time that check runs the folder
    // would already be in the trash.
    if (ProjectContext::isOpenInAnyWindow(projectId)) {
        log(DiagnosticSeverity::info, DiagnosticSubsystem::project, "remove refused: project is open in a window");
        refuseOpenAnalysisRemoval("Project Is Open",
                                  QString::fromStdString(AppLanguage::message(ProjectError::openInWindow())));
        QTimer::singleShot(0, this, &HomeScreenView::reloadRecent);
        return;
    }
    auto& manager = ProjectManager::shared();
    // If no bundle is found, or the folder found does not belong to this id, nothing on disk is
    // touched and just the list entry is dropped.
    const auto bundle = manager.findProjectBundlePath(projectId);
    // Only a folder that is this analysis's bundle goes to the trash.
    if (bundle && ProjectManager::isBundleOf(*bundle, projectId)) {
        QString trashed;
        if (!QFile::moveToTrash(QString::fromStdString(bundle->string()), &trashed)) {
            log(DiagnosticSeverity::error, DiagnosticSubsystem::project, "Failed to move project to the trash");
            refuseOpenAnalysisRemoval("Failed to Delete Project",
                                      AppLanguage::string("The analysis could not be moved to the trash."));
            QTimer::singleShot(0, this, &HomeScreenView::reloadRecent);
            return;
        }
    }
    // Reached after a successful move and also when there was no folder to move. It drops the
    // entry and queues the reload.
    removeProject(projectId);
}

void HomeScreenView::openAnalysisFilePicker() {
    FilePanel panel;
    panel.message = AppLanguage::string("Select a Vantorel project to open");
    panel.prompt = AppLanguage::string("Open");
    // A bundle is a folder, so files cannot be chosen here, unlike in the import panel.
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.parent = window();
    // Guards against the view being destroyed while the panel is still open.
    QPointer<HomeScreenView> self(this);
    FilePanels::present(panel, [self](std::optional<fs::path> url) {
        if (self && url) self->openChosenBundle(*url);
    });
}

// Checks the folder step by step and stops with an alert at the first problem. The registry is not
// changed until the extension, the metadata and the id have all been settled.
void HomeScreenView::openChosenBundle(const fs::path& chosen) {
    // A path with a trailing slash has an empty file name: "/games/Final.vantorel/" becomes
    // "/games/Final.vantorel". Without this the extension would be empty and a valid bundle would
    // be refused.
    const fs::path url = chosen.has_filename() ? chosen : chosen.parent_path();
    // Compared in lower case, so "Final.VANTOREL" is accepted too.
    const std::string extension = lowercasedExtension(url);
    if (extension != ".vantorel" && extension != ".proj") {
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
            "Selected path is not a .vantorel bundle: " + logSafeName(url));
        Alerts::tell(AppLanguage::string("Invalid Selection"),
                     AppLanguage::string("Please select a .vantorel project bundle."), Alert::Style::warning, window());
        return;
    }
    const auto metadata = readMetadata(url);
    // The type is tested before the value is read below, because get<std::string>() throws on a
    // number or null.
    if (!metadata || !metadata->contains("project_id") || !(*metadata)["project_id"].is_string()) {
        std::error_code error;
        // A videos folder without usable metadata is taken for a recording that was not finished,
        // and gets advice of its own. If the folder cannot be examined, the call gives false
        // without throwing and the general message appears.
        if (fs::is_directory(url / "videos", error))
            Alerts::tell(AppLanguage::string("Recording Not Finished"),
                         AppLanguage::string("This is a live recording that was never turned into an analysis — its "
                                             "video is here, but the analysis around it was never written.") +
                             QStringLiteral("\n\n") +
                             AppLanguage::string("Record again and choose “Open in Analysis” (or “Save Package”) when "
                                                 "the recording stops. The video in this folder can also be imported "
                                                 "into an existing analysis."),
                         Alert::Style::warning, window());
        else
            Alerts::tell(AppLanguage::string("Couldn't Read Project"),
                         AppLanguage::string("This project's metadata could not be read."), Alert::Style::warning,
                         window());
        return;
    }
    std::string projectId = (*metadata)["project_id"].get<std::string>();
    // A missing name, or one that is not a string, falls back to the folder name without its
    // extension: "Final.vantorel" gives "Final".
    const std::string name = metadata->contains("name") && (*metadata)["name"].is_string()
                                 ? (*metadata)["name"].get<std::string>()
                                 : url.stem().string();
    // A copy of a registered analysis gets an id of its own instead of taking over the original's entry.
    if (BundleIdentity::isCopyOfRegistered(projectId, url)) {
        const auto newId = BundleIdentity::assignNewId(url, projectId);
        // Without an id of its own the copy is neither registered nor opened, so the original's
        // entry stays as it is.
        if (!newId) {
            Alerts::tell(AppLanguage::string("Couldn't Read Project"),
                         AppLanguage::string("This analysis is a copy of one already in your list, and it could not be "
                                             "given an identity of its own."),
                         Alert::Style::warning, window());
            return;
        }
        log(DiagnosticSeverity::info, DiagnosticSubsystem::project, "opened a copy of a registered analysis under a new id");
        // From here on the new id counts; registering or opening with the old one would lead to
        // the original.
        projectId = *newId;
    }
    // Registered before opening, because openRegistered() passes on nothing but the id, and the
    // folder has to be found from that.
    ProjectManager::shared().addToRegistry(projectId, url, name);
    openRegistered(projectId);
}

} // namespace vantorel
