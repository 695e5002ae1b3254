/*
 * Shows a playlist's summary and export options, asks for a destination and writes the chosen
 * format there. A run goes from startExport through the save panel to runExport. XML, CSV and
 * reference files are written before that call returns, a movie becomes a job of the shared export
 * manager, and a standalone bundle is written on a worker thread. Finished files end in
 * completeExport, which also closes the sheet, while errors leave it open with a message.
 * isExporting_ is set before the panel opens and keeps a second run out. State fields change
 * first, then refresh() passes them to the widgets.
 */
#include "screens/playlists/PlaylistExportSheet.h"

#include <algorithm>

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/export/ExportManager.h"
#include "engines/export/PlaylistVideoExportRun.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "log/DiagnosticLog.h"
#include "screens/export/ExportOptionControls.h"
#include "screens/export/VideoExportOptionsSection.h"
#include "screens/playlists/ClipPickerRules.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/PlaylistClipDocuments.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "window/ProjectImportExport.h"

namespace vantorel {

namespace {

namespace style = ClipSheetStyle;
namespace fs = std::filesystem;

constexpr int kExportSheetWidth = 480;
constexpr int kExportSheetHeight = 560;

// A format card of this sheet: filled with the accent colour while chosen, else outlined.
class PlaylistFormatTile final : public QAbstractButton {
public:
    PlaylistFormatTile(VideoExportFormat format, QWidget* parent) : QAbstractButton(parent), format_(format) {
        setCursor(Qt::PointingHandCursor);
        setText(label(format));
        // The tiles share the row's width equally, while their height stays that of sizeHint().
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    VideoExportFormat format() const { return format_; }
    void setChosen(bool chosen) {
        chosen_ = chosen;
        update();
    }
    // The format's own name without its kind: "Video", "Playlist File", "XML", "CSV"; never translated.
    static QString label(VideoExportFormat format) {
        QString text = QString::fromStdString(toString(format));
        // Each ending carries its leading space, so no trailing blank remains. The plural " Files"
        // does not match "Playlist File", which therefore stays whole.
        for (const char* kind : {" Files", " Data", " Spreadsheet"}) text.remove(QLatin1String(kind));
        return text;
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(scaledSystemFont(10, QFont::Medium));
        return {std::max(60, metrics.horizontalAdvance(text()) + 16), 12 + 16 + 6 + metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeColors theme = ThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the border, 1 wide, lies wholly inside the tile
        // and is not cut off at its edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(chosen_ ? QPen(Qt::NoPen) : QPen(theme.primaryBorder, 1));
        painter.setBrush(chosen_ ? theme.accent : theme.surfaceBackground);
        painter.drawRoundedRect(frame, 8, 8);
        const QColor ink = chosen_ ? QColor(Qt::white) : theme.primaryText;
        const QFont font = scaledSystemFont(10, QFont::Medium);
        const int textHeight = QFontMetrics(font).height();
        // Centres symbol, gap and text as one block: in a tile 59 high with a text line of 13, the
        // block is 35 high and starts at 12.
        const int top = (height() - (16 + 6 + textHeight)) / 2;
        const qreal dpr = devicePixelRatioF();
        const QPixmap symbol = Symbols::tinted(FormatOptionCard::symbol(format_), 16, ink, dpr);
        // Without a symbol its space stays empty and the text keeps its place, so the labels of
        // neighbouring tiles still line up.
        if (!symbol.isNull()) painter.drawPixmap(QPointF((width() - 16) / 2.0, top), symbol);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(0, top + 16 + 6, width(), textHeight), Qt::AlignHCenter | Qt::AlignVCenter, text());
    }

private:
    VideoExportFormat format_;
    bool chosen_ = false;
};

} // namespace

PlaylistExportSheet::PlaylistExportSheet(ProjectSource analysis, Inputs inputs, QWidget* parent)
    : QWidget(parent), analysis_(std::move(analysis)), inputs_(std::move(inputs)) {
    // build() styles the sheet through this object name, so the two must match.
    setObjectName(QStringLiteral("playlistExportSheet"));
    setFixedWidth(kExportSheetWidth);
    // Only the greatest height is set; the options scroll between the fixed header and footer when
    // they need more.
    setMaximumHeight(kExportSheetHeight);
    build();
    // refresh() uses the tiles, options, status and footer without checking them, so it must come
    // after build().
    refresh();
}

// runsMovie_ is set only for a movie this sheet began, so a job started elsewhere goes on when the
// sheet closes.
PlaylistExportSheet::~PlaylistExportSheet() {
    // A sheet that goes away takes its movie with it: nothing is written or revealed later.
    if (runsMovie_) ExportManager::shared().cancel();
}

// ---- State ----

int64_t PlaylistExportSheet::itemCount() const {
    return static_cast<int64_t>(inputs_.enrichedClips.size() + inputs_.customItems.size());
}

bool PlaylistExportSheet::canExport() const { return itemCount() > 0; }

bool PlaylistExportSheet::offersCustomItems() const { return !inputs_.customItems.empty(); }

// Each clip counts as having sound, and so does each custom video, but slides do not: three slides
// alone give 0 and no sound options, while adding one clip gives 1.
bool PlaylistExportSheet::offersSound() const {
    const auto videos = std::ranges::count_if(inputs_.customItems,
                                              [](const auto& item) { return item.itemType == PlaylistItemType::video; });
    return static_cast<int64_t>(inputs_.enrichedClips.size()) + videos > 0;
}

// One clip whose override holds a voice note is enough to offer the option.
bool PlaylistExportSheet::offersVoiceNotes() const {
    return std::ranges::any_of(inputs_.enrichedClips,
                               [](const auto& clip) { return clip.override && clip.override->voiceNote.has_value(); });
}

QPushButton* PlaylistExportSheet::exportButton() const { return footer_->exportButton(); }

// A movie length handed in by the caller wins; otherwise the text is worked out from the clips and
// custom items.
std::string PlaylistExportSheet::totalDurationText() const {
    if (inputs_.movieLengthMs) return ClipPickerRules::minutesSeconds(*inputs_.movieLengthMs);
    return ClipPickerRules::exportDurationText(inputs_.enrichedClips, inputs_.customItems);
}

// The name follows the current format and, for a movie, the current quality, so it is asked for
// only when the save panel opens.
QString PlaylistExportSheet::proposedFileName() const {
    const QString name = inputs_.playlist ? QString::fromStdString(inputs_.playlist->name) : QStringLiteral("Playlist");
    switch (exportFormat_) {
    case VideoExportFormat::video: return name + "." + QString::fromStdString(movieExtension(video_.quality));
    case VideoExportFormat::playlistFile:
        // exportAsPlaylistFile tests the same playlist type to choose between a bundle and a JSON
        // reference. Both tests must agree, or a file's extension would not fit its content.
        return name + (inputs_.playlist && inputs_.playlist->playlistType == PlaylistType::standalone
                           ? QStringLiteral(".vantorel-playlist")
                           : QStringLiteral(".json"));
    case VideoExportFormat::xml: return name + QStringLiteral(".xml");
    case VideoExportFormat::csv: return name + QStringLiteral(".csv");
    default: return name;
    }
}

// ---- Actions ----

void PlaylistExportSheet::selectFormat(VideoExportFormat format) {
    exportFormat_ = format;
    refresh();
}

// Checks run before any state is set: a run already under way is ignored silently, while an empty
// playlist and a busy export manager each leave a message in the sheet.
void PlaylistExportSheet::startExport() {
    if (isExporting_) return;
    if (itemCount() < 1) {
        exportError_ = localized("Nothing to export");
        refresh();
        return;
    }
    // The message of an earlier attempt must not stand beside the progress of this one.
    exportError_.reset();
    // The shared export manager runs one job at a time and would drop this one without a word.
    if (exportFormat_ == VideoExportFormat::video && ExportManager::shared().isExporting()) {
        exportError_ = localized("Another export is running.");
        refresh();
        return;
    }
    // Set before the panel is shown, so that a second click while it is open does nothing. Each
    // way out of the run has to clear it again.
    isExporting_ = true;
    exportProgress_ = 0;
    exportPhase_ = localized("Preparing...");
    refresh();
    FilePanel panel;
    panel.saving = true;
    panel.message = localized("Export Playlist");
    panel.proposedName = proposedFileName();
    panel.parent = this;
    switch (exportFormat_) {
    case VideoExportFormat::video: {
        const QString extension = QString::fromStdString(movieExtension(video_.quality));
        panel.nameFilters = {localized("Movie") + " (*." + extension + ")"};
        // The suffix comes from the same quality as the proposed name, so both give the movie the
        // same extension.
        panel.defaultSuffix = extension;
        break;
    }
    case VideoExportFormat::xml: panel.nameFilters = {localized("XML files (*.xml)")}; break;
    case VideoExportFormat::csv: panel.nameFilters = {localized("CSV files (*.csv)")}; break;
    case VideoExportFormat::playlistFile:
        // A standalone bundle gets no name filter; its extension comes from the proposed name.
        if (!inputs_.playlist || inputs_.playlist->playlistType != PlaylistType::standalone)
            panel.nameFilters = {localized("JSON files (*.json)")};
        break;
    default: break;
    }
    // The sheet may be gone by the time the panel answers, so the callback holds a guarded
    // pointer. The project bundle is copied now, and a movie uses the one from this moment.
    QPointer<PlaylistExportSheet> self(this);
    FilePanels::present(panel, [self, project = inputs_.projectBundle](std::optional<fs::path> destination) {
        if (self) self->handleSavePanel(destination, project);
    });
}

void PlaylistExportSheet::handleSavePanel(const std::optional<fs::path>& destination,
                                          const std::optional<ProjectBundle>& project) {
    // No destination means the panel was cancelled: the sheet becomes usable again, without an
    // error.
    if (!destination) {
        isExporting_ = false;
        refresh();
        return;
    }
    runExport(*destination, project);
}

// The catch covers what is thrown before this call returns. Errors of a running movie arrive
// through videoExportEnded, and those of the bundle worker through its queued callback.
void PlaylistExportSheet::runExport(const fs::path& destination, const std::optional<ProjectBundle>& project) {
    try {
        switch (exportFormat_) {
        case VideoExportFormat::xml:
        case VideoExportFormat::csv: {
            const bool xml = exportFormat_ == VideoExportFormat::xml;
            reportProgress(0.5, localized(xml ? "Generating XML..." : "Generating CSV..."));
            // The document is given pointers into inputs_, not copies, so they hold only while
            // this sheet lives.
            PlaylistClipDocuments::write(xml ? PlaylistClipDocuments::Kind::xml : PlaylistClipDocuments::Kind::csv,
                                         {&inputs_.playlist, &inputs_.enrichedClips, &inputs_.originalMomentNumbers,
                                          &inputs_.gamesById},
                                         destination);
            completeExport(destination);
            return;
        }
        case VideoExportFormat::playlistFile: exportAsPlaylistFile(destination); return;
        case VideoExportFormat::video: exportAsVideo(destination, project); return;
        default: return;
        }
    } catch (const std::exception& error) {
        failExport(error);
    }
}

void PlaylistExportSheet::exportAsVideo(const fs::path& destination, const std::optional<ProjectBundle>& project) {
    auto& exports = ExportManager::shared();
    // Asked again because another job may have begun while the save panel was open. The exception
    // reaches runExport, which shows it through failExport.
    if (exports.isExporting()) throw LocalizedFailure("Another export is running.");
    // The values of this run; later changes to the sheet or the drawings do not reach it.
    const auto request = PlaylistVideoExportRun::prepare(inputs_.playlist, inputs_.enrichedClips, inputs_.customItems,
                                                         video_, inputs_.annotationManager, analysisWith(project));
    const QString loading = localized("Loading video assets...");
    reportProgress(0, loading);
    // The job captures the request, the destination and the text by value and nothing of the
    // sheet. Progress and the end come back through the manager's signals connected in build().
    exports.begin(
        [request, destination, loading = loading.toStdString()] {
            auto& job = ExportManager::shared();
            job.updateProgress(loading, 0, 1);
            job.writeMovie(destination, [&](const auto& progress, TaskCancellation* cancellation) {
                PlaylistVideoExportRun::run(request, destination, progress, cancellation);
            });
        },
        ExportManager::FailureToast::byCaller);
    // Set once the job has begun: the manager's fresh progress at its start is not this sheet's.
    runsMovie_ = exports.isExporting();
    // The signal that ends the job carries only a running flag, so the path is kept here for
    // videoExportEnded.
    movieDestination_ = destination;
}

// Gives back a copy of the analysis with its bundle replaced; analysis_ itself stays as it was.
ProjectSource PlaylistExportSheet::analysisWith(const std::optional<ProjectBundle>& bundle) const {
    ProjectSource source = analysis_;
    source.bundle = bundle;
    return source;
}

void PlaylistExportSheet::videoExportEnded() {
    // Cleared first, so that the manager's later signals, which may belong to another job, no
    // longer reach this sheet.
    runsMovie_ = false;
    const auto& progress = ExportManager::shared().progress();
    // The path moves into a local because completeExport takes it by reference and may dismiss the
    // sheet while still needing it.
    const auto file = std::exchange(movieDestination_, std::nullopt);
    // Cancelling is tested before the error, so a cancelled movie ends quietly even if an error
    // was recorded too.
    if (progress.wasCancelled()) {
        isExporting_ = false;
        refresh();
        return;
    }
    if (progress.error) {
        // The manager has logged it.
        isExporting_ = false;
        exportError_ = QString::fromStdString(progress.errorMessage());
        refresh();
        return;
    }
    if (file) completeExport(*file);
}

void PlaylistExportSheet::exportAsPlaylistFile(const fs::path& destination) {
    // Both branches below dereference the playlist, so a missing one has to stop here.
    if (!inputs_.playlist) throw LocalizedFailure("No playlist selected");
    const ProjectSource source = analysisWith(inputs_.projectBundle);
    if (inputs_.playlist->playlistType != PlaylistType::standalone) {
        PlaylistFileExporter::exportReference(*inputs_.playlist, inputs_.enrichedClips, inputs_.originalMomentNumbers,
                                              inputs_.customItems, inputs_.projectId, source, destination);
        reportProgress(1.0, localized("Complete"));
        completeExport(destination);
        return;
    }
    // Every clip's video is written into the bundle: long work, off the UI thread.
    QPointer<PlaylistExportSheet> self(this);
    // Called on the worker thread, so each report is queued to the application object, which lives
    // on the UI thread. Only there is the guarded pointer tested, on the thread where the sheet is
    // destroyed.
    const auto progress = [self](const std::string& status, double fraction) {
        QMetaObject::invokeMethod(qApp, [self, status, fraction] {
            if (self) self->reportProgress(fraction, QString::fromStdString(status));
        }, Qt::QueuedConnection);
    };
    (void)QtConcurrent::run([self, inputs = inputs_, source, destination, progress] {
        std::optional<int64_t> missing;
        std::exception_ptr failure;
        try {
            missing = PlaylistFileExporter::exportStandalone(*inputs.playlist, inputs.enrichedClips,
                                                             inputs.originalMomentNumbers, inputs.customItems,
                                                             inputs.projectId, source, destination, progress);
        } catch (...) {
            // With the future dropped, an exception leaving the worker would go unnoticed, so it
            // is carried to the UI thread and thrown again there for failExport.
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(qApp, [self, missing, failure, destination] {
            if (!self) return;
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& error) {
                    self->failExport(error);
                }
                return;
            }
            // Clips without footage do not make the export fail: with 2 missing, the bundle is
            // still completed, and the log and a toast give the number.
            if (missing && *missing > 0) {
                DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                                   "playlist bundle exported with " + std::to_string(*missing) + " clip(s) missing footage");
                // A global toast, because completeExport dismisses the sheet right after this.
                postGlobalToast(ToastText::key("%lld clips exported without video — their footage isn't available on this computer.",
                                               {static_cast<long long>(*missing)}),
                                DiagnosticSeverity::warning);
            }
            self->completeExport(destination);
        }, Qt::QueuedConnection);
    });
}

