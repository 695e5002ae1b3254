#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;

namespace vantorel {

class ImportStore;
class ProjectContext;

// The options, result and failures of a SportsCode XML export.
struct SportsCodeExport {
    struct Options {
        bool includeLayers = true;
        bool includeNotes = true;
        bool operator==(const Options&) const = default;
    };
    struct Result {
        int instanceCount = 0;
        int codeCount = 0;
        std::filesystem::path outputURL;
    };
    struct Error {
        enum class Kind { writeFailed, noProject, noGame, noData, unavailable, failed };
        Kind kind = Kind::noData;
        std::string detail; // writeFailed, failed: the reason
        // The user-facing text in the chosen language.
        QString message() const;
    };
    // What the exporter produced: the XML with its counts, or why there is nothing.
    struct Document {
        std::string xml;
        int instanceCount = 0;
        int codeCount = 0;
    };
    using Writer = std::function<std::expected<Document, Error>(
        const ImportStore&, const std::string& gameId, const Options&,
        const std::map<std::string, std::string>& categoryColors)>;
    // The SportsCode writer of the importers; none until it is installed, and then an export says so.
    static Writer writer;
};

// The window's controller for importing analyses from other tools and exporting SportsCode XML.
// It asks for the file, decides the game, hands the work to the importers and reports the outcome
// through `resultTitle` / `resultMessage` (imports) or its own alert (export). Main thread only.
class ProjectImportExport : public QObject {
    Q_OBJECT
public:
    struct ImportRequest {
        QStringList nameFilters; // the open dialog's filters
        bool choosesFiles = true;
        bool choosesDirectories = false;
        QString message;
        std::optional<QString> prompt;
        std::function<std::string(const std::filesystem::path&)> blueprintName;
        bool asksAboutRoster = false;
        QString failurePrefix;
        bool alwaysRefreshesBlueprints = false;
        bool asksWhichGame = false;
        QString gamePickerPrompt;
        QString resultTitle;
        QString noProjectMessage;

        static ImportRequest analysisFile();
        static ImportRequest sportscodeXML();
        static ImportRequest namedFile(const QString& formatName, QStringList nameFilters);
        static ImportRequest synergyFolder();
    };

    struct PendingImport {
        std::string id;
        std::filesystem::path url;
        ImportRequest request;
    };

    // What a finished import reports: its summary text, and whether it made a blueprint (which the
    // windows' blueprint libraries then reload to offer).
    struct ImportOutcome {
        ImportOutcome(QString summary, bool madeBlueprint = false)
            : message(std::move(summary)), createdBlueprint(madeBlueprint) {}
        QString message;
        bool createdBlueprint = false;
    };
    // How an analysis file becomes moments of a game; installed by the importers. The result is the
    // outcome, or the failure text.
    using Importer = std::function<std::expected<ImportOutcome, QString>(
        const ImportStore&, const std::filesystem::path& url, const std::string& gameId, const ImportRequest&)>;
    static Importer analysisImporter;
    static Importer sportscodeImporter;

    // The dialogs, replaceable in tests: each calls back with the chosen path or none.
    static std::function<void(const ImportRequest&, std::function<void(std::optional<std::filesystem::path>)>)>
        chooseImportSource;
    // The open dialog `chooseImportSource` shows (not yet shown; it deletes itself when closed). A
    // request that takes files and folders gets one in which either can be chosen.
    static QFileDialog* importSourceDialog(const ImportRequest& request,
                                           std::function<void(std::optional<std::filesystem::path>)> done);
    static std::function<void(const QString& suggestedName, std::function<void(std::optional<std::filesystem::path>)>)>
        chooseExportDestination;
    // Shows the export outcome; returns true when the user asked to see the file.
    static std::function<bool(const QString& title, const QString& text, bool success)> showExportAlert;
    // Shows a file selected in its folder in the file manager, or a folder (an export of one movie
    // per clip) opened; where no file manager answers, the folder is opened with `openFolder`.
    static std::function<void(const std::filesystem::path&)> showInFolder;
    // Opens a folder through QDesktopServices and says so when the desktop has nothing to open it
    // with; tests replace it.
    static std::function<void(const std::filesystem::path& folder)> openFolder;
    // Posts a named notification ("TagCreated", "BlueprintChanged").
    static std::function<void(const QString&)> post;
    // Attaches what shows the controller's questions and outcomes on its window; called once per
    // controller. None in tests that drive the controller alone.
    static std::function<void(ProjectImportExport&, ProjectContext&)> presenter;

    explicit ProjectImportExport(ProjectContext* context);

    std::optional<PendingImport> pendingImport;
    std::optional<std::filesystem::path> pendingExportURL;
    SportsCodeExport::Options exportOptions;
    std::optional<QString> resultMessage;
    QString resultTitle;

    void beginImport(const ImportRequest& request);
    void runImport(const std::filesystem::path& url, const std::string& gameId, const ImportRequest& request);
    void resumePendingImport(const PendingImport& pending, const std::string& gameId);
    void cancelPendingImport();

    void exportToSportscode();
    void cancelSportscodeExport();
    void confirmSportscodeExport();
    // The result that was shown.
    std::expected<SportsCodeExport::Result, SportsCodeExport::Error>
    performSportscodeExport(const std::filesystem::path& destination, const SportsCodeExport::Options& options);

signals:
    void changed();

private:
    void report(const QString& title, const QString& message);

    QPointer<ProjectContext> context_;
};

} // namespace vantorel
