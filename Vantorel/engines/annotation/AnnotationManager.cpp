#include "engines/annotation/AnnotationManager.h"

#include <cassert>

#include "database/AnnotationRowsLoad.h"
#include "database/DatabaseManager.h"
#include "services/MainThread.h"
#include "support/DiagnosticEvent.h"
#include "engines/annotation/DrawingFrame.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "ui/GlobalToast.h"
#include "ui/HexColor.h"
#include "services/Tips.h"

#include <fmt/format.h>

namespace vantorel {

namespace {

void log(DiagnosticSeverity severity, std::string message) {
    CoreDiagnostics::report(severity, DiagnosticSubsystem::annotation, std::move(message));
}

// The error's kind and SQLite's text stand for the platform's domain and code.
std::string errorText(const DatabaseError& error) {
    return fmt::format("DatabaseError {} ({})", static_cast<int>(error.kind), error.message());
}

constexpr const char* kUnreadDrawingsToast =
    "This analysis's drawings couldn't be read. They are left as stored, and nothing is saved over them until "
    "they load.";
constexpr const char* kDrawingsNotSavedToast =
    "The drawings couldn't be saved. They stay as drawn here, and saving is tried again with the next change.";

} // namespace

AnnotationManager::AnnotationManager(DatabaseManager* database, SettingsManager* settings, QObject* parent)
    : QObject(parent), selectedColor(HexColor::color("2979ff")), database_(database) {
    applyDefaults(settings ? *settings : SettingsManager::shared());
}

AnnotationManager::~AnnotationManager() {
    // A save still pending is dropped: closing paths flush or force-save before.
    if (immediateSaveTimer_) immediateSaveTimer_->stop();
    if (storeSaveTimer_) storeSaveTimer_->stop();
}

void AnnotationManager::applyDefaults(SettingsManager& settings) {
    strokeWidth = settings.defaultStrokeWidth();
    opacity = settings.annotationOpacity();
    annotationDurationSeconds = settings.annotationDuration();
    selectedColor = HexColor::color(settings.defaultAnnotationColor());
}

// ---- State ----

void AnnotationManager::setDatabase(DatabaseManager* database) { database_ = database; }

void AnnotationManager::setAnnotations(std::vector<AnnotationPtr> annotations) {
    assert(onMainThread());
    annotations_ = std::move(annotations);
    emit annotationsChanged();
}

void AnnotationManager::setCurrentTool(AnnotationToolType tool) {
    assert(onMainThread());
    if (tool == currentTool_) return;
    currentTool_ = tool;
    if (!pendingNodes_.empty() || movePick_) resetPending();
    emit toolChanged(tool);
}

void AnnotationManager::chooseTool(AnnotationToolType tool, bool locked) {
    assert(onMainThread());
    const ToolChoice choice = toolChoice(tool, currentTool_, locked);
    setCurrentTool(choice.tool);
    toolLocked = choice.locked;
    if (choice.locked) Tips::invalidate(Tip::toolLock);
}

void AnnotationManager::setSelectedAnnotationId(std::optional<std::string> id) {
    assert(onMainThread());
    if (id == selectedAnnotationId_) return;
    selectedAnnotationId_ = std::move(id);
    styleCoalescer.reset();
    setSelectedKeyframeId(std::nullopt);
    if (!selectedAnnotationId_) isRecordingArmed = false;
    emit selectionChanged();
}

void AnnotationManager::setSelectedKeyframeId(std::optional<std::string> id) {
    if (id == selectedKeyframeId_) return;
    selectedKeyframeId_ = std::move(id);
    styleCoalescer.reset();
    emit keyframeSelectionChanged();
}

AnnotationPtr AnnotationManager::selectedAnnotation() const {
    if (!selectedAnnotationId_) return nullptr;
    const auto index = indexOf(*selectedAnnotationId_);
    return index ? annotations_[*index] : nullptr;
}

std::optional<size_t> AnnotationManager::indexOf(const std::string& id) const {
    for (size_t i = 0; i < annotations_.size(); ++i)
        if (annotations_[i]->id() == id) return i;
    return std::nullopt;
}

// Turns clock ticks into a notification only when what is shown may have changed.
void AnnotationManager::setCurrentTimeMs(int64_t timeMs) {
    assert(onMainThread());
    const int64_t old = currentTimeMs_;
    currentTimeMs_ = timeMs;
    if (old == timeMs) return;
    const int64_t lo = std::min(old, timeMs), hi = std::max(old, timeMs);
    std::set<std::string> shown;
    bool changing = false;
    for (const auto& a : annotations_) {
        if (!a->isShown(timeMs)) continue;
        shown.insert(a->id());
        if (animateKeyframes && !a->keyframes.empty()) changing = true;
        if (const auto span = animationSpan(*a); span && span->first <= hi && span->second >= lo) changing = true;
    }
    if (changing || shown != lastVisibleSignature_) {
        lastVisibleSignature_ = std::move(shown);
        emit visibleRevisionChanged(++visibleRevision_);
    }
}

// ---- Edit steps ----

void AnnotationManager::takeSnapshot() {
    if (!openEdit_) pushUndoSnapshot(snapshot());
}

void AnnotationManager::storeBack(size_t /*index*/) { emit annotationsChanged(); }

void AnnotationManager::finish() {
    emit redrawTriggerChanged(++redrawTrigger_);
    triggerImmediateSave();
}

void AnnotationManager::commit(size_t index) {
    storeBack(index);
    finish();
}

int64_t AnnotationManager::defaultHoldMs() const {
    const double seconds = std::max(holdSecondsDefault, 0.0);
    return std::isfinite(seconds) ? static_cast<int64_t>(std::min(seconds * 1000, 9e18)) : 0;
}

// ---- Loading ----

void AnnotationManager::noteLoadFailure(const std::string& projectId, const DatabaseError& error) {
    log(DiagnosticSeverity::error, "Couldn't read the drawings of project " + projectId + ": " + errorText(error) +
                                       " — nothing is saved over them until they load");
    if (unreadProjectId_ != projectId) postGlobalToast(ToastText::key(kUnreadDrawingsToast), DiagnosticSeverity::warning);
    unreadProjectId_ = projectId;
}

void AnnotationManager::noteSaveFailure(std::string logText) {
    log(DiagnosticSeverity::error, std::move(logText));
    if (!saveFailureShown_) postGlobalToast(ToastText::key(kDrawingsNotSavedToast), DiagnosticSeverity::error);
    saveFailureShown_ = true;
}

void AnnotationManager::loadAnnotations(const std::string& projectId) {
    flushPendingSaves();
    std::vector<AnnotationRow> rows;
    bool readFailed = false;
    if (!database_) {
        noteLoadFailure(projectId, DatabaseError::noDatabase());
        readFailed = true;
    } else if (auto read = loadAnnotationsChecked(*database_, projectId); !read) {
        noteLoadFailure(projectId, read.error());
        readFailed = true;
    } else {
        rows = std::move(*read);
        if (unreadProjectId_ == projectId) unreadProjectId_.reset();
    }
    sawLegacyHold_ = false;
    keptRows_.clear();
    annotations_ = decodeAnnotations(rows, {}, &keptRows_);
    const bool legacy = sawLegacyHold_;
    emit annotationsChanged();
    emit redrawTriggerChanged(++redrawTrigger_);
    clearHistory();
    setSelectedAnnotationId(std::nullopt);
    if (readFailed) return;
    if (!keptRows_.empty())
        log(DiagnosticSeverity::warning, fmt::format("{} stored drawings couldn't be read; they are kept as stored",
                                                     keptRows_.size()));
    log(DiagnosticSeverity::info,
        fmt::format("Loaded {} annotations for project {}", annotations_.size(), projectId));
    if (legacy) triggerImmediateSave();
    NotificationCenter::shared().post(
        QStringLiteral("annotationsLoaded"),
        {{QStringLiteral("projectId"), QString::fromStdString(projectId)},
         {QStringLiteral("count"), static_cast<qlonglong>(annotations_.size())}});
}

// ---- Saving ----

void AnnotationManager::triggerImmediateSave() {
    if (annotationStore_) {
        scheduleStoreSave(annotationStore_);
        return;
    }
    if (!currentProjectId_ || currentProjectId_->empty()) {
        log(DiagnosticSeverity::warning, "No valid project ID set - skipping immediate save");
        return;
    }
    const std::string projectId = *currentProjectId_;
    pendingSaveProjectId_ = projectId;
    QPointer<AnnotationManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, projectId] {
            if (!self || self->pendingSaveProjectId_ != projectId) return;
            if (self->immediateSaveTimer_) {
                self->immediateSaveTimer_->stop();
                self->immediateSaveTimer_->deleteLater();
            }
            auto* timer = new QTimer(self);
            timer->setSingleShot(true);
            self->immediateSaveTimer_ = timer;
            QObject::connect(timer, &QTimer::timeout, self, [self, projectId, timer] {
                timer->deleteLater();
                if (!self || self->pendingSaveProjectId_ != projectId) return;
                self->pendingSaveProjectId_.reset();
                self->saveAnnotations(projectId);
            });
            timer->start(kSaveDebounceMs);
        },
        Qt::QueuedConnection);
}

