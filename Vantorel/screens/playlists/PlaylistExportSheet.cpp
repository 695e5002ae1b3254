#include "screens/playlists/PlaylistExportSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "log/DiagnosticLog.h"
#include "screens/export/ExportOptionControls.h"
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
const QColor kExportErrorRed(QStringLiteral("#ff5252"));

} // namespace

PlaylistExportSheet::PlaylistExportSheet(DatabaseManager& database, Inputs inputs, QWidget* parent)
    : QWidget(parent), database_(database), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("playlistExportSheet"));
    setFixedWidth(kExportSheetWidth);
    setMaximumHeight(kExportSheetHeight);
    build();
    refresh();
}

PlaylistExportSheet::~PlaylistExportSheet() = default;

// ---- State ----

int64_t PlaylistExportSheet::itemCount() const {
    return static_cast<int64_t>(inputs_.enrichedClips.size() + inputs_.customItems.size());
}

bool PlaylistExportSheet::canExport() const {
    return itemCount() > 0 && (exportFormat_ != VideoExportFormat::video || inputs_.exportVideo);
}

std::string PlaylistExportSheet::totalDurationText() const {
    if (inputs_.movieLengthMs) return ClipPickerRules::minutesSeconds(*inputs_.movieLengthMs);
    return ClipPickerRules::exportDurationText(inputs_.enrichedClips, inputs_.customItems);
}

QString PlaylistExportSheet::proposedFileName() const {
    const QString name = inputs_.playlist ? QString::fromStdString(inputs_.playlist->name) : QStringLiteral("Playlist");
    switch (exportFormat_) {
    case VideoExportFormat::video: return name + QStringLiteral(".mp4");
    case VideoExportFormat::playlistFile:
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

void PlaylistExportSheet::startExport() {
    if (itemCount() < 1) {
        exportError_ = localized("Nothing to export");
        refresh();
        return;
    }
    exportError_.reset();
    if (exportFormat_ == VideoExportFormat::video && inputs_.exportVideo) {
        // The movie export has its own save panel and progress window: the sheet steps aside.
        auto exportVideo = inputs_.exportVideo;
        if (inputs_.onDismiss) inputs_.onDismiss();
        exportVideo();
        return;
    }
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
    case VideoExportFormat::xml: panel.nameFilters = {localized("XML files (*.xml)")}; break;
    case VideoExportFormat::csv: panel.nameFilters = {localized("CSV files (*.csv)")}; break;
    case VideoExportFormat::playlistFile:
        if (!inputs_.playlist || inputs_.playlist->playlistType != PlaylistType::standalone)
            panel.nameFilters = {localized("JSON files (*.json)")};
        break;
    default: break;
    }
    QPointer<PlaylistExportSheet> self(this);
    FilePanels::present(panel, [self](std::optional<fs::path> destination) {
        if (self) self->handleSavePanel(destination);
    });
}

void PlaylistExportSheet::handleSavePanel(const std::optional<fs::path>& destination) {
    if (!destination) {
        isExporting_ = false;
        refresh();
        return;
    }
    runExport(*destination);
}

void PlaylistExportSheet::runExport(const fs::path& destination) {
    try {
        switch (exportFormat_) {
        case VideoExportFormat::xml:
        case VideoExportFormat::csv: {
            const bool xml = exportFormat_ == VideoExportFormat::xml;
            reportProgress(0.5, localized(xml ? "Generating XML..." : "Generating CSV..."));
            PlaylistClipDocuments::write(xml ? PlaylistClipDocuments::Kind::xml : PlaylistClipDocuments::Kind::csv,
                                         {&inputs_.playlist, &inputs_.enrichedClips, &inputs_.originalMomentNumbers,
                                          &inputs_.gamesById},
                                         destination);
            completeExport(destination);
            return;
        }
        case VideoExportFormat::playlistFile: exportAsPlaylistFile(destination); return;
        default: return; // the movie export runs through its own panel and progress window
        }
    } catch (const std::exception& error) {
        failExport(error);
    }
}

void PlaylistExportSheet::exportAsPlaylistFile(const fs::path& destination) {
    if (!inputs_.playlist) throw LocalizedFailure("No playlist selected");
    ProjectSource source{&database_, inputs_.projectBundle, std::nullopt};
    if (inputs_.playlist->playlistType != PlaylistType::standalone) {
        PlaylistFileExporter::exportReference(*inputs_.playlist, inputs_.enrichedClips, inputs_.originalMomentNumbers,
                                              inputs_.customItems, inputs_.projectId, source, destination);
        reportProgress(1.0, localized("Complete"));
        completeExport(destination);
        return;
    }
    // Every clip's video is written into the bundle: long work, off the UI thread.
    QPointer<PlaylistExportSheet> self(this);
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
            if (missing && *missing > 0) {
                DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                                   "playlist bundle exported with " + std::to_string(*missing) + " clip(s) missing footage");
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
    const auto dismiss = inputs_.onDismiss;
    if (dismiss) dismiss();
    if (ProjectImportExport::showInFolder) ProjectImportExport::showInFolder(destination);
}

void PlaylistExportSheet::failExport(const std::exception& error) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting,
                       std::string("playlist export failed: ") + error.what());
    isExporting_ = false;
    exportError_ = QString::fromStdString(AppLanguage::message(error));
    refresh();
}