void PlaylistExportSheet::completeExport(const fs::path& destination) {
    isExporting_ = false;
    exportProgress_ = 1.0;
    exportPhase_ = localized("Complete");
    refresh();
    // Dismissing may destroy the sheet and inputs_ with it, so a copy of the callback is run.
    // Nothing after this may touch a member; the destination belongs to the caller.
    const auto dismiss = inputs_.onDismiss;
    if (dismiss) dismiss();
    // The hook may be unset, in which case the finished file is not shown.
    if (ProjectImportExport::showInFolder) ProjectImportExport::showInFolder(destination);
}

// The log gets the exception's own text, the sheet the message from AppLanguage. The sheet stays
// open and, with isExporting_ cleared, the user can try again.
void PlaylistExportSheet::failExport(const std::exception& error) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting,
                       std::string("playlist export failed: ") + error.what());
    isExporting_ = false;
    exportError_ = QString::fromStdString(AppLanguage::message(error));
    refresh();
}

// Changes only the fraction and the text; whether a run is active is decided elsewhere. Must be
// called on the UI thread, since refresh() works on widgets.
void PlaylistExportSheet::reportProgress(double fraction, const QString& phase) {
    exportProgress_ = fraction;
    exportPhase_ = phase;
    refresh();
}

// ---- Views ----