void AnnotationManager::flushPendingSaves() {
    flushPendingStoreSave();
    if (!pendingSaveProjectId_) return;
    if (immediateSaveTimer_) {
        immediateSaveTimer_->stop();
        immediateSaveTimer_->deleteLater();
        immediateSaveTimer_ = nullptr;
    }
    const std::string projectId = *pendingSaveProjectId_;
    pendingSaveProjectId_.reset();
    saveAnnotations(projectId);
}

std::vector<AnnotationRow> AnnotationManager::rowsToSave() const {
    auto rows = encodeAnnotations(annotations_);
    rows.insert(rows.end(), keptRows_.begin(), keptRows_.end());
    return rows;
}

bool AnnotationManager::saveAnnotations(const std::string& projectId) {
    if (projectId.empty()) {
        log(DiagnosticSeverity::warning, "Invalid project ID - cannot save");
        return false;
    }
    if (!database_ || !database_->getProject(projectId)) {
        log(DiagnosticSeverity::warning,
            "Project " + projectId + " not found in active database — skipping annotation save");
        return false;
    }
    if (isSaving_) {
        log(DiagnosticSeverity::warning, "Save already in progress - skipping");
        return false;
    }
    if (unreadProjectId_ == projectId) {
        log(DiagnosticSeverity::warning, "Drawings of project " + projectId + " were never read - not saving over them");
        return false;
    }
    isSaving_ = true;
    emit savingChanged(true);
    const auto rows = rowsToSave();
    const auto count = annotations_.size();
    const auto written = database_->saveAnnotations(rows, projectId);
    isSaving_ = false;
    emit savingChanged(false);
    if (!written) {
        noteSaveFailure("Failed to save annotations: " + errorText(written.error()));
        NotificationCenter::shared().post(QStringLiteral("annotationsSaveFailed"),
                                          {{QStringLiteral("error"), QString::fromStdString(written.error().message())},
                                           {QStringLiteral("kind"), static_cast<int>(written.error().kind)}});
        return false;
    }
    noteSaveSuccess();
    log(DiagnosticSeverity::info, fmt::format("Saved {} annotations for project {}", count, projectId));
    (void)database_->touchProject(projectId);
    NotificationCenter::shared().post(QStringLiteral("annotationsSaved"),
                                      {{QStringLiteral("projectId"), QString::fromStdString(projectId)},
                                       {QStringLiteral("count"), static_cast<qlonglong>(count)}});
    return true;
}