void PlaylistExportSheet::reportProgress(double fraction, const QString& phase) {
    exportProgress_ = fraction;
    exportPhase_ = phase;
    refresh();
}

// ---- Views ----

void PlaylistExportSheet::build() {
    const ThemeColors theme = ThemeColors::current();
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

    auto* status = new QVBoxLayout;
    status->setContentsMargins(20, 8, 20, 0);
    phase_ = style::text({}, 11, QFont::Normal, theme.secondaryText, this);
    phase_->setObjectName(QStringLiteral("exportPhase"));
    status->addWidget(phase_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setFixedHeight(6);
    progress_->setTextVisible(false);
    status->addWidget(progress_);
    error_ = style::text({}, 11, QFont::Normal, kExportErrorRed, this);
    error_->setObjectName(QStringLiteral("exportError"));
    error_->setWordWrap(true);
    status->addWidget(error_);
    column->addLayout(status);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(20);
    auto* summary = new QWidget(this);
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
    facts->addWidget(style::text(localized("%lld items", {static_cast<long long>(itemCount())}), 13, QFont::Medium,
                                 theme.primaryText, summary));
    auto* duration = style::text(localized("Total duration: %@", {totalDurationText()}), 11, QFont::Normal,
                                 theme.tertiaryText, summary);
    duration->setObjectName(QStringLiteral("exportDuration"));
    facts->addWidget(duration);
    summaryRow->addLayout(facts, 1);
    body->addWidget(summary);

    body->addWidget(style::caption(localized("EXPORT FORMAT"), this, 10));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    for (VideoExportFormat format : kOfferedFormats) {
        auto* card = new FormatOptionCard(format, this);
        card->setObjectName(QStringLiteral("format:") + QString::fromStdString(toString(format)));
        connect(card, &QAbstractButton::clicked, this, [this, format] { selectFormat(format); });
        cards->addWidget(card, 1);
        cards_.push_back(card);
    }
    body->addLayout(cards);
    body->addStretch();
    column->addLayout(body, 1);
    column->addWidget(style::rule(theme.primaryBorder, this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 12);
    footer->addStretch();
    auto* cancel = new QPushButton(localized("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelExport"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                         "padding: 8px 16px; }")
                              .arg(theme.primaryText.name(), theme.secondaryBorder.name()));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (inputs_.onDismiss) inputs_.onDismiss();
    });
    footer->addWidget(cancel);
    exportButton_ = new QPushButton(this);
    exportButton_->setObjectName(QStringLiteral("startExport"));
    exportButton_->setCursor(Qt::PointingHandCursor);
    exportButton_->setFont(scaledSystemFont(12, QFont::DemiBold));
    connect(exportButton_, &QPushButton::clicked, this, &PlaylistExportSheet::startExport);
    footer->addWidget(exportButton_);
    column->addLayout(footer);
}

void PlaylistExportSheet::refresh() {
    const ThemeColors theme = ThemeColors::current();
    for (FormatOptionCard* card : cards_) card->setSelected(card->format() == exportFormat_);
    phase_->setVisible(isExporting_);
    progress_->setVisible(isExporting_);
    phase_->setText(exportPhase_ + QStringLiteral("  ") + QString::number(static_cast<int>(exportProgress_ * 100)) +
                    QStringLiteral("%"));
    progress_->setValue(static_cast<int>(exportProgress_ * 100));
    error_->setVisible(!isExporting_ && exportError_.has_value());
    error_->setText(exportError_.value_or(QString()));
    const bool enabled = !isExporting_ && canExport();
    exportButton_->setEnabled(enabled);
    exportButton_->setText(isExporting_ ? localized("Exporting…") : localized("Export"));
    exportButton_->setIcon(isExporting_ ? QIcon()
                                        : QIcon(Symbols::tinted(QStringLiteral("square.and.arrow.up"), 12, Qt::white, 2.0)));
    exportButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                                "border-radius: 6px; padding: 8px 16px; }")
                                     .arg(enabled ? theme.accent.name() : theme.disabled.name()));
}

} // namespace vantorel