void PlaylistExportSheet::build() {
    const ThemeColors theme = ThemeColors::current();
    // A subclass of QWidget does not paint its style sheet's background without this attribute.
    // The rule names the object so that the child widgets do not take on the same background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playlistExportSheet { background: %1; }").arg(theme.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(style::text(localized("Export Playlist"), 16, QFont::DemiBold, theme.primaryText, this));
    titles->addWidget(style::text(inputs_.playlist ? QString::fromStdString(inputs_.playlist->name)
                                                   : localized("Untitled Playlist"),
                                  12, QFont::Normal, theme.tertiaryText, this));
    header->addLayout(titles);
    header->addStretch();
    auto* close = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("xmark"), 12, theme.tertiaryText, 2.0)), QString(), this);
    close->setObjectName(QStringLiteral("closeExportSheet"));
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; }")
                             .arg(theme.surfaceBackground.name()));
    connect(close, &QPushButton::clicked, this, [this] {
        if (inputs_.onDismiss) inputs_.onDismiss();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(style::rule(theme.primaryBorder, this));

    status_ = new ExportStatusSection(this);
    column->addWidget(status_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the wrapped option texts are measured at the width they get.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("exportSheetBody"));
    // Transparent like the viewport below, so the sheet's own background shows through.
    content->setStyleSheet(QStringLiteral("#exportSheetBody { background: transparent; }"));
    // The options wrap their texts to the sheet's width rather than widening it.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(20);
    auto* summary = new QWidget(content);
    summary->setObjectName(QStringLiteral("exportSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QStringLiteral("#exportSummary { background: %1; border-radius: 8px; }")
                               .arg(theme.surfaceBackground.name()));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(12, 12, 12, 12);
    summaryRow->setSpacing(12);
    auto* icon = style::symbol(QStringLiteral("play.rectangle.fill"), 18, theme.accent, summary);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(style::rgba(theme.accent, 0.1)));
    summaryRow->addWidget(icon);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);
    facts->addWidget(style::text(localizedCount(static_cast<long long>(itemCount()), "%lld item", "%lld items"), 13, QFont::Medium,
                                 theme.primaryText, summary));
    auto* duration = style::text(localized("Total duration: %@", {totalDurationText()}), 11, QFont::Normal,
                                 theme.tertiaryText, summary);
    duration->setObjectName(QStringLiteral("exportDuration"));
    facts->addWidget(duration);
    summaryRow->addLayout(facts, 1);
    body->addWidget(summary);

    auto* formats = new QVBoxLayout;
    formats->setSpacing(10);
    formats->addWidget(style::caption(localized("EXPORT FORMAT"), content, 10));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    for (VideoExportFormat format : kOfferedFormats) {
        auto* card = new PlaylistFormatTile(format, content);
        card->setObjectName(QStringLiteral("format:") + QString::fromStdString(toString(format)));
        connect(card, &QAbstractButton::clicked, this, [this, format] { selectFormat(format); });
        cards->addWidget(card, 1);
        // refresh() casts every entry to PlaylistFormatTile without a check, so nothing else may
        // be added to this list.
        cards_.push_back(card);
    }
    formats->addLayout(cards);
    body->addLayout(formats);
    // The section is bound to video_ itself, so the file name and the movie request read the
    // user's current choices. Which options are offered is settled once, here.
    videoOptions_ = new VideoExportOptionsSection(Binding<VideoExportSettings>::of(video_), offersCustomItems(),
                                                  offersSound(), offersVoiceNotes(), content);
    videoOptions_->setObjectName(QStringLiteral("videoExportOptions"));
    // The quality decides the movie's extension.
    connect(videoOptions_, &VideoExportOptionsSection::edited, this, &PlaylistExportSheet::refresh);
    body->addWidget(videoOptions_);
    body->addStretch();
    scroll->setWidget(content);
    body_ = content;
    // setWidget has made the viewport the parent of the content, which is the object eventFilter
    // compares with. Its resizes tell the width the options really get.
    scroll->viewport()->installEventFilter(this);
    column->addWidget(scroll, 1);
    column->addWidget(style::rule(theme.primaryBorder, this));

    footer_ = new ExportSheetFooter([this] { if (inputs_.onDismiss) inputs_.onDismiss(); }, [this] { startExport(); }, this);
    footer_->exportButton()->setObjectName(QStringLiteral("startExport"));
    footer_->cancelButton()->setObjectName(QStringLiteral("cancelExport"));
    column->addWidget(footer_);

    // The movie's progress comes from its job on the shared export manager.
    auto& exports = ExportManager::shared();
    // The manager is shared, so progress counts only while this sheet's own movie runs. With the
    // sheet as context, the connection ends when the sheet is destroyed.
    connect(&exports, &ExportManager::progressChanged, this, [this] {
        if (!runsMovie_) return;
        const auto& progress = ExportManager::shared().progress();
        reportProgress(progress.percentage, QString::fromStdString(progress.currentPhase));
    });
    // Only the change to not running matters, and only for this sheet's movie, so the end of
    // another job cannot complete this export.
    connect(&exports, &ExportManager::isExportingChanged, this, [this](bool running) {
        if (!running && runsMovie_) videoExportEnded();
    });
}