void AnnotationManager::forceSaveAnnotationsSync(const std::string& projectId) {
    if (projectId.empty()) {
        log(DiagnosticSeverity::warning, "Invalid project ID - cannot force save");
        return;
    }
    if (immediateSaveTimer_) immediateSaveTimer_->stop();
    if (unreadProjectId_ == projectId) {
        log(DiagnosticSeverity::warning, "Drawings of project " + projectId + " were never read - not saving over them");
        return;
    }
    if (!database_) {
        noteSaveFailure("Force save failed: " + errorText(DatabaseError::noDatabase()));
        return;
    }
    const auto rows = rowsToSave();
    if (const auto written = database_->saveAnnotations(rows, projectId); !written) {
        noteSaveFailure("Force save failed: " + errorText(written.error()));
        return;
    }
    noteSaveSuccess();
    log(DiagnosticSeverity::info, fmt::format("Force saved {} annotations (sync)", annotations_.size()));
}

// ---- Playbook store ----

void AnnotationManager::attachStore(std::shared_ptr<AnnotationStore> store) {
    flushPendingSaves();
    annotationStore_ = std::move(store);
    sawLegacyHold_ = false;
    storeCarriedOver_ = false;
    std::vector<AnnotationRow> rows;
    if (annotationStore_) {
        if (auto contents = annotationStore_->read()) {
            rows = std::move(contents->rows);
            storeCarriedOver_ = contents->carriedOver;
        }
    }
    keptRows_.clear();
    annotations_ = decodeAnnotations(rows, {}, &keptRows_);
    if (!keptRows_.empty())
        log(DiagnosticSeverity::warning, fmt::format("{} stored drawings couldn't be read; they are kept as stored",
                                                     keptRows_.size()));
    const bool legacy = sawLegacyHold_;
    emit annotationsChanged();
    emit redrawTriggerChanged(++redrawTrigger_);
    clearHistory();
    setSelectedAnnotationId(std::nullopt);
    if (legacy) triggerImmediateSave();
}