bool PlaylistExportSheet::eventFilter(QObject* watched, QEvent* event) {
    // The layouts keep the options' height from before their wrapped texts knew their width:
    // the options are given the height those texts need at the width they are shown at.
    if (event->type() == QEvent::Resize && body_ && watched == body_->parentWidget()) {
        const QMargins margins = body_->layout()->contentsMargins();
        // The options get the viewport's width less the body's margins: a viewport 460 wide leaves
        // 460 - 20 - 20 = 420.
        const int width = static_cast<QResizeEvent*>(event)->size().width() - margins.left() - margins.right();
        videoOptions_->setMinimumHeight(videoOptions_->heightForWidth(width));
    }
    // The event is only observed, so the viewport still handles its resize.
    return QWidget::eventFilter(watched, event);
}

// Brings the widgets in line with the state fields and changes none of them, so it can be called
// after any change. The summary is not touched; it keeps the count and duration from build().
void PlaylistExportSheet::refresh() {
    for (QAbstractButton* card : cards_) {
        auto* tile = static_cast<PlaylistFormatTile*>(card);
        tile->setChosen(tile->format() == exportFormat_);
    }
    // The video options are hidden rather than removed, so the choices survive a switch to another
    // format and back.
    videoOptions_->setVisible(exportFormat_ == VideoExportFormat::video);
    status_->show(isExporting_, exportPhase_, exportProgress_, exportError_);
    footer_->show(isExporting_, canExport());
}

} // namespace vantorel