void AnnotationManager::scheduleStoreSave(std::shared_ptr<AnnotationStore> store) {
    if (pendingStoreSave_ && pendingStoreSave_ != store) flushPendingStoreSave();
    pendingStoreSave_ = store;
    if (storeSaveTimer_) {
        storeSaveTimer_->stop();
        storeSaveTimer_->deleteLater();
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    storeSaveTimer_ = timer;
    QPointer<AnnotationManager> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self) self->flushPendingStoreSave();
    });
    timer->start(kSaveDebounceMs);
    if (store) store->noteEdit();
}

void AnnotationManager::flushPendingStoreSave() {
    if (storeSaveTimer_) {
        storeSaveTimer_->stop();
        storeSaveTimer_->deleteLater();
        storeSaveTimer_ = nullptr;
    }
    if (!pendingStoreSave_) return;
    const auto store = std::move(pendingStoreSave_);
    pendingStoreSave_.reset();
    const auto rows = rowsToSave();
    // A file that cannot be read now keeps the flag it was last read with: writing false would
    // carry the old drawings in a second time.
    bool carriedOver = store == annotationStore_ && storeCarriedOver_;
    if (const auto contents = store->read()) carriedOver = contents->carriedOver;
    if (store == annotationStore_) storeCarriedOver_ = carriedOver;
    if (!store->write(rows, carriedOver)) noteSaveFailure("Couldn't write the playbook's drawings — kept in memory");
    else noteSaveSuccess();
}

void AnnotationManager::appendAnnotations(const std::vector<AnnotationRow>& rows) {
    // The round trip gives every value the form a file read would give.
    const auto parsed = nlohmann::json::parse(nlohmann::json(rows).dump());
    if (!parsed.is_array()) return;
    std::vector<AnnotationRow> objects;
    for (const auto& row : parsed)
        if (row.is_object()) objects.push_back(row);
    std::set<std::string> taken;
    for (const auto& a : annotations_) taken.insert(a->id());
    const bool legacy = sawLegacyHold_;
    auto appended = decodeAnnotations(objects, std::move(taken));
    sawLegacyHold_ = legacy;
    if (appended.empty()) return;
    annotations_.insert(annotations_.end(), appended.begin(), appended.end());
    mergeIntoHistory(appended);
    emit annotationsChanged();
    finish();
}

// ---- Window hooks ----

int64_t AnnotationManager::endTimeMs(int64_t startMs, double durationSeconds) {
    if (!(durationSeconds > 0)) return 0;
    const double ms = durationSeconds * 1000;
    if (!std::isfinite(ms)) return startMs;
    const double clamped = std::clamp(ms, -9e18, 9e18);
    const auto add = static_cast<int64_t>(std::trunc(clamped));
    int64_t result = 0;
    if (__builtin_add_overflow(startMs, add, &result)) return std::numeric_limits<int64_t>::max();
    return result;
}

} // namespace vantorel
